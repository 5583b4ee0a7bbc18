#include "web/code_address.h"

#include "exports/report_forms.h"
#include "text/cp437.h"
#include "text/utf8.h"
#include "web/http_text.h"

namespace ona::web {
namespace {

constexpr char kExact = '=';

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string typed(std::string_view segment) {
  return exports::typedCode(segment, platform::SystemCharset::kUtf8);
}

// Whether the code, named as typed, reads back as itself: no "/" (which no segment
// holds) or "." (which a form's suffix could take), no leading "=", and the same after
// the round through its glyphs and the upper-casing.
bool typedAsItIs(std::string_view code) {
  if (code.empty() || code.front() == kExact ||
      code.find_first_of("/.") != std::string_view::npos) {
    return false;
  }
  return typed(text::cp437ToUtf8(code)) == code;
}

}  // namespace

std::string codeSegment(std::string_view code) {
  if (typedAsItIs(code)) return encodeSegment(text::cp437ToUtf8(code));
  std::string exact;
  for (const char c : code) {
    switch (c) {
      case '%':
        exact += "%25";
        break;
      case '/':
        exact += "%2F";
        break;
      case '.':
        exact += "%2E";
        break;
      case '\0':
        exact += "%00";
        break;
      default:
        text::appendCp437AsUtf8(exact, std::string_view(&c, 1));
        break;
    }
  }
  return kExact + encodeSegment(exact);
}

std::optional<std::string> segmentCode(std::string_view segment) {
  if (segment.empty() || segment.front() != kExact) return typed(segment);
  std::string utf8;
  for (std::size_t i = 1; i < segment.size(); ++i) {
    if (segment[i] != '%') {
      utf8 += segment[i];
      continue;
    }
    if (i + 2 >= segment.size()) return std::nullopt;
    const int high = hexValue(segment[i + 1]);
    const int low = hexValue(segment[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    utf8 += static_cast<char>(high * 16 + low);
    i += 2;
  }
  std::string code;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::optional<char32_t> character = text::decodeUtf8(utf8, pos);
    if (!character) return std::nullopt;
    // An escaped control byte stands for itself; any other character for its byte.
    std::optional<unsigned char> byte;
    if (*character < 0x20 || *character == 0x7f) {
      byte = static_cast<unsigned char>(*character);
    } else {
      byte = text::unicodeToCp437(*character);
    }
    if (!byte) return std::nullopt;
    code += static_cast<char>(*byte);
  }
  return code;
}

}  // namespace ona::web
