// A field of CSV as RFC 4180 writes it: in double quotes, each one doubled, when it holds
// a comma, a double quote or a line end; as it stands otherwise. Appended to a string, or
// written straight into room in an output's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ona::format {

// True for a byte that puts its field in quotes.
constexpr bool csvQuotes(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }

// Of eight bytes below 0x80 in a word (as memcpy reads them), such as printable ASCII,
// in which no line end can be: the top bit of each that is a comma or a double quote. A
// byte x below 0x80 is 0 exactly when x + 0x7f has no top bit.
constexpr std::uint64_t csvQuotesIn(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kLowBits = kOnes * 0x7f;
  return ~(((word ^ kOnes * ',') + kLowBits) & ((word ^ kOnes * '"') + kLowBits)) & ~kLowBits;
}

// The most bytes the field of `size` bytes of text takes: every byte a double quote,
// doubled, and the two around it.
constexpr std::size_t csvFieldRoom(std::size_t size) { return 2 * size + 2; }

namespace detail {
inline char* writeQuotedCsvField(char* out, std::string_view text) {
  *out++ = '"';
  for (const char c : text) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}
}  // namespace detail

// Writes the field of `text` from `out` on, which has room for csvFieldRoom(text.size())
// bytes; gives one past the last byte written. Copied as it is looked at: most fields
// need no quotes, and are then written in one pass over their bytes.
inline char* writeCsvField(char* out, std::string_view text) {
  char* const start = out;
  for (const char c : text) {
    if (csvQuotes(c)) return detail::writeQuotedCsvField(start, text);
    *out++ = c;
  }
  return out;
}

inline void appendCsvField(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (!csvQuotes(c)) continue;
    const std::size_t size = out.size();
    out.resize(size + csvFieldRoom(text.size()));
    out.resize(static_cast<std::size_t>(detail::writeQuotedCsvField(out.data() + size, text) -
                                        out.data()));
    return;
  }
  out += text;
}

}  // namespace ona::format
