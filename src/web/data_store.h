// The data the web view serves: the bytes of the data files read at one moment and
// loaded as the program loads them at start-up, kept until the files change. Every
// page is made from one such snapshot, its DETAIL.TR passes included, so a page never
// mixes two releases of the files and never sees a file half read.
//
// The files are looked at (size, modification and change times, inode) on every
// request; when any has changed they are read again. A release that fails the start-up
// checks, or cannot be read, leaves the last good snapshot in place with a notice that
// names the first finding of the full check that stops the program; the notice goes once
// the files are mended.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

Stamps stampFiles(platform::Files& files, const std::filesystem::path& directory);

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

// The data files as read at one moment, loaded.
struct Snapshot {
  explicit Snapshot(const std::filesystem::path& directory) : files(directory) {}
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  Stamps stamps;
  // Read-only and safe to read from many threads at once; mutable because
  // platform::Files reads through non-const calls.
  mutable SnapshotFiles files;
  std::unique_ptr<exports::Session> loaded;  // the start-up load, run on `files`
};

// What a page is made from: the snapshot, and the notice of a later release that could
// not be used (UTF-8; empty when there is none). `generation` changes whenever either
// does.
struct View {
  std::shared_ptr<const Snapshot> snapshot;
  std::string notice;
  std::uint64_t generation = 0;
};

class DataStore {
 public:
  // Reads and loads the files of the directory through `files`, which must be safe to
  // call from every thread that calls current() and must outlive the store; throws
  // exports::Failure (status 2) with the program's message when they cannot be used.
  DataStore(platform::Files& files, std::filesystem::path directory);
  DataStore(const DataStore&) = delete;
  DataStore& operator=(const DataStore&) = delete;

  // The view to make a page from, the files read again first if they have changed.
  // Safe to call from any thread.
  std::shared_ptr<const View> current();

  const std::filesystem::path& directory() const { return directory_; }

 private:
  // Why a release of the files cannot be used: the load's message, as the command line
  // gives it, and the first finding of the full check that stops the program (or the
  // message on one line).
  struct ReadFailure {
    std::string message;
    std::string finding;
  };
  static constexpr int kReadTries = 10;

  // The snapshot of the files as they are now; `stamps` are those looked at before they
  // were read. None, with `failed` filled in, when the load fails; none with `failed`
  // left empty when the files changed while they were read.
  std::shared_ptr<const Snapshot> read(const Stamps& stamps, ReadFailure& failed) const;
  bool upToDate(const Stamps& stamps) const;

  platform::Files& files_;
  std::filesystem::path directory_;
  mutable std::mutex mutex_;  // guards view_ and failed_
  std::shared_ptr<const View> view_;
  std::optional<Stamps> failed_;  // the stamps of the release the notice is about
  std::mutex reading_;            // one reader of the files at a time
};

}  // namespace ona::web
