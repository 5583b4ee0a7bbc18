#include "platform/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ona::platform {
namespace {

// Opens a file to read and looks at what it is; throws FileError if it cannot be opened
// or looked at, or is a directory.
std::unique_ptr<ReadableFile> openToRead(Files& files, const std::filesystem::path& path,
                                         const std::string& name, FileStatus& status) {
  std::unique_ptr<ReadableFile> file;
  if (const int error = files.openForReading(path, file)) {
    throw FileError(name, "open", std::strerror(error));
  }
  if (const int error = file->status(status)) throw FileError(name, "read", std::strerror(error));
  if (status.type == FileStatus::Type::kDirectory) {
    throw FileError(name, "read", std::strerror(EISDIR));
  }
  return file;
}

// The bytes of an open file, or its first `limit` bytes.
std::shared_ptr<const FileBytes> readOpenFile(ReadableFile& file, const std::string& name,
                                              const FileStatus& status, std::size_t limit) {
  // A regular file is read in one go (one byte more, to see a file that has grown);
  // anything else in growing pieces.
  std::size_t capacity = status.type == FileStatus::Type::kRegular
                             ? static_cast<std::size_t>(status.size) + 1
                             : std::size_t{1} << 16;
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
    std::size_t got = 0;
    if (const int error = file.read(bytes->data.get() + used, capacity - used, got)) {
      throw FileError(name, "read", std::strerror(error));
    }
    if (got == 0) break;
    used += got;
  }
  bytes->size = used;
  return bytes;
}

}  // namespace

FileError::FileError(std::string file, std::string verb, std::string reason)
    : std::runtime_error("cannot " + verb + " " + file + ": " + reason),
      file_(std::move(file)),
      verb_(std::move(verb)),
      reason_(std::move(reason)) {}

std::shared_ptr<const FileBytes> readFile(Files& files, const std::filesystem::path& path,
                                          std::size_t limit) {
  const std::string name = path.filename().string();
  FileStatus status;
  const std::unique_ptr<ReadableFile> file = openToRead(files, path, name, status);
  return readOpenFile(*file, name, status, limit);
}

WholeFile loadWholeFile(Files& files, const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  FileStatus status;
  const std::unique_ptr<ReadableFile> file = openToRead(files, path, name, status);
  WholeFile whole;
  if (status.type == FileStatus::Type::kRegular && file->mapWhole(whole.keeper, whole.bytes)) {
    return whole;
  }
  std::shared_ptr<const FileBytes> bytes = readOpenFile(*file, name, status, SIZE_MAX);
  whole.bytes = bytes->view();
  whole.keeper = std::move(bytes);
  return whole;
}

TextFileReader::TextFileReader(Files& files, const std::filesystem::path& path, bool firstLineOnly,
                               std::size_t piece)
    : name_(path.filename().string()), piece_(std::max(piece, text::kMaxFileLine + 3)) {
  if (firstLineOnly) {
    // A first line of 255 characters and its CR LF.
    auto bytes = readFile(files, path, text::kMaxFileLine + 2);
    capacity_ = bytes->size;
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_ + 1);
    std::memcpy(buffer_.get(), bytes->data.get(), bytes->size);
    cursor_ = text::LineCursor(std::string_view(buffer_.get(), bytes->size));
    ended_ = true;
    return;
  }
  FileStatus status;
  file_ = openToRead(files, path, name_, status);
  // A small file is read in one piece, a large one a piece at a time.
  if (status.type == FileStatus::Type::kRegular) {
    piece_ = std::min(piece_,
                      std::max(static_cast<std::size_t>(status.size) + 1, text::kMaxFileLine + 3));
  }
  capacity_ = piece_ + text::kMaxFileLine + 2;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  readMore(cursor_);
}

bool TextFileReader::readMore(const text::LineCursor& at) {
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
    std::size_t got = 0;
    if (const int error = file_->read(buffer_.get() + used, capacity_ - used, got)) {
      const FileError failure(name_, "read", std::strerror(error));
      if (onReadFailure_) onReadFailure_(failure);
      throw failure;
    }
    if (got == 0) {
      ended_ = true;
      break;
    }
    used += got;
    if (used >= text::kMaxFileLine + 3) break;  // enough for now; regular files fill it at once
  }
  cursor_ = text::LineCursor(std::string_view(buffer_.get(), used));
  return true;
}

void TextFileReader::close() {
  cursor_ = text::LineCursor();
  file_.reset();
  buffer_.reset();
  ended_ = true;
}

}  // namespace ona::platform
