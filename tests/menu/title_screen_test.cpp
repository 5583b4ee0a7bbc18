/*
 * Checks how the company name is placed on the title screen. The column and the stripping are
 * tested on their own, then together through whole runs of the program. For a run, the company
 * field is patched into DETAIL.TR before the start, and the third row of the first recorded screen
 * is compared in full.
 */
#include "menu/title_screen.h"

#include <gtest/gtest.h>

#include "support/scripted_run.h"

namespace ona::menu {
namespace {

TEST(TitleScreen, CentresTheNameWithHalvesToEven) {
  // The column is 39 less half the length, a half going to the even number: length 1 gives 38.5
  // and so 38, length 3 gives 37.5 and so 38.
  const int expected[20] = {39, 38, 38, 38, 37, 36, 36, 36, 35, 34,
                            34, 34, 33, 32, 32, 32, 31, 30, 30, 30};
  for (std::size_t length = 0; length < 20; ++length) {
    EXPECT_EQ(titleColumn(length), expected[length]) << "length " << length;
  }
}

TEST(TitleScreen, StripsBlanksAtBothEndsOnly) {
  struct Case {
    std::string raw, stripped;
  };
  for (const Case& c : std::vector<Case>{{"  Lake  Bell    ", "Lake  Bell"},
                                         {"                   ", ""},
                                         {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
                                         {"", ""}}) {
    std::string name = c.raw;
    stripCompanyName(name);
    EXPECT_EQ(name, c.stripped);
    stripCompanyName(name);
    EXPECT_EQ(name, c.stripped) << "stripping twice changes nothing";
  }
}

// Row 3 of the title screen for a company field of the header line.
std::string titleRow(const std::string& companyField) {
  testing::ScriptedRun r;
  r.writeDefaultData();
  auto detail = r.dir.read("DETAIL.TR");
  // The value must be 19 characters too, or whatever follows it in the file would shift.
  detail.replace(25, 19, companyField);
  r.dir.write("DETAIL.TR", detail);
  r.face.keys("6");
  r.run();
  const std::string menu = r.face.screens().at(0);
  std::size_t start = 0;
  for (int row = 1; row < 3; ++row) start = menu.find('\n', start) + 1;
  return menu.substr(start, menu.find('\n', start) - start);
}

TEST(TitleScreen, WritesTheNameInsideTheBox) {
  EXPECT_EQ(titleRow("ABCDEFGHIJKLMNOPQRS"),
            "         ║                   ABCDEFGHIJKLMNOPQRS                   ║");
  EXPECT_EQ(titleRow("                   "),
            "         ║                                                         ║");
  // Nine characters are left after stripping: 39 less 4.5 is 34.5, so the name starts in column
  // 34. Placed by its full 19 characters, the field would start in column 30 and the "O" stand in
  // 33.
  EXPECT_EQ(titleRow("   Ohio Bell       "),
            "         ║                       Ohio Bell                         ║");
}

}  // namespace
}  // namespace ona::menu
