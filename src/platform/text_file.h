// Reading the program's 8-bit text files: the whole file is read into memory when it
// is opened, and its lines are given out by the rules of LineCursor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/line_cursor.h"

namespace ona::platform {

// A file that cannot be opened, read or written; what() is "cannot <verb> <file>: <reason>".
class FileError : public std::runtime_error {
 public:
  FileError(std::string file, std::string verb, std::string reason);
  const std::string& file() const { return file_; }
  const std::string& verb() const { return verb_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::string verb_;
  std::string reason_;
};

// The bytes of a file, kept in a block that never moves: views into it stay valid for
// as long as the block lives.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Reads a file, or its first `limit` bytes; throws FileError if it cannot be opened or
// read, or is a directory.
std::shared_ptr<const FileBytes> readFile(const std::filesystem::path& path,
                                          std::size_t limit = SIZE_MAX);

class TextFileReader {
 public:
  // Reads the file, or only as much as its first line can hold when firstLineOnly.
  explicit TextFileReader(const std::filesystem::path& path, bool firstLineOnly = false);
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // True at the physical end of the file or at a Ctrl-Z.
  bool atEnd() const { return cursor_.atEnd(); }
  // The next line without its line end; a view valid while the reader lives.
  __attribute__((always_inline)) std::string_view nextLine() { return cursor_.next(); }
  void readLine(std::string& line) { line.assign(nextLine()); }
  std::string readLine() { return std::string(nextLine()); }
  // The reading position, for a loop that reads many lines in one go and keeps it in
  // registers; hand it back with setCursor.
  LineCursor cursor() const { return cursor_; }
  void setCursor(const LineCursor& cursor) { cursor_ = cursor; }
  // Lets the file's bytes go before the reader does; it then reads as ended.
  void close();

 private:
  std::shared_ptr<const FileBytes> bytes_;
  LineCursor cursor_;
};

}  // namespace ona::platform
