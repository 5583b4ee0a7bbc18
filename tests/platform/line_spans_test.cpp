/*
 * Holds lineSpans to the lines that LineCursor gives, with the cursor as the reference. Both
 * results are copied into vectors of strings, so the comparison covers the text of each line and
 * their number. Chosen texts cover the known edges, and random ones look for the rest.
 */
#include "platform/line_spans.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/line_cursor.h"
#include "support/random_text.h"

namespace ona::platform {
namespace {

std::vector<std::string> byCursor(std::string_view text) {
  std::vector<std::string> lines;
  for (LineCursor cursor(text); !cursor.atEnd();) lines.emplace_back(cursor.next());
  return lines;
}

std::vector<std::string> bySpans(std::string_view text) {
  std::vector<std::string> lines;
  for (const LineSpan span : lineSpans(text)) lines.emplace_back(spanText(text.data(), span));
  return lines;
}

// Line ends where the 64-byte blocks meet, a CR LF split by them, and lines of 255, 256
// and 510 characters (pieces of 255), against the line-by-line rules.
TEST(LineSpans, GiveTheLinesOfTheCursor) {
  const std::string l63(63, 'a');
  const std::string l255(255, 'b');
  // In l63 + "\r\n" the CR is byte 63 and the LF byte 64, on either side of a block edge. The
  // literal with \x1a is in two parts because "cd" would otherwise be read as more hex digits.
  const std::vector<std::string> texts = {
      "",
      "x",
      "\r\n",
      "a\r\nb\rc\nd\n\re",
      l63 + "\r\n" + l63 + "\n",
      l63 + "\r" + std::string(64, 'c') + "\r\n",
      l255 + "\r\n" + l255 + "b\r\n" + l255 + l255 + "\r\nz",
      l255 + l255 + "b",
      "ab\x1a"
      "cd\r\n",
      "ab\r\x1a\nq",
      "\x1a",
  };
  for (const auto& text : texts) EXPECT_EQ(bySpans(text), byCursor(text)) << text.size();
}

TEST(LineSpans, AgreeWithTheCursorOnRandomText) {
  // The fixed seed repeats the same texts on every run.
  std::mt19937 random(2412);
  for (int round = 0; round < 500; ++round) {
    const std::string text = testing::randomLinesText(random);
    ASSERT_EQ(bySpans(text), byCursor(text)) << "round " << round;
  }
}

}  // namespace
}  // namespace ona::platform
