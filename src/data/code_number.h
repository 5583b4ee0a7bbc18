// The number a code of the data files stands for: tariff codes have three digits,
// service codes four, and the lookups, the check and the slots' reading of "0" all key
// them by that number.
#pragma once

#include <cstddef>
#include <string_view>

namespace ona::data {

// The number of a code of exactly `digits` decimal digits ("042" is 42, "000" is 0); -1
// for any other code: shorter or longer, or with any character but 0-9 (a blank, a sign,
// a letter). Run for codes of every line of every pass, so defined here.
inline int codeNumber(std::string_view code, std::size_t digits) {
  if (code.size() != digits) return -1;
  int number = 0;
  for (const char c : code) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return -1;
    number = number * 10 + static_cast<int>(digit);
  }
  return number;
}

}  // namespace ona::data
