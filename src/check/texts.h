// Pieces of the finding texts: codes and bytes quoted from the data, counts in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ona::check {

// A code as a finding names it: as it stands when it is all visible characters, else in
// double quotes ("" for an empty one). Control bytes become \xHH either way.
std::string codeText(std::string_view code);

// Text quoted from the data: always in double quotes, control bytes as \xHH.
std::string inQuotes(std::string_view text);

// Text the reports print (the notices for unknown codes), control bytes as \xHH.
std::string printed(std::string_view text);

// "0x07", "0x09 (tab)", ...: a control byte named for a finding.
std::string byteName(unsigned char byte);

// The pieces one after another, as one text made at once: for a finding's text of many
// pieces, which a chain of + would copy and grow piece by piece.
std::string joined(std::initializer_list<std::string_view> pieces);

// "1 line", "3 lines".
std::string count(std::size_t n, std::string_view singular, std::string_view plural);

// The first character of `text` from `from` on that is not a blank, or npos. A field's
// padding is mostly blanks: looked at eight at a time.
inline std::size_t firstNotBlank(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kBlanks = 0x2020'2020'2020'2020;
  std::size_t i = from;
  for (; i + sizeof kBlanks <= text.size(); i += sizeof kBlanks) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word != kBlanks) break;
  }
  for (; i < text.size(); ++i) {
    if (text[i] != ' ') return i;
  }
  return std::string_view::npos;
}

// True for the control bytes that the line rules leave in a line: below 32 (but CR, LF and
// Ctrl-Z, which end lines and files) and 127.
inline bool isControlByte(unsigned char byte) {
  return (byte < 32 && byte != '\r' && byte != '\n' && byte != 0x1a) || byte == 127;
}

}  // namespace ona::check
