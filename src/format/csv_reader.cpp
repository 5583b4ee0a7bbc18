#include "format/csv_reader.h"

#include <cstring>

#include "platform/text_file.h"

namespace ona::format {

CsvReader::CsvReader(platform::ReadableFile& file, std::string name)
    : file_(file), name_(std::move(name)), buffer_(kPiece, '\0') {}

bool CsvReader::refill() {
  if (ended_) return false;
  std::size_t got = 0;
  if (const int error = file_.read(buffer_.data(), buffer_.size(), got); error != 0) {
    throw platform::FileError(name_, "read", std::strerror(error));
  }
  pos_ = 0;
  size_ = got;
  if (got == 0) ended_ = true;
  return got > 0;
}

bool CsvReader::fail(long line, int column, std::string text) {
  fault_ = CsvFault{line, column, std::move(text)};
  return false;
}

bool CsvReader::next(std::vector<CsvField>& fields) {
  fields.clear();
  if (fault_) return false;
  if (!started_) {
    started_ = true;
    // A byte order mark, as spreadsheets write before UTF-8.
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    if (peek() == 0xEF) {
      for (std::size_t i = 0; i < 3; ++i) {
        if (peek() != static_cast<unsigned char>(kMark[i])) {
          return fail(line_, 1, "the file does not begin as UTF-8 does");
        }
        ++pos_;
      }
    }
  }
  if (peek() < 0) return false;
  for (;;) {
    CsvField& field = fields.emplace_back();
    field.line = line_;
    field.column = column_ + 1;
    int c = peek();
    if (c == '"') {
      take('"');
      for (;;) {
        c = peek();
        if (c < 0)
          return fail(field.line, field.column, "a quoted field that the file ends inside");
        take(static_cast<char>(c));
        if (c == '"') {
          if (peek() != '"') break;
          take('"');
        }
        field.text += static_cast<char>(c);
        if (c == '\n' || (c == '\r' && peek() != '\n')) newLine();
      }
      c = peek();
      if (c >= 0 && c != ',' && c != '\r' && c != '\n') {
        return fail(line_, column_ + 1, "text after the closing double quote of a field");
      }
    } else {
      // A run of plain bytes is copied at once.
      for (;;) {
        const std::size_t start = pos_;
        while (pos_ < size_) {
          const char b = buffer_[pos_];
          if (b == ',' || b == '\r' || b == '\n' || b == '"') break;
          if ((static_cast<unsigned char>(b) & 0xC0) != 0x80) ++column_;
          ++pos_;
        }
        field.text.append(buffer_, start, pos_ - start);
        if (pos_ < size_ || !refill()) break;
      }
      c = peek();
      if (c == '"') {
        return fail(line_, column_ + 1,
                    "a double quote inside a field that does not begin with one");
      }
    }
    if (c == ',') {
      take(',');
      continue;
    }
    // The record's end: CR LF, LF, CR, or the end of the file.
    if (c == '\r') {
      take('\r');
      if (peek() == '\n') take('\n');
      newLine();
    } else if (c == '\n') {
      take('\n');
      newLine();
    }
    return true;
  }
}

}  // namespace ona::format
