// Reading CSV as RFC 4180 writes it: a field in double quotes may hold commas, line ends
// and doubled double quotes; records end at CR LF (or a lone LF or CR, as other programs
// write them). A UTF-8 byte order mark at the start is passed over. Each field keeps
// where it starts, as an editor counts lines and columns (a column is a UTF-8
// character), so that what is wrong with it can be named there.
//
// CsvParser is fed the bytes in pieces of any size and gives each record as it is
// complete; CsvReader reads a file a piece at a time and gives a record at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace ona::format {

struct CsvField {
  std::string text;  // unquoted, as the bytes stand (UTF-8 is not checked here)
  long line = 0;
  int column = 0;
};

// What makes the rest of the text unreadable as CSV, at its line and column.
struct CsvFault {
  long line = 0;
  int column = 0;
  std::string text;
};

class CsvParser {
 public:
  using Record = std::function<void(std::vector<CsvField>& fields)>;
  explicit CsvParser(Record record) : record_(std::move(record)) {}

  // More of the text; each record it completes goes to `record`. Nothing more is read
  // once a fault is found.
  void feed(std::string_view bytes);
  // The end of the text: a last record without a line end, or the fault of a quoted
  // field left open.
  void end();
  const std::optional<CsvFault>& fault() const { return fault_; }
  // The line after the last record: where a missing record would stand.
  long line() const { return line_; }

 private:
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted, kAfterCr };
  void startField();
  void endRecord();
  void fail(long line, int column, std::string text);
  void newLine() {
    ++line_;
    column_ = 0;
  }

  Record record_;
  std::vector<CsvField> fields_;  // the first used_ are the record's so far
  std::size_t used_ = 0;
  State state_ = State::kFieldStart;
  bool inRecord_ = false;
  bool started_ = false;       // past a byte order mark
  std::size_t markBytes_ = 0;  // of the byte order mark seen so far
  bool crInQuotes_ = false;    // a CR inside quotes: a line end unless LF follows
  long line_ = 1;
  int column_ = 0;  // of the last byte taken
  std::optional<CsvFault> fault_;
};

class CsvReader {
 public:
  // `name` names the file in a platform::FileError when a read fails.
  CsvReader(platform::ReadableFile& file, std::string name);

  // The next record's fields; false at the end of the file, or once a fault was found
  // (fault() then says what). Throws platform::FileError when a read fails.
  bool next(std::vector<CsvField>& fields);
  const std::optional<CsvFault>& fault() const { return parser_.fault(); }
  // The line after the last record read: where a missing record would stand.
  long line() const { return parser_.line(); }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  platform::ReadableFile& file_;
  std::string name_;
  // Each piece is read into it, and only the bytes read are looked at: it is not
  // cleared first (a table is often much smaller than a piece).
  std::unique_ptr<char[]> buffer_;
  bool ended_ = false;
  // Records parsed and not given yet: those from readyBegin_ to readyEnd_.
  std::vector<std::vector<CsvField>> ready_;
  std::size_t readyBegin_ = 0;
  std::size_t readyEnd_ = 0;
  CsvParser parser_;
};

}  // namespace ona::format
