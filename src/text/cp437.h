// Code page 437: the character set of the data files, the screen model and the reports.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ona::text {

// The glyph a code page 437 byte stands for. Bytes below 32 and 127 give their
// symbol glyphs (smileys, arrows, ...), so no data byte is ever a control character.
char32_t cp437ToUnicode(unsigned char byte);

// The code page 437 byte of a Unicode character, if the code page has one.
std::optional<unsigned char> unicodeToCp437(char32_t code);

// Converts code page 437 text to UTF-8, every byte as its glyph.
std::string cp437ToUtf8(std::string_view text);

// Appends code page 437 text as UTF-8, every byte as its glyph, control bytes included.
void appendCp437AsUtf8(std::string& out, std::string_view text);

// The same straight into memory of the caller's, which has room for kMostUtf8PerByte
// bytes for every byte of the text: gives the end of what it wrote.
inline constexpr std::size_t kMostUtf8PerByte = 3;  // every glyph is below U+10000
char* putCp437AsUtf8(char* out, std::string_view text);

// Printable ASCII, ' ' to '~', which code page 437 and UTF-8 write alike.
constexpr bool printable(char c) { return c >= ' ' && c <= '~'; }

// Of eight bytes in a word (as memcpy reads them): the top bit of each that is not
// printable ASCII, found for all eight at once, seven bits of each added to so that no
// sum carries into the next byte.
constexpr std::uint64_t unprintableBytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = kOnes * 0x80;
  const std::uint64_t low = word & ~kHighBits;
  const std::uint64_t fromSpace = low + kOnes * (0x80 - ' ');  // top bit: from ' ' on
  const std::uint64_t isDelete = low + kOnes;                  // top bit: 0x7f
  return (word | isDelete | ~fromSpace) & kHighBits;
}

// How many of the `size` bytes from `p` on are printable ASCII: sixteen at a time where
// the processor has SSE2 (every x86-64 has), the last sixteen once more for the rest of a
// text of sixteen or more, eight at a time, then one by one.
inline std::size_t printableRun(const char* p, std::size_t size) {
  std::size_t n = 0;
#if defined(__SSE2__)
  // As signed bytes those from 0x80 on are below ' ': one test takes them and the
  // controls, the other 0x7f. A bit of the mask for each printable byte.
  const auto printableMask = [](const char* at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8(' ' - 1)),
                                            _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x7f)));
    return static_cast<unsigned>(_mm_movemask_epi8(printable));
  };
  for (; size - n >= 16; n += 16) {
    const unsigned bits = printableMask(p + n);
    if (bits != 0xffff) return n + static_cast<std::size_t>(std::countr_one(bits));
  }
  if (n < size && size >= 16) {
    // The last sixteen bytes, of which those from n on are still to be looked at.
    const std::size_t last = size - 16;
    const unsigned others = ~printableMask(p + last) & (0xffffu << (n - last)) & 0xffffu;
    return others == 0 ? size : last + static_cast<std::size_t>(std::countr_zero(others));
  }
#endif
  for (; size - n >= sizeof(std::uint64_t); n += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, p + n, sizeof word);
    if (unprintableBytes(word) != 0) break;
  }
  while (n < size && printable(p[n])) ++n;
  return n;
}

// Converts code page 437 text to UTF-8 for a text stream: tab, line feed, carriage
// return and form feed stay control characters, every other byte becomes its glyph.
std::string cp437ToUtf8Text(std::string_view text);

// The screen character of one character of text from outside: control characters as
// blanks, characters the code page lacks as '?'.
char screenCharacter(char32_t code);

// UTF-8 text as screen text: code page 437 by screenCharacter, and each byte that does not
// belong to a UTF-8 character as '?'.
std::string utf8ScreenText(std::string_view text);

// Upper-cases typed text: a-z and the code page 437 letters that have capitals.
std::string upperCase(std::string_view text);

namespace detail {
// The capital of every byte: a-z and the code page 437 letters that have one.
constexpr std::array<char, 256> kCapitals = [] {
  std::array<char, 256> capitals{};
  for (int byte = 0; byte < 256; ++byte) capitals[byte] = static_cast<char>(byte);
  for (int byte = 'a'; byte <= 'z'; ++byte) capitals[byte] = static_cast<char>(byte - 'a' + 'A');
  const int pairs[][2] = {{129, 154}, {130, 144}, {132, 142}, {134, 143},
                          {135, 128}, {148, 153}, {164, 165}};
  for (const auto& [small, capital] : pairs) capitals[small] = static_cast<char>(capital);
  return capitals;
}();
}  // namespace detail

// One byte of upperCase, for loops over many fields.
inline char upperCaseByte(char c) { return detail::kCapitals[static_cast<unsigned char>(c)]; }

}  // namespace ona::text
