// A release's data files written and put in place as one: each file is written whole to
// a temporary file beside its target first, and only once all are complete are the
// earlier files kept as NAME.bak and the new ones renamed over them, one right after
// the other. A reader never sees a file half written, and the time in which it may see
// a mix of the two releases is that of a few renames. Everything goes through the
// platform's Files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace ona::exports {

// One file of the release, written aside. Let go before publishRelease, it removes its
// temporary file.
class StagedFile {
 public:
  // Creates "NAME.tmpXXXXXX" beside `target`, or beside the file at the end of its links
  // when it is a symbolic link: that file is the one replaced, and the links stay. Throws
  // platform::FileError, naming the file as given, if it cannot.
  StagedFile(platform::Files& files, const std::filesystem::path& target);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Bytes as they are to stand in the file. Throws platform::FileError.
  void write(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kPiece) flush();
  }
  // Everything written out, given the permission bits of the file it replaces (or those
  // of a new file), synced and closed. Throws platform::FileError.
  void finish();

  // The file replaced: the one given, or the end of its links.
  const std::filesystem::path& target() const { return target_; }
  const std::string& name() const { return name_; }
  const std::filesystem::path& temporary() const { return temporary_; }
  // The temporary file is now the target's: nothing to remove.
  void placed() { placed_ = true; }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 18;
  void flush();

  platform::Files& files_;
  std::string name_;  // the file as given, for messages
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::unique_ptr<platform::WritableFile> file_;
  std::string buffer_;
  bool placed_ = false;
};

// What publishing did, so that it can be undone: for each target, whether an earlier
// file was there (and is now NAME.bak).
struct Published {
  std::vector<std::filesystem::path> targets;
  std::vector<bool> hadEarlier;
};

// The name an earlier file is kept under: beside it, at the end of its links.
std::filesystem::path backupPath(const std::filesystem::path& target);

// Each finished file put in place: first every earlier file kept as NAME.bak beside it
// (a second name of it, or a copy written aside and renamed where the file system has
// no hard links), then the new files renamed over their targets in order, then their
// directories synced. Throws platform::FileError; a rename
// that fails puts the files already renamed back first.
Published publishRelease(platform::Files& files, std::vector<std::unique_ptr<StagedFile>>& staged);

// The earlier release back: each NAME.bak renamed over its file, and a file that had no
// earlier one removed. Throws platform::FileError.
void restoreRelease(platform::Files& files, const Published& published);

}  // namespace ona::exports
