#include "format/csv_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text_file.h"

namespace ona::format {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Up to 16 bytes of a line that CsvReader splits at once, as two masks, bit i for byte
// i: where the commas are, and where a byte is that is neither a comma nor printable
// ASCII other than a double quote (a line end, a double quote, a control character, a
// byte of 128 or above).
struct Block {
  unsigned commas = 0;
  unsigned others = 0;
};

bool otherByte(char c) { return c < ' ' || c > '~' || c == '"'; }

Block blockAt(const char* bytes, std::size_t size) {
  Block block;
#if defined(__SSE2__)
  if (size == 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    // Signed bytes: 128 and above are below 32 too.
    const __m128i other = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    block.commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
    block.others = static_cast<unsigned>(_mm_movemask_epi8(other));
    return block;
  }
#endif
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == ',') block.commas |= 1u << i;
    if (otherByte(bytes[i])) block.others |= 1u << i;
  }
  return block;
}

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
  const std::size_t first = begin_;
  const std::size_t end = end_;
  const long number = parser_.line();
  // The cells are kept from record to record, their storage used again.
  CsvCell* out = cells.data();
  std::size_t room = cells.size();
  std::size_t count = 0;
  std::size_t start = first;  // of the field
  for (std::size_t base = first; base < end; base += 16) {
    const std::size_t size = std::min<std::size_t>(16, end - base);
    const Block block = blockAt(bytes + base, size);
    // The commas before the first other byte end fields, and so does that byte, which
    // must end the line.
    const int stop = block.others != 0 ? std::countr_zero(block.others) : 16;
    unsigned ends = block.commas & ((1u << stop) - 1);
    if (block.others != 0) ends |= 1u << stop;
    for (; ends != 0; ends &= ends - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(ends));
      if (count == room) {
        cells.resize(room + 8);
        room = cells.size();
        out = cells.data();
      }
      CsvCell& cell = out[count++];
      cell.text = std::string_view(bytes + start, at - start);
      cell.line = number;
      cell.column = static_cast<int>(start - first) + 1;
      start = at + 1;
    }
    if (block.others == 0) continue;
    const std::size_t at = base + static_cast<std::size_t>(stop);
    std::size_t past = 0;
    if (bytes[at] == '\n') {
      past = at + 1;
    } else if (bytes[at] == '\r' && at + 1 < end && bytes[at + 1] == '\n') {
      past = at + 2;
    } else {
      return false;
    }
    cells.resize(count);
    begin_ = past;
    parser_.passLine();
    return true;
  }
  return false;  // the line goes on past what is read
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
