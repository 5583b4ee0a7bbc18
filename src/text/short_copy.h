#pragma once

#include <cstddef>
#include <cstring>

namespace ona::text {

// Copies `size` bytes as memcpy does, without a call for the short fields of a line: two
// copies of a fixed size, which may overlap, cover any size from that size to twice it.
__attribute__((always_inline)) inline void copyShort(char* to, const char* from, std::size_t size) {
  const auto pair = [&]<std::size_t kWidth>() {
    std::memcpy(to, from, kWidth);
    std::memcpy(to + size - kWidth, from + size - kWidth, kWidth);
  };
  if (size > 64) {
    std::memcpy(to, from, size);
  } else if (size >= 32) {
    pair.template operator()<32>();
  } else if (size >= 16) {
    pair.template operator()<16>();
  } else if (size >= 8) {
    pair.template operator()<8>();
  } else if (size >= 4) {
    pair.template operator()<4>();
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

}  // namespace ona::text
