#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace ona::platform {
namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

FileError::FileError(std::string file, std::string verb, std::string reason)
    : std::runtime_error("cannot " + verb + " " + file + ": " + reason),
      file_(std::move(file)),
      verb_(std::move(verb)),
      reason_(std::move(reason)) {}

TextFileReader::TextFileReader(const std::filesystem::path& path)
    : name_(path.filename().string()), buffer_(kBufferSize, '\0') {
  fd_ = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd_.valid()) throw FileError(name_, "open", std::strerror(errno));
  struct stat info {};
  if (::fstat(fd_.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw FileError(name_, "read", std::strerror(EISDIR));
  }
}

bool TextFileReader::fill() {
  if (physicalEnd_) return false;
  for (;;) {
    ssize_t got = ::read(fd_.get(), buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError(name_, "read", std::strerror(errno));
    pos_ = 0;
    size_ = static_cast<std::size_t>(got);
    if (got == 0) physicalEnd_ = true;
    return got > 0;
  }
}

int TextFileReader::peek() {
  if (pos_ == size_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool TextFileReader::atEnd() {
  int c = peek();
  return c < 0 || c == kEndOfFileMark;
}

void TextFileReader::readLine(std::string& line) {
  line.clear();
  for (;;) {
    if (pos_ == size_ && !fill()) return;
    // Scan the buffered bytes for the line's end in one go.
    const char* start = buffer_.data() + pos_;
    const char* end = buffer_.data() + size_;
    const char* p = start;
    std::size_t room = kMaxFileLine - line.size();
    if (static_cast<std::size_t>(end - p) > room) end = p + room;
    while (p != end && *p != '\r' && *p != '\n' && *p != kEndOfFileMark) ++p;
    line.append(start, p);
    pos_ += static_cast<std::size_t>(p - start);
    int c = peek();
    if (c < 0 || c == kEndOfFileMark) return;
    if (c == '\r') {
      ++pos_;
      if (peek() == '\n') ++pos_;
      return;
    }
    if (c == '\n') {
      ++pos_;
      return;
    }
    if (line.size() == kMaxFileLine) return;  // the rest is read as the next line
  }
}

void TextFileReader::close() {
  fd_.reset();
  physicalEnd_ = true;
  pos_ = size_ = 0;
}

std::string TextFileReader::readLine() {
  std::string line;
  readLine(line);
  return line;
}

}  // namespace ona::platform
