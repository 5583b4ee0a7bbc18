// The number a code of the data files stands for: tariff codes have three digits,
// service codes four, and the lookups, the check and the slots' reading of "0" all key
// them by that number.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ona::data {

// Digits eight at a time: a word of eight bytes in memory order (the first byte lowest),
// each byte less what it should be, so that a digit is its value 0-9.
namespace digit_word {

// True when every byte is 0-9. A byte that is not sets a bit of its high half, in itself
// or once 6 is added, which carries out of a byte only where its high half is set already.
__attribute__((always_inline)) inline bool allDigits(std::uint64_t values) {
  return ((values | (values + 0x0606'0606'0606'0606)) & 0xf0f0'f0f0'f0f0'f0f0) == 0;
}

// With allDigits: each half of four digits as its number (its first byte the first
// digit), in the low 16 bits of the half. The digits two by two first, then the pairs; no
// step carries out of its part.
__attribute__((always_inline)) inline std::uint64_t halves(std::uint64_t values) {
  const std::uint64_t tens = (values * 10 + (values >> 8)) & 0x00ff'00ff'00ff'00ff;
  return (tens * 100 + (tens >> 16)) & 0x0000'ffff'0000'ffff;
}

inline constexpr bool kUsable = std::endian::native == std::endian::little;

}  // namespace digit_word

// The number of a code of exactly `digits` decimal digits ("042" is 42, "000" is 0); -1
// for any other code: shorter or longer, or with any character but 0-9 (a blank, a sign,
// a letter). Run for codes of every line of every pass, so defined here; a code of four
// digits is read as one word.
inline int codeNumber(std::string_view code, std::size_t digits) {
  if (code.size() != digits) return -1;
  if (digits == 4 && digit_word::kUsable) {
    std::uint32_t bytes;
    std::memcpy(&bytes, code.data(), sizeof bytes);
    const std::uint64_t values = bytes ^ 0x3030'3030u;
    if (!digit_word::allDigits(values)) return -1;
    return static_cast<int>(digit_word::halves(values));
  }
  int number = 0;
  for (const char c : code) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return -1;
    number = number * 10 + static_cast<int>(digit);
  }
  return number;
}

}  // namespace ona::data
