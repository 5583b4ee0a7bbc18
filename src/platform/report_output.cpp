#include "platform/report_output.h"

#include <cerrno>
#include <cstring>

#include "text/cp437.h"

namespace ona::platform {
namespace {
constexpr std::size_t kPieceSize = 1 << 16;
}  // namespace

void StreamOutput::write(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kPieceSize) flush();
}

void StreamOutput::flush() {
  errno = 0;
  stream_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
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
