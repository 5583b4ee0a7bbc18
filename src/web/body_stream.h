// A response body made on a thread of its own while the server sends it. The maker
// writes into a buffer of at most `capacity` bytes and waits while it is full; the
// server's reads take from it. So a response holds that buffer and no more whatever its
// size, and a slow reader slows its maker down instead of piling the body up.
//
// The server first waits until the body is complete within the buffer (it is then sent
// whole, with its length, and may be kept for the next request), fills it (it is then
// sent as it is made), or fails before anything of it is sent. A reader that goes away
// cancels the body: the maker's next write throws BodyCancelled, and it ends.
//
// A reader finding the buffer empty while the maker is still at it pauses (the server
// suspends the connection) and is woken when there is something to read: read() says
// kWait, the reader pauses and calls paused(), which tells it to go on at once when
// something came meanwhile; otherwise the wake function is called, from the maker's
// thread, once something comes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/report_output.h"

namespace ona::web {

// What a maker's write throws once the reader has gone.
struct BodyCancelled : std::exception {
  const char* what() const noexcept override { return "the response was cancelled"; }
};

class BodyStream {
 public:
  explicit BodyStream(std::size_t capacity);
  BodyStream(const BodyStream&) = delete;
  BodyStream& operator=(const BodyStream&) = delete;

  // --- the server's side

  enum class Start { kWhole, kStreaming, kFailed, kCancelled };
  // Blocks until the body is complete within the buffer (kWhole), the buffer is full
  // with more to come (kStreaming), the maker has failed (kFailed: failure()) or the
  // body was cancelled before it started.
  Start waitForStart();
  // What waitForStart() would give, without blocking: none while it would block, and
  // the reader is then pausing as after a read() of kWait (paused(), the wake function),
  // woken once the start is known, not by each write before it.
  std::optional<Start> pollStart();
  // The whole body, after kWhole.
  std::string takeWhole();
  // What the maker threw, after kFailed.
  std::exception_ptr failure() const;

  struct Read {
    enum Kind { kBytes, kWait, kEnd, kFailed, kCancelled } kind;
    std::size_t bytes = 0;
  };
  // Takes up to `max` bytes into `out` (kBytes); kWait when there are none yet; kEnd
  // once the whole body has been read; kFailed when the maker failed (failure()),
  // kCancelled after cancel().
  Read read(char* out, std::size_t max);
  // After kWait, once the reader has paused: true when it is to go on at once;
  // otherwise `wake` will be called.
  bool paused();
  // What wakes a paused reader; called without any lock of the stream held.
  void setWake(std::function<void()> wake);
  // The reader has gone (or the server is stopping): the maker's writes throw
  // BodyCancelled from here on, and a paused reader is woken.
  void cancel();
  // The bytes taken by read().
  std::uint64_t sent() const;

  // --- the maker's side

  // Blocks while the buffer is full; throws BodyCancelled once the body is cancelled.
  void write(std::string_view bytes);
  // The body is complete.
  void end();
  // The body cannot be completed.
  void fail(std::exception_ptr error);

 private:
  enum class Pause { kRunning, kPausing, kWakeWanted, kPaused };
  // Under the lock, once there is something new for the reader: true when the caller is
  // to call the wake function after letting the lock go.
  bool wakeReader();
  void callWake(std::unique_lock<std::mutex>& lock);

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable space_;    // for the maker: room in the buffer, or cancelled
  std::condition_variable started_;  // for waitForStart
  std::unique_ptr<char[]> ring_;
  std::size_t head_ = 0;  // where the next read starts
  std::size_t size_ = 0;  // bytes held
  std::uint64_t sent_ = 0;
  bool full_ = false;         // the maker has waited for room at least once
  bool startWanted_ = false;  // the reader waits for the start, not for bytes
  bool ended_ = false;
  bool cancelled_ = false;
  std::exception_ptr failure_;
  Pause pause_ = Pause::kRunning;
  std::function<void()> wake_;
};

// The makers' threads: one for every body being made, each joined once it has ended;
// stop() cancels the bodies still being made and waits for their makers.
class BodyMakers {
 public:
  BodyMakers() = default;
  ~BodyMakers() { stop(); }
  BodyMakers(const BodyMakers&) = delete;
  BodyMakers& operator=(const BodyMakers&) = delete;

  // The body that `writer` writes, made on a thread of its own into a stream of
  // `capacity` bytes; the output's writes are gathered in pieces of up to
  // kBodyPiece bytes, and gzipped (gzip.h) into the stream when `gzip` is set. After
  // stop() the stream comes back cancelled.
  std::shared_ptr<BodyStream> start(std::function<void(platform::ReportOutput&)> writer,
                                    std::size_t capacity, bool gzip = false);
  // Cancels every body being made (waking its paused reader) and waits for the makers
  // to end; start() makes no more.
  void stop();

 private:
  struct Maker {
    std::thread thread;
    std::weak_ptr<BodyStream> stream;
    bool done = false;  // the thread has nothing left to do but return
  };
  void joinDone();  // under the lock

  std::mutex mutex_;
  std::list<Maker> makers_;
  bool stopped_ = false;
};

inline constexpr std::size_t kBodyPiece = 16 * 1024;

}  // namespace ona::web
