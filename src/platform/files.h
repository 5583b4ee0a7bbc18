// The file system as the program uses it. Every file the program reads or writes (the
// data files, INTRO, REPORT.OUT and its temporary file, the pager's copy of INTRO) goes
// through one Files: the real one is the POSIX file system (systemFiles()); the tests
// and fuzz targets give one of their own, held in memory.
//
// The calls are those of the system, one for one, so that the code above them keeps
// the system's order of steps and its errors: each gives 0 or the errno value of the
// failure. An interrupted read or write is retried inside, never seen.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ona::platform {

// What the program looks at of a file.
struct FileStatus {
  enum class Type { kRegular, kDirectory, kSymbolicLink, kOther };
  Type type = Type::kOther;
  mode_t permissions = 0;  // the permission bits with set-user-ID, set-group-ID and sticky
  uid_t owner = 0;
  gid_t group = 0;
  std::uint64_t size = 0;  // of a regular file
  // Which file it is: two names with the same device and inode name one file.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // When its bytes, and when its bytes or its status, last changed (nanoseconds since the
  // epoch; in memory, a count of changes).
  std::int64_t modified = 0;
  std::int64_t changed = 0;
};

inline bool sameFile(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

// A file open for reading, from its start. Closed when the value goes.
class ReadableFile {
 public:
  ReadableFile() = default;
  virtual ~ReadableFile() = default;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  // fstat(2).
  virtual int status(FileStatus& status) = 0;
  // read(2): up to `size` bytes into `into`; `got` is 0 at the end of the file.
  virtual int read(char* into, std::size_t size, std::size_t& got) = 0;
  // The whole of a regular file without a copy: its bytes mapped, and kept as they were
  // when mapped whatever another program then does to the file (platform/kept_mapping.h),
  // for as long as `keeper` lives. False where a file cannot be mapped so (the Files of
  // memory, an empty file, a file without a lease to be had): the caller reads it.
  virtual bool mapWhole(std::shared_ptr<const void>& /*keeper*/, std::string_view& /*bytes*/) {
    return false;
  }
};

// A file open for writing. Closed, if close() was not called, when the value goes.
class WritableFile {
 public:
  WritableFile() = default;
  virtual ~WritableFile() = default;
  WritableFile(const WritableFile&) = delete;
  WritableFile& operator=(const WritableFile&) = delete;

  // write(2) until every byte is written or a write fails.
  virtual int write(std::string_view bytes) = 0;
  // fchown(2); static_cast<uid_t>(-1) or static_cast<gid_t>(-1) leaves that one as it is.
  virtual int setOwner(uid_t owner, gid_t group) = 0;
  // fchmod(2).
  virtual int setPermissions(mode_t permissions) = 0;
  // fsync(2).
  virtual int sync() = 0;
  // sync_file_range(2) with SYNC_FILE_RANGE_WRITE over the whole file: starts writing
  // what is written so far to the disk and returns, so that a sync() to come finds less
  // to wait for. A file that cannot ignores it.
  virtual void startWriting() {}
  // close(2); the file is closed even when it fails, and then only once.
  virtual int close() = 0;
  // linkat(2): gives a file made by createUnnamed the name `path` (EEXIST if it is taken).
  virtual int link(const std::filesystem::path& path) = 0;
  // isatty(3): whether the file is a terminal.
  virtual bool isTerminal() = 0;
};

class Files {
 public:
  Files() = default;
  virtual ~Files() = default;
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // open(2) for reading; a symbolic link is followed.
  virtual int openForReading(const std::filesystem::path& path,
                             std::unique_ptr<ReadableFile>& file) = 0;
  // open(2) for reading with O_NONBLOCK, so that a FIFO or a device is not waited for;
  // for a reader that takes regular files only, and looks at the open file's status
  // before it reads (a FIFO's or a device's reads may give EAGAIN). The default is
  // openForReading, for a Files whose opens never wait.
  virtual int openWithoutWaiting(const std::filesystem::path& path,
                                 std::unique_ptr<ReadableFile>& file) {
    return openForReading(path, file);
  }
  // open(2) with O_CREAT | O_EXCL for writing: a new file, never one that is there
  // already, nor through a link (EEXIST); its permission bits are these less the umask.
  virtual int createNew(const std::filesystem::path& path, mode_t permissions,
                        std::unique_ptr<WritableFile>& file) = 0;
  // mkstemp(3): `pattern` ends in "XXXXXX", which becomes the name of the new file,
  // readable and writable by its owner only.
  virtual int createTemporary(std::string& pattern, std::unique_ptr<WritableFile>& file) = 0;
  // open(2) with O_TMPFILE: a new file in `directory` that has no name until link() gives
  // it one, and that is gone with its last descriptor until then; its permission bits
  // are these less the umask. EOPNOTSUPP (or EISDIR) where the file system has none.
  virtual int createUnnamed(const std::filesystem::path& directory, mode_t permissions,
                            std::unique_ptr<WritableFile>& file) = 0;
  // open(2) for writing a file that is there, never creating or truncating it: a device,
  // a FIFO, a socket. Links are followed; a name of one of the process's own descriptors
  // (/dev/fd/N, /dev/stdout, /proc/self/fd/N) gives that descriptor's open file, as a
  // shell's redirection does, so that its offset and append mode hold.
  virtual int openExisting(const std::filesystem::path& path,
                           std::unique_ptr<WritableFile>& file) = 0;
  // stat(2): the file a path leads to, links followed.
  virtual int status(const std::filesystem::path& path, FileStatus& status) = 0;
  // lstat(2): a symbolic link itself, not the file it leads to.
  virtual int linkStatus(const std::filesystem::path& path, FileStatus& status) = 0;
  // readlink(2): the text of a symbolic link.
  virtual int readLink(const std::filesystem::path& path, std::filesystem::path& text) = 0;
  // faccessat(2) for W_OK with the effective user: whether the user may write the file
  // (a link is followed).
  virtual int mayWrite(const std::filesystem::path& path) = 0;
  // link(2): gives the file `existing` the further name `name` (EEXIST if it is taken);
  // a symbolic link is not followed. A Files that makes no such names gives EPERM, as a
  // file system without them does.
  virtual int hardLink(const std::filesystem::path& /*existing*/,
                       const std::filesystem::path& /*name*/) {
    return EPERM;
  }
  // rename(2).
  virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // unlink(2).
  virtual int remove(const std::filesystem::path& path) = 0;
  // fsync(2) of a directory, so that names made or changed in it last.
  virtual int syncDirectory(const std::filesystem::path& path) = 0;
  // mkdtemp(3): `pattern` ends in "XXXXXX", which becomes the name of a new directory
  // that only its owner may read, write and search (mode 0700). A Files that makes no
  // directories (a read-only view) may leave this as it is: it gives EROFS.
  virtual int createTemporaryDirectory(std::string& /*pattern*/) { return EROFS; }
  // rmdir(2): removes an empty directory. EROFS unless a Files gives its own.
  virtual int removeDirectory(const std::filesystem::path& /*path*/) { return EROFS; }

  // A file to remove should a fatal signal end the program, while it is a half-written
  // temporary file, or a temporary directory, removed once the files registered with it
  // are gone (see registerTemporary in terminal_guard.h): 0, or why it cannot be.
  virtual int removeOnFatalSignal(const std::filesystem::path& path) = 0;
  // The file is no longer one to remove (it is gone, or renamed into place).
  virtual void keepOnFatalSignal(const std::filesystem::path& path) = 0;
};

// The descriptor that a name of the process's own open files stands for: /dev/fd/N,
// /proc/self/fd/N, /dev/stdout and /dev/stderr; nothing for any other name.
std::optional<int> ownDescriptor(const std::filesystem::path& path);

// The POSIX file system of the process, one for the program's whole run.
Files& systemFiles();

}  // namespace ona::platform
