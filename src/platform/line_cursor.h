// The line rules of the program's text files, over bytes in memory: a line ends at CR
// LF, at a lone CR or at a lone LF; a Ctrl-Z ends the text; a line holds at most 255
// characters, and a longer one is read as several. Defined here in full: every pass
// over a data file runs it once per line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ona::platform {

inline constexpr std::size_t kMaxFileLine = 255;
inline constexpr char kEndOfFileMark = '\x1a';

// What a line a pass looks for must begin with, for LineCursor::skipLines: its first
// byte is `first`, or (when `hasWord`) its bytes 6 to 9 are the four bytes of `word`
// (as memcpy reads them). A line that meets neither is passed over unread.
struct LineHint {
  char first = 0;
  bool hasWord = false;
  std::uint32_t word = 0;
};

// skipLines's walk over the blocks of `data` from the block at `base` (a multiple of 64)
// that holds `pos`, a line start, up to `end`: the line start to go on from. With AVX2
// where the processor has it.
std::size_t skipPlainLines(const char* data, std::size_t pos, std::size_t base, std::size_t end,
                           const LineHint& hint);

class LineCursor {
 public:
  LineCursor() = default;
  explicit LineCursor(std::string_view text) : data_(text.data()), size_(text.size()) {
    if (size_ > 0) scanBlock();
  }

  // True at the end of the text or at a Ctrl-Z.
  bool atEnd() const { return pos_ >= size_ || data_[pos_] == kEndOfFileMark; }
  // True at a Ctrl-Z: the text ends here whatever follows.
  bool atEndMark() const { return pos_ < size_ && data_[pos_] == kEndOfFileMark; }
  // Bytes not yet given out as lines, and where they start.
  std::size_t remaining() const { return size_ - pos_; }
  const char* restData() const { return data_ + pos_; }

  // The next line, without its line end; "" at the end. A view into the text. Always
  // inlined: the callers are the per-line loops of every pass.
  __attribute__((always_inline)) std::string_view next() {
    if (atEnd()) return {};
    const std::size_t limit = std::min(size_, pos_ + kMaxFileLine);
    const std::size_t end = nextBreak(limit);
    const std::string_view line(data_ + pos_, end - pos_);
    std::size_t after = end;
    if (end < size_) {
      if (data_[end] == '\r') {
        ++after;
        if (after < size_ && data_[after] == '\n') ++after;
      } else if (data_[end] == '\n') {
        ++after;
      }
      // A Ctrl-Z stays: it ends the text. A line cut at 255 goes on as the next line.
    }
    moveTo(after);
    return line;
  }

  // Goes on `bytes` further, to a line start the caller has found: the lines before it
  // are passed over as next() would have given them.
  void advance(std::size_t bytes) { jumpTo(pos_ + bytes); }

  // Passes over whole lines that do not meet the hint, 64 bytes at a time, without
  // cutting them: stops at the first line start whose line may meet it, or before the
  // lines stop being plain (a Ctrl-Z, 64 bytes without a line end, where a line longer
  // than 255 characters could begin; the last bytes of the text), at a line start
  // from which next() reads on as it would have.
  void skipLines(const LineHint& hint) {
    if (plainEnd_ == kUnknown) {
      // Up to the first Ctrl-Z, looked for once.
      const void* mark = __builtin_memchr(data_, kEndOfFileMark, size_);
      plainEnd_ = mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - data_) : size_;
    }
    if (pos_ >= plainEnd_) return;
    jumpTo(skipPlainLines(data_, pos_, blockBase_, plainEnd_, hint));
  }

 private:
  static constexpr std::size_t kBlock = 64;

  // The first break at or after pos_ and before limit, or limit. Breaks are found a
  // block of 64 bytes at a time and kept as a bit mask; bits before pos_ are cleared.
  __attribute__((always_inline)) std::size_t nextBreak(std::size_t limit) {
    while (mask_ == 0) {
      if (blockBase_ + kBlock >= limit) return limit;
      blockBase_ += kBlock;
      scanBlock();
    }
    return std::min(limit, blockBase_ + static_cast<std::size_t>(__builtin_ctzll(mask_)));
  }

  // Advances to `at`, dropping the breaks before it.
  __attribute__((always_inline)) void moveTo(std::size_t at) {
    pos_ = at;
    if (at - blockBase_ >= kBlock) {
      blockBase_ = at - (at - blockBase_) % kBlock;
      if (blockBase_ < size_) scanBlock();
    }
    const std::size_t offset = at - blockBase_;
    mask_ &= offset >= kBlock ? 0 : ~std::uint64_t{0} << offset;
  }

  static bool isBreak(char c) { return c == '\r' || c == '\n' || c == kEndOfFileMark; }

  // To a line start, with the breaks of its block from there on.
  void jumpTo(std::size_t at) {
    if (at == pos_) return;
    pos_ = at;
    blockBase_ = at - at % kBlock;
    scanBlock();
    mask_ &= ~std::uint64_t{0} << (at - blockBase_);
  }

  void scanBlock() {
    mask_ = 0;
    const char* p = data_ + blockBase_;
    const std::size_t available = std::min(kBlock, size_ - blockBase_);
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eof = _mm_set1_epi8(kEndOfFileMark);
    for (; i + 16 <= available; i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                       _mm_cmpeq_epi8(chunk, eof));
      mask_ |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits))) << i;
    }
#endif
    for (; i < available; ++i) {
      if (isBreak(p[i])) mask_ |= std::uint64_t{1} << i;
    }
  }

  static constexpr std::size_t kUnknown = ~std::size_t{0};

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t plainEnd_ = kUnknown;  // the first Ctrl-Z, once skipLines has looked
  std::size_t pos_ = 0;
  std::size_t blockBase_ = 0;  // the block pos_ is in, a multiple of 64
  std::uint64_t mask_ = 0;     // breaks of that block at or after pos_, bit i for base + i
};

}  // namespace ona::platform
