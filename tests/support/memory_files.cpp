/*
 * Keeps the tree in one sorted map from full names to shared nodes, so a hard link is a second
 * name for one node and an open file outlives its name. A path is made a full name, then find()
 * walks it through its links; the Files calls that add or take away a name ask parentToChange()
 * for the directory and build the key from its answer. Those that return an errno value ask
 * faultFor() before they look at the tree, so a fault wins over the real outcome. The set-up calls
 * skip the faults and throw when they cannot do their work.
 */
#include "support/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace ona::platform {
namespace {

// Links followed on one lookup before it counts as a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;
constexpr std::string_view kTemporaryMark = "XXXXXX";

// Whether a name is a full name already: absolute, with no empty, "." or ".." component
// and no trailing slash, as nearly every name the program gives is.
bool isFullName(std::string_view name) {
  if (name.empty() || name.front() != '/') return false;
  for (std::size_t at = 1; at < name.size();) {
    const std::size_t end = std::min(name.find('/', at), name.size());
    const std::string_view part = name.substr(at, end - at);
    // The last test finds a trailing slash: in "/a/" the end is 2 and the size 3, while in "/a"
    // the end is the size itself. The root alone never enters the loop and passes.
    if (part.empty() || part == "." || part == ".." || end + 1 == name.size()) return false;
    at = end + 1;
  }
  return true;
}

// The full name of a path: absolute (a relative one is taken from the root), "." and
// ".." resolved as written, no trailing slash.
std::string fullName(const std::filesystem::path& path) {
  if (isFullName(path.native())) return path.native();
  // An absolute path replaces the "/" before it and a relative one goes below it, so "a/../b/"
  // becomes "/b/" here and "/b" after the loop.
  std::string name = (std::filesystem::path("/") / path).lexically_normal().string();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

// The last component of a path.
std::string lastName(const std::filesystem::path& path) {
  // Without fullName(), "a/b/" would give an empty last component and not "b". The root does give
  // an empty name, which childName() turns back into "/".
  return std::filesystem::path(fullName(path)).filename().string();
}

// The root already ends in its slash; a second one would make "//name", a key that find() never
// asks for.
std::string childName(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// The components of a full name, the root left out.
std::vector<std::string> componentsOf(const std::string& fullPath) {
  std::vector<std::string> parts;
  for (std::size_t at = 1; at < fullPath.size();) {
    const std::size_t end = std::min(fullPath.find('/', at), fullPath.size());
    if (end > at) parts.emplace_back(fullPath, at, end - at);
    at = end + 1;
  }
  return parts;
}

// Whether `name` is `directory` or below it.
bool within(const std::string& name, const std::string& directory) {
  if (directory == "/") return true;
  // The slash after the prefix must be there, or "/ab" would count as below "/a".
  return name == directory ||
         (name.size() > directory.size() && name.compare(0, directory.size(), directory) == 0 &&
          name[directory.size()] == '/');
}

}  // namespace

// Holds the node and not its name, so reading goes on after the name is removed, renamed or given
// to another file. It refers to the MemoryFiles for its faults, which must therefore outlive it.
class MemoryFiles::OpenToRead : public ReadableFile {
 public:
  OpenToRead(MemoryFiles& files, NodePtr node, std::filesystem::path path)
      : files_(files), node_(std::move(node)), path_(std::move(path)) {}

  int status(FileStatus& status) override {
    if (const int error = files_.faultFor(FileCall::kStatus, path_)) return error;
    status = node_->status;
    // Writes change only the bytes and leave the node's own size field alone, so the size is taken
    // from the bytes whenever a status is given.
    status.size = node_->bytes.size();
    return 0;
  }

  int read(char* into, std::size_t size, std::size_t& got) override {
    if (const int error = files_.faultFor(FileCall::kRead, path_)) return error;
    // A directory can be opened for reading, as with open(2); it is the read that fails.
    if (node_->status.type == FileStatus::Type::kDirectory) return EISDIR;
    // The inner min keeps the subtraction from wrapping when writeFile() has made the file shorter
    // than the offset. With 10 bytes, offset 8 and size 4, this gives 2, and then 0 for the end of
    // the file.
    got = std::min(size, node_->bytes.size() - std::min(offset_, node_->bytes.size()));
    if (got > 0) std::memcpy(into, node_->bytes.data() + offset_, got);
    offset_ += got;
    return 0;
  }

 private:
  MemoryFiles& files_;
  NodePtr node_;
  std::filesystem::path path_;
  std::size_t offset_ = 0;
};

// Shares the node with the map, if it has a name there, and appends each write to its bytes. Once
// closed, the calls that return an errno value give EBADF and are not counted. Faults by name go
// by the path of the opening call, which for an unnamed file is its directory.
class MemoryFiles::OpenToWrite : public WritableFile {
 public:
  OpenToWrite(MemoryFiles& files, NodePtr node, std::filesystem::path path)
      : files_(files), node_(std::move(node)), path_(std::move(path)) {}

  int write(std::string_view bytes) override {
    if (closed_) return EBADF;
    if (const int error = files_.faultFor(FileCall::kWrite, path_)) return error;
    node_->bytes += bytes;
    files_.touch(*node_, true);
    return 0;
  }

  int setOwner(uid_t owner, gid_t group) override {
    if (closed_) return EBADF;
    if (const int error = files_.faultFor(FileCall::kSetOwner, path_)) return error;
    FileStatus& status = node_->status;
    // An id of -1 leaves that one as it is, as for chown(2).
    const bool keepOwner = owner == static_cast<uid_t>(-1);
    const bool keepGroup = group == static_cast<gid_t>(-1);
    if (!files_.superuser_) {
      // Only root gives a file away; its owner may give it one of their own groups.
      if (!keepOwner && owner != status.owner) return EPERM;
      // Even a change of group alone needs the file's owner. For a file of 1000:1000, the ordinary
      // user may ask for owner -1 and group 1000, but not for group 0.
      if (status.owner != kUser) return EPERM;
      if (!keepGroup && group != kGroup && group != status.group) return EPERM;
    }
    if (!keepOwner) status.owner = owner;
    if (!keepGroup) status.group = group;
    // These are the set-user-ID and set-group-ID bits, which a change of owner clears: 04755
    // becomes 0755. A caller that wants them kept must call setPermissions() after this.
    status.permissions &= ~static_cast<mode_t>(06000);
    files_.touch(*node_, false);
    return 0;
  }

  int setPermissions(mode_t permissions) override {
    if (closed_) return EBADF;
    if (const int error = files_.faultFor(FileCall::kSetPermissions, path_)) return error;
    if (!files_.superuser_ && node_->status.owner != kUser) return EPERM;
    // The umask has no part here, as with fchmod(2); it is taken off only when a file is made.
    node_->status.permissions = permissions & 07777;
    files_.touch(*node_, false);
    return 0;
  }

  int sync() override {
    if (closed_) return EBADF;
    return files_.faultFor(FileCall::kSync, path_);
  }

  int close() override {
    if (closed_) return EBADF;
    // Set before the fault is asked for, so a close that fails has still closed the file, and a
    // second one gives EBADF.
    closed_ = true;
    return files_.faultFor(FileCall::kClose, path_);
  }

  int link(const std::filesystem::path& path) override {
    if (closed_) return EBADF;
    // Matched on the new name and not on path_, unlike the other calls of this class.
    if (const int error = files_.faultFor(FileCall::kLink, path)) return error;
    const Found parent = files_.parentToChange(path);
    if (parent.error != 0) return parent.error;
    const std::string name = childName(parent.path, lastName(path));
    if (files_.nodes_.contains(name)) return EEXIST;
    // The open file and the map now share the node, so bytes written after this show under the
    // name too.
    files_.nodes_[name] = node_;
    return 0;
  }

  bool isTerminal() override { return node_->terminal; }

 private:
  MemoryFiles& files_;
  NodePtr node_;
  std::filesystem::path path_;
  bool closed_ = false;
};

// The root must be there before any lookup, since find() ends on it for a path with no components.
// Both directories are made before a test can call setSuperuser(), so they belong to the ordinary
// user, who may add names to "/".
MemoryFiles::MemoryFiles() {
  nodes_["/"] = makeNode(FileStatus::Type::kDirectory, 0755);
  nodes_["/tmp"] = makeNode(FileStatus::Type::kDirectory, 01777);
}

MemoryFiles::~MemoryFiles() = default;

void MemoryFiles::fail(FileFault fault) { faults_.push_back({std::move(fault), 0}); }

int MemoryFiles::calls(FileCall call) const {
  const auto at = calls_.find(call);
  return at == calls_.end() ? 0 : at->second;
}

int MemoryFiles::faultFor(FileCall call, const std::filesystem::path& path,
                          const std::filesystem::path& otherPath) {
  // Counted before the early return, so that calls() is right with no fault armed.
  ++calls_[call];
  if (faults_.empty()) return 0;
  // The names are made only for a fault that names a file: most calls have none.
  std::optional<std::string> name;
  std::string otherName;
  int error = 0;
  // Every fault that matches counts the call, even when an earlier one has already given the
  // error, so each keeps its own place. Two faults on kWrite with nth 1 and 2 fail the first and
  // the second write; if both fall on one call, the one armed first gives the error.
  for (ArmedFault& armed : faults_) {
    const FileFault& fault = armed.fault;
    if (fault.call != call) continue;
    if (!fault.name.empty() && !name) {
      name = lastName(path);
      if (!otherPath.empty()) otherName = lastName(otherPath);
    }
    // Without a second path otherName stays empty, and so cannot equal the fault's name, which is
    // not empty here.
    if (!fault.name.empty() && fault.name != *name && fault.name != otherName) continue;
    ++armed.seen;
    if (error == 0 && (armed.seen == fault.nth || (fault.onward && armed.seen > fault.nth))) {
      error = fault.error;
    }
  }
  return error;
}

bool MemoryFiles::permits(const Node& node, mode_t bits) const {
  if (superuser_) return true;
  const FileStatus& status = node.status;
  // Just one class of bits counts, so an owner without a bit is refused even where others have it.
  // For 0640, another owner and group 1000, the shift of 3 leaves 4: reading is allowed, writing
  // is not.
  const int shift = status.owner == kUser ? 6 : status.group == kGroup ? 3 : 0;
  return ((status.permissions >> shift) & bits) == bits;
}

void MemoryFiles::touch(Node& node, bool bytes) const {
  // The count goes up at each change, so no two changes share a time and the later one has the
  // greater.
  node.status.changed = ++clock_;
  if (bytes) node.status.modified = node.status.changed;
}

// Takes the permissions as final, so a caller that models open(2) or mkdir(2) takes the umask off
// first. The owner follows the superuser setting of this moment, and the node has no name until
// the caller puts it in nodes_.
MemoryFiles::NodePtr MemoryFiles::makeNode(FileStatus::Type type, mode_t permissions) const {
  auto node = std::make_shared<Node>();
  node->status.type = type;
  node->status.permissions = permissions & 07777;
  node->status.owner = superuser_ ? 0 : kUser;
  node->status.group = superuser_ ? 0 : kGroup;
  node->status.device = 1;
  node->status.inode = ++lastInode_;
  touch(*node, true);
  return node;
}

MemoryFiles::Found MemoryFiles::find(const std::filesystem::path& path, bool followLast) const {
  std::vector<std::string> parts = componentsOf(fullName(path));
  std::string at = "/";
  int links = 0;
  // Walks from the root one component at a time. With "/l" a link to "/tmp", the path "/l/a" meets
  // the link at once, becomes "/tmp/a" and is walked again from the start.
  for (std::size_t i = 0; i < parts.size();) {
    const bool last = i + 1 == parts.size();
    const std::string next = childName(at, parts[i]);
    const auto entry = nodes_.find(next);
    // Callers must test the node as well as the error, because a last name that is missing comes
    // back with error 0.
    if (entry == nodes_.end()) return {last ? 0 : ENOENT, next, nullptr};
    const NodePtr& node = entry->second;
    // A link before the last name is followed whatever followLast says, since the names after it
    // are kept under its target.
    if (node->status.type == FileStatus::Type::kSymbolicLink && (!last || followLast)) {
      // The count runs over the whole lookup and not over one pass, or a link to itself would
      // restart the walk for ever. The 41st link gives ELOOP.
      if (++links > kMaxLinks) return {ELOOP, next, nullptr};
      // The link's text in its place, read from the link's directory, and the rest after it.
      const std::filesystem::path text(node->bytes);
      // The links in `at` have been followed already, so ".." starts from the real directory: the
      // text "../x" of the link "/d/l" leads to "/x".
      std::filesystem::path rest = text.is_absolute() ? text : std::filesystem::path(at) / text;
      for (std::size_t j = i + 1; j < parts.size(); ++j) rest /= parts[j];
      parts = componentsOf(fullName(rest));
      at = "/";
      i = 0;
      continue;
    }
    if (last) return {0, next, node};
    if (node->status.type != FileStatus::Type::kDirectory) return {ENOTDIR, next, nullptr};
    at = next;
    ++i;
  }
  // Reached only when there are no components: the path is the root, or a followed link leads to
  // it.
  return {0, "/", nodes_.at("/")};
}

MemoryFiles::Found MemoryFiles::parentToChange(const std::filesystem::path& path) const {
  // Made full first because parent_path() of "/a/b/" is "/a/b" and not "/a".
  const std::string name = fullName(path);
  Found parent = find(std::filesystem::path(name).parent_path(), true);
  if (parent.error != 0) return parent;
  // To find() a missing last name is no error, but here it means that the directory itself is
  // missing.
  if (!parent.node) return {ENOENT, parent.path, nullptr};
  if (parent.node->status.type != FileStatus::Type::kDirectory) {
    return {ENOTDIR, parent.path, nullptr};
  }
  if (!permits(*parent.node, 2)) return {EACCES, parent.path, nullptr};
  return parent;
}

int MemoryFiles::openForReading(const std::filesystem::path& path,
                                std::unique_ptr<ReadableFile>& file) {
  if (const int error = faultFor(FileCall::kOpen, path)) return error;
  const Found found = find(path, true);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  if (!permits(*found.node, 4)) return EACCES;
  // Passes the path as the caller gave it, so that faults on the open file match that name even
  // when a link led elsewhere.
  file = std::make_unique<OpenToRead>(*this, found.node, path);
  return 0;
}

int MemoryFiles::createNew(const std::filesystem::path& path, mode_t permissions,
                           std::unique_ptr<WritableFile>& file) {
  if (const int error = faultFor(FileCall::kCreate, path)) return error;
  const Found parent = parentToChange(path);
  if (parent.error != 0) return parent.error;
  const std::string name = childName(parent.path, lastName(path));
  // The last name is not followed, so a link there gives EEXIST even if it leads nowhere, as with
  // O_EXCL.
  if (nodes_.contains(name)) return EEXIST;
  // With the umask 022, 0666 becomes 0644. The bits bind later opens only: this file is open for
  // writing even if they are 0400.
  NodePtr node = makeNode(FileStatus::Type::kRegular, permissions & ~umask_);
  nodes_[name] = node;
  file = std::make_unique<OpenToWrite>(*this, std::move(node), path);
  return 0;
}

int MemoryFiles::nameTemporary(std::string& pattern, const std::string& directory) {
  if (!pattern.ends_with(kTemporaryMark)) return EINVAL;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t at = pattern.size() - kTemporaryMark.size();
  for (;;) {
    // The count is written in base 36, lowest digit first: 1 gives "baaaaa" and 36 gives "abaaaa".
    // It runs on from call to call, so a run that makes the same calls gets the same names. A name
    // already taken just moves on to the next count.
    unsigned long count = ++temporaryCount_;
    for (std::size_t i = 0; i < kTemporaryMark.size(); ++i) {
      pattern[at + i] = kLetters[count % (sizeof kLetters - 1)];
      count /= sizeof kLetters - 1;
    }
    if (!nodes_.contains(childName(directory, lastName(pattern)))) return 0;
  }
}

int MemoryFiles::createTemporary(std::string& pattern, std::unique_ptr<WritableFile>& file) {
  // A fault by name sees the pattern with its "XXXXXX" still in place; later calls on the open
  // file go by the finished name.
  if (const int error = faultFor(FileCall::kCreateTemporary, pattern)) return error;
  // Tested before the directory is looked up, so a bad pattern gives EINVAL even where the
  // directory is missing.
  if (!pattern.ends_with(kTemporaryMark)) return EINVAL;
  const Found parent = parentToChange(pattern);
  if (parent.error != 0) return parent.error;
  if (const int error = nameTemporary(pattern, parent.path)) return error;
  NodePtr node = makeNode(FileStatus::Type::kRegular, 0600);
  nodes_[childName(parent.path, lastName(pattern))] = node;
  file = std::make_unique<OpenToWrite>(*this, std::move(node), pattern);
  return 0;
}

int MemoryFiles::createTemporaryDirectory(std::string& pattern) {
  if (const int error = faultFor(FileCall::kCreateTemporaryDirectory, pattern)) return error;
  if (!pattern.ends_with(kTemporaryMark)) return EINVAL;
  const Found parent = parentToChange(pattern);
  if (parent.error != 0) return parent.error;
  if (const int error = nameTemporary(pattern, parent.path)) return error;
  nodes_[childName(parent.path, lastName(pattern))] =
      makeNode(FileStatus::Type::kDirectory, 0700 & ~umask_);
  return 0;
}

int MemoryFiles::removeDirectory(const std::filesystem::path& path) {
  if (const int error = faultFor(FileCall::kRemoveDirectory, path)) return error;
  const Found parent = parentToChange(path);
  if (parent.error != 0) return parent.error;
  const std::string name = childName(parent.path, lastName(path));
  const auto entry = nodes_.find(name);
  if (entry == nodes_.end()) return ENOENT;
  // The name itself is looked at, so a link to a directory gives ENOTDIR, as with rmdir(2).
  if (entry->second->status.type != FileStatus::Type::kDirectory) return ENOTDIR;
  // The names below are keys of their own, and erasing this one alone would leave them without a
  // directory.
  if (!list(name).empty()) return ENOTEMPTY;
  nodes_.erase(entry);
  return 0;
}

int MemoryFiles::createUnnamed(const std::filesystem::path& directory, mode_t permissions,
                               std::unique_ptr<WritableFile>& file) {
  if (const int error = faultFor(FileCall::kCreateUnnamed, directory)) return error;
  if (!unnamedFiles_) return EOPNOTSUPP;
  const Found found = find(directory, true);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  if (found.node->status.type != FileStatus::Type::kDirectory) return ENOTDIR;
  if (!permits(*found.node, 2)) return EACCES;
  // Nothing goes into nodes_: the open file alone holds the node, which is gone with it unless
  // link() gives it a name first.
  file = std::make_unique<OpenToWrite>(
      *this, makeNode(FileStatus::Type::kRegular, permissions & ~umask_), directory);
  return 0;
}

int MemoryFiles::openExisting(const std::filesystem::path& path,
                              std::unique_ptr<WritableFile>& file) {
  if (const int error = faultFor(FileCall::kOpenExisting, path)) return error;
  const Found found = find(path, true);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  if (found.node->status.type == FileStatus::Type::kDirectory) return EISDIR;
  if (!permits(*found.node, 2)) return EACCES;
  // The bytes already there are kept, and writes go on after them.
  file = std::make_unique<OpenToWrite>(*this, found.node, path);
  return 0;
}

int MemoryFiles::status(const std::filesystem::path& path, FileStatus& status) {
  if (const int error = faultFor(FileCall::kPathStatus, path)) return error;
  const Found found = find(path, true);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  status = found.node->status;
  status.size = found.node->bytes.size();
  return 0;
}

int MemoryFiles::linkStatus(const std::filesystem::path& path, FileStatus& status) {
  if (const int error = faultFor(FileCall::kLinkStatus, path)) return error;
  const Found found = find(path, false);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  status = found.node->status;
  // For a link this is the length of its text, as lstat(2) gives it.
  status.size = found.node->bytes.size();
  return 0;
}

int MemoryFiles::readLink(const std::filesystem::path& path, std::filesystem::path& text) {
  if (const int error = faultFor(FileCall::kReadLink, path)) return error;
  const Found found = find(path, false);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  if (found.node->status.type != FileStatus::Type::kSymbolicLink) return EINVAL;
  // Given back as stored, so a relative text is still to be read from the link's directory.
  text = found.node->bytes;
  return 0;
}

int MemoryFiles::mayWrite(const std::filesystem::path& path) {
  if (const int error = faultFor(FileCall::kMayWrite, path)) return error;
  const Found found = find(path, true);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  return permits(*found.node, 2) ? 0 : EACCES;
}

int MemoryFiles::hardLink(const std::filesystem::path& existing,
                          const std::filesystem::path& name) {
  if (const int error = faultFor(FileCall::kHardLink, existing, name)) return error;
  // A link is not followed, so the new name is a second name for the link itself.
  const Found from = find(existing, false);
  if (from.error != 0) return from.error;
  if (!from.node) return ENOENT;
  // Besides being what link(2) gives, this keeps the map sound: entries are found by their
  // directory's name, so a second name would show an empty directory.
  if (from.node->status.type == FileStatus::Type::kDirectory) return EPERM;
  const Found parent = parentToChange(name);
  if (parent.error != 0) return parent.error;
  const std::string newName = childName(parent.path, lastName(name));
  if (nodes_.contains(newName)) return EEXIST;
  nodes_[newName] = from.node;
  return 0;
}

int MemoryFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int error = faultFor(FileCall::kRename, from, to)) return error;
  const Found fromParent = parentToChange(from);
  if (fromParent.error != 0) return fromParent.error;
  const Found toParent = parentToChange(to);
  if (toParent.error != 0) return toParent.error;
  const std::string fromName = childName(fromParent.path, lastName(from));
  const std::string toName = childName(toParent.path, lastName(to));
  const auto source = nodes_.find(fromName);
  if (source == nodes_.end()) return ENOENT;
  // Must come after the test for a missing source and before the next one: within() counts a name
  // as within itself, so a directory renamed to its own name would give EINVAL.
  if (fromName == toName) return 0;
  const NodePtr node = source->second;
  const bool directory = node->status.type == FileStatus::Type::kDirectory;
  if (directory && within(toName, fromName)) return EINVAL;
  // A target is replaced only by its own kind: an empty directory by a directory, anything else by
  // something that is not a directory.
  if (const auto target = nodes_.find(toName); target != nodes_.end()) {
    const bool targetDirectory = target->second->status.type == FileStatus::Type::kDirectory;
    if (targetDirectory && !directory) return EISDIR;
    if (!targetDirectory && directory) return ENOTDIR;
    if (targetDirectory && !list(toName).empty()) return ENOTEMPTY;
  }
  // The names below a directory move with it.
  std::vector<std::pair<std::string, NodePtr>> moved;
  // The entries are taken out first and put back after the loop, so the walk never meets a name it
  // has just added. From "/a" to "/b", "/a" leaves an empty rest and becomes "/b", and "/a/x"
  // becomes "/b/x".
  for (auto at = nodes_.begin(); at != nodes_.end();) {
    if (within(at->first, fromName)) {
      moved.emplace_back(toName + at->first.substr(fromName.size()), at->second);
      at = nodes_.erase(at);
    } else {
      ++at;
    }
  }
  // This also replaces a target that was there; its old node lives on in any open file or other
  // name that holds it.
  for (auto& [name, moving] : moved) nodes_[name] = std::move(moving);
  return 0;
}

int MemoryFiles::remove(const std::filesystem::path& path) {
  if (const int error = faultFor(FileCall::kRemove, path)) return error;
  const Found parent = parentToChange(path);
  if (parent.error != 0) return parent.error;
  const auto entry = nodes_.find(childName(parent.path, lastName(path)));
  if (entry == nodes_.end()) return ENOENT;
  if (entry->second->status.type == FileStatus::Type::kDirectory) return EISDIR;
  // Only the name goes. The node stays for as long as another name or an open file holds it.
  nodes_.erase(entry);
  return 0;
}

int MemoryFiles::syncDirectory(const std::filesystem::path& path) {
  if (const int error = faultFor(FileCall::kSyncDirectory, path)) return error;
  const Found found = find(path, true);
  if (found.error != 0) return found.error;
  if (!found.node) return ENOENT;
  // There is nothing to write out, so the call only checks that the path leads to a directory.
  return found.node->status.type == FileStatus::Type::kDirectory ? 0 : ENOTDIR;
}

int MemoryFiles::removeOnFatalSignal(const std::filesystem::path& path) {
  if (const int error = faultFor(FileCall::kRemoveOnFatalSignal, path)) return error;
  // Kept as spelled, without a lookup, so keepOnFatalSignal() must be given the same spelling:
  // "tmp/x" and "/tmp/x" are two entries.
  removals_.insert(path.string());
  return 0;
}

void MemoryFiles::keepOnFatalSignal(const std::filesystem::path& path) {
  removals_.erase(path.string());
}

MemoryFiles::NodePtr MemoryFiles::existing(const std::filesystem::path& path,
                                           bool followLast) const {
  const Found found = find(path, followLast);
  return found.error == 0 ? found.node : nullptr;
}

void MemoryFiles::writeFile(const std::filesystem::path& path, std::string_view bytes,
                            mode_t permissions) {
  const Found found = find(path, true);
  if (found.error != 0) throw std::runtime_error("no directory for " + path.string());
  if (found.node) {
    if (found.node->status.type != FileStatus::Type::kRegular) {
      throw std::runtime_error(path.string() + " is not a file");
    }
    // The node is kept, so its other names and open files see the new bytes. Its permissions stay
    // too; the argument counts only for a new file.
    found.node->bytes.assign(bytes);
    touch(*found.node, true);
    return;
  }
  const NodePtr parent = existing(std::filesystem::path(found.path).parent_path(), true);
  if (!parent || parent->status.type != FileStatus::Type::kDirectory) {
    throw std::runtime_error("no directory for " + path.string());
  }
  NodePtr node = makeNode(FileStatus::Type::kRegular, permissions & ~umask_);
  node->bytes.assign(bytes);
  // The path found has its links followed, so writing through a link that leads nowhere makes the
  // file it names.
  nodes_[found.path] = std::move(node);
}

std::string MemoryFiles::contents(const std::filesystem::path& path) const {
  const NodePtr node = existing(path, true);
  if (!node || (node->status.type != FileStatus::Type::kRegular &&
                node->status.type != FileStatus::Type::kOther)) {
    throw std::runtime_error("no file " + path.string());
  }
  return node->bytes;
}

void MemoryFiles::makeDirectory(const std::filesystem::path& path, mode_t permissions) {
  const Found found = find(path, false);
  const NodePtr parent = existing(std::filesystem::path(found.path).parent_path(), true);
  // After an error the path found is only where the walk stopped, so the error is tested here,
  // before anything is stored under it.
  if (found.error != 0 || found.node || !parent ||
      parent->status.type != FileStatus::Type::kDirectory) {
    throw std::runtime_error("cannot make the directory " + path.string());
  }
  nodes_[found.path] = makeNode(FileStatus::Type::kDirectory, permissions & ~umask_);
}

void MemoryFiles::makeLink(const std::filesystem::path& path, const std::filesystem::path& text) {
  const Found found = find(path, false);
  const NodePtr parent = existing(std::filesystem::path(found.path).parent_path(), true);
  if (found.error != 0 || found.node || !parent ||
      parent->status.type != FileStatus::Type::kDirectory) {
    throw std::runtime_error("cannot make the link " + path.string());
  }
  // The umask is not taken off, and find() follows a link without looking at its bits. The text
  // need not name anything that exists.
  NodePtr node = makeNode(FileStatus::Type::kSymbolicLink, 0777);
  node->bytes = text.string();
  nodes_[found.path] = std::move(node);
}

void MemoryFiles::makeSpecial(const std::filesystem::path& path, bool terminal) {
  const Found found = find(path, false);
  const NodePtr parent = existing(std::filesystem::path(found.path).parent_path(), true);
  if (found.error != 0 || found.node || !parent ||
      parent->status.type != FileStatus::Type::kDirectory) {
    throw std::runtime_error("cannot make the special file " + path.string());
  }
  // With no umask taken off, the ordinary user may write it even if it was made as the superuser.
  NodePtr node = makeNode(FileStatus::Type::kOther, 0666);
  node->terminal = terminal;
  nodes_[found.path] = std::move(node);
}

void MemoryFiles::erase(const std::filesystem::path& path) {
  const Found found = find(path, false);
  // Each error from find() comes with a null node, so this one test covers errors and missing
  // names.
  if (!found.node) throw std::runtime_error("nothing to erase at " + path.string());
  std::erase_if(nodes_, [&](const auto& entry) { return within(entry.first, found.path); });
}

void MemoryFiles::changePermissions(const std::filesystem::path& path, mode_t permissions) {
  const NodePtr node = existing(path, true);
  if (!node) throw std::runtime_error("nothing at " + path.string());
  node->status.permissions = permissions & 07777;
  touch(*node, false);
}

void MemoryFiles::changeOwner(const std::filesystem::path& path, uid_t owner, gid_t group) {
  const NodePtr node = existing(path, true);
  if (!node) throw std::runtime_error("nothing at " + path.string());
  // Both ids are stored as given: unlike in setOwner(), -1 has no special meaning and the set-ID
  // bits stay.
  node->status.owner = owner;
  node->status.group = group;
  touch(*node, false);
}

std::optional<FileStatus> MemoryFiles::statusOf(const std::filesystem::path& path) const {
  const NodePtr node = existing(path, false);
  if (!node) return std::nullopt;
  FileStatus status = node->status;
  status.size = node->bytes.size();
  return status;
}

std::vector<std::string> MemoryFiles::list(const std::filesystem::path& directory) const {
  const Found found = find(directory, true);
  std::vector<std::string> names;
  if (!found.node) return names;
  const std::string prefix = found.path == "/" ? "/" : found.path + "/";
  // Keys with the same prefix stand together in the sorted map, so the walk starts at the first
  // and stops at the first without it. For "/a", the keys "/a/b", "/a/b/c" and "/a/d" give "b" and
  // "d".
  for (auto at = nodes_.lower_bound(prefix); at != nodes_.end(); ++at) {
    if (at->first.compare(0, prefix.size(), prefix) != 0) break;
    const std::string rest = at->first.substr(prefix.size());
    // The rest is empty only for the root, whose own key is the prefix; a slash in it means a name
    // further down.
    if (!rest.empty() && rest.find('/') == std::string::npos) names.push_back(rest);
  }
  return names;  // sorted, as the map is
}

std::vector<std::string> MemoryFiles::removalsOnFatalSignal() const {
  return {removals_.begin(), removals_.end()};
}

}  // namespace ona::platform
