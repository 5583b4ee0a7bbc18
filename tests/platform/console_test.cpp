// Typed lines and keys as the program reads them.
#include "platform/console.h"

#include <gtest/gtest.h>

#include "support/scripted_face.h"
#include "text/cp437.h"

namespace ona::platform {
namespace {

// Blanks and tabs before the item are dropped, but blanks after it stay. A comma ends the item
// unless it stands inside quotes; a closing quote ends it too, and an unclosed one lets it run to
// the end of the line.
TEST(Console, FirstItemOfATypedLine) {
  struct Case {
    std::string typed, item;
  };
  for (const Case& c : std::vector<Case>{{"NY", "NY"},
                                         {"   NY", "NY"},
                                         {"\t ny", "ny"},
                                         {"NY ", "NY "},
                                         {"NY,PA", "NY"},
                                         {"1010,2020", "1010"},
                                         {"\"A,B\" rest", "A,B"},
                                         {"\"open", "open"},
                                         {"", ""},
                                         {"   ", ""},
                                         {",x", ""}}) {
    EXPECT_EQ(firstItem(c.typed), c.item) << "typed [" << c.typed << "]";
  }
}

TEST(Console, ReadLineEchoesEditsAndLimitsTheLine) {
  ScriptedFace face;
  Console console(face);
  // The line grows as "ab", "a" after Backspace, "axy", then nothing after Esc, and "ny,rest" at
  // Enter.
  face.keys("ab");
  face.key(KeyText(1, kBackspaceKey));
  face.keys("xy");
  face.key(KeyText(1, kEscapeKey));
  face.keys("ny");
  face.key(ScriptedFace::scanKey(75));  // Left: not part of the line
  face.key("\x01");                     // a control key: not typed text
  face.line(",rest");
  console.moveCursor(5, 10);
  // Only the first item is returned, while the row keeps the whole typed line. The nine blanks in
  // front are columns 1 to 9, and nothing of the erased "axy" is left.
  EXPECT_EQ(console.readLine("STATE", true), "ny");
  EXPECT_EQ(console.screen().rowText(5).substr(0, 30), "         STATE? ny,rest       ");
  EXPECT_EQ(console.screen().row(), 6);
  EXPECT_EQ(console.screen().column(), 1);

  // Of the 300 characters 255 are kept and echoed: three full rows of 80 and 15 more on row 4.
  // Enter still ends the line after the surplus.
  face.line(std::string(300, 'z'));
  console.clearScreen();
  EXPECT_EQ(console.readLine("", false), std::string(255, 'z'));
  EXPECT_EQ(console.screen().rowText(4).substr(0, 15), std::string(15, 'z'));
  EXPECT_EQ(console.screen().rowText(4).substr(15, 1), " ");
}

TEST(Console, UpperCasesLettersOfTheCodePage) {
  EXPECT_EQ(text::upperCase("abz AZ 09 ,"), "ABZ AZ 09 ,");
  // The last byte, A0, is the same in both strings: it must come back unchanged.
  const std::string small("\x81\x82\x84\x86\x87\x94\xA4\xA0", 8);
  const std::string capital("\x9A\x90\x8E\x8F\x80\x99\xA5\xA0", 8);
  EXPECT_EQ(text::upperCase(small), capital);
  // The length is given because a plain literal would end at its NUL.
  EXPECT_EQ(text::upperCase(std::string("\0;", 2)), std::string("\0;", 2)) << "an F1 key stays";
}

TEST(ScreenModel, WritesWrapsAndScrolls) {
  ScriptedFace face;
  Console console(face);
  // Columns 76 to 80 take "12345"; the "6" needs a new row below 25, so everything moves up one.
  console.moveCursor(25, 76);
  console.writeText("123456");  // wraps past column 80 and scrolls
  EXPECT_EQ(console.screen().rowText(24).substr(75), "12345");
  EXPECT_EQ(console.screen().rowText(25).substr(0, 2), "6 ");
  console.clearScreen();
  // The a's fill row 24 and the b's row 25; "cd" then scrolls the screen once, leaving them on
  // rows 23 and 24.
  console.moveCursor(24, 75);
  console.writeText(std::string(6, 'a') + std::string(80, 'b') + "cd");  // over three rows
  EXPECT_EQ(console.screen().rowText(23), std::string(74, ' ') + std::string(6, 'a'));
  EXPECT_EQ(console.screen().rowText(24), std::string(80, 'b'));
  EXPECT_EQ(console.screen().rowText(25), "cd" + std::string(78, ' '));
  EXPECT_EQ(console.screen().column(), 3);
  console.clearScreen();
  console.writeText(std::string(80, 'x'));
  console.endLine();  // a full row ends with one line end, not two
  EXPECT_EQ(console.screen().row(), 2);
  console.moveCursor(7);
  EXPECT_EQ(console.screen().column(), 1) << "the column stays where it was";
}

}  // namespace
}  // namespace ona::platform
