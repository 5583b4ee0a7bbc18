// The line rules of the program's text files, over bytes in memory: a line ends at CR
// LF, at a lone CR or at a lone LF; a Ctrl-Z ends the text; a line holds at most 255
// characters, and a longer one is read as several. Defined here in full: every pass
// over a data file runs it once per line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace ona::platform {

inline constexpr std::size_t kMaxFileLine = 255;
inline constexpr char kEndOfFileMark = '\x1a';

#if defined(__x86_64__) && defined(__GNUC__)
// Thirty-two bytes at a time where the processor can: most lines end in the first load.
__attribute__((target("avx2"))) inline std::size_t findLineBreakWide(const char* p,
                                                                     std::size_t size) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i eof = _mm256_set1_epi8(kEndOfFileMark);
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i hits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, cr), _mm256_cmpeq_epi8(chunk, lf)),
                        _mm256_cmpeq_epi8(chunk, eof));
    const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; i < size; ++i) {
    const char c = p[i];
    if (c == '\r' || c == '\n' || c == kEndOfFileMark) return i;
  }
  return size;
}

inline const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// The offset of the first CR, LF or Ctrl-Z in the text, or its size when there is none.
inline std::size_t findLineBreak(std::string_view text) {
  const char* p = text.data();
  const std::size_t size = text.size();
#if defined(__x86_64__) && defined(__GNUC__)
  if (kHasAvx2) return findLineBreakWide(p, size);
#endif
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: lines are short, files are long.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eof = _mm_set1_epi8(kEndOfFileMark);
  for (; i + 16 <= size; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                     _mm_cmpeq_epi8(chunk, eof));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < size; ++i) {
    const char c = p[i];
    if (c == '\r' || c == '\n' || c == kEndOfFileMark) return i;
  }
  return size;
}

class LineCursor {
 public:
  LineCursor() = default;
  explicit LineCursor(std::string_view text) : rest_(text) {}

  // True at the end of the text or at a Ctrl-Z.
  bool atEnd() const { return rest_.empty() || rest_.front() == kEndOfFileMark; }

  // The next line, without its line end; "" at the end. A view into the text.
  // Always inlined: the callers are the per-line loops of every pass.
  __attribute__((always_inline)) std::string_view next() {
    if (atEnd()) return {};
    const std::size_t end = findLineBreak(rest_.substr(0, std::min(rest_.size(), kMaxFileLine)));
    const std::string_view line = rest_.substr(0, end);
    std::size_t consumed = end;
    if (end < rest_.size()) {
      if (rest_[end] == '\r') {
        ++consumed;
        if (consumed < rest_.size() && rest_[consumed] == '\n') ++consumed;
      } else if (rest_[end] == '\n') {
        ++consumed;
      }
      // A Ctrl-Z stays: it ends the text. A line cut at 255 goes on as the next line.
    }
    rest_.remove_prefix(consumed);
    return line;
  }

 private:
  std::string_view rest_;
};

}  // namespace ona::platform
