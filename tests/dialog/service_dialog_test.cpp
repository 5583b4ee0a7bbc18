// The service code dialog and its paged code list, on the scripted screen.
#include <gtest/gtest.h>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

const std::vector<std::string> kListHeadings = {
    "", "  ONA Svc.     Generic              Classi-    Nat.         Regional",
    "   Code       Service Name          fication  or Reg.     Product Name",
    "  -------------------------------------------------------------------------"};
const std::string kCeasePrompt =
    "  ----press C to cease listing codes, any other key to continue listing----";
const std::string kQuitPrompt =
    "      ----press `Q' to quit program, any other key to continue----";

// A run whose service master has `count` services, codes 1001 upwards.
void writeServices(ScriptedRun& r, int count) {
  // The default data goes first, so the MASTER.SVC written below is the one the run reads.
  r.writeDefaultData();
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    // Odd services are marked N and even ones R, which listRow repeats; a change to one must be
    // made in the other.
    lines.push_back(serviceLine(std::to_string(1000 + i), "Generic " + std::to_string(i), "BSA",
                                i % 2 ? "N" : "R", "Product " + std::to_string(i)));
  }
  r.dir.writeLines("MASTER.SVC", lines);
}

// The list row of service i, as the screen shows it.
std::string listRow(int i) {
  // Fields from columns 2, 11, 38, 48 and 56.
  return " " + std::to_string(1000 + i) + "     " + pad("Generic " + std::to_string(i), 24) +
         "   BSA       " + (i % 2 ? "N " : "R ") + "      " + "Product " + std::to_string(i);
}

// Both ends are included: rowsOf(18, 38) gives 21 rows.
std::vector<std::string> rowsOf(int first, int last) {
  std::vector<std::string> rows;
  for (int i = first; i <= last; ++i) rows.push_back(listRow(i));
  return rows;
}

// The rows are padded with empty ones to 22, so the prompt lands on row 23 however short the page
// is; rows past the 22nd would be dropped.
std::vector<std::string> withPromptOnRow23(std::vector<std::string> rows,
                                           const std::string& prompt) {
  rows.resize(22);
  rows.push_back(prompt);
  return rows;
}

// The first page has 4 heading rows and 17 entries, the second an empty row and 21 entries, so 38
// services end exactly at a pause. The closing prompt then gets a page of its own.
TEST(ServiceDialog, CodeListOfThirtyEightPausesAfterSeventeenAndThirtyEight) {
  ScriptedRun r;
  writeServices(r, 38);
  r.face.keys("2");
  // Leading blanks and lower case still ask for the list.
  r.face.line("  code");
  r.face.keys(" ");  // after entry 17
  r.face.keys("x");  // after entry 38
  r.face.keys("q");  // the closing prompt quits
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  // The main menu, the dialog, two list pages and the closing prompt.
  ASSERT_EQ(screens.size(), 5u);
  auto first = kListHeadings;
  for (const auto& row : rowsOf(1, 17)) first.push_back(row);
  EXPECT_EQ(screens[2], screen(withPromptOnRow23(first, kCeasePrompt)));
  auto second = rowsOf(18, 38);
  second.insert(second.begin(), "");
  EXPECT_EQ(screens[3], screen(withPromptOnRow23(second, kCeasePrompt)));
  EXPECT_EQ(screens[4], screen(withPromptOnRow23({}, kQuitPrompt)));
  EXPECT_EQ(r.face.lastScreen(), screen({})) << "quit sequence ran";
}

// Seventeen entries just fill the first page, so the pause comes even though no entry is left to
// show.
TEST(ServiceDialog, CodeListOfSeventeenAndCeasing) {
  ScriptedRun r;
  writeServices(r, 17);
  r.face.keys("2");
  r.face.line("CoDe");
  r.face.keys("z");  // after entry 17: an empty page with the closing prompt
  r.face.keys("z");  // closing prompt: back to the dialog
  r.face.line("code");
  r.face.keys("c");  // cease: back to the dialog
  r.face.line("menu");
  r.face.keys("6");
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  // In order: menu, dialog, list, closing prompt, dialog, list, dialog, menu. Ceasing goes
  // straight from the list to the dialog, with no closing prompt between.
  ASSERT_EQ(screens.size(), 8u);
  EXPECT_EQ(screens[3], screen(withPromptOnRow23({}, kQuitPrompt)));
  EXPECT_EQ(screens[4], screens[1]) << "the dialog anew";
  EXPECT_EQ(screens[6], screens[1]) << "C restarts the dialog";
  EXPECT_NE(screens[7].find("ONA TARIFF REFERENCE"), std::string::npos) << "MENU";
  EXPECT_NE(screens[1].find("SELECT 4-DIGIT ONA SERVICE CODE:"), std::string::npos);
}

// Three characters or none draw the dialog again, while five digits are looked up and fail.
TEST(ServiceDialog, ShortEntriesRedrawAndUnknownCodesReturnToTheMenu) {
  ScriptedRun r;
  r.writeDefaultData();
  r.face.keys("2");
  r.face.line("101");
  r.face.line("");
  r.face.line("10101 ");
  r.face.keys("6");
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[2], screens[1]);
  EXPECT_EQ(screens[3], screens[1]);
  const auto cleared = r.face.clearedScreens();
  // The notice waits for no key, so it is found among the cleared screens, third from the end.
  // With fewer than three, the index wraps round and at() throws.
  EXPECT_EQ(cleared.at(cleared.size() - 3),
            screen({"", "", "", "", "", "", "", "", "",
                    "       NO MATCH IN SERVICE MASTER FILE FOR ONA SERVICE CODE 10101", "",
                    "                  -  -  - RETURNING TO MENU -  -  -"}));
  // Only the failed lookup pauses; the two short entries make no sound.
  EXPECT_EQ(r.face.sounds(), (std::vector<std::string>{"pause 4", "pause 1"}));
}

TEST(ServiceDialog, TypingStartsRightOfTheTitle) {
  ScriptedRun r;
  r.writeDefaultData();
  r.face.keys("2");
  r.face.keys("10");
  std::string shown;  // the screen as the third digit is awaited
  // This runs between the second and third digits, when the screen holds just the first two.
  r.face.then([&] { shown = r.face.lastScreen(); });
  // Completes the code as 1010.
  r.face.line("10");
  r.face.keys("4");  // the output menu's 4 ends the program
  EXPECT_EQ(r.run().status, 0);
  EXPECT_TRUE(r.face.scriptDone());
  // The line break after 10 shows that nothing else stands to the right of the typed digits.
  EXPECT_NE(shown.find("SELECT 4-DIGIT ONA SERVICE CODE:      10\n"), std::string::npos) << shown;
}

}  // namespace
}  // namespace ona::testing
