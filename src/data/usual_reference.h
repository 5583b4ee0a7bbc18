// A "TREF" line in the form nearly all of them have, read a word at a time: the pass of
// the check over a file's usual lines reads every line so.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "data/code_number.h"
#include "data/detail_file.h"

namespace ona::data {

// True when the tariff_ref_columns::kLength characters at `line` are a reference in its
// usual form: the tag, a blank in every gap, and four codes of three digits; the service
// code's characters are not looked at. `codes` then holds the codes' numbers, as
// codeNumber gives them (0 for "000"). Inlined in the loop that runs it, which keeps its
// constants in registers.
__attribute__((always_inline)) inline bool usualReference(const char* line,
                                                          std::array<unsigned, 4>& codes) {
  using namespace tariff_ref_columns;
  const auto word = [line](std::size_t column) {
    std::uint64_t value;
    std::memcpy(&value, line + column - 1, sizeof value);
    return value;
  };
  if constexpr (!digit_word::kUsable) {
    for (std::size_t k = 0; k < kSlots.size(); ++k) {
      const int number =
          codeNumber({line + kSlots[k].column - 1, kSlots[k].width}, kSlots[k].width);
      if (number < 0) return false;
      codes[k] = static_cast<unsigned>(number);
    }
    for (const Field gap : kGaps) {
      if (line[gap.column - 1] != ' ') return false;
    }
    return std::memcmp(line + kTag.column - 1, kTariffRefTag.data(), kTag.width) == 0;
  } else {
    // The tag and its gap: the first five bytes of the first word.
    static_assert(kTag.column == 1 && kTag.width == 4 && kGaps[0].column == 5);
    constexpr std::uint64_t kTagMask = 0xff'ffff'ffff;
    constexpr std::uint64_t kTagAndGap =
        std::uint64_t{' '} << 32 |
        std::uint64_t{static_cast<unsigned char>(kTariffRefTag[3])} << 24 |
        std::uint64_t{static_cast<unsigned char>(kTariffRefTag[2])} << 16 |
        std::uint64_t{static_cast<unsigned char>(kTariffRefTag[1])} << 8 |
        std::uint64_t{static_cast<unsigned char>(kTariffRefTag[0])};
    if ((word(kTag.column) & kTagMask) != kTagAndGap) return false;
    // Then two words of a gap, a code, a gap and a code, the second ending the line.
    static_assert(kSlots.size() == 4 && kGaps.size() == 5);
    static_assert(
        kSlots[0].column == kGaps[1].column + 1 && kSlots[1].column == kGaps[2].column + 1 &&
        kSlots[2].column == kGaps[3].column + 1 && kSlots[3].column == kGaps[4].column + 1);
    static_assert(kGaps[2].column == kGaps[1].column + 4 &&
                  kGaps[3].column == kGaps[1].column + 8 &&
                  kGaps[4].column == kGaps[1].column + 12 && kSlots[3].lastColumn() == kLength);
    static_assert(kSlots[0].width == 3 && kSlots[1].width == 3 && kSlots[2].width == 3 &&
                  kSlots[3].width == 3);
    // Each byte less what it must be: 0 for a gap, 0-9 for a digit; a gap is then the
    // leading 0 of a code of four digits.
    constexpr std::uint64_t kGapsAndDigits = 0x3030'3020'3030'3020;
    constexpr std::uint64_t kGapBytes = 0x0000'00ff'0000'00ff;
    const std::uint64_t left = word(kGaps[1].column) ^ kGapsAndDigits;
    const std::uint64_t right = word(kGaps[3].column) ^ kGapsAndDigits;
    const std::uint64_t leftNumbers = digit_word::halves(left);
    const std::uint64_t rightNumbers = digit_word::halves(right);
    codes = {static_cast<unsigned>(leftNumbers & 0xffff), static_cast<unsigned>(leftNumbers >> 32),
             static_cast<unsigned>(rightNumbers & 0xffff),
             static_cast<unsigned>(rightNumbers >> 32)};
    const bool blankGaps = ((left | right) & kGapBytes) == 0;
    return digit_word::allDigits(left) & digit_word::allDigits(right) & blankGaps;
  }
}

}  // namespace ona::data
