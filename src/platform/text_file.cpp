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

TextFileReader::TextFileReader(const std::filesystem::path& path, bool firstLineOnly)
    // A first line of 255 characters and its CR LF.
    : bytes_(readFile(path, firstLineOnly ? kMaxFileLine + 2 : SIZE_MAX)),
      cursor_(bytes_->view()) {}

void TextFileReader::close() {
  cursor_ = LineCursor();
  bytes_.reset();
}

}  // namespace ona::platform
