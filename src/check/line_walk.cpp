#include "check/line_walk.h"

#include <algorithm>

#include "check/texts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ona::check {
namespace {

#if defined(__SSE2__)
// The control bytes (but CR and LF), DEL and Ctrl-Z of the 16 bytes at `p`, 0xff each.
inline __m128i controlHits(const char* p) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(0x1f)), chunk);
  const __m128i lineEnd = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')));
  return _mm_or_si128(_mm_andnot_si128(lineEnd, low), _mm_cmpeq_epi8(chunk, _mm_set1_epi8(0x7f)));
}
#endif

// How far findControl looks at the most: the usual lines, which need not be looked at
// again, are mostly passed over before it gets there.
constexpr std::size_t kLookAhead = 1024;

// The offset of the first control byte or Ctrl-Z at or after `from`, if there is one in
// the kLookAhead bytes from there; else where those end (or the size). Most files hold
// none, so the bytes are looked at 64 at a time.
std::size_t findControl(std::string_view bytes, std::size_t from) {
  const char* p = bytes.data();
  const std::size_t size = std::min(bytes.size(), from + kLookAhead);
  std::size_t i = from;
#if defined(__SSE2__)
  for (; i + 64 <= size; i += 64) {
    const __m128i a = controlHits(p + i);
    const __m128i b = controlHits(p + i + 16);
    const __m128i c = controlHits(p + i + 32);
    const __m128i d = controlHits(p + i + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
  }
  for (; i + 16 <= size; i += 16) {
    const int mask = _mm_movemask_epi8(controlHits(p + i));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(p[i]);
    if (isControlByte(byte) || byte == text::kEndOfFileMark) return i;
  }
  return size;
}

bool onlyLineEndsAndBlanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == text::kEndOfFileMark;
  });
}

}  // namespace

namespace {

using Held = Findings::Held;

// A placeholder's text: its index, marked apart from the ids of kept texts.
constexpr Findings::TextId kPlaceholderBit = Findings::TextId{1} << 31;
Findings::TextId placeholderMark(std::size_t index) {
  return kPlaceholderBit | static_cast<Findings::TextId>(index);
}

bool isPlaceholder(const Held& finding) { return (finding.text & kPlaceholderBit) != 0; }

// `n` more findings like `held`, the first of them at `column`.
void countIn(Held& held, int column, std::size_t n) {
  if (n == 0) return;
  if (held.more == 0 || column < held.moreColumn) held.moreColumn = column;
  held.more += n;
}

// The finding `other`, of the kind and line of `held`, counted in `held`, which keeps
// the lower column.
void fold(Held& held, Held other) {
  if (other.column < held.column) std::swap(held, other);
  countIn(held, other.column, 1);
  if (other.more > 0) countIn(held, other.moreColumn, other.more);
}

}  // namespace

template <typename Text>
std::size_t FileFindings::addWith(long line, int column, Kind kind, Text text) {
  const auto made = [&](Findings::TextId id) {
    Held held;
    held.line = line;
    held.column = column;
    held.text = id;
    held.kind = kind;
    held.file = fileIndex_;
    return held;
  };
  if (line != line_ || lineStart_ > held_.size()) {
    line_ = line;
    lineStart_ = held_.size();
  } else {
    for (std::size_t i = lineStart_; i < held_.size(); ++i) {
      Held& held = held_[i];
      if (held.kind == kind && held.line == line && !isPlaceholder(held)) {
        // Its text is kept only when it comes first on the line.
        fold(held, made(column < held.column ? text() : 0));
        return i;
      }
    }
  }
  held_.push_back(made(text()));
  return held_.size() - 1;
}

std::size_t FileFindings::add(long line, int column, Kind kind, std::string_view text) {
  return addWith(line, column, kind, [&] { return all_.keep(text); });
}

std::size_t FileFindings::add(long line, int column, Kind kind, TextId text) {
  return addWith(line, column, kind, [text] { return text; });
}

void FileFindings::addMore(std::size_t index, int column, std::size_t n) {
  countIn(held_[index], column, n);
}

std::size_t FileFindings::placeholder(long line, int column) {
  const std::size_t index = held_.size();
  Held held;
  held.line = line;
  held.column = column;
  held.text = placeholderMark(index);
  held.file = fileIndex_;
  held_.push_back(held);
  return index;
}

void FileFindings::fill(std::size_t placeholder, Kind kind, std::string_view text) {
  // Sorting moves a finding only among those of its line, whatever lies at its index now.
  const Findings::TextId mark = placeholderMark(placeholder);
  const long line = held_[placeholder].line;
  std::size_t i = placeholder;
  while (i > begin_ && held_[i - 1].line == line) --i;
  for (; i < held_.size() && held_[i].line == line; ++i) {
    if (held_[i].text == mark) {
      held_[i].kind = kind;
      held_[i].text = all_.keep(text);
      return;
    }
  }
}

void FileFindings::finish() {
  // The findings are in order of line and column: each line's are side by side, and the
  // first of a kind is the one kept.
  std::size_t kept = begin_;
  std::size_t lineKept = begin_;  // the first kept finding of the line
  for (std::size_t i = begin_; i < held_.size(); ++i) {
    if (kept == begin_ || held_[i].line != held_[kept - 1].line) lineKept = kept;
    std::size_t same = lineKept;
    while (same < kept && held_[same].kind != held_[i].kind) ++same;
    if (same < kept) {
      fold(held_[same], held_[i]);
    } else {
      if (kept != i) held_[kept] = held_[i];
      ++kept;
    }
  }
  held_.shrink(kept);
  line_ = -1;
}

void FileFindings::sortColumns(std::size_t from) {
  std::stable_sort(held_.begin() + static_cast<std::ptrdiff_t>(from), held_.end(),
                   [](const Held& a, const Held& b) { return a.column < b.column; });
}

void FileFindings::merge(const std::vector<Finding>& more) {
  if (more.empty()) return;
  const auto middle = static_cast<std::ptrdiff_t>(held_.size());
  for (const Finding& finding : more) {
    Held held;
    held.line = finding.line;
    held.more = finding.more;
    held.column = finding.column;
    held.moreColumn = finding.moreColumn;
    held.text = all_.keep(finding.text);
    held.kind = finding.kind;
    held.file = fileIndex_;
    held_.push_back(held);
  }
  std::inplace_merge(held_.begin() + static_cast<std::ptrdiff_t>(begin_), held_.begin() + middle,
                     held_.end(), [](const Held& a, const Held& b) {
                       return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
  line_ = -1;
}

LineWalk::LineWalk(std::string_view bytes, FileFindings& findings)
    : bytes_(bytes), findings_(findings), cursor_(bytes) {
  lineFindings_ = findings_.size();
}

LineWalk::LineWalk(platform::TextFileReader& reader, FileFindings& findings)
    : reader_(&reader), findings_(findings), cursor_(reader.cursor()) {
  bytes_ = {cursor_.restData(), cursor_.remaining()};
  lineFindings_ = findings_.size();
}

// The next piece, with what was left of the last one (less than a line) at its front.
void LineWalk::nextPiece() {
  reader_->readMore(cursor_);
  cursor_ = reader_->cursor();
  bytes_ = {cursor_.restData(), cursor_.remaining()};
  nextControl_ = 0;
}

std::size_t LineWalk::restAfterMark(bool& onlyBlanks) {
  std::string_view rest(cursor_.restData() + 1, cursor_.remaining() - 1);
  std::size_t size = rest.size();
  onlyBlanks = onlyLineEndsAndBlanks(rest);
  // The pieces after the one in hand, read whole: none of their lines is read.
  while (reader_ && reader_->readMore(text::LineCursor())) {
    const text::LineCursor piece = reader_->cursor();
    rest = {piece.restData(), piece.remaining()};
    size += rest.size();
    onlyBlanks = onlyBlanks && onlyLineEndsAndBlanks(rest);
  }
  return size;
}

void LineWalk::endWithoutLineEnd(const Record& record) {
  // A line cut at 255 characters goes on as the next record, on the same line of the
  // file; otherwise the text ends here.
  if (record.text.size() == text::kMaxFileLine && !cursor_.atEnd()) {
    findings_.add(line_, record.endColumn(), Kind::kLongLine,
                  "line longer than 255 characters: the program cuts it here and reads the "
                  "rest as another line");
  }
  column0_ += static_cast<int>(record.text.size());
}

void LineWalk::reportControlBytes(const Record& record, std::size_t start, std::size_t end) {
  std::size_t first = end;
  std::size_t second = end;
  std::size_t found = 0;
  // The bytes before nextControl_ hold none (nor do the plain lines passed over since).
  for (std::size_t i = std::max(start, nextControl_); i < end; ++i) {
    if (isControlByte(static_cast<unsigned char>(bytes_[i]))) {
      if (found == 0) first = i;
      if (found == 1) second = i;
      ++found;
    }
  }
  nextControl_ = findControl(bytes_, end);
  if (found == 0) return;
  const auto byte = static_cast<unsigned char>(bytes_[first]);
  std::string text = byte == 0
                         ? "NUL byte in the data: the screen and the printer show it as a blank"
                         : "control byte " + byteName(byte) +
                               " in the data: the screen and the printer show it as a "
                               "code page 437 symbol";
  const std::size_t index = findings_.add(record.line, record.column(first - start + 1),
                                          Kind::kControlByte, std::move(text));
  findings_.addMore(index, record.column(second - start + 1), found - 1);
}

const char* LineWalk::endName(LineEnd kind) {
  switch (kind) {
    case LineEnd::kCrLf:
      return "CR LF";
    case LineEnd::kCr:
      return "CR";
    default:
      return "LF";
  }
}

void LineWalk::noteLineEnd(LineEnd kind, const Record& record) {
  if (firstEnd_ == LineEnd::kNone) {
    firstEnd_ = kind;
    return;
  }
  if (otherEnds_++ == 0) {
    mixedEnd_ = kind;
    mixedFinding_ = findings_.placeholder(record.line, record.endColumn());
  }
}

void LineWalk::finish() {
  finished_ = true;
  findings_.sortLine(lineFindings_);
  if (otherEnds_ > 0) {
    findings_.fill(mixedFinding_, Kind::kMixedLineEnds,
                   std::string("mixed line ends: ") + endName(mixedEnd_) + " here, " +
                       endName(firstEnd_) + " on the first line (" +
                       count(otherEnds_, "line ends", "lines end") +
                       " otherwise); the program reads each as a line end");
  }
  if (cursor_.atEndMark()) {
    bool onlyBlanks = true;
    const std::size_t rest = restAfterMark(onlyBlanks);
    if (!onlyBlanks) {
      findings_.add(line_, column0_ + 1, Kind::kEndMark,
                    "Ctrl-Z ends the file here: the program ignores the " +
                        count(rest, "byte", "bytes") + " after it");
    }
  }
}

}  // namespace ona::check
