// The lines of a data file as the program reads them, each with its place as an editor
// shows it, and the findings that belong to the bytes rather than to a record kind: a
// line cut at 255 characters, control bytes, mixed line ends, text after a Ctrl-Z.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "platform/text_file.h"
#include "text/line_cursor.h"

namespace ona::check {

// The findings of one file, appended to those of the files before it, in order of line
// and column once the file is done. A line keeps one finding of each kind: one of a
// kind it has already is counted in that one (Finding::more).
class FileFindings {
 public:
  using TextId = Findings::TextId;

  FileFindings(Findings& all, std::string_view file) : FileFindings(all, all.held(), file) {}
  // The same with the records apart, in `held`, to be appended to those of `all` later;
  // the texts are kept in `all` all the same.
  FileFindings(Findings& all, GrowingArray<Findings::Held>& held, std::string_view file)
      : all_(all),
        held_(held),
        file_(file),
        fileIndex_(all.fileIndex(file)),
        begin_(held_.size()) {}

  std::string_view file() const { return file_; }
  // The index of the finding that holds this one.
  std::size_t add(long line, int column, Kind kind, std::string_view text);
  // The same with a text kept before (keep), which many findings can share.
  std::size_t add(long line, int column, Kind kind, TextId text);
  TextId keep(std::string_view text) { return all_.keep(text); }
  // `n` more findings like the one at `index`, the first of them at `column`.
  void addMore(std::size_t index, int column, std::size_t n = 1);
  // A finding whose kind and text are known only later; fill gives them. The findings of
  // a line are put in order of column when the line is done, so it is found again by a
  // mark.
  std::size_t placeholder(long line, int column);
  void fill(std::size_t placeholder, Kind kind, std::string_view text);
  // The index the next finding gets.
  std::size_t size() const { return held_.size(); }

  // Puts the findings from `from` on in order of column; they are all on one line.
  void sortLine(std::size_t from) {
    if (held_.size() - from >= 2) sortColumns(from);
  }
  // Merges findings in order of line and column into the file's.
  void merge(const std::vector<Finding>& more);
  // Drops every finding of the file made so far.
  void discard() {
    held_.shrink(begin_);
    line_ = -1;
  }
  // Once the file is done: the findings of one kind on one line that are still apart
  // (from a placeholder filled, or findings merged) counted in the first of them.
  void finish();

 private:
  template <typename Text>
  std::size_t addWith(long line, int column, Kind kind, Text text);
  void sortColumns(std::size_t from);

  Findings& all_;
  GrowingArray<Findings::Held>& held_;
  std::string file_;
  std::uint8_t fileIndex_;
  std::size_t begin_;
  long line_ = -1;             // the line of the last finding added
  std::size_t lineStart_ = 0;  // the first finding of that line, or before it
};

// One line as the program reads it (a record): a piece of at most 255 characters.
struct Record {
  std::string_view text;
  std::size_t number = 0;  // as the program counts lines, from 1
  long line = 0;           // the line as an editor counts them, from 1
  int base = 0;            // columns of that line before the record: 0, 255, 510, ...

  // The column, on the editor's line, of a column (from 1) of the record.
  int column(std::size_t recordColumn) const { return base + static_cast<int>(recordColumn); }
  // The column just after the record's last character: where a short line ends.
  int endColumn() const { return column(text.size() + 1); }
};

class LineWalk {
 public:
  // Over a file's bytes in memory.
  LineWalk(std::string_view bytes, FileFindings& findings);
  // Over a file read a piece at a time (a record's text is valid until the next record);
  // a read that fails throws platform::FileError.
  LineWalk(platform::TextFileReader& reader, FileFindings& findings);

  // The next record; false at the end of the text, once the findings of its end are in.
  // Run for every line of every file, so defined here.
  __attribute__((always_inline)) bool next(Record& record) {
    if (lineEnded_) {
      // The findings of a line are put in order of column once all its records are in.
      findings_.sortLine(lineFindings_);
      lineFindings_ = findings_.size();
      lineEnded_ = false;
    }
    if (reader_ && !reader_->canReadFrom(cursor_)) nextPiece();
    if (cursor_.atEnd()) {
      if (!finished_) finish();
      return false;
    }
    const std::string_view text = cursor_.next();
    const auto start = static_cast<std::size_t>(text.data() - bytes_.data());
    const std::size_t end = start + text.size();
    const auto after = static_cast<std::size_t>(cursor_.restData() - bytes_.data());
    record.text = text;
    record.number = ++records_;
    record.line = line_;
    record.base = column0_;
    if (nextControl_ < end) reportControlBytes(record, start, end);
    if (after == end) {
      endWithoutLineEnd(record);
      return true;
    }
    const LineEnd kind =
        after - end == 2 ? LineEnd::kCrLf : (bytes_[end] == '\r' ? LineEnd::kCr : LineEnd::kLf);
    if (kind != firstEnd_) noteLineEnd(kind, record);
    ++line_;
    column0_ = 0;
    lineEnded_ = true;
    return true;
  }

  // Right after next(): passes over the lines from here that are `length` characters
  // long and end as the first line of the file does (CR LF or LF), while `plain(text)`
  // says the line needs nothing more (it reads the line's `length` characters, and takes
  // none that holds a control byte, a CR, an LF or a Ctrl-Z; it may add findings on the
  // line, in order of column, at lineOf(text)); they count as lines read, as next() would
  // have given them; how many. A file's usual lines go through here many at a time
  // instead of one by one, each line's bytes looked at once.
  template <typename Plain>
  __attribute__((always_inline)) std::size_t takePlainLines(std::size_t length, Plain plain) {
    // Only from a line start: after a whole line, not a piece of a long one.
    if (!lineEnded_) return 0;
    if (firstEnd_ == LineEnd::kCrLf) return takeLinesEnding<true>(length, plain);
    if (firstEnd_ == LineEnd::kLf) return takeLinesEnding<false>(length, plain);
    return 0;
  }
  // In takePlainLines(), the editor's line of the line at `text`.
  long lineOf(const char* text) const {
    const auto lines = static_cast<std::size_t>(text - cursor_.restData()) / runWidth_;
    return line_ + static_cast<long>(lines);
  }

 private:
  enum class LineEnd { kNone, kCrLf, kCr, kLf };
  // The bytes CR LF as memcpy reads them into a word.
  static constexpr std::uint16_t kCrLfWord =
      std::endian::native == std::endian::little ? 0x0a0d : 0x0d0a;

  template <bool kCrLf, typename Plain>
  __attribute__((always_inline)) std::size_t takeLinesEnding(std::size_t length, Plain plain) {
    const std::size_t width = length + (kCrLf ? 2 : 1);
    const char* const from = cursor_.restData();
    if (cursor_.remaining() < width) return 0;
    // Every line and its line end are in the piece in hand; the plain line holds no line
    // end of its own, so its line end is the one after its characters (a CR LF compared as
    // one word).
    const char* const last = from + (cursor_.remaining() - width);
    // The findings of the line before are put in order of column, before any of the lines
    // taken, which come in order.
    findings_.sortLine(lineFindings_);
    runWidth_ = width;
    const char* text = from;
    for (; text <= last; text += width) {
      bool ends;
      if constexpr (kCrLf) {
        std::uint16_t end;
        std::memcpy(&end, text + length, sizeof end);
        ends = end == kCrLfWord;
      } else {
        ends = text[length] == '\n';
      }
      if (!ends || !plain(text)) break;
    }
    lineFindings_ = findings_.size();
    const auto taken = static_cast<std::size_t>(text - from);
    if (taken == 0) return 0;
    cursor_.advance(taken);
    const std::size_t lines = taken / width;
    records_ += lines;
    line_ += static_cast<long>(lines);
    return lines;
  }
  void nextPiece();
  // The bytes after the Ctrl-Z the cursor stands at, to the file's end: how many, and
  // whether they are all blanks, line ends and Ctrl-Z.
  std::size_t restAfterMark(bool& onlyBlanks);
  void reportControlBytes(const Record& record, std::size_t start, std::size_t end);
  void noteLineEnd(LineEnd kind, const Record& record);
  void endWithoutLineEnd(const Record& record);
  void finish();
  static const char* endName(LineEnd kind);

  std::string_view bytes_;  // the piece in hand, from where the cursor stood when it came
  platform::TextFileReader* reader_ = nullptr;
  FileFindings& findings_;
  text::LineCursor cursor_;
  // Up to this offset the bytes from the line in hand on hold no control byte or Ctrl-Z:
  // there is one here, or the bytes from here have not been looked at yet.
  std::size_t nextControl_ = 0;
  std::size_t records_ = 0;
  long line_ = 1;  // where the cursor stands
  int column0_ = 0;
  std::size_t lineFindings_ = 0;  // the first finding of the line being read
  std::size_t runWidth_ = 1;      // the width of the lines takePlainLines() takes
  bool lineEnded_ = false;        // the last record ended its line
  bool finished_ = false;

  LineEnd firstEnd_ = LineEnd::kNone;  // the first line's
  std::size_t mixedFinding_ = 0;
  LineEnd mixedEnd_ = LineEnd::kCrLf;
  std::size_t otherEnds_ = 0;
};

}  // namespace ona::check
