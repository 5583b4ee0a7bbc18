// Pieces of the finding texts: codes and bytes quoted from the data, counts in words.
#pragma once

#include <cstddef>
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

// "1 line", "3 lines".
std::string count(std::size_t n, std::string_view singular, std::string_view plural);

// True for the control bytes that the line rules leave in a line: below 32 (but CR, LF and
// Ctrl-Z, which end lines and files) and 127.
inline bool isControlByte(unsigned char byte) {
  return (byte < 32 && byte != '\r' && byte != '\n' && byte != 0x1a) || byte == 127;
}

}  // namespace ona::check
