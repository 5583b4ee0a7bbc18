// A references.csv row in the shape nearly all of them have, recognised where it stands
// in the reader's buffer and made into its TREF line with a few fixed copies: the cells
// are then neither split nor checked one by one.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "data/detail_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ona::exports {

// The usual row: "SS,DDDD,DDD,DDD,DDD,DDD" (a state, a service code of four digits and
// four slots of three) and its line end.
inline constexpr std::size_t kUsualRowLength = 23;
// Its TREF line with CR LF: the tag, then the service code and the slots, each after a
// blank; the row's bytes from its service code on are the line's, each comma a blank.
inline constexpr std::size_t kUsualTrefLength = data::tariff_ref_columns::kLength + 2;

// Whether a state's code, as the data file holds it, may be met by the usual row: two
// bytes that a plain line holds as one cell keeping the state rule (printable ASCII, no
// blank, comma or double quote).
inline bool usualState(std::string_view code) {
  const auto fits = [](char c) { return c > ' ' && c <= '~' && c != ',' && c != '"'; };
  return code.size() == 2 && fits(code[0]) && fits(code[1]);
}

// When `pending` begins with the usual row of the state `state` (as usualState() allows)
// and its line end (CR LF or LF): its TREF line written at `line` (kUsualTrefLength
// bytes) and the row's bytes with their line end; 0 otherwise, nothing written. Every
// other row is for the reader's ordinary way, which checks each cell.
__attribute__((always_inline)) inline std::size_t usualReferenceRow(std::string_view pending,
                                                                    std::string_view state,
                                                                    char* line) {
  using namespace data::tariff_ref_columns;
  static_assert(data::kTag.column == 1 && data::kTag.width == 4 && kGaps[0].column == 5 &&
                kServiceCode.column == 6 && kSlots[3].column == 23 && kLength == 25);
  // Two loads of 16 bytes, within what is read; a row near the end of it goes the
  // ordinary way.
  if (pending.size() < 32) return 0;
  const char* const p = pending.data();
  if (p[0] != state[0] || p[1] != state[1]) return 0;
  std::size_t taken = 0;
  if (p[kUsualRowLength] == '\n') {
    taken = kUsualRowLength + 1;
  } else if (p[kUsualRowLength] == '\r' && p[kUsualRowLength + 1] == '\n') {
    taken = kUsualRowLength + 2;
  } else {
    return 0;
  }
#if defined(__SSE2__)
  // Bit i for byte i of the first 16 bytes, then for byte 8 + i: where a comma must be,
  // and where a digit.
  constexpr unsigned kCommasLow = 1u << 2 | 1u << 7 | 1u << 11 | 1u << 15;
  constexpr unsigned kDigitsLow = 0xfu << 3 | 0x7u << 8 | 0x7u << 12;
  constexpr unsigned kCommasHigh = 1u << 11;                // byte 19
  constexpr unsigned kDigitsHigh = 0x7u << 8 | 0x7u << 12;  // bytes 16-18 and 20-22
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  // A digit less '0' is at most 9, as an unsigned byte.
  const auto digits = [&](__m128i v) {
    const __m128i value = _mm_sub_epi8(v, zero);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(value, nine), nine)));
  };
  const auto commas = [&](__m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)));
  };
  if (((commas(low) & kCommasLow) | (digits(low) & kDigitsLow)) != (kCommasLow | kDigitsLow) ||
      ((commas(high) & kCommasHigh) | (digits(high) & kDigitsHigh)) !=
          (kCommasHigh | kDigitsHigh)) {
    return 0;
  }
#else
  constexpr std::string_view kShape = "SS,DDDD,DDD,DDD,DDD,DDD";
  for (std::size_t i = 2; i < kShape.size(); ++i) {
    const bool fits = kShape[i] == ',' ? p[i] == ',' : p[i] >= '0' && p[i] <= '9';
    if (!fits) return 0;
  }
#endif
  std::memcpy(line, data::kTariffRefTag.data(), 4);
  line[kGaps[0].column - 1] = ' ';
  std::memcpy(line + kServiceCode.column - 1, p + 3, kLength - kServiceCode.column + 1);
  for (std::size_t gap = 1; gap < kGaps.size(); ++gap) line[kGaps[gap].column - 1] = ' ';
  line[kLength] = '\r';
  line[kLength + 1] = '\n';
  return taken;
}

}  // namespace ona::exports
