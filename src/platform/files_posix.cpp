// The real file system: each call of Files is the system call it is named after.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "platform/kept_mapping.h"
#include "platform/terminal_guard.h"
#include "platform/unique_fd.h"

namespace ona::platform {
namespace {

// Turns what the kernel reports into the program's own FileStatus. Any other kind of file, such as
// a FIFO or a device, leaves the type at its default.
FileStatus statusOf(const struct stat& info) {
  FileStatus status;
  if (S_ISREG(info.st_mode)) {
    status.type = FileStatus::Type::kRegular;
  } else if (S_ISDIR(info.st_mode)) {
    status.type = FileStatus::Type::kDirectory;
  } else if (S_ISLNK(info.st_mode)) {
    status.type = FileStatus::Type::kSymbolicLink;
  }
  // Drops the file type bits and keeps the permissions with set-user-ID, set-group-ID and sticky:
  // mode 0100644 gives 0644.
  status.permissions = info.st_mode & 07777;
  status.owner = info.st_uid;
  status.group = info.st_gid;
  status.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  status.device = static_cast<std::uint64_t>(info.st_dev);
  status.inode = static_cast<std::uint64_t>(info.st_ino);
  // Nanoseconds since the epoch in one number: 2 s and 5 ns give 2000000005. The cast comes before
  // the multiplication, so that it is done in 64 bits.
  status.modified =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  status.changed =
      static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  return status;
}

// Owns its descriptor, which is closed with the object. The int methods give 0 or the errno value,
// and leave their output as it was on an error.
class PosixReadableFile : public ReadableFile {
 public:
  explicit PosixReadableFile(UniqueFd fd) : fd_(std::move(fd)) {}

  int status(FileStatus& status) override {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) return errno;
    status = statusOf(info);
    return 0;
  }

  // One read, tried again only when a signal interrupts it, so fewer than `size` bytes may come.
  // For a `size` above 0, `got` of 0 means the end of the file.
  int read(char* into, std::size_t size, std::size_t& got) override {
    for (;;) {
      const ssize_t done = ::read(fd_.get(), into, size);
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) return errno;
      got = static_cast<std::size_t>(done);
      return 0;
    }
  }

  // The keeper shares ownership of the mapping that `bytes` looks into, so the view stays good
  // while a copy of the keeper lives, even after this file is closed. On false both outputs are
  // untouched and the caller has to read instead.
  bool mapWhole(std::shared_ptr<const void>& keeper, std::string_view& bytes) override {
    std::shared_ptr<const KeptMapping> mapping = mapKept(fd_.get());
    if (!mapping) return false;
    bytes = mapping->bytes();
    keeper = std::move(mapping);
    return true;
  }

 private:
  UniqueFd fd_;
};

class PosixWritableFile : public WritableFile {
 public:
  explicit PosixWritableFile(UniqueFd fd) : fd_(std::move(fd)) {}

  // The system may take only a part, so the loop offers the rest: if 4 of 10 bytes go, the next
  // call starts at offset 4 with 6. After an error some of the bytes may already be written.
  int write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return errno;
      done += static_cast<std::size_t>(wrote);
    }
    return 0;
  }

  int setOwner(uid_t owner, gid_t group) override {
    return ::fchown(fd_.get(), owner, group) == 0 ? 0 : errno;
  }

  int setPermissions(mode_t permissions) override {
    return ::fchmod(fd_.get(), permissions) == 0 ? 0 : errno;
  }

  int sync() override { return ::fsync(fd_.get()) == 0 ? 0 : errno; }

  // An offset and a length of 0 cover the file from its start to its end.
  void startWriting() override {
    // Only a start: the fsync at the end gives any error.
    ::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  }

  // The descriptor is released before the call, so the destructor does not close it again,
  // whatever the result.
  int close() override {
    if (!fd_.valid()) return EBADF;
    return ::close(fd_.release()) == 0 ? 0 : errno;
  }

  // Gives the open file a name, which is how one from createUnnamed comes to stay. An existing
  // `path` is not replaced: the call gives EEXIST.
  int link(const std::filesystem::path& path) override {
    // Through /proc, which any user may do; AT_EMPTY_PATH needs a privilege.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    // The /proc entry is a symbolic link, as /proc/self/fd/7 for descriptor 7, so it must be
    // followed to reach the file itself.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    // ENOENT can mean that /proc is not mounted, so the descriptor is then linked directly. Any
    // other error is final.
    if (error != ENOENT) return error;
    return ::linkat(fd_.get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
  }

  bool isTerminal() override { return ::isatty(fd_.get()) == 1; }

 private:
  UniqueFd fd_;
};

// Has no members of its own. The opening calls set `file` only on success, and hand the descriptor
// over to it.
class PosixFiles : public Files {
 public:
  int openForReading(const std::filesystem::path& path,
                     std::unique_ptr<ReadableFile>& file) override {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return errno;
    file = std::make_unique<PosixReadableFile>(std::move(fd));
    return 0;
  }

  int openWithoutWaiting(const std::filesystem::path& path,
                         std::unique_ptr<ReadableFile>& file) override {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return errno;
    file = std::make_unique<PosixReadableFile>(std::move(fd));
    return 0;
  }

  int createNew(const std::filesystem::path& path, mode_t permissions,
                std::unique_ptr<WritableFile>& file) override {
    // O_EXCL makes an existing name fail with EEXIST, even a dangling symbolic link, so no file is
    // overwritten. The umask still narrows `permissions`.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions));
    if (!fd.valid()) return errno;
    file = std::make_unique<PosixWritableFile>(std::move(fd));
    return 0;
  }

  // The pattern must end in XXXXXX; those characters are replaced in place, so afterwards
  // `pattern` is the name of the file.
  int createTemporary(std::string& pattern, std::unique_ptr<WritableFile>& file) override {
    UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.valid()) return errno;
    file = std::make_unique<PosixWritableFile>(std::move(fd));
    return 0;
  }

  // The file has no name in `directory` and vanishes when closed, unless link gives it one first.
  // O_EXCL is left out because it would forbid that link.
  int createUnnamed(const std::filesystem::path& directory, mode_t permissions,
                    std::unique_ptr<WritableFile>& file) override {
    UniqueFd fd(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions));
    if (!fd.valid()) return errno;
    file = std::make_unique<PosixWritableFile>(std::move(fd));
    return 0;
  }

  int openExisting(const std::filesystem::path& path,
                   std::unique_ptr<WritableFile>& file) override {
    int fd = -1;
    // A path to one of the program's own descriptors is duplicated, not opened anew: the duplicate
    // shares the file offset and append mode, where a new open would start at offset 0. Closing it
    // leaves the original open.
    if (const std::optional<int> own = ownDescriptor(path)) {
      fd = ::fcntl(*own, F_DUPFD_CLOEXEC, 0);
    } else {
      do {
        // Without O_CREAT or O_TRUNC: a missing file is an error, and the old contents stay until
        // written over.
        fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR);  // a FIFO's open waits for its reader
    }
    if (fd < 0) return errno;
    file = std::make_unique<PosixWritableFile>(UniqueFd(fd));
    return 0;
  }

  // Follows symbolic links, where linkStatus describes the link itself; only there can the type be
  // kSymbolicLink.
  int status(const std::filesystem::path& path, FileStatus& status) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno;
    status = statusOf(info);
    return 0;
  }

  int linkStatus(const std::filesystem::path& path, FileStatus& status) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno;
    status = statusOf(info);
    return 0;
  }

  int readLink(const std::filesystem::path& path, std::filesystem::path& text) override {
    // With an error code the library reports a failed read here instead of throwing; `text` is
    // then empty.
    std::error_code error;
    text = std::filesystem::read_symlink(path, error);
    return error.value();
  }

  int mayWrite(const std::filesystem::path& path) override {
    // AT_EACCESS asks for the effective user and group, those an open would be judged by, not the
    // real ones.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
  }

  int hardLink(const std::filesystem::path& existing, const std::filesystem::path& name) override {
    return ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), 0) == 0 ? 0 : errno;
  }

  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // An existing file at `to` is replaced in one step. Across file systems it fails with EXDEV.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int remove(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  }

  // Syncing a file does not by itself make its directory entry durable; this does so for names
  // created, renamed or removed.
  int syncDirectory(const std::filesystem::path& path) override {
    UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return errno;
    return ::fsync(dir.get()) == 0 ? 0 : errno;
  }

  int createTemporaryDirectory(std::string& pattern) override {
    return ::mkdtemp(pattern.data()) != nullptr ? 0 : errno;
  }

  int removeDirectory(const std::filesystem::path& path) override {
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
  }

  int removeOnFatalSignal(const std::filesystem::path& path) override {
    return registerTemporary(path.native());
  }

  void keepOnFatalSignal(const std::filesystem::path& path) override {
    unregisterTemporary(path.native());
  }
};

}  // namespace

std::optional<int> ownDescriptor(const std::filesystem::path& path) {
  // Normalised as text only, without following links: /dev//fd/3 becomes /dev/fd/3.
  const std::string name = path.lexically_normal().string();
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    // At most 9 digits, so the largest number, 999999999, fits an int and stoi cannot throw. A
    // name such as /dev/fd/3x is treated as an ordinary path.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    return std::stoi(std::string(digits));
  }
  return std::nullopt;
}

Files& systemFiles() {
  // Made at the first call, and shared by all callers.
  static PosixFiles files;
  return files;
}

}  // namespace ona::platform
