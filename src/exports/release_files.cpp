#include "exports/release_files.h"

#include <algorithm>
#include <cstring>

#include "platform/link_target.h"
#include "platform/text_file.h"

namespace ona::exports {
namespace {

// A new data file: readable by all, written by its owner.
constexpr mode_t kNewFilePermissions = 0644;

[[noreturn]] void fail(const std::filesystem::path& path, const char* verb, int error) {
  throw platform::FileError(path.string(), verb, std::strerror(error));
}

void renameOrFail(platform::Files& files, const std::filesystem::path& from,
                  const std::filesystem::path& to) {
  if (const int error = files.rename(from, to)) fail(to, "write", error);
}

// A copy of `from` written aside as `to` and renamed into place.
void copyAside(platform::Files& files, const std::filesystem::path& from,
               const std::filesystem::path& to) {
  std::unique_ptr<platform::ReadableFile> in;
  if (const int error = files.openForReading(from, in)) fail(from, "read", error);
  StagedFile copy(files, to);
  std::string piece(std::size_t{1} << 18, '\0');
  for (;;) {
    std::size_t got = 0;
    if (const int error = in->read(piece.data(), piece.size(), got)) fail(from, "read", error);
    if (got == 0) break;
    copy.write(std::string_view(piece.data(), got));
  }
  copy.finish();
  renameOrFail(files, copy.temporary(), to);
  copy.placed();
}

// The earlier file kept as `backup`: given that name too, a hard link, for no bytes need
// be copied (the rename that follows takes its first name); copied where the file
// system makes no hard links. An earlier backup goes first.
void keepEarlier(platform::Files& files, const std::filesystem::path& target,
                 const std::filesystem::path& backup) {
  files.remove(backup);
  if (files.hardLink(target, backup) == 0) return;
  copyAside(files, target, backup);
}

// Each directory of the targets synced once, so that the names made in it last.
void syncDirectories(platform::Files& files, const std::vector<std::filesystem::path>& targets) {
  std::vector<std::filesystem::path> synced;
  for (const std::filesystem::path& target : targets) {
    const std::filesystem::path directory = target.parent_path();
    if (std::find(synced.begin(), synced.end(), directory) != synced.end()) continue;
    files.syncDirectory(directory);
    synced.push_back(directory);
  }
}

}  // namespace

StagedFile::StagedFile(platform::Files& files, const std::filesystem::path& target)
    : files_(files),
      name_(target.string()),
      target_(platform::followLinks(files, target, name_).path) {
  std::string pattern = target_.string() + ".tmpXXXXXX";
  if (const int error = files_.createTemporary(pattern, file_)) fail(name_, "create", error);
  temporary_ = pattern;
  if (const int error = files_.removeOnFatalSignal(temporary_)) {
    files_.remove(temporary_);
    fail(name_, "create", error);
  }
  buffer_.reserve(kPiece + 512);
}

StagedFile::~StagedFile() {
  if (placed_) {
    files_.keepOnFatalSignal(temporary_);
    return;
  }
  file_.reset();
  files_.remove(temporary_);
  files_.keepOnFatalSignal(temporary_);
}

void StagedFile::flush() {
  if (buffer_.empty()) return;
  if (const int error = file_->write(buffer_)) fail(name_, "write", error);
  buffer_.clear();
  // The disk starts on what is written so far, so that the sync at the end finds less.
  file_->startWriting();
}

void StagedFile::finish() {
  flush();
  platform::FileStatus earlier;
  const mode_t permissions =
      files_.status(target_, earlier) == 0 ? earlier.permissions : kNewFilePermissions;
  if (const int error = file_->setPermissions(permissions)) fail(name_, "write", error);
  if (const int error = file_->sync()) fail(name_, "write", error);
  if (const int error = file_->close()) fail(name_, "write", error);
}

std::filesystem::path backupPath(const std::filesystem::path& target) {
  return target.string() + ".bak";
}

Published publishRelease(platform::Files& files, std::vector<std::unique_ptr<StagedFile>>& staged) {
  Published published;
  for (const auto& file : staged) {
    platform::FileStatus status;
    const bool earlier = files.status(file->target(), status) == 0;
    if (earlier) keepEarlier(files, file->target(), backupPath(file->target()));
    published.targets.push_back(file->target());
    published.hadEarlier.push_back(earlier);
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (const int error = files.rename(staged[i]->temporary(), staged[i]->target())) {
      Published done{{published.targets.begin(), published.targets.begin() + i},
                     {published.hadEarlier.begin(), published.hadEarlier.begin() + i}};
      // The copies of the files not renamed yet go too: those files were not replaced.
      for (std::size_t j = i; j < staged.size(); ++j) {
        if (published.hadEarlier[j]) files.remove(backupPath(published.targets[j]));
      }
      restoreRelease(files, done);
      fail(staged[i]->name(), "write", error);
    }
    staged[i]->placed();
  }
  syncDirectories(files, published.targets);
  return published;
}

void restoreRelease(platform::Files& files, const Published& published) {
  for (std::size_t i = 0; i < published.targets.size(); ++i) {
    const std::filesystem::path& target = published.targets[i];
    if (published.hadEarlier[i]) {
      renameOrFail(files, backupPath(target), target);
    } else if (const int error = files.remove(target)) {
      fail(target, "remove", error);
    }
  }
  syncDirectories(files, published.targets);
}

}  // namespace ona::exports
