/*
 * Keeps the release being served as one immutable View and replaces it when the stamp of the files
 * changes. The constructor reads the first release and may start a watcher thread, which calls
 * look() at each interval; look() compares stamps, lets the files settle, reads them and puts a
 * new view in place. Readers take a shared pointer from current(), so a view they hold stays whole
 * after it is replaced. One mutex serialises looks, one guards the view pointer and one the stop
 * flag.
 */
#include "web/data_store.h"

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <new>

#include "exports/failure.h"
#include "exports/table.h"
#include "web/release_read.h"

namespace ona::web {
namespace {

// "Serving the release of 10/31/91; the new DETAIL.TR cannot be opened: No such file or
// directory.": what the server does, and why.
std::string staleNotice(const Snapshot& serving, const ReleaseFault& fault) {
  const std::string date = exports::dataText(serving.loaded->program().data.header.statusDate);
  std::string notice =
      date.empty() ? "Serving the release read before" : "Serving the release of " + date;
  notice += "; the new ";
  notice += fault.file.empty() ? std::string("release") : fault.file;
  notice += " " + fault.reason + ".";
  return notice;
}

// The release in the directory, read and loaded as at start; throws exports::Failure
// (status 2) with the program's message, after `named` when given, when it cannot be.
std::shared_ptr<const Snapshot> readAtStart(platform::Files& files,
                                            const std::filesystem::path& directory,
                                            const std::string& named) {
  constexpr int kReadTries = 10;
  constexpr std::string_view kPrefix = "ona-tariff: ";
  // A read that gives neither a snapshot nor a fault met files changing under it, and is tried
  // again with a fresh stamp, ten times in all. A fault ends the loop at once.
  for (int tries = 1;; ++tries) {
    std::optional<ReleaseFault> fault;
    std::shared_ptr<const Snapshot> snapshot =
        readRelease(files, directory, stampRelease(files, directory), fault);
    if (snapshot) return snapshot;
    std::string message =
        fault ? fault->message : "ona-tariff: the data files kept changing while they were read";
    if (!fault && tries < kReadTries) continue;
    if (!named.empty()) message.insert(kPrefix.size(), named + ": ");
    throw exports::Failure{exports::kStatusTrouble, message};
  }
}

}  // namespace

DataStore::DataStore(platform::Files& files, std::filesystem::path directory, Watch watch,
                     const std::optional<std::filesystem::path>& previous)
    : files_(files), directory_(std::move(directory)), watch_(watch) {
  std::shared_ptr<const Snapshot> snapshot = readAtStart(files_, directory_, "");
  if (previous) previous_ = readAtStart(files_, *previous, "--previous " + previous->string());
  lookedIn_ = snapshot->stamp.directory;
  // previous_ has to be set by now, since changesFrom() reads it, and snapshot is moved away only
  // in the next statement.
  std::shared_ptr<const ReleaseChanges> changes =
      previous_ ? changesFrom(*previous_, *snapshot) : nullptr;
  view_ = std::make_shared<const View>(View{std::move(snapshot), "", 1, std::move(changes)});
  if (watch_.thread) {
    // The watcher takes no signal: those that end the server are waited for by the
    // thread that serves (server.h), whatever the mask of the thread that makes the store.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    // A new thread inherits the mask of the thread that creates it, so signals are blocked just
    // around the creation, and the old mask is put back whether it succeeds or throws.
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
      watcher_ = std::thread([this] { watchFiles(); });
    } catch (...) {
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
      throw;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
}

DataStore::~DataStore() {
  {
    // Set under the lock so that the watcher cannot test the flag and then miss the wake-up. The
    // lock is let go before join(), because the watcher takes it again after a look.
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopWake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

std::shared_ptr<const View> DataStore::current() const {
  std::lock_guard lock(viewMutex_);
  return view_;
}

void DataStore::setView(std::shared_ptr<const Snapshot> snapshot, std::string notice,
                        std::shared_ptr<const ReleaseChanges> changes) {
  std::lock_guard lock(viewMutex_);
  view_ = std::make_shared<const View>(
      View{std::move(snapshot), std::move(notice), view_->generation + 1, std::move(changes)});
}

std::shared_ptr<const ReleaseChanges> DataStore::changesFrom(const Snapshot& earlier,
                                                             const Snapshot& later) const {
  auto changes = std::make_shared<ReleaseChanges>();
  changes->given = previous_ != nullptr;
  const auto release = [](const Snapshot& snapshot) {
    return exports::Release{snapshot.files, snapshot.files.directory(),
                            *snapshot.loaded->program().catalog};
  };
  try {
    changes->diff = exports::diffReleases(release(earlier), release(later));
  } catch (const exports::Failure& failure) {
    constexpr std::string_view kPrefix = "ona-tariff: ";
    changes->failure = failure.message.rfind(kPrefix, 0) == 0
                           ? failure.message.substr(kPrefix.size())
                           : failure.message;
  } catch (const std::bad_alloc&) {
    changes->failure = "there is not enough memory to compare the releases";
  }
  return changes;
}

void DataStore::watchFiles() {
  std::unique_lock lock(stopMutex_);
  // False means that the interval passed without a stop. The lock is free during a look, so the
  // destructor can set the flag meanwhile, though join() still waits for that look to end.
  while (!stopWake_.wait_for(lock, watch_.interval, [this] { return stopping_; })) {
    lock.unlock();
    try {
      look(Clock::now());
    } catch (const std::exception&) {
      // Nothing taken: the next look tries again.
    }
    lock.lock();
  }
}

bool DataStore::look(Clock::time_point now) {
  std::lock_guard lock(lookMutex_);
  const ReleaseStamp stamp = stampRelease(files_, directory_);
  const std::shared_ptr<const View> view = current();
  // A change of stamp.directory since the last look skips the settling wait below. lookedIn_ is
  // updated before any return, so the skip holds for one look only.
  const bool moved = stamp.directory != lookedIn_;
  lookedIn_ = stamp.directory;
  if (stamp == view->snapshot->stamp) {
    // The files are those served (again).
    seen_.reset();
    failed_.reset();
    if (view->notice.empty()) return false;
    setView(view->snapshot, "", view->changes);
    return true;
  }
  // A release already found unreadable is not read again until its stamp changes.
  if (failed_ && stamp == *failed_) return false;
  if (!seen_ || *seen_ != stamp) {
    seen_ = stamp;
    seenSince_ = now;
  }
  // The wait counts from the first look that saw this stamp: with a settle of 2 s, one stamp first
  // seen at 10 s and another at 11 s, the read comes at the first look from 13 s on.
  if (!moved && now - seenSince_ < watch_.settle) return false;

  seen_.reset();
  std::optional<ReleaseFault> fault;
  std::shared_ptr<const Snapshot> snapshot;
  try {
    snapshot = readRelease(files_, directory_, stamp, fault);
  } catch (const std::bad_alloc&) {
    fault = ReleaseFault{"", "cannot be read: there is not enough memory for it", ""};
  } catch (const std::exception& error) {
    fault = ReleaseFault{"", std::string("cannot be read: ") + error.what(), ""};
  }
  if (snapshot) {
    failed_.reset();
    // Without --previous the release being replaced is the earlier one, and view still holds it
    // here.
    std::shared_ptr<const ReleaseChanges> changes =
        changesFrom(previous_ ? *previous_ : *view->snapshot, *snapshot);
    setView(std::move(snapshot), "", std::move(changes));
    return true;
  }
  // Changed while read: the release is looked at anew, and settles again.
  if (!fault) return false;
  failed_ = stamp;
  setView(view->snapshot, staleNotice(*view->snapshot, *fault), view->changes);
  return true;
}

}  // namespace ona::web
