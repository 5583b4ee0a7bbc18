/*
 * Runs wordWrap over a table of texts and widths and compares the whole list of lines it returns,
 * so kept blanks, dropped blanks and cuts inside words must all match exactly.
 */
#include "report/word_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ona::report {
namespace {

TEST(WordWrap, BreaksBetweenWordsWithinTheWidth) {
  struct Case {
    std::string name;
    std::string text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  // At width 5 a word too long for any line starts on a fresh one, so "ab" stands alone before
  // "cdefg". The rest of a cut word is an ordinary line start: "fg" still takes "h".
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

}  // namespace
}  // namespace ona::report
