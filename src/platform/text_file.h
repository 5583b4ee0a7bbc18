// Sequential reading of the program's 8-bit text files. A line ends at CR LF, at a lone
// CR or at a lone LF; a Ctrl-Z ends the file; a line holds at most 255 characters, and
// a longer one is read as several.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/unique_fd.h"

namespace ona::platform {

// A file that cannot be opened, read or written; what() is "<file>: <reason>".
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

inline constexpr std::size_t kMaxFileLine = 255;
inline constexpr char kEndOfFileMark = '\x1a';

class TextFileReader {
 public:
  // Opens the file for reading; throws FileError if it cannot be opened or is a directory.
  explicit TextFileReader(const std::filesystem::path& path);
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // True at the physical end of the file or at a Ctrl-Z.
  bool atEnd();
  // Reads the next line into `line`, without its line end. At the end gives "".
  void readLine(std::string& line);
  std::string readLine();
  // Closes the file before the reader goes; it then reads as ended.
  void close();

 private:
  // The next byte without taking it, or -1 at the physical end.
  int peek();
  bool fill();

  std::string name_;
  UniqueFd fd_;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool physicalEnd_ = false;
};

}  // namespace ona::platform
