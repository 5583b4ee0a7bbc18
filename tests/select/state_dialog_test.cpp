// The state selection dialog on the scripted screen: its list read from DETAIL.TR, the
// typed abbreviation and the improper-selection path.
#include "select/state_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

const std::string kHeading = "                 STATE ABBREVIATION    --      STATE";
const std::string kHeadingRule = "                 ------------------            -----------";
const std::string kPrompt = "     SELECT STATE ABBREVIATION ?";
const std::string kImproper = "             * * * Improper Selection * * *";

// The program's context, loaded from the run's data files as start-up loads it.
shell::Program loadProgram(ScriptedRun& r) {
  auto data = data::loadReferenceData(r.platform);
  auto lookups = select::buildLookups(data);
  return shell::Program{
      r.platform, std::move(data), std::move(lookups), report::buildTemplates(), {}};
}

void writeDetail(ScriptedRun& r, const std::vector<std::string>& lines) {
  r.writeDefaultData();
  std::vector<std::string> all = {headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91")};
  all.insert(all.end(), lines.begin(), lines.end());
  r.dir.writeLines("DETAIL.TR", all);
}

// A list line as the screen shows it: the code from column 27, "--" at 40, the first
// 15 characters of the name from column 48.
std::string listLine(const std::string& code, const std::string& name) {
  std::string row = std::string(26, ' ') + code + std::string(11, ' ') + "--" +
                    std::string(6, ' ') + name.substr(0, 15);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

const std::vector<std::string> kDetail = {
    "TREF 1010 001",  // before any state
    "AREA NY New York",
    "TREF 1010 001 002",
    "AREA pa Pennsylvania",  // lower case in the file: listed, never chosen
    "AREA CT Connecticut Valley",
    "junk line",
    "AREA NY New York Again",  // listed twice
};

const std::vector<std::string> kList = {listLine("NY", "New York"), listLine("pa", "Pennsylvania"),
                                        listLine("CT", "Connecticut Valley"),
                                        listLine("NY", "New York Again")};

// The dialog as it waits for the typed line.
std::string dialogScreen() {
  std::vector<std::string> rows = {"", kHeading, kHeadingRule};
  rows.insert(rows.end(), kList.begin(), kList.end());
  rows.insert(rows.end(), {"", kPrompt});
  return screen(rows);
}

// What stands on the screen when a typed text is refused.
std::string improperScreen(const std::string& typed) {
  std::vector<std::string> rows = {"", kHeading, kHeadingRule};
  rows.insert(rows.end(), kList.begin(), kList.end());
  std::string echoed = kPrompt + " " + typed;
  echoed.erase(echoed.find_last_not_of(' ') + 1);
  rows.insert(rows.end(), {"", echoed, "", kImproper});
  return screen(rows);
}

TEST(StateDialog, TypedTextIsUpperCasedCutAtACommaAndComparedExactly) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;  // the lines typed, the last one accepted
    std::string chosen;
  };
  const Case cases[] = {
      {"lower case", {"ny"}, "NY"},
      {"leading blanks", {"   ct"}, "CT"},
      {"a trailing blank", {"NY ", "NY"}, "NY"},
      {"text after a comma", {"ct, and more"}, "CT"},
      {"a quoted item", {"\"ny\" CT"}, "NY"},
      {"an empty line", {"", "CT"}, "CT"},
      {"a state in lower case in the file", {"pa", "PA", "ny"}, "NY"},
      {"an unlisted state", {"TX", "N", "NYC", "ct"}, "CT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRun r;
    writeDetail(r, kDetail);
    auto program = loadProgram(r);
    for (const auto& typed : c.typed) r.face.line(typed);
    EXPECT_EQ(select::selectState(program), c.chosen);
    EXPECT_EQ(program.report.selectedStateCode, c.chosen);
    EXPECT_TRUE(r.face.scriptDone());

    // Every attempt draws the whole list afresh; every refused one beeps and pauses.
    const std::size_t refused = c.typed.size() - 1;
    EXPECT_EQ(r.face.screens(), std::vector<std::string>(c.typed.size(), dialogScreen()));
    std::vector<std::string> improper;
    std::vector<std::string> sounds;
    for (std::size_t i = 0; i < refused; ++i) {
      improper.push_back(improperScreen(c.typed[i]));
      sounds.insert(sounds.end(), {"beep", "pause 2"});
    }
    EXPECT_EQ(r.face.clearedScreens(), improper);
    EXPECT_EQ(r.face.sounds(), sounds);
  }
}

TEST(StateDialog, TheListIsReadAgainAtEveryAttempt) {
  ScriptedRun r;
  writeDetail(r, {"AREA NY New York"});
  auto program = loadProgram(r);
  // While the first attempt waits, CT is added to the file.
  r.face.then([&] {
    r.dir.writeLines("DETAIL.TR", {headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
                                   "AREA NY New York", "AREA CT Connecticut"});
  });
  r.face.line("CT");
  r.face.line("CT");
  EXPECT_EQ(select::selectState(program), "CT");
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0],
            screen({"", kHeading, kHeadingRule, listLine("NY", "New York"), "", kPrompt}));
  EXPECT_EQ(screens[1], screen({"", kHeading, kHeadingRule, listLine("NY", "New York"),
                                listLine("CT", "Connecticut"), "", kPrompt}));
}

TEST(StateDialog, MoreThanTwentyOneStatesScrollAndEveryOneCanBeChosen) {
  std::vector<std::string> detail;
  std::vector<std::string> codes;
  for (int i = 0; i < 30; ++i) {
    codes.push_back({static_cast<char>('A' + i / 10), static_cast<char>('A' + i % 10)});
    detail.push_back("AREA " + codes.back() + " State " + std::to_string(i + 1));
  }
  for (int chosen : {0, 21, 29}) {
    SCOPED_TRACE(chosen);
    ScriptedRun r;
    writeDetail(r, detail);
    auto program = loadProgram(r);
    r.face.line(codes[chosen]);
    EXPECT_EQ(select::selectState(program), codes[chosen]);
    // 33 rows of headings and list, the empty line and the prompt: the screen has
    // scrolled by ten, so states 8 to 30 stay in view.
    std::vector<std::string> rows;
    for (int i = 7; i < 30; ++i)
      rows.push_back(listLine(codes[i], "State " + std::to_string(i + 1)));
    rows.insert(rows.end(), {"", kPrompt});
    EXPECT_EQ(r.face.screens(), std::vector<std::string>{screen(rows)});
    EXPECT_TRUE(r.face.sounds().empty());
  }
}

TEST(StateDialog, NoStateInTheFileReturnsToTheMainMenu) {
  ScriptedRun r;
  writeDetail(r, {"TREF 1010 001", "junk line"});
  r.face.keys("3");  // the state report asks for a state first
  r.face.keys("6");
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[1], screens[0]);  // the main menu again
  const auto cleared = r.face.clearedScreens();
  EXPECT_NE(std::find(cleared.begin(), cleared.end(),
                      screen({"", kHeading, kHeadingRule, "",
                              "             * * * No States Listed in DETAIL.TR * * *"})),
            cleared.end());
  EXPECT_EQ(r.face.sounds(), (std::vector<std::string>{"beep", "pause 2", "pause 1"}));
}

}  // namespace
}  // namespace ona::testing
