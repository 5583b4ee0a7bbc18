// Every line of a text at once, by LineCursor's rules, as where each starts and how long
// it is: what the master tables keep, 8 bytes a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ona::text {

// A line's start in its text, shifted up 8 bits, and its length (at most 255) below.
using LineSpan = std::uint64_t;

// The span of a line of `length` bytes (at most 255) from `start`.
constexpr LineSpan lineSpan(std::size_t start, std::size_t length) {
  return LineSpan{start} << 8 | length;
}

// Room enough for a text's spans, as many lines as it holds at 48 bytes a line: pages of
// it not written cost nothing.
constexpr std::size_t spanRoom(std::size_t bytes) { return bytes / 48 + 16; }

inline std::string_view spanText(const char* text, LineSpan span) {
  return {text + (span >> 8), static_cast<std::size_t>(span & 0xff)};
}

// The lines LineCursor gives for `text`, in order.
std::vector<LineSpan> lineSpans(std::string_view text);

}  // namespace ona::text
