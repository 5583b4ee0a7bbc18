/*
 * Checks how text is broken into lines of a given width and how such lines are put on the screen.
 * A table covers wordWrap alone; writeWrapped then runs on a Console over a scripted face, and the
 * screen's dump is compared row by row. Writing starts at the console's cursor, so each call
 * depends on the move or clear before it.
 */
#include "platform/word_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_face.h"

namespace ona::platform {
namespace {

TEST(WordWrap, BreaksBetweenWordsWithinTheWidth) {
  struct Case {
    std::string name;
    std::string text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  // With width 10, "one two" takes 7 columns and " three" would make 13, so the line breaks there,
  // while "three four" fits at exactly 10. A long word starts on a line of its own instead of
  // filling up the one before: "ab" stands alone at width 5.
  const std::vector<Case> cases = {
      {"empty text", "", 10, {}},
      {"blanks only", "   ", 10, {}},
      {"fits", "two words", 10, {"two words"}},
      {"exactly the width", "0123456789", 10, {"0123456789"}},
      {"broken at the last blank that fits", "one two three four", 10, {"one two", "three four"}},
      {"a blank right after a full line", "0123456789 next", 10, {"0123456789", "next"}},
      {"blanks at the break are dropped", "one two    three", 8, {"one two", "three"}},
      {"blanks inside a line are kept", "a  b  c", 10, {"a  b  c"}},
      {"blanks at the ends are dropped", "  one two  ", 10, {"one two"}},
      {"a word longer than a line is cut", "abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
      {"a long word after a short one", "ab cdefghijkl mn", 5, {"ab", "cdefg", "hijkl", "mn"}},
      {"a long word cut, then its rest joins the next word", "abcdefg h", 5, {"abcde", "fg h"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wordWrap(c.text, c.width), c.lines) << c.name;
}

// Each line stands on a row of its own, written out to the row's end over what stood
// there; the lines past the rows allowed are left out.
TEST(WriteWrapped, WritesTheLinesRowByRowOverWhatStoodThere) {
  ScriptedFace face;
  Console console(face);
  // Four rows are filled but only two may be written, so rows 15 and 16 show that the rest stays
  // untouched.
  for (int row = 13; row <= 16; ++row) {
    console.moveCursor(row, 30);
    console.writeText("Processing:   Pennsylvania");
  }
  console.moveCursor(13, 1);
  const std::string message =
      "REPORT.OUT was not written: No space left on device; an earlier REPORT.OUT is left as "
      "it was, and here is some more text for a third line that is not shown.";
  // An indent of 3 leaves 77 columns: the first line fills them all, and "shown." would bring the
  // second from 71 to 78, so it falls to a third line, past the two rows allowed.
  writeWrapped(console, message, 3, 2);
  EXPECT_EQ(console.screen().dump(),
            std::string(12, '\n') +
                "   REPORT.OUT was not written: No space left on device; an earlier REPORT.OUT is\n"
                "   left as it was, and here is some more text for a third line that is not\n" +
                std::string(29, ' ') + "Processing:   Pennsylvania\n" + std::string(29, ' ') +
                "Processing:   Pennsylvania\n" + std::string(9, '\n'));
  // The cursor ends at the start of the row below the last line written.
  EXPECT_EQ(console.screen().row(), 15);
  EXPECT_EQ(console.screen().column(), 1);

  // No indent: lines of up to 80 characters.
  console.clearScreen();
  // 30 + 1 + 49 characters fill the row exactly, and "c" must follow on the very next row, with no
  // empty one between.
  writeWrapped(console, std::string(30, 'a') + " " + std::string(49, 'b') + " c", 0, 25);
  EXPECT_EQ(console.screen().dump(),
            std::string(30, 'a') + " " + std::string(49, 'b') + "\nc\n" + std::string(23, '\n'));
}

}  // namespace
}  // namespace ona::platform
