// The line rules of the program's text files, over bytes in memory: a line ends at CR
// LF, at a lone CR or at a lone LF; a Ctrl-Z ends the text; a line holds at most 255
// characters, and a longer one is read as several. Every reader of lines reads them
// here; the bytes come from the line scanner. Defined here in full: every pass over a
// data file runs it once per line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/line_scanner.h"

namespace ona::text {

class LineCursor {
 public:
  LineCursor() = default;
  explicit LineCursor(std::string_view text) : data_(text.data()), size_(text.size()) {
    if (size_ > 0) at_.mask = breaksAt(0);
  }

  // True at the end of the text or at a Ctrl-Z.
  bool atEnd() const { return endsAt(at_.pos); }
  // True at a Ctrl-Z: the text ends here whatever follows.
  bool atEndMark() const { return at_.pos < size_ && data_[at_.pos] == kEndOfFileMark; }
  // Bytes not yet given out as lines, and where they start.
  std::size_t remaining() const { return size_ - at_.pos; }
  const char* restData() const { return data_ + at_.pos; }

  // The next line: how many characters it holds (from restData() on) and how many bytes
  // its line end takes.
  struct Line {
    std::size_t length;
    std::size_t lineEnd;
  };
  // The next line, without reading on; at the end, an empty line with no line end.
  __attribute__((always_inline)) Line peek() { return lineAt(at_); }
  // Reads on past the line peek() gave.
  __attribute__((always_inline)) void take(const Line& line) {
    moveTo(at_, at_.pos + line.length + line.lineEnd);
  }

  // The next line, without its line end; "" at the end. A view into the text. Always
  // inlined: the callers are the per-line loops of every pass.
  __attribute__((always_inline)) std::string_view next() {
    if (atEnd()) return {};
    const Line line = peek();
    const std::string_view text(data_ + at_.pos, line.length);
    take(line);
    return text;
  }

  // Reads every line to the end, each given to take(text) as next() gives it: the loop of
  // a reader of whole texts, the position held in registers.
  template <typename Take>
  __attribute__((always_inline)) void readAll(Take take) {
    Position at = at_;
    for (;;) {
      const Line line = lineAt(at);
      // Only the end of the text and a Ctrl-Z give an empty line with no line end.
      if (line.length + line.lineEnd == 0) break;
      take(std::string_view(data_ + at.pos, line.length));
      moveTo(at, at.pos + line.length + line.lineEnd);
    }
    at_ = at;
  }

  // Goes on `bytes` further, to a line start the caller has found: the lines before it
  // are passed over as next() would have given them.
  void advance(std::size_t bytes) {
    if (bytes == 0) return;
    const std::size_t to = at_.pos + bytes;
    at_.pos = to;
    at_.base = to - to % kBlock;
    at_.mask = at_.base < size_ ? breaksAt(at_.base) : 0;
    at_.mask &= ~std::uint64_t{0} << (to - at_.base);
  }

 private:
  static constexpr std::size_t kBlock = kScanBlock;
  static constexpr std::size_t kWindow = 16;  // blocks a call of the scanner scans

  // Where the cursor stands, and the breaks found from there on: the block the search for
  // the next break is in (a multiple of 64; it moves on only over blocks with no break
  // after pos) and that block's breaks at or after pos, bit i for base + i. Apart from the
  // window, so that a loop over many lines holds it in registers.
  struct Position {
    std::size_t pos = 0;
    std::size_t base = 0;
    std::uint64_t mask = 0;
  };

  bool endsAt(std::size_t pos) const { return pos >= size_ || data_[pos] == kEndOfFileMark; }

  // The line from at.pos: up to its first break, or 255 characters, or the end.
  __attribute__((always_inline)) Line lineAt(Position& at) {
    const std::size_t end = nextBreak(at);
    return {end - at.pos, lineEndLength(end)};
  }

  // The bytes of the line end at `end`, the first break of a line: 2 for a CR LF, 1 for a
  // lone CR or LF; 0 for a Ctrl-Z, which stays and ends the text, for the end of the
  // text, and for a line cut at 255 characters, which goes on as the next line.
  __attribute__((always_inline)) std::size_t lineEndLength(std::size_t end) const {
    if (end >= size_) return 0;
    if (data_[end] == '\n') return 1;
    if (data_[end] != '\r') return 0;
    return end + 1 < size_ && data_[end + 1] == '\n' ? 2 : 1;
  }

  // The first break at or after at.pos, if it comes within 255 characters; else where
  // the line is cut, or the end of the text.
  __attribute__((always_inline)) std::size_t nextBreak(Position& at) {
    if (at.mask == 0) return nextBreakFurther(at);
    const std::size_t end = at.base + static_cast<std::size_t>(__builtin_ctzll(at.mask));
    return end - at.pos > kMaxFileLine ? at.pos + kMaxFileLine : end;
  }
  // The same from the blocks after at.base: up to the limit of the line at most.
  __attribute__((always_inline)) std::size_t nextBreakFurther(Position& at) {
    const std::size_t limit = std::min(size_, at.pos + kMaxFileLine);
    while (at.mask == 0) {
      if (at.base + kBlock >= limit) return limit;
      at.base += kBlock;
      at.mask = breaksAt(at.base);
    }
    return std::min(limit, at.base + static_cast<std::size_t>(__builtin_ctzll(at.mask)));
  }

  // Advances to `to`, dropping the breaks before it.
  __attribute__((always_inline)) void moveTo(Position& at, std::size_t to) {
    at.pos = to;
    if (to - at.base >= kBlock) {
      at.base = to - (to - at.base) % kBlock;
      at.mask = at.base < size_ ? breaksAt(at.base) : 0;
    }
    at.mask &= ~std::uint64_t{0} << (to - at.base);
  }

  // The breaks (CR, LF and Ctrl-Z) of the block at `base`, a multiple of 64 before the
  // end of the text: from the window, or from a window scanned from there.
  __attribute__((always_inline)) std::uint64_t breaksAt(std::size_t base) {
    std::size_t i = (base - windowBase_) / kBlock;
    if (i >= windowBlocks_) {
      scanWindow(base);
      i = 0;
    }
    return breaks_[i];
  }
  void scanWindow(std::size_t base);

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  Position at_;
  std::size_t windowBase_ = 0;
  std::size_t windowBlocks_ = 0;        // blocks scanned from windowBase_ on
  std::uint64_t breaks_[kWindow] = {};  // their breaks, a block each
};

}  // namespace ona::text
