// Reading CSV as RFC 4180 writes it: a field in double quotes may hold commas, line ends
// and doubled double quotes; records end at CR LF (or a lone LF or CR, as other programs
// write them). A UTF-8 byte order mark at the start is passed over. Each field keeps
// where it starts, as an editor counts lines and columns (a column is a UTF-8
// character), so that what is wrong with it can be named there.
//
// CsvParser is fed the bytes in pieces of any size and gives each record as it is
// complete; CsvReader reads a file a piece at a time and gives a record at a time, a line
// without double quotes split where it stands in its piece, without the parser.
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

// A field as CsvReader gives it: its text lasts until the next record is read.
struct CsvCell {
  std::string_view text;  // unquoted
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

  // Between records, past the byte order mark, with no fault: a line that follows may be
  // split without the parser, which is then told of it by passLine().
  bool atRecordStart() const {
    return started_ && !inRecord_ && state_ == State::kFieldStart && !fault_;
  }
  void passLine() { newLine(); }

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

  // The next record's fields, valid until the next call; false at the end of the file, or
  // once a fault was found (fault() then says what). Throws platform::FileError when a
  // read fails.
  bool next(std::vector<CsvCell>& cells);
  const std::optional<CsvFault>& fault() const { return parser_.fault(); }
  // Whether each byte of the last record is printable ASCII (no double quotes, no
  // control characters): its fields' texts and their bytes are the same.
  bool plain() const { return plain_; }
  // The line after the last record read: where a missing record would stand.
  long line() const { return parser_.line(); }

  // The bytes read and not taken yet, when a record starts there (empty otherwise): a
  // caller that recognises a whole plain line at their start, with its line end, may take
  // it itself with take() in place of next().
  std::string_view pending() const {
    if (haveParsed_ || begin_ >= end_ || !parser_.atRecordStart()) return {};
    return {buffer_.get() + begin_, end_ - begin_};
  }
  // `bytes` of pending(): one line with its line end (CR LF or LF).
  void take(std::size_t bytes) {
    begin_ += bytes;
    parser_.passLine();
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  // The line at the start of what is not taken yet split into `cells`, when the buffer
  // holds it whole with its line end and it is plain (above); false otherwise, nothing
  // taken.
  bool splitPlain(std::vector<CsvCell>& cells);
  // More of the file after the bytes not taken yet, moved to the buffer's start; false
  // at its end.
  bool readMore();
  // The line at the start of what is not taken yet, a record of fields without quotes
  // ending at `end` (its line end at `lineEnd`), split into `cells`.
  void split(std::size_t lineEnd, std::size_t end, bool ascii, std::vector<CsvCell>& cells);

  platform::ReadableFile& file_;
  std::string name_;
  // Each piece is read into it, and only the bytes read are looked at: it is not
  // cleared first (a table is often much smaller than a piece).
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;  // the bytes read and not taken yet: begin_ to end_
  std::size_t end_ = 0;
  bool ended_ = false;  // the file read to its end
  bool parserEnded_ = false;
  // The record the parser gave, for a line with double quotes.
  std::vector<CsvField> parsed_;
  bool haveParsed_ = false;
  bool plain_ = false;
  CsvParser parser_;
};

}  // namespace ona::format
