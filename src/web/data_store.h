// The data the web view serves: a release of the data files (snapshot.h), kept until a
// new one is whole, and the notice of a new one that cannot be used.
//
// Requests never look at the files: current() hands out the view in hand. The files are
// watched apart, on a thread of the store's own (or by the caller of look()): looked at
// every Watch::interval, a change is read only once every file has stayed as it is for
// Watch::settle, so that files copied in one after another are read together; a data
// directory that is a symbolic link is resolved at every look, and a new directory
// behind it is read at the next look, without waiting, as swapping the link changes
// every file at once. The new release is read and loaded beside the one served, which
// the requests go on with, and is taken when it is loaded: a request keeps the view it
// started with to its end.
//
// A release that fails the start-up checks, or cannot be read, leaves the release
// served in place with a notice saying so ("Serving the release of 10/31/91; the new
// DETAIL.TR cannot be opened: No such file or directory."); the notice goes once a
// release can be used again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "exports/release_diff.h"
#include "platform/files.h"
#include "web/snapshot.h"

namespace ona::web {

// What the release served changed from an earlier one: the one it replaced, or the one
// given at start (`given`). `failure` says why they could not be compared (the
// program's message without its name), when `diff` is none.
struct ReleaseChanges {
  bool given = false;
  std::optional<exports::ReleaseDiff> diff;
  std::string failure;
};

// What a page is made from: the snapshot, the notice of a later release that could not
// be used (UTF-8; empty when there is none), and what the snapshot changed (none before
// any other release has been read). `generation` changes whenever any of them does.
struct View {
  std::shared_ptr<const Snapshot> snapshot;
  std::string notice;
  std::uint64_t generation = 0;
  std::shared_ptr<const ReleaseChanges> changes;
};

class DataStore {
 public:
  using Clock = std::chrono::steady_clock;

  // How the files are watched: looked at every `interval`; a change read once the files
  // have stayed as they are for `settle`; on a thread of the store's own, or (without
  // `thread`) only when look() is called.
  struct Watch {
    Clock::duration interval;
    Clock::duration settle;
    bool thread;
  };
  static constexpr Watch kServing{std::chrono::milliseconds(250), std::chrono::seconds(2), true};

  // Reads and loads the files of the directory through `files`, which must outlive the
  // store (and be safe to call from the watching thread); throws exports::Failure
  // (status 2) with the program's message when they cannot be used. With `previous`,
  // every release is compared with the one in that directory, read once, here, by the
  // same rules; without it, with the release it replaced.
  DataStore(platform::Files& files, std::filesystem::path directory, Watch watch = kServing,
            const std::optional<std::filesystem::path>& previous = std::nullopt);
  ~DataStore();
  DataStore(const DataStore&) = delete;
  DataStore& operator=(const DataStore&) = delete;

  // The view to make a page from. Safe to call from any thread; looks at no file.
  std::shared_ptr<const View> current() const;

  // Looks at the files once, as at `now`, and reads and takes a release that has
  // changed and settled: whether the view changed. Safe to call from any thread.
  bool look(Clock::time_point now);

  const std::filesystem::path& directory() const { return directory_; }

 private:
  void watchFiles();
  // The view of `snapshot`, with what it changed from the release `earlier` or the one
  // given at start.
  void setView(std::shared_ptr<const Snapshot> snapshot, std::string notice,
               std::shared_ptr<const ReleaseChanges> changes);
  std::shared_ptr<const ReleaseChanges> changesFrom(const Snapshot& earlier,
                                                    const Snapshot& later) const;

  platform::Files& files_;
  std::filesystem::path directory_;
  Watch watch_;
  std::shared_ptr<const Snapshot> previous_;  // the release given at start, if one was

  mutable std::mutex viewMutex_;  // guards view_
  std::shared_ptr<const View> view_;

  // look()'s own, under lookMutex_: the directory looked in last; the release looked at
  // last and since when it has been as it is; the one the notice is about.
  std::mutex lookMutex_;
  std::filesystem::path lookedIn_;
  std::optional<ReleaseStamp> seen_;
  Clock::time_point seenSince_;
  std::optional<ReleaseStamp> failed_;

  std::mutex stopMutex_;
  std::condition_variable stopWake_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace ona::web
