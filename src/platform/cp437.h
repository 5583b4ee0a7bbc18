// Code page 437: the character set of the data files, the screen model and the reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ona::platform {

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

// The character set of text from the system: error texts, command lines, what a command
// writes. kLocale is the character set of the locale (LC_CTYPE).
enum class SystemCharset { kUtf8, kLocale };

// Text from the system as screen text: code page 437, control characters as blanks,
// characters the code page lacks as '?', and each byte that does not belong to a
// character of the character set as '?'.
std::string screenText(std::string_view text, SystemCharset charset);

// Upper-cases typed text: a-z and the code page 437 letters that have capitals.
std::string upperCase(std::string_view text);
char upperCaseByte(char c);

}  // namespace ona::platform
