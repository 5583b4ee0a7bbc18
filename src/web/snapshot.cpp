/*
 * Holds a directory's watched files in memory and offers them through the program's file
 * interface, read-only. add() and addError() record for each name either its bytes or the error
 * met in reading it; opening and status calls then answer from those entries and not from the
 * disk. Calls that would create or change a file fail with EROFS. An opened file shares its bytes
 * with the entry and keeps only its own position.
 */
#include "web/snapshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ona::web {
namespace {

// A watched file's bytes in memory.
class BytesFile : public platform::ReadableFile {
 public:
  // Shares ownership of the bytes, so an open file can be read even after its entry is replaced.
  explicit BytesFile(std::shared_ptr<const platform::FileBytes> bytes) : bytes_(std::move(bytes)) {}

  int status(platform::FileStatus& status) override {
    status = {};
    status.type = platform::FileStatus::Type::kRegular;
    status.permissions = 0444;
    status.size = bytes_->size;
    return 0;
  }
  int read(char* into, std::size_t size, std::size_t& got) override {
    // `position_` never passes the size, so the subtraction cannot wrap. Ten bytes read four at a
    // time give 4, 4, 2 and then 0, which marks the end; the return value is 0 throughout.
    got = std::min(size, bytes_->size - position_);
    std::memcpy(into, bytes_->data.get() + position_, got);
    position_ += got;
    return 0;
  }

 private:
  std::shared_ptr<const platform::FileBytes> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

// A second entry under the same name replaces the first, be it bytes or an error.
void SnapshotFiles::add(const std::string& name, std::shared_ptr<const platform::FileBytes> bytes) {
  entries_[name] = Entry{std::move(bytes), 0};
}

// `error` must not be 0: readers take 0 to mean that the bytes are there, and would use the null
// pointer.
void SnapshotFiles::addError(const std::string& name, int error) {
  entries_[name] = Entry{nullptr, error};
}

const SnapshotFiles::Entry* SnapshotFiles::find(const std::filesystem::path& path) const {
  // Only names directly in the directory are found. Paths are compared as written, so one spelled
  // through "." does not match.
  if (path.parent_path() != directory_) return nullptr;
  const auto found = entries_.find(path.filename().string());
  return found == entries_.end() ? nullptr : &found->second;
}

std::shared_ptr<const platform::FileBytes> SnapshotFiles::bytes(const std::string& name,
                                                                int& error) const {
  const auto found = entries_.find(name);
  if (found == entries_.end()) {
    error = ENOENT;
    return nullptr;
  }
  error = found->second.error;
  return found->second.bytes;
}

int SnapshotFiles::openForReading(const std::filesystem::path& path,
                                  std::unique_ptr<platform::ReadableFile>& file) {
  // `file` is set only on success; a recorded error is returned just as it was recorded.
  const Entry* entry = find(path);
  if (entry == nullptr) return ENOENT;
  if (entry->error != 0) return entry->error;
  file = std::make_unique<BytesFile>(entry->bytes);
  return 0;
}

int SnapshotFiles::createNew(const std::filesystem::path&, mode_t,
                             std::unique_ptr<platform::WritableFile>&) {
  return EROFS;
}
int SnapshotFiles::createTemporary(std::string&, std::unique_ptr<platform::WritableFile>&) {
  return EROFS;
}

int SnapshotFiles::createUnnamed(const std::filesystem::path&, mode_t,
                                 std::unique_ptr<platform::WritableFile>&) {
  return EROFS;
}
int SnapshotFiles::openExisting(const std::filesystem::path&,
                                std::unique_ptr<platform::WritableFile>&) {
  return EROFS;
}
// A snapshot holds no links: a name's file is the name itself.
int SnapshotFiles::status(const std::filesystem::path& path, platform::FileStatus& status) {
  return linkStatus(path, status);
}

int SnapshotFiles::linkStatus(const std::filesystem::path& path, platform::FileStatus& status) {
  // The directory has no entry of its own, so it is tested before the lookup.
  if (path == directory_) {
    status = {};
    status.type = platform::FileStatus::Type::kDirectory;
    status.permissions = 0555;
    return 0;
  }
  const Entry* entry = find(path);
  if (entry == nullptr) return ENOENT;
  // Has to come before the size is read, since an entry with an error has no bytes.
  if (entry->error != 0) return entry->error;
  status = {};
  status.type = platform::FileStatus::Type::kRegular;
  status.permissions = 0444;
  status.size = entry->bytes->size;
  return 0;
}

// EINVAL is what POSIX readlink gives for a file that is not a link.
int SnapshotFiles::readLink(const std::filesystem::path&, std::filesystem::path&) { return EINVAL; }
int SnapshotFiles::mayWrite(const std::filesystem::path&) { return EROFS; }
int SnapshotFiles::rename(const std::filesystem::path&, const std::filesystem::path&) {
  return EROFS;
}
int SnapshotFiles::remove(const std::filesystem::path&) { return EROFS; }
int SnapshotFiles::syncDirectory(const std::filesystem::path&) { return EROFS; }
// Succeeds, unlike the calls above: nothing can be created here, so nothing is left to remove.
int SnapshotFiles::removeOnFatalSignal(const std::filesystem::path&) { return 0; }
void SnapshotFiles::keepOnFatalSignal(const std::filesystem::path&) {}

}  // namespace ona::web
