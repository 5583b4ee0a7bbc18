#include "platform/report_output.h"

#include <cerrno>
#include <cstring>

#include "text/cp437.h"

namespace ona::platform {

void StreamOutput::flush() {
  errno = 0;
  stream_.write(buffer_.view().data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  if (!stream_) {
    throw FileError(name_, "write", errno != 0 ? std::strerror(errno) : "the stream failed");
  }
}

void StreamOutput::commit() {
  flush();
  errno = 0;
  stream_.flush();
  if (!stream_) {
    throw FileError(name_, "write", errno != 0 ? std::strerror(errno) : "the stream failed");
  }
}

void Utf8Output::write(std::string_view text) {
  converted_.clear();
  text::appendCp437AsUtf8(converted_, text);
  next_.write(converted_);
}

}  // namespace ona::platform
