#include "web/request_log.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

namespace ona::web {

struct RequestLog::State {
  State(std::ostream& stream, std::size_t room) : out(stream), capacity(room) {}

  std::ostream& out;
  const std::size_t capacity;
  std::mutex mutex;
  std::condition_variable wanted;   // for the writer: a line, or the end
  std::condition_variable drained;  // for stop(): the queue is empty and written
  std::deque<std::string> lines;
  std::size_t dropped = 0;
  bool writing = false;  // the writer holds a line it has not finished writing
  bool stopping = false;
  bool ended = false;

  void put(const std::string& line) {
    if (&out != &std::cerr) {
      out << line;
      out.flush();
      return;
    }
    std::string_view rest = line;
    while (!rest.empty()) {
      const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;  // an error stream that fails loses the line
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wanted.wait(lock, [&] { return !lines.empty() || dropped > 0 || stopping; });
      if (lines.empty() && dropped == 0) break;
      std::string line;
      if (!lines.empty()) {
        line = std::move(lines.front());
        lines.pop_front();
      } else {
        line = "ona-tariff: " + std::to_string(dropped) + " line" + (dropped == 1 ? "" : "s") +
               " of the log dropped: the error stream could not take them";
        dropped = 0;
      }
      writing = true;
      lock.unlock();
      line += '\n';
      put(line);
      lock.lock();
      writing = false;
      if (lines.empty() && dropped == 0) drained.notify_all();
    }
    ended = true;
    drained.notify_all();
  }
};

RequestLog::RequestLog(std::ostream& out, std::size_t capacity)
    : state_(std::make_shared<State>(out, capacity)) {
  // The thread holds the state: when the stream holds it past stop(), it outlives this.
  std::thread([state = state_] { state->run(); }).detach();
}

RequestLog::~RequestLog() { stop(std::chrono::seconds(1)); }

void RequestLog::write(std::string line) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    if (state_->lines.size() >= state_->capacity) {
      ++state_->dropped;
      return;
    }
    state_->lines.push_back(std::move(line));
  }
  state_->wanted.notify_one();
}

void RequestLog::stop(std::chrono::milliseconds wait) {
  std::unique_lock lock(state_->mutex);
  // Once stopped, no more waiting: the stream had its time.
  if (state_->stopping) return;
  state_->stopping = true;
  state_->wanted.notify_one();
  state_->drained.wait_for(lock, wait, [&] { return state_->ended; });
}

}  // namespace ona::web
