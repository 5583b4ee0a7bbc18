// Reading CSV as RFC 4180 writes it, a record at a time from a file read in pieces: a
// field in double quotes may hold commas, line ends and doubled double quotes; records
// end at CR LF (or a lone LF or CR, as other programs write them). A UTF-8 byte order
// mark at the start is passed over. Each field keeps where it starts in the file, as an
// editor counts lines and columns (a column is a UTF-8 character), so that what is wrong
// with it can be named there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace ona::format {

struct CsvField {
  std::string text;  // unquoted, as the bytes stand (UTF-8 is not checked here)
  long line = 0;
  int column = 0;
};

// What makes the rest of a file unreadable as CSV, at its line and column.
struct CsvFault {
  long line = 0;
  int column = 0;
  std::string text;
};

class CsvReader {
 public:
  // `name` names the file in a platform::FileError when a read fails.
  CsvReader(platform::ReadableFile& file, std::string name);

  // The next record's fields; false at the end of the file, or once a fault was found
  // (fault() then says what). Throws platform::FileError when a read fails.
  bool next(std::vector<CsvField>& fields);
  const std::optional<CsvFault>& fault() const { return fault_; }
  // The line after the last record read: where a missing record would stand.
  long line() const { return line_; }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;
  // The next byte, or -1 at the end of the file.
  int peek() {
    if (pos_ == size_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  void take(char c) {
    ++pos_;
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column_;
  }
  bool refill();
  void newLine() {
    ++line_;
    column_ = 0;
  }
  bool fail(long line, int column, std::string text);

  platform::ReadableFile& file_;
  std::string name_;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  bool started_ = false;
  long line_ = 1;
  int column_ = 0;  // of the last byte taken
  std::optional<CsvFault> fault_;
};

}  // namespace ona::format
