// One release of the data files as the web view holds it: the bytes of MASTER.TR,
// MASTER.SVC, DETAIL.TR and INTRO as they were read at one moment, what was looked at of
// them then, and the start-up load made from those bytes. Every page is made from one
// snapshot, so a page never sees two releases, nor a file half read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "exports/session.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace ona::web {

// What is looked at of one file: 0 or the errno of Files::status, and the fields that
// change when the file is written or replaced.
struct FileStamp {
  int error = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds
  std::int64_t changed = 0;   // nanoseconds
  bool operator==(const FileStamp&) const = default;
};

// MASTER.TR, MASTER.SVC, DETAIL.TR and INTRO, in that order.
inline constexpr std::array<const char*, 4> kWatchedFiles = {"MASTER.TR", "MASTER.SVC", "DETAIL.TR",
                                                             "INTRO"};
using Stamps = std::array<FileStamp, kWatchedFiles.size()>;

// What a look at a release gives: the directory its files are in (the data directory
// with every symbolic link on its path followed, or the errno that stopped that) and
// each file's stamp there.
struct ReleaseStamp {
  int directoryError = 0;
  std::filesystem::path directory;
  Stamps files;
  bool operator==(const ReleaseStamp&) const = default;
};

// The files of one snapshot, read-only: each watched file as its bytes were read, or the
// errno that reading it gave. Any other file is not there (ENOENT); every change fails
// (EROFS).
class SnapshotFiles : public platform::Files {
 public:
  explicit SnapshotFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

  void add(const std::string& name, std::shared_ptr<const platform::FileBytes> bytes);
  void addError(const std::string& name, int error);

  int openForReading(const std::filesystem::path& path,
                     std::unique_ptr<platform::ReadableFile>& file) override;
  int createNew(const std::filesystem::path& path, mode_t permissions,
                std::unique_ptr<platform::WritableFile>& file) override;
  int createTemporary(std::string& pattern, std::unique_ptr<platform::WritableFile>& file) override;
  int createUnnamed(const std::filesystem::path& directory, mode_t permissions,
                    std::unique_ptr<platform::WritableFile>& file) override;
  int openExisting(const std::filesystem::path& path,
                   std::unique_ptr<platform::WritableFile>& file) override;
  int status(const std::filesystem::path& path, platform::FileStatus& status) override;
  int linkStatus(const std::filesystem::path& path, platform::FileStatus& status) override;
  int readLink(const std::filesystem::path& path, std::filesystem::path& text) override;
  int mayWrite(const std::filesystem::path& path) override;
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int remove(const std::filesystem::path& path) override;
  int syncDirectory(const std::filesystem::path& path) override;
  int removeOnFatalSignal(const std::filesystem::path& path) override;
  void keepOnFatalSignal(const std::filesystem::path& path) override;

  const std::filesystem::path& directory() const { return directory_; }

  // The bytes of a watched file, or none (with the errno) when it could not be read.
  std::shared_ptr<const platform::FileBytes> bytes(const std::string& name, int& error) const;

 private:
  struct Entry {
    std::shared_ptr<const platform::FileBytes> bytes;
    int error = 0;
  };
  const Entry* find(const std::filesystem::path& path) const;

  std::filesystem::path directory_;
  std::map<std::string, Entry> entries_;
};

// The data files as read at one moment, loaded. The files are named as in the data
// directory the server was given, wherever its links led when they were read.
struct Snapshot {
  explicit Snapshot(const std::filesystem::path& directory) : files(directory) {}
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  ReleaseStamp stamp;
  // Read-only and safe to read from many threads at once; mutable because
  // platform::Files reads through non-const calls.
  mutable SnapshotFiles files;
  std::unique_ptr<exports::Session> loaded;  // the start-up load, run on `files`
};

}  // namespace ona::web
