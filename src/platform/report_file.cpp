#include "platform/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>

#include "platform/terminal_guard.h"

namespace ona::platform {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kNameAttempts = 100;
// Links followed to the file a report replaces before it counts as a loop, as the kernel
// counts them.
constexpr int kMaxLinks = 40;
constexpr const char* kDanglingLink = "it is a symbolic link to a missing file";

std::string randomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix.push_back(kLetters[pick(generator)]);
  return suffix;
}

// An absolute name, so the signal handler finds the file whatever the working directory.
std::filesystem::path absoluteDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(directory, error);
  return error ? directory : absolute;
}

// The file a report in `directory` replaces: REPORT.OUT, or when that is a symbolic link
// the file at the end of its chain of links, each relative one read from the directory of
// its link. Replacing that file keeps the links pointing at the new report. A chain that
// ends at a missing file, or loops, is an error: a new file would be made somewhere the
// user did not name as REPORT.OUT.
std::filesystem::path resolveTarget(const std::filesystem::path& directory) {
  std::filesystem::path path = directory / kReportFileName;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      // No REPORT.OUT yet, or no such directory: creating the temporary file says which.
      if (links == 0) return path;
      if (errno == ENOENT) throw FileError(kReportFileName, "write", kDanglingLink);
      throw FileError(kReportFileName, "write", std::strerror(errno));
    }
    if (!S_ISLNK(info.st_mode)) return path;
    if (links == kMaxLinks) throw FileError(kReportFileName, "write", std::strerror(ELOOP));
    std::error_code error;
    const std::filesystem::path text = std::filesystem::read_symlink(path, error);
    if (error) throw FileError(kReportFileName, "write", error.message());
    path = text.is_absolute() ? text : path.parent_path() / text;
  }
}

// Whether the report may replace `target`: 0 when it may, with `existing` holding the
// target's status if there is one, or the error that forbids it. A file the user may not
// write is kept even when its directory would let it be replaced, as an editor keeps it.
int inspectTarget(const std::filesystem::path& target, std::optional<struct stat>& existing) {
  existing.reset();
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  existing = info;
  return 0;
}

// Gives the new file the permission bits of the one it replaces, and its owner and group
// where the system lets us (only root may give a file away; a user may give it another of
// their own groups). Gives 0 or the error of setting the mode.
int keepAttributes(int fd, const struct stat& target) {
  if (!S_ISREG(target.st_mode)) return 0;
  // Owner and group first: changing them clears set-user-ID and set-group-ID bits, which
  // the mode then puts back.
  if (::fchown(fd, target.st_uid, target.st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0) {
    // The new file stays ours, in our group.
  }
  return ::fchmod(fd, target.st_mode & 07777) == 0 ? 0 : errno;
}

}  // namespace

ReportFile::ReportFile(const std::filesystem::path& directory)
    : target_(resolveTarget(absoluteDirectory(directory))) {
  std::optional<struct stat> existing;
  if (const int error = inspectTarget(target_, existing)) {
    throw FileError(kReportFileName, "write", std::strerror(error));
  }
  buffer_.reserve(kBufferSize);
  // Beside the file it replaces, so that the rename stays within one directory and atomic.
  const std::filesystem::path directoryOfTarget = target_.parent_path();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path candidate =
        directoryOfTarget / (std::string(kReportFileName) + ".tmp" + randomSuffix());
    // O_EXCL: never write through a file or link someone else put there. Read and write
    // for all, less the umask, as any new file.
    fd_ = UniqueFd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd_.valid()) {
      tempPath_ = std::move(candidate);
      // A temporary the signal handler could not remove is not made at all.
      if (const int error = registerTemporary(tempPath_.native())) fail("create", error);
      // At once, so the report is never readable by more users than the earlier one was.
      if (existing) {
        if (const int error = keepAttributes(fd_.get(), *existing)) fail("write", error);
      }
      return;
    }
    if (errno != EEXIST) break;
  }
  throw FileError(kReportFileName, "create", std::strerror(errno));
}

ReportFile::~ReportFile() { removeTemporary(); }

void ReportFile::checkUsable() const {
  if (failure_) throw *failure_;
  if (committed_) throw std::logic_error("REPORT.OUT is already committed");
}

void ReportFile::write(std::string_view text) {
  checkUsable();
  buffer_ += text;
  if (buffer_.size() >= kBufferSize) flush();
}

void ReportFile::endLine() { write("\r\n"); }

void ReportFile::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t wrote = ::write(fd_.get(), buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) fail("write", errno);
    done += static_cast<std::size_t>(wrote);
  }
  buffer_.clear();
}

void ReportFile::commit() {
  checkUsable();
  flush();
  // Looked at again: the file may have come, gone or changed while the report was written.
  std::optional<struct stat> existing;
  if (const int error = inspectTarget(target_, existing)) fail("write", error);
  if (existing) {
    if (const int error = keepAttributes(fd_.get(), *existing)) fail("write", error);
  }
  if (::fsync(fd_.get()) != 0) fail("write", errno);
  if (::close(fd_.release()) != 0) fail("write", errno);
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) fail("write", errno);
  unregisterTemporary(tempPath_.native());
  tempPath_.clear();
  committed_ = true;
  // So the new name survives a crash too; not every file system can sync a directory.
  UniqueFd dir(::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

void ReportFile::removeTemporary() {
  fd_.reset();
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  unregisterTemporary(tempPath_.native());
  tempPath_.clear();
}

void ReportFile::fail(const char* verb, int error) {
  removeTemporary();
  buffer_.clear();
  failure_.emplace(kReportFileName, verb, std::strerror(error));
  throw *failure_;
}

}  // namespace ona::platform
