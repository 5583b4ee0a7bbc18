// What the web view's tests share: a data set on disk, the view of it, and a page made
// from that view as the server would send it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "platform/files.h"
#include "web/body_stream.h"
#include "web/data_store.h"
#include "web/site.h"

namespace ona::testing {

// The body that `write` writes, as the server gets it: made on a maker's thread into a
// stream of `capacity` bytes (a small one, so that every report but the smallest is read
// as it is made, piece by piece, with the maker waiting on the reader), and read in
// pieces of `piece` bytes, pausing whenever there is nothing to read until woken.
inline std::string bodyAsSent(std::function<void(platform::ReportOutput&)> write,
                              std::size_t capacity = 1000, std::size_t piece = 300) {
  web::BodyMakers makers;
  const std::shared_ptr<web::BodyStream> stream = makers.start(std::move(write), capacity);
  std::mutex mutex;
  std::condition_variable woken;
  bool wake = false;
  stream->setWake([&] {
    std::lock_guard lock(mutex);
    wake = true;
    woken.notify_one();
  });
  switch (stream->waitForStart()) {
    case web::BodyStream::Start::kWhole:
      return stream->takeWhole();
    case web::BodyStream::Start::kStreaming:
      break;
    case web::BodyStream::Start::kFailed:
      std::rethrow_exception(stream->failure());
    case web::BodyStream::Start::kCancelled:
      throw web::BodyCancelled();
  }
  std::string body;
  std::vector<char> buffer(piece);
  for (;;) {
    const web::BodyStream::Read read = stream->read(buffer.data(), buffer.size());
    if (read.kind == web::BodyStream::Read::kBytes) {
      body.append(buffer.data(), read.bytes);
    } else if (read.kind == web::BodyStream::Read::kWait) {
      std::unique_lock lock(mutex);
      if (stream->paused()) continue;
      woken.wait(lock, [&] { return wake; });
      wake = false;
    } else if (read.kind == web::BodyStream::Read::kEnd) {
      return body;
    } else if (read.kind == web::BodyStream::Read::kFailed) {
      std::rethrow_exception(stream->failure());
    } else {
      throw web::BodyCancelled();
    }
  }
}

// Files watched only when the test says, a change read as soon as it is seen.
inline constexpr web::DataStore::Watch kManual{std::chrono::milliseconds(250), {}, false};

struct WebData {
  explicit WebData(DataSet data) { writeDataSet(dir, data); }

  // The response with its body whole: a report's body made and read as the server makes
  // and reads it (bodyAsSent).
  web::Response get(const std::string& target) {
    web::Response response = web::respond(*store().current(), "GET", target);
    if (response.write) {
      response.body = bodyAsSent(std::move(response.write));
      response.write = nullptr;
    }
    return response;
  }
  // The store, watching the files only when reload() is called.
  web::DataStore& store() {
    if (!store_) {
      store_ = std::make_unique<web::DataStore>(platform::systemFiles(), dir.path(), kManual);
    }
    return *store_;
  }
  // The files looked at once, a change read at once.
  void reload() { store().look(web::DataStore::Clock::now()); }
  // The command line on the same files, with -C.
  CommandRun command(const std::vector<std::string>& args) const {
    return runCommandLine(platform::systemFiles(),
                          std::vector<std::string>{"-C", dir.path().string()} + args);
  }

  TempDir dir;

 private:
  std::unique_ptr<web::DataStore> store_;
};

}  // namespace ona::testing
