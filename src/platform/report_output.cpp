#include "platform/report_output.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "text/cp437.h"

namespace ona::platform {

StreamOutput::~StreamOutput() {
  // What was handed to the thread is written, as it would have been without one.
  if (writer_) writer_->finish();
}

int StreamOutput::writeOut(std::string_view piece) {
  for (std::size_t at = 0; at < piece.size(); at += kPieceSize) {
    const std::string_view part = piece.substr(at, kPieceSize);
    errno = 0;
    stream_.write(part.data(), static_cast<std::streamsize>(part.size()));
    if (!stream_) return errno != 0 ? errno : kStreamFailed;
  }
  return 0;
}

void StreamOutput::fail(int error) const {
  throw FileError(name_, "write",
                  error != kStreamFailed ? std::strerror(error) : "the stream failed");
}

void StreamOutput::flush() {
  if (writer_ || (!alone_ && ++pieces_ > kPiecesAlone)) {
    if (!writer_) {
      // Its own writes may raise SIGPIPE and SIGXFSZ, which end the program as they did
      // when the program's thread wrote (or fail the write when they are ignored).
      writer_ = std::make_unique<PieceWriter>(
          [this](std::string_view piece) { return writeOut(piece); }, kThreadPieceSize,
          std::initializer_list<int>{SIGPIPE, SIGXFSZ});
      pieceSize_ = kThreadPieceSize;
      buffer_.reserve(kThreadPieceSize + 512);
    }
    if (const int error = writer_->hand(buffer_)) fail(error);
    return;
  }
  const int error = writeOut(buffer_.view());
  buffer_.clear();
  if (error != 0) fail(error);
}

void StreamOutput::commit() {
  if (writer_) {
    const int error = writer_->finish();
    writer_.reset();
    if (error != 0) {
      buffer_.clear();
      fail(error);
    }
  }
  const int error = writeOut(buffer_.view());
  buffer_.clear();
  if (error != 0) fail(error);
  errno = 0;
  stream_.flush();
  if (!stream_) fail(errno != 0 ? errno : kStreamFailed);
}

void Utf8Output::write(std::string_view text) {
  converted_.clear();
  text::appendCp437AsUtf8(converted_, text);
  next_.write(converted_);
}

}  // namespace ona::platform
