#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/unique_fd.h"

namespace ona::platform {

FileError::FileError(std::string file, std::string verb, std::string reason)
    : std::runtime_error("cannot " + verb + " " + file + ": " + reason),
      file_(std::move(file)),
      verb_(std::move(verb)),
      reason_(std::move(reason)) {}

std::shared_ptr<const FileBytes> readFile(const std::filesystem::path& path, std::size_t limit) {
  const std::string name = path.filename().string();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) throw FileError(name, "open", std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw FileError(name, "read", std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw FileError(name, "read", std::strerror(EISDIR));

  // A regular file is read in one go (one byte more, to see a file that has grown);
  // anything else in growing pieces.
  std::size_t capacity =
      S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : std::size_t{1} << 16;
  capacity = std::min(capacity, limit);
  auto bytes = std::make_shared<FileBytes>();
  bytes->data = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t used = 0;
  while (used < limit) {
    if (used == capacity) {
      const std::size_t larger = std::min(capacity * 2, limit);
      auto grown = std::make_unique_for_overwrite<char[]>(larger);
      std::memcpy(grown.get(), bytes->data.get(), used);
      bytes->data = std::move(grown);
      capacity = larger;
    }
    const ssize_t got = ::read(fd.get(), bytes->data.get() + used, capacity - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError(name, "read", std::strerror(errno));
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes->size = used;
  return bytes;
}

TextFileReader::TextFileReader(const std::filesystem::path& path, bool firstLineOnly,
                               std::size_t piece)
    : name_(path.filename().string()), piece_(std::max(piece, kMaxFileLine + 3)) {
  if (firstLineOnly) {
    // A first line of 255 characters and its CR LF.
    auto bytes = readFile(path, kMaxFileLine + 2);
    capacity_ = bytes->size;
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_ + 1);
    std::memcpy(buffer_.get(), bytes->data.get(), bytes->size);
    cursor_ = LineCursor(std::string_view(buffer_.get(), bytes->size));
    ended_ = true;
    return;
  }
  fd_ = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd_.valid()) throw FileError(name_, "open", std::strerror(errno));
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) throw FileError(name_, "read", std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw FileError(name_, "read", std::strerror(EISDIR));
  // A small file is read in one piece, a large one a piece at a time.
  if (S_ISREG(info.st_mode)) {
    piece_ =
        std::min(piece_, std::max(static_cast<std::size_t>(info.st_size) + 1, kMaxFileLine + 3));
  }
  capacity_ = piece_ + kMaxFileLine + 2;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  readMore(cursor_);
}

bool TextFileReader::readMore(const LineCursor& at) {
  if (ended_) {
    cursor_ = at;
    return false;
  }
  // What is left of the piece in hand (less than a line) moves to the front.
  const std::size_t kept = at.remaining();
  std::size_t used = 0;
  if (kept > 0) {
    const char* tail = at.restData();
    std::memmove(buffer_.get(), tail, kept);
    used = kept;
  }
  while (used < capacity_) {
    const ssize_t got = ::read(fd_.get(), buffer_.get() + used, capacity_ - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError(name_, "read", std::strerror(errno));
    if (got == 0) {
      ended_ = true;
      break;
    }
    used += static_cast<std::size_t>(got);
    if (used >= kMaxFileLine + 3) break;  // enough for now; regular files fill it at once
  }
  cursor_ = LineCursor(std::string_view(buffer_.get(), used));
  return true;
}

void TextFileReader::close() {
  cursor_ = LineCursor();
  fd_.reset();
  buffer_.reset();
  ended_ = true;
}

}  // namespace ona::platform
