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

}  // namespace

DataStore::DataStore(platform::Files& files, std::filesystem::path directory, Watch watch)
    : files_(files), directory_(std::move(directory)), watch_(watch) {
  std::shared_ptr<const Snapshot> snapshot;
  for (int tries = 1; !snapshot; ++tries) {
    std::optional<ReleaseFault> fault;
    snapshot = readRelease(files_, directory_, stampRelease(files_, directory_), fault);
    if (fault) throw exports::Failure{exports::kStatusTrouble, fault->message};
    if (!snapshot && tries == kReadTries) {
      throw exports::Failure{exports::kStatusTrouble,
                             "ona-tariff: the data files kept changing while they were read"};
    }
  }
  lookedIn_ = snapshot->stamp.directory;
  view_ = std::make_shared<const View>(View{std::move(snapshot), "", 1});
  if (watch_.thread) {
    // The watcher takes no signal: those that end the server are waited for by the
    // thread that serves (server.h), whatever the mask of the thread that makes the store.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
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

void DataStore::setView(std::shared_ptr<const Snapshot> snapshot, std::string notice) {
  std::lock_guard lock(viewMutex_);
  view_ = std::make_shared<const View>(
      View{std::move(snapshot), std::move(notice), view_->generation + 1});
}

void DataStore::watchFiles() {
  std::unique_lock lock(stopMutex_);
  while (!stopWake_.wait_for(lock, watch_.interval, [this] { return stopping_; })) {
    lock.unlock();
    look(Clock::now());
    lock.lock();
  }
}

bool DataStore::look(Clock::time_point now) {
  std::lock_guard lock(lookMutex_);
  const ReleaseStamp stamp = stampRelease(files_, directory_);
  const std::shared_ptr<const View> view = current();
  const bool moved = stamp.directory != lookedIn_;
  lookedIn_ = stamp.directory;
  if (stamp == view->snapshot->stamp) {
    // The files are those served (again).
    seen_.reset();
    failed_.reset();
    if (view->notice.empty()) return false;
    setView(view->snapshot, "");
    return true;
  }
  if (failed_ && stamp == *failed_) return false;
  if (!seen_ || *seen_ != stamp) {
    seen_ = stamp;
    seenSince_ = now;
  }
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
    setView(std::move(snapshot), "");
    return true;
  }
  // Changed while read: the release is looked at anew, and settles again.
  if (!fault) return false;
  failed_ = stamp;
  setView(view->snapshot, staleNotice(*view->snapshot, *fault));
  return true;
}

}  // namespace ona::web
