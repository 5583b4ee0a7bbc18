/*
 * Cuts a text into lines and returns one packed number for each, the offset above a length in the
 * low 8 bits. A scanner turns each 64-byte block into a bit mask of CR and LF positions; split()
 * walks the set bits to cut the lines, then does the tail byte by byte. lineSpans() ends the text
 * at its mark and runs the AVX2 or the plain scanner, both giving the same spans.
 */
#include "platform/line_spans.h"

#include "platform/line_cursor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ona::platform {
namespace {

constexpr std::size_t kBlock = 64;

// The CR and LF bytes of the 64 bytes at `p`, one bit each.
__attribute__((always_inline)) inline std::uint64_t breaksPlain(const char* p) {
  std::uint64_t mask = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (std::size_t i = 0; i < kBlock; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf));
    mask |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits))) << i;
  }
#else
  for (std::size_t i = 0; i < kBlock; ++i) {
    if (p[i] == '\r' || p[i] == '\n') mask |= std::uint64_t{1} << i;
  }
#endif
  return mask;
}

#if defined(__x86_64__)
__attribute__((target("avx2"), always_inline)) inline std::uint64_t breaksAvx2(const char* p) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const auto bits = [](__m256i chunk, __m256i a, __m256i b) __attribute__((target("avx2"))) {
    const __m256i hits = _mm256_or_si256(_mm256_cmpeq_epi8(chunk, a), _mm256_cmpeq_epi8(chunk, b));
    // The movemask is a signed int, negative when byte 31 is a hit. Without the 32-bit unsigned
    // step, widening it would set bits 32 to 63 as well and report false breaks.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hits)));
  };
  return bits(low, cr, lf) | bits(high, cr, lf) << 32;
}
#endif

class Spans {
 public:
  explicit Spans(std::size_t size) { spans_.reserve(size / 48 + 16); }

  // The line from `start` to the break at `end`, in pieces of 255 where it is longer.
  void add(std::size_t start, std::size_t end) {
    // A longer length would spill into the offset's bits. A line of 600 bytes gives lengths 255,
    // 255 and 90; one of exactly 255 stays whole, and an empty line gets length 0.
    while (end - start > kMaxFileLine) {
      spans_.push_back(start << 8 | kMaxFileLine);
      start += kMaxFileLine;
    }
    spans_.push_back(start << 8 | (end - start));
  }
  std::vector<LineSpan> take() { return std::move(spans_); }

 private:
  std::vector<LineSpan> spans_;
};

// The lines of the first `size` bytes of `text`, which hold no Ctrl-Z.
template <typename Breaks>
__attribute__((always_inline)) inline std::vector<LineSpan> split(const char* text,
                                                                  std::size_t size, Breaks breaks) {
  Spans spans(size);
  std::size_t start = 0;  // of the line being read
  const auto atBreak = [&](std::size_t at) {
    if (at < start) return;  // the LF of a CR LF, already taken with its CR
    spans.add(start, at);
    start = at + 1;
    // The size test keeps the look-ahead inside the text. With a CR at 63 and its LF at 64, start
    // becomes 65, so the LF the next block reports is dropped above.
    if (text[at] == '\r' && start < size && text[start] == '\n') ++start;
  };
  std::size_t base = 0;
  for (; base + kBlock <= size; base += kBlock) {
    // Clearing the lowest set bit each time visits the breaks in ascending order, and the zero
    // test keeps __builtin_ctzll from its undefined case.
    for (std::uint64_t mask = breaks(text + base); mask != 0; mask &= mask - 1) {
      atBreak(base + static_cast<std::size_t>(__builtin_ctzll(mask)));
    }
  }
  for (; base < size; ++base) {
    if (text[base] == '\r' || text[base] == '\n') atBreak(base);
  }
  // Text after the last break is a line too, but a text that ends in a break gets no empty line
  // after it.
  if (start < size) spans.add(start, size);
  return spans.take();
}

std::vector<LineSpan> splitPlain(const char* text, std::size_t size) {
  return split(text, size, [](const char* p) { return breaksPlain(p); });
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::vector<LineSpan> splitAvx2(const char* text,
                                                                std::size_t size) {
  return split(
      text, size, [](const char* p) __attribute__((target("avx2"))) { return breaksAvx2(p); });
}
#endif

using Split = std::vector<LineSpan> (*)(const char*, std::size_t);

Split chosenSplit() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return splitAvx2;
#endif
  return splitPlain;
}

}  // namespace

std::vector<LineSpan> lineSpans(std::string_view text) {
  // A Ctrl-Z ends the text, whatever follows it.
  const void* mark = __builtin_memchr(text.data(), kEndOfFileMark, text.size());
  const std::size_t size =
      mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - text.data()) : text.size();
  // The processor is asked once, on the first call.
  static const Split chosen = chosenSplit();
  return chosen(text.data(), size);
}

}  // namespace ona::platform
