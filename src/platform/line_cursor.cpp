/*
 * Passes over the lines of a text that cannot match a hint, 64 bytes at a time. Each block is
 * turned into bit masks of its line ends and of the bytes equal to the hint's first one; from
 * these the walk works out where lines start and tests only those places. The walk is written once
 * and built with two mask makers, plain and AVX2, one of which is chosen at the first call. What
 * comes back is a matching line start, or the last one found before the walk had to stop.
 */
#include "platform/line_cursor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ona::platform {
namespace {

// As many bytes as a std::uint64_t has bits, so bit i of a mask stands for byte i of the block.
constexpr std::size_t kBlock = 64;

// The CR and LF bytes of the 64 bytes at `p`, and those equal to `first`, one bit each.
struct LineEnds {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
  std::uint64_t first = 0;
};

__attribute__((always_inline)) inline LineEnds lineEndsPlain(const char* p, char first) {
  LineEnds ends;
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i firsts = _mm_set1_epi8(first);
  const auto bits = [](int mask) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(mask));
  };
  for (std::size_t i = 0; i < kBlock; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    ends.cr |= bits(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, crs))) << i;
    ends.lf |= bits(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lfs))) << i;
    ends.first |= bits(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, firsts))) << i;
  }
#else
  for (std::size_t i = 0; i < kBlock; ++i) {
    if (p[i] == '\r') ends.cr |= std::uint64_t{1} << i;
    if (p[i] == '\n') ends.lf |= std::uint64_t{1} << i;
    if (p[i] == first) ends.first |= std::uint64_t{1} << i;
  }
#endif
  return ends;
}

#if defined(__x86_64__)
__attribute__((target("avx2"), always_inline)) inline LineEnds lineEndsAvx2(const char* p,
                                                                            char first) {
  const __m256i crs = _mm256_set1_epi8('\r');
  const __m256i lfs = _mm256_set1_epi8('\n');
  const __m256i firsts = _mm256_set1_epi8(first);
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  // Through 32 unsigned bits first: a hit on byte 31 makes the int negative, and widening it
  // directly would set the upper 32 bits too.
  const auto bits = [](int mask) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(mask));
  };
  LineEnds ends;
  ends.cr = bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, crs))) |
            bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, crs))) << 32;
  ends.lf = bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lfs))) |
            bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lfs))) << 32;
  ends.first = bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, firsts))) |
               bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, firsts))) << 32;
  return ends;
}
#endif

// Every block must hold a line end, so that no line in it can be longer than 255
// characters (and be cut into several); the lines' starts are the bytes after a CR or an
// LF, but not the LF of a CR LF. A block is looked at only when the 8 bytes after it are
// there too (a line start's word).
template <typename Ends>
__attribute__((always_inline)) inline std::size_t walk(const char* data, std::size_t pos,
                                                       std::size_t base, std::size_t end,
                                                       const LineHint& hint, Ends lineEnds) {
  std::size_t resume = pos;  // a line start not yet read
  // What the byte before the block was decides whether the block's first byte starts a line.
  bool crBefore = base > 0 && data[base - 1] == '\r';
  bool endBefore = crBefore || (base > 0 && data[base - 1] == '\n');
  // With `end` at 200 the blocks at 0, 64 and 128 are walked, the last needing exactly 128 + 72
  // bytes.
  for (; base + kBlock + 8 <= end; base += kBlock) {
    const LineEnds e = lineEnds(data + base, hint.first);
    const std::uint64_t ends = e.cr | e.lf;
    if (ends == 0) break;
    // Each end shifted up by one marks the byte after it; an LF right after a CR is then taken
    // out. A CR LF at bits 3 and 4 marks 4 and 5, and only 5 remains.
    std::uint64_t starts =
        (ends << 1 | std::uint64_t{endBefore}) & ~((e.cr << 1 | std::uint64_t{crBefore}) & e.lf);
    // Only in the first block: `pos` is itself a start, and those before it are dropped. With
    // `pos` 70 and `base` 64, bit 6 is set and bits 0 to 5 are cleared.
    if (base <= pos) {
      const std::size_t at = pos - base;
      starts = (starts | std::uint64_t{1} << at) & (~std::uint64_t{0} << at);
    }
    if (const std::uint64_t first = starts & e.first; first != 0 && !hint.hasWord) {
      return base + static_cast<std::size_t>(__builtin_ctzll(first));
    }
    if (hint.hasWord) {
      // Lowest start first, each step clearing the lowest bit, so the earliest match is returned.
      // The word of a start at byte 63 reaches byte 71, within the 8 bytes past the block.
      for (std::uint64_t left = starts; left != 0; left &= left - 1) {
        const std::size_t p = base + static_cast<std::size_t>(__builtin_ctzll(left));
        std::uint32_t word;
        __builtin_memcpy(&word, data + p + 5, sizeof word);
        if (data[p] == hint.first || word == hint.word) return p;
      }
    }
    // The last start in the block: with bit 40 the highest, 23 zeros lead and 63 - 23 gives 40. It
    // did not match, but its line may run on into a block that is not walked.
    if (starts != 0) resume = base + 63 - static_cast<std::size_t>(__builtin_clzll(starts));
    crBefore = (e.cr >> 63) != 0;
    endBefore = (ends >> 63) != 0;
  }
  return resume;
}

std::size_t walkPlain(const char* data, std::size_t pos, std::size_t base, std::size_t end,
                      const LineHint& hint) {
  return walk(data, pos, base, end, hint,
              [](const char* p, char first) { return lineEndsPlain(p, first); });
}

#if defined(__x86_64__)
// Needs the avx2 target itself, as does the lambda, for the AVX2 code to be inlined into it.
__attribute__((target("avx2"))) std::size_t walkAvx2(const char* data, std::size_t pos,
                                                     std::size_t base, std::size_t end,
                                                     const LineHint& hint) {
  return walk(
      data, pos, base, end, hint, [](const char* p, char first) __attribute__((target("avx2"))) {
        return lineEndsAvx2(p, first);
      });
}
#endif

using Walk = std::size_t (*)(const char*, std::size_t, std::size_t, std::size_t, const LineHint&);

Walk chosenWalk() {
#if defined(__x86_64__)
  // The AVX2 walk would be an illegal instruction on a processor without it, so the processor is
  // asked at run time.
  if (__builtin_cpu_supports("avx2")) return walkAvx2;
#endif
  return walkPlain;
}

}  // namespace

std::size_t skipPlainLines(const char* data, std::size_t pos, std::size_t base, std::size_t end,
                           const LineHint& hint) {
  static const Walk chosen = chosenWalk();
  return chosen(data, pos, base, end, hint);
}

}  // namespace ona::platform
