#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace ona::platform {
namespace {

// Every byte of the code page as its glyph in UTF-8: printable ASCII as it stands, the
// rest (control bytes included) as the glyph the screen shows; in runs of any length.
TEST(Cp437, EveryByteAsItsGlyph) {
  std::string all;
  std::string wanted;
  for (int byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
    appendUtf8(wanted, cp437ToUnicode(static_cast<unsigned char>(byte)));
  }
  EXPECT_EQ(cp437ToUtf8(all), wanted);
  EXPECT_EQ(cp437ToUtf8("Caf\x82 \x01~\x7f"), "Caf\u00e9 \u263a~\u2302");
  EXPECT_EQ(cp437ToUtf8(""), "");
  std::string appended = "x";
  appendCp437AsUtf8(appended, "ab\xe1");
  EXPECT_EQ(appended, "xab\u00df");
}

}  // namespace
}  // namespace ona::platform
