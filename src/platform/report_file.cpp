#include "platform/report_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>

#include "platform/link_target.h"

namespace ona::platform {
namespace {

constexpr int kNameAttempts = 100;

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

// Refuses a target that is one of the files to keep, by whatever name or link it is
// reached: a report written over a data file would destroy what it was made from.
void refuseKeptFile(Files& files, const FileStatus& target,
                    std::span<const std::filesystem::path> kept, const std::string& name) {
  for (const std::filesystem::path& path : kept) {
    FileStatus info;
    if (files.status(path, info) == 0 && sameFile(info, target)) {
      throw FileError(name, "write",
                      "it is " + path.filename().string() + ", a data file the report reads");
    }
  }
}

// Whether the report may replace `target`: 0 when it may, with `existing` holding the
// target's status if there is one, or the error that forbids it. A file the user may not
// write is kept even when its directory would let it be replaced, as an editor keeps it.
int inspectTarget(Files& files, const std::filesystem::path& target,
                  std::optional<FileStatus>& existing) {
  existing.reset();
  FileStatus info;
  if (const int error = files.linkStatus(target, info)) return error == ENOENT ? 0 : error;
  if (const int error = files.mayWrite(target)) return error;
  existing = info;
  return 0;
}

// Gives the new file the permission bits of the one it replaces, and its owner and group
// where the system lets us (only root may give a file away; a user may give it another of
// their own groups). Gives 0 or the error of setting the mode.
int keepAttributes(WritableFile& file, const FileStatus& target) {
  if (target.type != FileStatus::Type::kRegular) return 0;
  // Owner and group first: changing them clears set-user-ID and set-group-ID bits, which
  // the mode then puts back.
  if (file.setOwner(target.owner, target.group) != 0 &&
      file.setOwner(static_cast<uid_t>(-1), target.group) != 0) {
    // The new file stays ours, in our group.
  }
  return file.setPermissions(target.permissions);
}

}  // namespace

ReportFile::ReportFile(Files& files, const std::filesystem::path& directory,
                       const std::string& fileName, std::span<const std::filesystem::path> kept)
    : files_(files), name_(fileName) {
  const LinkTarget target = followLinks(files, absoluteDirectory(directory) / fileName, name_);
  target_ = target.path;
  FileStatus info;
  if (const int error = files_.status(target_, info); error == 0) {
    refuseKeptFile(files_, info, kept, name_);
    if (info.type == FileStatus::Type::kDirectory) {
      throw FileError(name_, "write", std::strerror(EISDIR));
    }
    if (target.descriptor || info.type == FileStatus::Type::kOther) {
      // A device, a FIFO, a socket or an open descriptor: the report goes straight in.
      if (const int failed = files_.openExisting(target_, file_)) {
        throw FileError(name_, "write", std::strerror(failed));
      }
      mode_ = Mode::kDirect;
      buffer_.reserve(kBufferSize + 512);
      return;
    }
  } else if (target.descriptor) {
    throw FileError(name_, "write", std::strerror(error));
  }
  std::optional<FileStatus> existing;
  if (const int error = inspectTarget(files_, target_, existing)) {
    throw FileError(name_, "write", std::strerror(error));
  }
  buffer_.reserve(kBufferSize + 512);  // a line more than the buffer flushes at
  createTemporary(existing);
}

void ReportFile::createTemporary(const std::optional<FileStatus>& existing) {
  // Beside the file it replaces, so that the rename stays within one directory and atomic.
  const std::filesystem::path directoryOfTarget = target_.parent_path();
  // Read and write for all, less the umask, as any new file.
  if (files_.createUnnamed(directoryOfTarget, 0666, file_) == 0) {
    mode_ = Mode::kUnnamed;
  } else {
    // Named after the file as the user names it, wherever its links lead.
    const std::string temporaryStem = std::filesystem::path(name_).filename().string();
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::filesystem::path candidate =
          directoryOfTarget / (temporaryStem + ".tmp" + randomSuffix());
      // Never write through a file or link someone else put there.
      error = files_.createNew(candidate, 0666, file_);
      if (error == 0) {
        tempPath_ = std::move(candidate);
        break;
      }
      if (error != EEXIST) break;
    }
    if (error != 0) throw FileError(name_, "create", std::strerror(error));
    // A temporary the signal handler could not remove is not made at all.
    if (const int failed = files_.removeOnFatalSignal(tempPath_)) fail("create", failed);
  }
  // At once, so the report is never readable by more users than the earlier one was.
  if (existing) {
    if (const int failed = keepAttributes(*file_, *existing)) fail("write", failed);
  }
}

// Gives the complete, unnamed temporary file its name beside the target, for the rename.
void ReportFile::nameTemporary() {
  const std::string temporaryStem = std::filesystem::path(name_).filename().string();
  int error = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path candidate =
        target_.parent_path() / (temporaryStem + ".tmp" + randomSuffix());
    error = file_->link(candidate);
    if (error == 0) {
      tempPath_ = std::move(candidate);
      if (const int failed = files_.removeOnFatalSignal(tempPath_)) fail("write", failed);
      return;
    }
    if (error != EEXIST) break;
  }
  fail("write", error);
}

ReportFile::~ReportFile() { removeTemporary(); }

void ReportFile::throwUnusable() const {
  if (failure_) throw *failure_;
  throw std::logic_error(name_ + " is already committed");
}

void ReportFile::flush() {
  if (writer_ || ++pieces_ > kPiecesAlone) {
    if (!writer_) {
      // Its own writes may raise SIGXFSZ: a file past the size limit ends the program as
      // it did when the program's thread wrote it (or fails the write when it is ignored).
      writer_ = std::make_unique<PieceWriter>(
          [&file = *file_](std::string_view piece) {
            const int error = file.write(piece);
            if (error == 0) file.startWriting();
            return error;
          },
          kThreadPieceSize, std::initializer_list<int>{SIGXFSZ});
      pieceSize_ = kThreadPieceSize;
      buffer_.reserve(kThreadPieceSize + 512);
    }
    if (const int error = writer_->hand(buffer_)) fail("write", error);
    return;
  }
  writeOut();
}

void ReportFile::writeOut() {
  if (const int error = file_->write(buffer_.view())) fail("write", error);
  buffer_.clear();
}

void ReportFile::commit() {
  checkUsable();
  if (writer_) {
    const int error = writer_->finish();
    writer_.reset();
    if (error != 0) fail("write", error);
  }
  writeOut();
  if (mode_ == Mode::kDirect) {
    // Nothing to sync or rename: a device or a pipe has taken the bytes as they came.
    if (const int error = file_->close()) fail("write", error);
    committed_ = true;
    return;
  }
  // Looked at again: the file may have come, gone or changed while the report was written.
  std::optional<FileStatus> existing;
  if (const int error = inspectTarget(files_, target_, existing)) fail("write", error);
  if (existing) {
    if (const int error = keepAttributes(*file_, *existing)) fail("write", error);
  }
  if (const int error = file_->sync()) fail("write", error);
  if (mode_ == Mode::kUnnamed) nameTemporary();
  if (const int error = file_->close()) fail("write", error);
  if (const int error = files_.rename(tempPath_, target_)) fail("write", error);
  files_.keepOnFatalSignal(tempPath_);
  tempPath_.clear();
  committed_ = true;
  // So the new name survives a crash too; not every file system can sync a directory.
  files_.syncDirectory(target_.parent_path());
}

void ReportFile::removeTemporary() {
  writer_.reset();
  file_.reset();
  if (!tempPath_.empty()) {
    files_.remove(tempPath_);
    files_.keepOnFatalSignal(tempPath_);
  }
  tempPath_.clear();
}

void ReportFile::fail(const char* verb, int error) {
  removeTemporary();
  buffer_.clear();
  failure_.emplace(name_, verb, std::strerror(error));
  throw *failure_;
}

}  // namespace ona::platform
