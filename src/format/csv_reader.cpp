#include "format/csv_reader.h"

#include <cstring>

#include "platform/text_file.h"

namespace ona::format {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

void CsvParser::fail(long line, int column, std::string text) {
  fault_ = CsvFault{line, column, std::move(text)};
}

void CsvParser::startField() {
  // The fields of the last record are used again, their texts' storage with them.
  if (used_ == fields_.size()) fields_.emplace_back();
  CsvField& field = fields_[used_++];
  field.text.clear();
  field.line = line_;
  field.column = column_ + 1;
}

void CsvParser::endRecord() {
  fields_.resize(used_);
  record_(fields_);
  used_ = 0;
  inRecord_ = false;
}

void CsvParser::feed(std::string_view bytes) {
  std::size_t i = 0;
  if (!started_) {
    // A byte order mark, as spreadsheets write before UTF-8.
    while (i < bytes.size() && markBytes_ < kByteOrderMark.size() &&
           bytes[i] == kByteOrderMark[markBytes_]) {
      ++i;
      ++markBytes_;
    }
    if (i == bytes.size() && markBytes_ < kByteOrderMark.size() && markBytes_ > 0) return;
    if (markBytes_ > 0 && markBytes_ < kByteOrderMark.size()) {
      return fail(1, 1, "the file does not begin as UTF-8 does");
    }
    started_ = true;
  }
  while (i < bytes.size() && !fault_) {
    const char c = bytes[i];
    switch (state_) {
      case State::kAfterCr:
        state_ = State::kFieldStart;
        if (c == '\n') {
          ++i;
          continue;
        }
        [[fallthrough]];
      case State::kFieldStart:
        if (!inRecord_) {
          inRecord_ = true;
          startField();
        }
        if (c == '"') {
          state_ = State::kQuoted;
        } else if (c == ',') {
          ++column_;
          ++i;
          startField();
          continue;
        } else if (c == '\r' || c == '\n') {
          endRecord();
          newLine();
          state_ = c == '\r' ? State::kAfterCr : State::kFieldStart;
          ++i;
          continue;
        } else {
          state_ = State::kUnquoted;
          continue;  // the byte is taken as the field's
        }
        break;
      case State::kUnquoted: {
        // A run of plain bytes is copied at once.
        const std::size_t start = i;
        while (i < bytes.size()) {
          const char b = bytes[i];
          if (b == ',' || b == '\r' || b == '\n' || b == '"') break;
          if (startsCharacter(b)) ++column_;
          ++i;
        }
        fields_[used_ - 1].text.append(bytes.substr(start, i - start));
        if (i == bytes.size()) return;
        if (bytes[i] == '"') {
          fail(line_, column_ + 1, "a double quote inside a field that does not begin with one");
          return;
        }
        state_ = State::kFieldStart;  // which takes the comma or the line end
        continue;
      }
      case State::kQuoted:
        if (crInQuotes_) {
          crInQuotes_ = false;
          if (c != '\n') newLine();
        }
        if (c == '"') {
          state_ = State::kQuoteInQuoted;
        } else {
          fields_[used_ - 1].text += c;
          if (c == '\n') {
            newLine();
            ++i;
            continue;
          }
          if (c == '\r') crInQuotes_ = true;
        }
        break;
      case State::kQuoteInQuoted:
        if (c == '"') {
          fields_[used_ - 1].text += '"';
          state_ = State::kQuoted;
        } else if (c == ',' || c == '\r' || c == '\n') {
          state_ = State::kFieldStart;
          continue;
        } else {
          fail(line_, column_ + 1, "text after the closing double quote of a field");
          return;
        }
        break;
    }
    if (startsCharacter(c)) ++column_;
    ++i;
  }
}

void CsvParser::end() {
  if (fault_) return;
  if (state_ == State::kQuoted) {
    const CsvField& field = fields_[used_ - 1];
    return fail(field.line, field.column, "a quoted field that the file ends inside");
  }
  if (inRecord_) endRecord();
}

CsvReader::CsvReader(platform::ReadableFile& file, std::string name)
    : file_(file),
      name_(std::move(name)),
      buffer_(std::make_unique_for_overwrite<char[]>(kPiece)),
      parser_([this](std::vector<CsvField>& fields) {
        // Records are swapped in and out of a pool, so their storage is used again.
        if (ready_.size() == readyEnd_) ready_.emplace_back();
        std::swap(ready_[readyEnd_++], fields);
      }) {}

bool CsvReader::next(std::vector<CsvField>& fields) {
  if (readyBegin_ == readyEnd_) readyBegin_ = readyEnd_ = 0;
  while (readyBegin_ == readyEnd_ && !ended_ && !parser_.fault()) {
    std::size_t got = 0;
    if (const int error = file_.read(buffer_.get(), kPiece, got); error != 0) {
      throw platform::FileError(name_, "read", std::strerror(error));
    }
    if (got == 0) {
      ended_ = true;
      parser_.end();
    } else {
      parser_.feed(std::string_view(buffer_.get(), got));
    }
  }
  // A record before the fault is given; none after it.
  if (readyBegin_ == readyEnd_) return false;
  std::swap(fields, ready_[readyBegin_++]);
  return true;
}

}  // namespace ona::format
