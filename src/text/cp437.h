// Code page 437: the character set of the data files, the screen model and the reports.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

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
