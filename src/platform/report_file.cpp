#include "platform/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <stdexcept>

#include "platform/terminal_guard.h"

namespace ona::platform {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kNameAttempts = 100;

// Fixed storage, so the fatal-signal handler can remove the temporary file with one
// async-signal-safe unlink.
char cleanupPath[4096];
volatile sig_atomic_t cleanupArmed = 0;
const void* cleanupOwner = nullptr;

void unlinkOnSignal() {
  if (cleanupArmed) ::unlink(cleanupPath);
}

void registerCleanup(const void* owner, const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= sizeof cleanupPath) return;  // cannot happen for a usable directory
  cleanupArmed = 0;
  std::memcpy(cleanupPath, text.c_str(), text.size() + 1);
  cleanupOwner = owner;
  cleanupArmed = 1;
  setSignalCleanup(unlinkOnSignal);
}

void unregisterCleanup(const void* owner) {
  if (cleanupOwner != owner) return;
  setSignalCleanup(nullptr);
  cleanupArmed = 0;
  cleanupPath[0] = '\0';
  cleanupOwner = nullptr;
}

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

}  // namespace

ReportFile::ReportFile(const std::filesystem::path& directory)
    : directory_(absoluteDirectory(directory)) {
  buffer_.reserve(kBufferSize);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path candidate =
        directory_ / (std::string(kReportFileName) + ".tmp" + randomSuffix());
    // O_EXCL: never write through a file or link someone else put there. 0644 less the umask.
    fd_ = UniqueFd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd_.valid()) {
      tempPath_ = std::move(candidate);
      registerCleanup(this, tempPath_);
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
  if (::fsync(fd_.get()) != 0) fail("write", errno);
  if (::close(fd_.release()) != 0) fail("write", errno);
  const std::filesystem::path target = directory_ / kReportFileName;
  if (::rename(tempPath_.c_str(), target.c_str()) != 0) fail("write", errno);
  unregisterCleanup(this);
  tempPath_.clear();
  committed_ = true;
  // So the new name survives a crash too; not every file system can sync a directory.
  UniqueFd dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

void ReportFile::removeTemporary() {
  fd_.reset();
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  unregisterCleanup(this);
  tempPath_.clear();
}

void ReportFile::fail(const char* verb, int error) {
  removeTemporary();
  buffer_.clear();
  failure_.emplace(kReportFileName, verb, std::strerror(error));
  throw *failure_;
}

}  // namespace ona::platform
