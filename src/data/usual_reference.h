// A "TREF" line in the form nearly all of them have, read many bytes at a time: the
// check's pass over a file's usual lines reads every line so.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "data/code_number.h"
#include "data/detail_file.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace ona::data {

// The numbers of a reference line in the usual form (below).
struct UsualReference {
  unsigned service = 0;                // its service code's, of four digits
  std::array<unsigned, 4> codes = {};  // its tariff codes', of three digits each ("000": 0)
};

// True when the tariff_ref_columns::kLength characters at `line` are a reference in its
// usual form: the tag, a blank in every gap, a service code of four digits and four
// tariff codes of three digits; `numbers` then holds their numbers, as codeNumber gives
// them. Inlined in the loop that runs it, which keeps its constants in registers.
__attribute__((always_inline)) inline bool usualReference(const char* line,
                                                          UsualReference& numbers) {
  using namespace tariff_ref_columns;
#if defined(__SSE2__) && defined(__x86_64__)
  static_assert(kTag.column == 1 && kTag.width == 4 && kGaps[0].column == 5 &&
                kServiceCode.column == 6 && kServiceCode.width == 4);
  static_assert(kSlots.size() == 4 && kGaps.size() == 5 && kGaps[1].column + 16 == kLength + 1);
  static_assert(kSlots[0].column == kGaps[1].column + 1 && kGaps[2].column == kGaps[1].column + 4 &&
                kSlots[1].column == kGaps[2].column + 1 && kGaps[3].column == kGaps[2].column + 4 &&
                kSlots[2].column == kGaps[3].column + 1 && kGaps[4].column == kGaps[3].column + 4 &&
                kSlots[3].column == kGaps[4].column + 1);
  static_assert(kSlots[0].width == 3 && kSlots[1].width == 3 && kSlots[2].width == 3 &&
                kSlots[3].width == 3);
  // The tag (a word) and its gap.
  std::uint32_t tag = 0;
  for (std::size_t i = 0; i < kTag.width; ++i) {
    tag |= std::uint32_t{static_cast<unsigned char>(kTariffRefTag[i])} << (8 * i);
  }
  std::uint32_t first;
  std::memcpy(&first, line, sizeof first);
  if (first != tag || line[kGaps[0].column - 1] != ' ') return false;
  // Then lanes of four bytes: the service code, and four times a gap and a tariff code.
  // Each byte less what it must be is 0 for a gap, 0-9 for a digit (a gap is then the
  // leading 0 of a number of four digits); a lane's number is its first and third
  // digits times 1000 and 10 plus its second and fourth times 100 and 1.
  std::uint32_t serviceBytes;
  std::memcpy(&serviceBytes, line + kServiceCode.column - 1, sizeof serviceBytes);
  const __m128i service = _mm_cvtsi32_si128(static_cast<int>(serviceBytes ^ 0x3030'3030u));
  const __m128i slots =
      _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + kGaps[1].column - 1)),
                    _mm_set1_epi32(0x3030'3020));
  const __m128i serviceMost = _mm_set_epi32(0, 0, 0, 0x0909'0909);
  const __m128i slotsMost = _mm_set1_epi32(0x0909'0900);
  const __m128i fits =
      _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(service, serviceMost), serviceMost),
                    _mm_cmpeq_epi8(_mm_max_epu8(slots, slotsMost), slotsMost));
  const auto lanes = [](__m128i values) __attribute__((always_inline)) {
    const __m128i odd = _mm_and_si128(values, _mm_set1_epi16(0x00ff));
    const __m128i even = _mm_srli_epi16(values, 8);
    return _mm_add_epi32(_mm_madd_epi16(odd, _mm_set1_epi32(0x000a'03e8)),
                         _mm_madd_epi16(even, _mm_set1_epi32(0x0001'0064)));
  };
  numbers.service = static_cast<unsigned>(_mm_cvtsi128_si32(lanes(service)));
  static_assert(sizeof numbers.codes == sizeof(__m128i));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(numbers.codes.data()), lanes(slots));
  return _mm_movemask_epi8(fits) == 0xffff;
#else
  const int service =
      codeNumber({line + kServiceCode.column - 1, kServiceCode.width}, kServiceCode.width);
  if (service < 0) return false;
  numbers.service = static_cast<unsigned>(service);
  for (std::size_t k = 0; k < kSlots.size(); ++k) {
    const int number = codeNumber({line + kSlots[k].column - 1, kSlots[k].width}, kSlots[k].width);
    if (number < 0) return false;
    numbers.codes[k] = static_cast<unsigned>(number);
  }
  for (const Field gap : kGaps) {
    if (line[gap.column - 1] != ' ') return false;
  }
  return std::memcmp(line + kTag.column - 1, kTariffRefTag.data(), kTag.width) == 0;
#endif
}

}  // namespace ona::data
