/*
 * Converts between code page 437 bytes, Unicode characters and UTF-8 text. Two glyph tables drive
 * the way out to Unicode, and a reverse map derived from them on first use drives the way back, so
 * a changed glyph takes effect in both directions. The text functions copy or convert piece by
 * piece on top of the single-character ones.
 */
#include "text/cp437.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include "text/utf8.h"

namespace ona::text {
namespace {

// Indexed by the byte itself; byte 0 shows as a blank.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 0x90
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229,
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// Built on the first call and shared by all later ones; initialising a local static is
// thread-safe.
const std::unordered_map<char32_t, unsigned char>& reverseTable() {
  static const auto table = [] {
    std::unordered_map<char32_t, unsigned char> map;
    // Byte 0 is left out because it has the same glyph as byte 32: counting down, it would be
    // stored last and a blank would map to 0.
    for (int byte = 255; byte >= 1; --byte) {
      map[cp437ToUnicode(static_cast<unsigned char>(byte))] = static_cast<unsigned char>(byte);
    }
    return map;
  }();
  return table;
}

}  // namespace

char32_t cp437ToUnicode(unsigned char byte) {
  if (byte < 32) return kLowGlyphs[byte];
  if (byte == 127) return 0x2302;
  if (byte < 128) return byte;
  return kHighGlyphs[byte - 128];
}

std::optional<unsigned char> unicodeToCp437(char32_t code) {
  // Printable ASCII needs no map. Control codes are not in the map, since their bytes stand for
  // symbols: U+0009 gives no value, while U+25CB gives byte 9.
  if (code >= 32 && code < 127) return static_cast<unsigned char>(code);
  const auto& table = reverseTable();
  auto it = table.find(code);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  // Enough for plain ASCII; other glyphs take two or three bytes and make the string grow.
  out.reserve(text.size());
  appendCp437AsUtf8(out, text);
  return out;
}

void appendCp437AsUtf8(std::string& out, std::string_view text) {
  // Printable ASCII is the same in both, and most text is nothing else: copied by runs.
  for (std::size_t i = 0; i < text.size();) {
    // Here run is the index where the printable run ends, not its length. For "ab", 0x82, "c" it
    // is 2: "ab" is copied, 0x82 becomes U+00E9, and the next round starts at 3.
    const std::size_t run = i + printableRun(text.data() + i, text.size() - i);
    out.append(text.data() + i, run - i);
    if (run == text.size()) break;
    appendUtf8(out, cp437ToUnicode(static_cast<unsigned char>(text[run])));
    i = run + 1;
  }
}

// Nothing checks the room left at `out`; the caller must provide it for the worst case before the
// call.
char* putCp437AsUtf8(char* out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t run = printableRun(text.data() + i, text.size() - i);
    std::memcpy(out, text.data() + i, run);
    out += run;
    i += run;
    if (i == text.size()) break;
    const char32_t code = cp437ToUnicode(static_cast<unsigned char>(text[i++]));
    // After a printable run only byte 0 comes here, as a blank. Byte 0x82 (U+00E9) takes the
    // two-byte form C3 A9 and byte 0xDB (U+2588) the three-byte form E2 96 88; no glyph needs a
    // fourth byte.
    if (code < 0x80) {
      *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *out++ = static_cast<char>(0xC0 | (code >> 6));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out++ = static_cast<char>(0xE0 | (code >> 12));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string cp437ToUtf8Text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // These four would otherwise turn into symbols, a tab into U+25CB for one, and the text would
    // lose its line structure.
    if (c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      out.push_back(c);
    } else {
      appendUtf8(out, cp437ToUnicode(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

char screenCharacter(char32_t code) {
  // Tested before the lookup, which finds no byte for a control character and would turn it into
  // '?' instead of a blank.
  if (code < 0x20 || code == 0x7F) return ' ';
  const std::optional<unsigned char> byte = unicodeToCp437(code);
  return byte ? static_cast<char>(*byte) : '?';
}

std::string utf8ScreenText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Only decodeUtf8 moves pos, so the loop ends only if it steps forward on malformed bytes too.
    const std::optional<char32_t> code = decodeUtf8(text, pos);
    out.push_back(code ? screenCharacter(*code) : '?');
  }
  return out;
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  // Each byte is replaced by one byte, so the length and column positions stay the same.
  for (char& c : out) c = upperCaseByte(c);
  return out;
}

}  // namespace ona::text
