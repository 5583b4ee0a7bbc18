// An output stream on which every write fails, errno set as write(2) sets it: standard
// output on a full disk, or on /dev/full, without the device. Nothing is kept, so a
// flush with nothing written succeeds.
#pragma once

#include <cerrno>
#include <ostream>
#include <streambuf>

namespace ona::testing {

class FailingStream : public std::ostream {
 public:
  explicit FailingStream(int error) : std::ostream(&buffer_), buffer_(error) {}

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int error) : error_(error) {}

   protected:
    int_type overflow(int_type) override {
      errno = error_;
      return traits_type::eof();
    }
    std::streamsize xsputn(const char*, std::streamsize) override {
      errno = error_;
      return 0;
    }

   private:
    int error_;
  };
  Buffer buffer_;
};

}  // namespace ona::testing
