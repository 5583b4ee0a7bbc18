#include "text/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "text/utf8.h"

namespace ona::platform {
namespace {

// Every byte of the code page as its glyph in UTF-8: printable ASCII as it stands, the
// rest (control bytes included) as the glyph the screen shows; in runs of any length.
TEST(Cp437, EveryByteAsItsGlyph) {
  std::string all;
  std::string wanted;
  for (int byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
    text::appendUtf8(wanted, text::cp437ToUnicode(static_cast<unsigned char>(byte)));
  }
  EXPECT_EQ(text::cp437ToUtf8(all), wanted);
  EXPECT_EQ(text::cp437ToUtf8("Caf\x82 \x01~\x7f"), "Caf\u00e9 \u263a~\u2302");
  EXPECT_EQ(text::cp437ToUtf8(""), "");
  std::string appended = "x";
  text::appendCp437AsUtf8(appended, "ab\xe1");
  EXPECT_EQ(appended, "xab\u00df");
}

// Runs of printable ASCII are copied many bytes at a time: every byte, at every place in
// a run longer than that, ends the run exactly there (' ', '~' and the bytes just outside
// them, 0x1f and 0x7f, among them); in texts of one block of 16 bytes and a part, and of
// two and a part. Written straight into memory, the same bytes, and nothing past them.
TEST(Cp437, EveryByteAtEveryPlaceInARun) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string glyph;
    text::appendUtf8(glyph, text::cp437ToUnicode(static_cast<unsigned char>(byte)));
    for (const std::size_t length : {std::size_t{18}, std::size_t{41}}) {
      for (std::size_t at = 0; at < length; ++at) {
        const std::string before(at, 'a');
        const std::string after(length - 1 - at, 'z');
        const std::string cp437 = before + static_cast<char>(byte) + after;
        const std::string wanted = before + glyph + after;
        EXPECT_EQ(text::cp437ToUtf8(cp437), wanted) << "byte " << byte << " at " << at;
        std::string room(text::kMostUtf8PerByte * cp437.size() + 1, '#');
        const char* end = text::putCp437AsUtf8(room.data(), cp437);
        EXPECT_EQ(room.substr(0, static_cast<std::size_t>(end - room.data())), wanted)
            << "byte " << byte << " at " << at;
        EXPECT_EQ(room.substr(wanted.size()), std::string(room.size() - wanted.size(), '#'));
      }
    }
  }
}

// The code page as the C library's iconv converts it, one byte at a time: the table is
// checked against a conversion written by others, not against itself. iconv keeps bytes
// below 32 and 127 as controls, which the screen shows as symbols: those are checked
// against the code page's symbol glyphs as published (smiley, heart, arrows, house); NUL
// shows as a blank, and so has no byte of its own to come back to.
TEST(Cp437, EveryByteIsTheCodePagesCharacterAsIconvConvertsIt) {
  const iconv_t converter = ::iconv_open("UTF-8", "IBM437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "iconv has no IBM437";
  const char32_t symbols[33] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x2302};
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    std::string wanted;
    if (byte < 32 || byte == 127) {
      text::appendUtf8(wanted, symbols[byte == 127 ? 32 : byte]);
    } else {
      char in = static_cast<char>(byte);
      char out[8];
      char* inAt = &in;
      char* outAt = out;
      std::size_t inLeft = 1;
      std::size_t outLeft = sizeof out;
      ASSERT_NE(::iconv(converter, &inAt, &inLeft, &outAt, &outLeft), static_cast<std::size_t>(-1));
      wanted.assign(out, static_cast<std::size_t>(outAt - out));
    }
    EXPECT_EQ(text::cp437ToUtf8(std::string(1, static_cast<char>(byte))), wanted);
    // And back: every character of the code page has its byte.
    if (byte == 0) continue;
    EXPECT_EQ(text::unicodeToCp437(text::cp437ToUnicode(static_cast<unsigned char>(byte))),
              static_cast<unsigned char>(byte));
  }
  ::iconv_close(converter);
}

}  // namespace
}  // namespace ona::platform
