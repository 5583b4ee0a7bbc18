// The server's log: lines given from any thread are queued and written on the error
// stream by a thread of its own, so a stream that cannot be written (a pipe nobody reads,
// a terminal held by ^S) never holds up a request. The queue holds at most `capacity`
// lines; a line that finds it full is dropped and counted, and once the queue has
// drained the count is written as a line of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

namespace ona::web {

inline constexpr std::size_t kLogLines = 4096;

class RequestLog {
 public:
  // The lines go to `out`; std::cerr is written with write(2) on its descriptor, past
  // the C library's lock of stderr, so that a write held by the pipe does not hold up
  // the process's exit, which flushes stderr under that lock.
  RequestLog(std::ostream& out, std::size_t capacity);
  // stop() with a second's wait, if it has not been called.
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // Queues the line (without its line end); never waits for the stream.
  void write(std::string line);
  // Writes what is queued, waiting at most `wait` for the stream, and ends the writing
  // thread; a thread still held by the stream after that is left to end with the
  // process. Lines written later are dropped; a second call returns at once.
  void stop(std::chrono::milliseconds wait);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace ona::web
