// Reading the program's 8-bit text files: the whole file is read into memory when it
// is opened, and its lines are given out by the rules of LineCursor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "text/line_cursor.h"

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
std::shared_ptr<const FileBytes> readFile(Files& files, const std::filesystem::path& path,
                                          std::size_t limit = SIZE_MAX);

// The whole of a file held still for as long as `keeper` lives: mapped where the Files
// can keep a mapping as it was (ReadableFile::mapWhole), read into memory otherwise.
struct WholeFile {
  std::shared_ptr<const void> keeper;
  std::string_view bytes;
};

// Maps or reads a whole file; throws FileError as readFile does.
WholeFile loadWholeFile(Files& files, const std::filesystem::path& path);

// Reads a text file a large piece at a time, so that a pass that stops early reads
// little and a long file never sits in memory whole. Lines are views into the piece in
// hand, valid until the next line is read.
class TextFileReader {
 public:
  static constexpr std::size_t kDefaultPiece = std::size_t{1} << 18;

  // Opens the file; throws FileError if it cannot be opened or is a directory. With
  // firstLineOnly, reads only as much as its first line can hold.
  TextFileReader(Files& files, const std::filesystem::path& path, bool firstLineOnly = false,
                 std::size_t piece = kDefaultPiece);
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // True at the physical end of the file or at a Ctrl-Z.
  bool atEnd() {
    ensureWholeLine();
    return cursor_.atEnd();
  }
  // The next line without its line end.
  std::string_view nextLine() {
    ensureWholeLine();
    return cursor_.next();
  }
  void readLine(std::string& line) { line.assign(nextLine()); }
  std::string readLine() { return std::string(nextLine()); }
  // Lets the file go before the reader does; it then reads as ended.
  void close();

  // What a read that fails once the file is open does before the FileError is thrown:
  // a handler that does not return leaves the pass its own way.
  using ReadFailure = std::function<void(const FileError&)>;
  void onReadFailure(ReadFailure handler) { onReadFailure_ = std::move(handler); }

  // For a loop that reads many lines in one go: the position, and how many more lines
  // may be read from it before readMore must be called (every line shorter than the
  // longest line plus its line end is then whole in the piece in hand).
  text::LineCursor cursor() const { return cursor_; }
  bool canReadFrom(const text::LineCursor& at) const {
    return ended_ || at.remaining() > text::kMaxFileLine + 2 || at.atEndMark();
  }
  // Takes the position back; the lines read up to it stay valid.
  void setCursor(const text::LineCursor& at) { cursor_ = at; }
  // Takes the position back and reads the next piece, which ends the validity of the
  // lines read so far; false when the file was all read already.
  bool readMore(const text::LineCursor& at);
  bool allRead() const { return ended_; }

 private:
  void ensureWholeLine() {
    if (!canReadFrom(cursor_)) readMore(cursor_);
  }

  std::string name_;
  std::unique_ptr<ReadableFile> file_;
  std::size_t piece_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  bool ended_ = false;
  text::LineCursor cursor_;
  ReadFailure onReadFailure_;
};

}  // namespace ona::platform
