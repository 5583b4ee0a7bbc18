// An output stream whose writes wait until it is opened, as a write to a pipe nobody
// reads waits: standard error held without the pipe. What is written is kept.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace ona::testing {

class BlockedStream : public std::ostream {
 public:
  BlockedStream() : std::ostream(&buffer_) {}

  // Lets every write through, those waiting and those to come.
  void open() {
    std::lock_guard lock(buffer_.mutex);
    buffer_.open = true;
    buffer_.changed.notify_all();
  }
  // Whether a write has come to wait within `wait`.
  bool waitForWriter(std::chrono::milliseconds wait) {
    std::unique_lock lock(buffer_.mutex);
    return buffer_.changed.wait_for(lock, wait, [&] { return buffer_.waiting; });
  }
  std::string text() {
    std::lock_guard lock(buffer_.mutex);
    return buffer_.text;
  }

 private:
  struct Buffer : std::streambuf {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool waiting = false;
    std::string text;

    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
      std::unique_lock lock(mutex);
      waiting = true;
      changed.notify_all();
      changed.wait(lock, [&] { return open; });
      waiting = false;
      text.append(bytes, static_cast<std::size_t>(count));
      return count;
    }
    int_type overflow(int_type c) override {
      if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
      const char byte = traits_type::to_char_type(c);
      return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }
  };
  Buffer buffer_;
};

}  // namespace ona::testing
