/*
 * Passes a body made on its own thread to a reader through a bounded ring buffer. The maker's
 * output is gathered in pieces, compressed if asked, and copied into the ring; a full ring blocks
 * the maker until the reader takes bytes or cancels. The reader first learns whether the body is
 * whole or streaming. When told to wait it calls paused(), and sleeps only if that returns false,
 * until the wake callback runs. One mutex guards each stream's state, another the list of maker
 * threads.
 */
#include "web/body_stream.h"

#include "web/gzip.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace ona::web {
namespace {

// The maker's output: the body's writes gathered in pieces, each given to the stream
// whole. Line ends are CR LF, as on every output of a report.
class BodyOutput : public platform::ReportOutput {
 public:
  BodyOutput(BodyStream& stream, GzipStream* gzip) : stream_(stream), gzip_(gzip) {
    piece_.reserve(kBodyPiece);
  }

  void write(std::string_view text) override {
    // The bytes already gathered go first, to keep the order; a text of a full piece or more then
    // skips the copy.
    if (piece_.size() + text.size() > kBodyPiece) {
      flush();
      if (text.size() >= kBodyPiece) return put(text);
    }
    piece_ += text;
  }
  void endLine() override { write("\r\n"); }
  void commit() override { flush(); }

  void flush() {
    if (piece_.empty()) return;
    put(piece_);
    piece_.clear();
  }

 private:
  void put(std::string_view text) {
    if (gzip_ != nullptr) {
      gzip_->write(text);
    } else {
      stream_.write(text);
    }
  }

  BodyStream& stream_;
  GzipStream* gzip_;
  std::string piece_;
};

void make(BodyStream& stream, const std::function<void(platform::ReportOutput&)>& writer,
          bool gzipped) {
  try {
    // The fastest level: a body made as it is sent is compressed as fast as it is made.
    std::optional<GzipStream> gzip;
    if (gzipped) gzip.emplace(1, [&stream](std::string_view bytes) { stream.write(bytes); });
    BodyOutput output(stream, gzip ? &*gzip : nullptr);
    writer(output);
    // The last piece must reach the compressor before finish(), and end() comes after both, since
    // a reader that finds the ring empty and ended stops.
    output.flush();
    if (gzip) gzip->finish();
    stream.end();
  } catch (const BodyCancelled&) {
    // The reader has gone: nothing is waiting for the rest.
  } catch (...) {
    stream.fail(std::current_exception());
  }
}

}  // namespace

BodyStream::BodyStream(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)), ring_(new char[capacity_]) {}

// Needs mutex_ held; true when the caller must run the wake callback. A reader that was told to
// wait but has not yet called paused() gets kWakeWanted instead, so the wake is not lost.
bool BodyStream::wakeReader() {
  switch (pause_) {
    case Pause::kPaused:
      pause_ = Pause::kRunning;
      return true;
    case Pause::kPausing:
      pause_ = Pause::kWakeWanted;
      return false;
    default:
      return false;
  }
}

// Runs a copy of the callback unlocked, so that it may call back into this stream. The state may
// have changed on return: a caller that goes on must check it again.
void BodyStream::callWake(std::unique_lock<std::mutex>& lock) {
  const std::function<void()> wake = wake_;
  lock.unlock();
  if (wake) wake();
  lock.lock();
}

BodyStream::Start BodyStream::waitForStart() {
  std::unique_lock lock(mutex_);
  started_.wait(lock, [&] { return ended_ || failure_ || full_ || cancelled_; });
  if (cancelled_) return Start::kCancelled;
  if (failure_) return Start::kFailed;
  if (ended_) return Start::kWhole;
  return Start::kStreaming;
}

std::optional<BodyStream::Start> BodyStream::pollStart() {
  std::lock_guard lock(mutex_);
  if (cancelled_) return Start::kCancelled;
  if (failure_) return Start::kFailed;
  if (ended_) return Start::kWhole;
  if (full_) return Start::kStreaming;
  // Until the start is known, written bytes alone wake nobody: a full ring, the end, a failure or
  // a cancel does.
  startWanted_ = true;
  pause_ = Pause::kPausing;
  return std::nullopt;
}

std::string BodyStream::takeWhole() {
  std::lock_guard lock(mutex_);
  std::string whole;
  whole.reserve(size_);
  const std::size_t first = std::min(size_, capacity_ - head_);
  whole.append(ring_.get() + head_, first);
  whole.append(ring_.get(), size_ - first);
  head_ = 0;
  size_ = 0;
  return whole;
}

std::exception_ptr BodyStream::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

BodyStream::Read BodyStream::read(char* out, std::size_t max) {
  std::lock_guard lock(mutex_);
  if (cancelled_) return {Read::kCancelled};
  if (size_ > 0 && max > 0) {
    const std::size_t n = std::min(max, size_);
    // The bytes may wrap: with capacity 8, head_ 6 and n 5, 2 come from the end and 3 from the
    // front, and head_ becomes 3.
    const std::size_t first = std::min(n, capacity_ - head_);
    std::memcpy(out, ring_.get() + head_, first);
    std::memcpy(out + first, ring_.get(), n - first);
    head_ = (head_ + n) % capacity_;
    size_ -= n;
    sent_ += n;
    space_.notify_one();
    return {Read::kBytes, n};
  }
  // Checked after the bytes, so what was made before a failure or the end is read first.
  if (failure_) return {Read::kFailed};
  if (ended_) return {Read::kEnd};
  pause_ = Pause::kPausing;
  return {Read::kWait};
}

bool BodyStream::paused() {
  std::lock_guard lock(mutex_);
  // Something changed since the reader was told to wait: it must try again, not sleep.
  if (pause_ == Pause::kWakeWanted) {
    pause_ = Pause::kRunning;
    return true;
  }
  pause_ = Pause::kPaused;
  return false;
}

void BodyStream::setWake(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void BodyStream::cancel() {
  std::unique_lock lock(mutex_);
  if (cancelled_) return;
  cancelled_ = true;
  startWanted_ = false;
  // Nothing more is read: the buffer goes now, not when the last holder lets go.
  ring_.reset();
  size_ = 0;
  // A blocked write() wakes, sees cancelled_ before it touches the freed ring, and throws to
  // unwind the maker.
  space_.notify_all();
  started_.notify_all();
  if (wakeReader()) callWake(lock);
}

std::uint64_t BodyStream::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

void BodyStream::write(std::string_view bytes) {
  std::unique_lock lock(mutex_);
  while (!bytes.empty()) {
    // Reached with bytes still to write, so a body of exactly the capacity never sets full_ and
    // counts as whole.
    if (!cancelled_ && size_ == capacity_) {
      full_ = true;
      startWanted_ = false;
      started_.notify_all();
      if (wakeReader()) callWake(lock);
      space_.wait(lock, [&] { return cancelled_ || size_ < capacity_; });
    }
    if (cancelled_) throw BodyCancelled();
    const std::size_t tail = (head_ + size_) % capacity_;
    const std::size_t n = std::min(bytes.size(), capacity_ - size_);
    const std::size_t first = std::min(n, capacity_ - tail);
    std::memcpy(ring_.get() + tail, bytes.data(), first);
    std::memcpy(ring_.get(), bytes.data() + first, n - first);
    size_ += n;
    bytes.remove_prefix(n);
    if (!startWanted_ && wakeReader()) callWake(lock);
  }
}

void BodyStream::end() {
  std::unique_lock lock(mutex_);
  ended_ = true;
  startWanted_ = false;
  started_.notify_all();
  if (wakeReader()) callWake(lock);
}

void BodyStream::fail(std::exception_ptr error) {
  std::unique_lock lock(mutex_);
  failure_ = std::move(error);
  startWanted_ = false;
  started_.notify_all();
  if (wakeReader()) callWake(lock);
}

std::shared_ptr<BodyStream> BodyMakers::start(std::function<void(platform::ReportOutput&)> writer,
                                              std::size_t capacity, bool gzip) {
  auto stream = std::make_shared<BodyStream>(capacity);
  std::lock_guard lock(mutex_);
  joinDone();
  if (stopped_) {
    stream->cancel();
    return stream;
  }
  Maker& maker = makers_.emplace_back();
  maker.stream = stream;
  try {
    // A list node keeps its address, even when stop() splices it away, so the reference holds. The
    // thread cannot set done before start() releases mutex_, when maker.thread is already
    // assigned.
    maker.thread = std::thread([this, &maker, stream, gzip, writer = std::move(writer)]() mutable {
      make(*stream, writer, gzip);
      // The body's sources (the report's session, its view of the data) go with the
      // writer, before the thread counts as done.
      writer = nullptr;
      stream.reset();
      std::lock_guard done(mutex_);
      maker.done = true;
    });
  } catch (...) {
    // No thread would ever set done for this entry, so joinDone() would never remove it.
    makers_.pop_back();
    throw;
  }
  return stream;
}

void BodyMakers::joinDone() {
  for (auto it = makers_.begin(); it != makers_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    it = makers_.erase(it);
  }
}

void BodyMakers::stop() {
  std::list<Maker> makers;
  std::vector<std::shared_ptr<BodyStream>> live;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    makers.splice(makers.end(), makers_);
    for (const Maker& maker : makers) {
      if (auto stream = maker.stream.lock()) live.push_back(std::move(stream));
    }
  }
  // Cancelling comes before joining, as a maker may be blocked on a full ring. Both run without
  // mutex_, which each thread takes to set done: joining under it would deadlock.
  for (const auto& stream : live) stream->cancel();
  live.clear();
  for (Maker& maker : makers) {
    if (maker.thread.joinable()) maker.thread.join();
  }
}

}  // namespace ona::web
