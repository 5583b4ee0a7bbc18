#include "format/csv_reader.h"

#include <array>
#include <cstring>

#include "platform/text_file.h"

namespace ona::format {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The bytes of a line that CsvReader splits at once: printable ASCII (0), a comma (1);
// anything else (2) ends the line or leaves it to the general way.
constexpr std::array<unsigned char, 256> kPlainClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 256; ++c) classes[c] = c >= ' ' && c <= '~' && c != '"' ? 0 : 2;
  classes[','] = 1;
  return classes;
}();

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
        // Swapped, so that the storage of both is used again.
        std::swap(parsed_, fields);
        haveParsed_ = true;
      }) {}

bool CsvReader::readMore() {
  if (ended_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  std::size_t got = 0;
  if (const int error = file_.read(buffer_.get() + end_, kPiece - end_, got); error != 0) {
    throw platform::FileError(name_, "read", std::strerror(error));
  }
  end_ += got;
  ended_ = got == 0;
  return !ended_;
}

void CsvReader::split(std::size_t lineEnd, std::size_t end, bool ascii,
                      std::vector<CsvCell>& cells) {
  const char* const line = buffer_.get() + begin_;
  const std::size_t length = lineEnd - begin_;
  const long number = parser_.line();
  cells.clear();
  std::size_t start = 0;
  int column = 1;  // of the field's first character
  for (;;) {
    const void* comma = std::memchr(line + start, ',', length - start);
    const std::size_t stop =
        comma ? static_cast<std::size_t>(static_cast<const char*>(comma) - line) : length;
    cells.push_back({std::string_view(line + start, stop - start), number, column});
    if (!comma) break;
    if (ascii) {
      column += static_cast<int>(stop - start) + 1;
    } else {
      for (std::size_t i = start; i < stop; ++i) column += startsCharacter(line[i]) ? 1 : 0;
      ++column;
    }
    start = stop + 1;
  }
  begin_ = end;
  parser_.passLine();
}

bool CsvReader::splitPlain(std::vector<CsvCell>& cells) {
  const char* const bytes = buffer_.get();
  const long number = parser_.line();
  cells.clear();
  std::size_t start = begin_;
  std::size_t at = begin_;
  for (;;) {
    while (at < end_ && kPlainClasses[static_cast<unsigned char>(bytes[at])] == 0) ++at;
    if (at == end_) return false;
    const int column = static_cast<int>(start - begin_) + 1;
    if (bytes[at] == ',') {
      cells.push_back({std::string_view(bytes + start, at - start), number, column});
      start = ++at;
      continue;
    }
    std::size_t past = 0;
    if (bytes[at] == '\n') {
      past = at + 1;
    } else if (bytes[at] == '\r' && at + 1 < end_ && bytes[at + 1] == '\n') {
      past = at + 2;
    } else {
      return false;
    }
    cells.push_back({std::string_view(bytes + start, at - start), number, column});
    begin_ = past;
    parser_.passLine();
    return true;
  }
}

bool CsvReader::next(std::vector<CsvCell>& cells) {
  plain_ = false;
  for (;;) {
    if (haveParsed_) {
      haveParsed_ = false;
      cells.clear();
      for (const CsvField& field : parsed_) cells.push_back({field.text, field.line, field.column});
      return true;
    }
    if (parser_.fault()) return false;
    // Most lines are plain: split where they stand.
    if (begin_ < end_ && parser_.atRecordStart() && splitPlain(cells)) {
      plain_ = true;
      return true;
    }
    if (begin_ == end_ && !readMore()) {
      if (parserEnded_) return false;
      parserEnded_ = true;
      parser_.end();
      continue;
    }
    // The line at the start: where it ends, and whether it holds a double quote or a
    // byte above 127.
    const char* const bytes = buffer_.get();
    std::size_t at = begin_;
    unsigned char high = 0;
    bool quote = false;
    for (; at < end_; ++at) {
      const char c = bytes[at];
      if (c == '\n' || c == '\r') break;
      quote |= c == '"';
      high |= static_cast<unsigned char>(c);
    }
    // A CR at the end of what is read may have its LF in what is not.
    const bool complete = at < end_ && (bytes[at] == '\n' || at + 1 < end_ || ended_);
    if (!complete && !ended_ && end_ - begin_ < kPiece) {
      readMore();
      continue;
    }
    // Past the line end (CR LF, CR or LF), or all that is read.
    std::size_t past = end_;
    if (complete) past = at + (bytes[at] == '\r' && at + 1 < end_ && bytes[at + 1] == '\n' ? 2 : 1);
    if (complete && !quote && parser_.atRecordStart()) {
      split(at, past, high < 0x80, cells);
      return true;
    }
    // The parser takes the line, or as much of it as the buffer holds.
    parser_.feed(std::string_view(bytes + begin_, past - begin_));
    begin_ = past;
  }
}

}  // namespace ona::format
