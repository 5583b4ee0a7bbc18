// The usual lines of MASTER.TR and MASTER.SVC, in which the checks find nothing: told
// apart by their bytes alone, so that a master's check passes over a run of them
// (LineWalk::takePlainLines) instead of cutting and checking every field of each.
// Any other line, however harmless, is left to the checks themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/code_number.h"
#include "data/service_table.h"
#include "data/tariff_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ona::check {

// The shortest line the tests below take: onlyPrintable reads 16 bytes at a time.
inline constexpr std::size_t kShortestPlainLine = 16;

// True when the `length` bytes at `text` (kShortestPlainLine or more) hold no control
// byte, DEL, CR, LF or Ctrl-Z.
__attribute__((always_inline)) inline bool onlyPrintable(const char* text, std::size_t length) {
#if defined(__SSE2__)
  const __m128i highestControl = _mm_set1_epi8(0x1f);
  const __m128i del = _mm_set1_epi8(0x7f);
  const auto hits = [&](std::size_t at) __attribute__((always_inline)) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    return _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(chunk, highestControl), chunk),
                        _mm_cmpeq_epi8(chunk, del));
  };
  __m128i any = hits(length - 16);  // the last 16, which the pieces below may overlap
  for (std::size_t at = 0; at + 16 < length; at += 16) any = _mm_or_si128(any, hits(at));
  return _mm_movemask_epi8(any) == 0;
#else
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 32 || byte == 127) return false;
  }
  return true;
#endif
}

// True when the `count` bytes (16 or fewer) before `end` are blanks; the 16 bytes before
// `end` may be read.
__attribute__((always_inline)) inline bool blanksBefore(const char* end, std::size_t count) {
#if defined(__SSE2__)
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
  const auto blanks =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' '))));
  const unsigned wanted = 0xffffu & ~((1u << (16 - count)) - 1);
  return (blanks & wanted) == wanted;
#else
  for (std::size_t i = 1; i <= count; ++i) {
    if (end[-static_cast<std::ptrdiff_t>(i)] != ' ') return false;
  }
  return true;
#endif
}

// MASTER.TR: lines of this length can be plain.
constexpr bool plainTariffLength(std::size_t length) {
  using namespace data::tariff_columns;
  return length >= kShortestPlainLine && length >= kTariffName.column &&
         length <= kTariffName.lastColumn();
}

// A MASTER.TR line of a plainTariffLength, with the 2 bytes of `state` as its state code:
// the separator, a tariff code of three digits but "000" (which reads as no tariff), the
// gap blank, a name the reports show whole (blanks after its 50th character) and nothing
// that is not printable.
__attribute__((always_inline)) inline bool plainTariffLine(const char* text, std::size_t length,
                                                           std::uint16_t state) {
  using namespace data::tariff_columns;
  static_assert(kStateCode.column == 1 && kStateCode.width == 2 && kSeparator.column == 3 &&
                kTariffCode.column == 4 && kTariffCode.width == 3 && kGaps.size() == 1 &&
                kGaps[0].column == 7 && kGaps[0].width == 1);
  // The name's characters from the 51st on: kTariffName.lastColumn() - kShownEnd of them
  // at the most, which blanksBefore can look at.
  constexpr std::size_t kShownEnd = kTariffName.column - 1 + 50;
  static_assert(kTariffName.lastColumn() - kShownEnd <= 16 && kShownEnd >= 16);
  std::uint16_t code;
  std::memcpy(&code, text, sizeof code);
  return code == state && text[kSeparator.column - 1] == ':' && text[kGaps[0].column - 1] == ' ' &&
         data::codeNumber({text + kTariffCode.column - 1, kTariffCode.width}, 3) > 0 &&
         (length <= kShownEnd || blanksBefore(text + length, length - kShownEnd)) &&
         onlyPrintable(text, length);
}

// MASTER.SVC: lines of this length can be plain.
constexpr bool plainServiceLength(std::size_t length) {
  using namespace data::service_columns;
  return length >= kShortestPlainLine && length >= kProductName.column &&
         length <= kProductName.lastColumn();
}

// A MASTER.SVC line of a plainServiceLength: a service code of four digits, the
// separator, the gaps blank, the flag N or R and nothing that is not printable (whether
// its code was defined before is for the caller to tell).
__attribute__((always_inline)) inline bool plainServiceLine(const char* text, std::size_t length) {
  using namespace data::service_columns;
  static_assert(kServiceCode.column == 1 && kServiceCode.width == 4 && kSeparator.column == 5 &&
                kScope.width == 1 && kGaps.size() == 3 && kGaps[0].width == 1 &&
                kGaps[1].width == 1 && kGaps[2].width == 1);
  const char scope = text[kScope.column - 1];
  return data::codeNumber({text, kServiceCode.width}, 4) >= 0 &&
         text[kSeparator.column - 1] == ':' && text[kGaps[0].column - 1] == ' ' &&
         text[kGaps[1].column - 1] == ' ' && text[kGaps[2].column - 1] == ' ' &&
         (scope == 'N' || scope == 'R') && onlyPrintable(text, length);
}

}  // namespace ona::check
