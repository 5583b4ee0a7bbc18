/*
 * Turns codes, bytes and counts from the data into readable pieces of a finding's text; the
 * functions that quote or print data share appendEscaped, so a control byte looks the same in
 * either.
 */
#include "check/texts.h"

namespace ona::check {
namespace {

// The cast to unsigned matters where char is signed: without it, bytes from 128 up would be
// negative, pass the test for below 32 and be escaped, while here they go through unchanged. Byte
// 0x1B becomes \x1B, high half first.
void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string codeText(std::string_view code) {
  bool plain = !code.empty();
  for (const char c : code) {
    const auto byte = static_cast<unsigned char>(c);
    // A blank (32) is not plain here, though appendEscaped leaves it as it is: the quotes show
    // where a code such as "A " ends.
    if (byte <= 32 || byte == 127 || c == '"') plain = false;
  }
  if (plain) return std::string(code);
  return inQuotes(code);
}

std::string inQuotes(std::string_view text) {
  std::string out = "\"";
  appendEscaped(out, text);
  out += '"';
  return out;
}

std::string printed(std::string_view text) {
  std::string out;
  appendEscaped(out, text);
  return out;
}

std::string byteName(unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name = "0x";
  name += kHex[byte >> 4];
  name += kHex[byte & 15];
  switch (byte) {
    case 0x00:
      return name + " (NUL)";
    case 0x09:
      return name + " (tab)";
    case 0x0c:
      return name + " (form feed)";
    case 0x1b:
      return name + " (escape)";
    case 0x7f:
      return name + " (delete)";
    default:
      return name;
  }
}

std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

std::string count(std::size_t n, std::string_view singular, std::string_view plural) {
  return std::to_string(n) + " " + std::string(n == 1 ? singular : plural);
}

}  // namespace ona::check
