/*
 * Converts between code points and UTF-8 bytes, six bits to each continuation byte; the decoder
 * gathers the bits first and then checks the code they make.
 */
#include "text/utf8.h"

namespace ona::text {

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    // U+20AC gives E2 82 AC: the top 4 bits, then 6, then 6.
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
  // Needs pos < text.size(). The lead byte stays taken on failure, so the next call tries the byte
  // after it.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t code = 0;
  char32_t least = 0;  // the smallest code of that length: below it the form is overlong
  // C0 and C1 are left out: they could only begin overlong forms of codes below 0x80.
  if (lead >= 0xC2 && lead < 0xE0) {
    extra = 1;
    code = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    extra = 2;
    code = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    extra = 3;
    code = lead & 0x07;
    least = 0x10000;
  }
  if (extra == 0 || text.size() - pos < extra) return std::nullopt;
  for (std::size_t i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // E0 80 80 gives 0, below 0x800, and F4 90 80 80 gives 0x110000: both are refused.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return std::nullopt;
  pos += extra;
  return code;
}

}  // namespace ona::text
