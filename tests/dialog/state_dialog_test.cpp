// The state selection dialog on the scripted screen: its list read from DETAIL.TR, the
// typed abbreviation and the improper-selection path.
#include "dialog/state_dialog.h"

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
program::Program loadProgram(ScriptedRun& r) {
  return program::Program(r.platform, program::loadCatalog(r.files, r.dir.path()));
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
    EXPECT_EQ(dialog::selectState(program), c.chosen);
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
  EXPECT_EQ(dialog::selectState(program), "CT");
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0],
            screen({"", kHeading, kHeadingRule, listLine("NY", "New York"), "", kPrompt}));
  EXPECT_EQ(screens[1], screen({"", kHeading, kHeadingRule, listLine("NY", "New York"),
                                listLine("CT", "Connecticut"), "", kPrompt}));
}

TEST(StateDialog, UpToTwentyOneStatesStandOneALineAndTheTwentyFirstScrollsByOne) {
  for (int count : {20, 21}) {
    SCOPED_TRACE(count);
    std::vector<std::string> detail;
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) {
      const std::string code = {static_cast<char>('A' + i / 10), static_cast<char>('A' + i % 10)};
      detail.push_back("AREA " + code + " State " + std::to_string(i + 1));
      list.push_back(listLine(code, "State " + std::to_string(i + 1)));
    }
    ScriptedRun r;
    writeDetail(r, detail);
    auto program = loadProgram(r);
    r.face.line("bj");
    EXPECT_EQ(dialog::selectState(program), "BJ");
    // 20 states put the prompt on row 25; the 21st pushes the headings up by a row.
    const std::vector<std::string> top = count == 20
                                             ? std::vector<std::string>{"", kHeading, kHeadingRule}
                                             : std::vector<std::string>{kHeading, kHeadingRule};
    EXPECT_EQ(r.face.screens(),
              std::vector<std::string>{screen(top + list + std::vector<std::string>{"", kPrompt})});
  }
}

// States, or areas, as a detail file lists them.
struct State {
  std::string code;
  std::string name;
};

const std::vector<State> kFifty = {
    {"AL", "Alabama"},        {"AK", "Alaska"},         {"AZ", "Arizona"},
    {"AR", "Arkansas"},       {"CA", "California"},     {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DE", "Delaware"},       {"DC", "District of Columbia"},
    {"FL", "Florida"},        {"GA", "Georgia"},        {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},       {"IN", "Indiana"},
    {"IA", "Iowa"},           {"KS", "Kansas"},         {"KY", "Kentucky"},
    {"LA", "Louisiana"},      {"ME", "Maine"},          {"MD", "Maryland"},
    {"MA", "Massachusetts"},  {"MI", "Michigan"},       {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},       {"MT", "Montana"},
    {"NE", "Nebraska"},       {"NV", "Nevada"},         {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},     {"NM", "New Mexico"},     {"NY", "New York"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"},   {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},         {"PA", "Pennsylvania"},
    {"RI", "Rhode Island"},   {"SC", "South Carolina"}, {"SD", "South Dakota"},
    {"TN", "Tennessee"},      {"TX", "Texas"},          {"UT", "Utah"},
    {"VT", "Vermont"},        {"VA", "Virginia"},       {"WA", "Washington"},
    {"WV", "West Virginia"},  {"WI", "Wisconsin"},
};

// The first n of the fifty, then as many further areas as n goes beyond them; the 58th
// lists New York a second time.
std::vector<State> firstStates(std::size_t n) {
  std::vector<State> all = kFifty;
  all.insert(all.end(), {{"WY", "Wyoming"},
                         {"PR", "Puerto Rico"},
                         {"GU", "Guam"},
                         {"VI", "Virgin Islands"},
                         {"AS", "American Samoa"},
                         {"MP", "Northern Mariana Islands"},
                         {"UM", "Minor Outlying Islands"},
                         {"NY", "New York City"}});
  all.resize(n);
  return all;
}

// A detail file of these states, each with a reference line under it.
void writeStates(ScriptedRun& r, const std::vector<State>& states) {
  std::vector<std::string> detail;
  for (const State& state : states) {
    detail.push_back("AREA " + state.code + " " + state.name);
    detail.push_back("TREF 1010 001");
  }
  writeDetail(r, detail);
}

const std::string kColumnHeadings =
    "    ST -- STATE               ST -- STATE               ST -- STATE";
const std::string kColumnRules =
    "    --    ---------------     --    ---------------     --    ---------------";

// The columned list of 50 states, as the user sees it while typing.
const std::vector<std::string> kFiftyScreen = {
    "",
    kColumnHeadings,
    kColumnRules,
    "    AL -- Alabama             KY -- Kentucky            ND -- North Dakota",
    "    AK -- Alaska              LA -- Louisiana           OH -- Ohio",
    "    AZ -- Arizona             ME -- Maine               OK -- Oklahoma",
    "    AR -- Arkansas            MD -- Maryland            OR -- Oregon",
    "    CA -- California          MA -- Massachusetts       PA -- Pennsylvania",
    "    CO -- Colorado            MI -- Michigan            RI -- Rhode Island",
    "    CT -- Connecticut         MN -- Minnesota           SC -- South Carolina",
    "    DE -- Delaware            MS -- Mississippi         SD -- South Dakota",
    "    DC -- District of Col     MO -- Missouri            TN -- Tennessee",
    "    FL -- Florida             MT -- Montana             TX -- Texas",
    "    GA -- Georgia             NE -- Nebraska            UT -- Utah",
    "    HI -- Hawaii              NV -- Nevada              VT -- Vermont",
    "    ID -- Idaho               NH -- New Hampshire       VA -- Virginia",
    "    IL -- Illinois            NJ -- New Jersey          WA -- Washington",
    "    IN -- Indiana             NM -- New Mexico          WV -- West Virginia",
    "    IA -- Iowa                NY -- New York            WI -- Wisconsin",
    "    KS -- Kansas              NC -- North Carolina",
    "",
    kPrompt,
};

TEST(StateDialog, FiftyStatesStandInThreeColumnsAndEveryOneCanBeChosen) {
  for (const State& state : kFifty) {
    SCOPED_TRACE(state.code);
    ScriptedRun r;
    writeStates(r, kFifty);
    auto program = loadProgram(r);
    r.face.line(state.code);
    EXPECT_EQ(dialog::selectState(program), state.code);
    EXPECT_EQ(r.face.screens(), std::vector<std::string>{screen(kFiftyScreen)});
    EXPECT_TRUE(r.face.sounds().empty());
  }
}

TEST(StateDialog, TwentyTwoStatesAreTheFirstListInColumns) {
  ScriptedRun r;
  writeStates(r, firstStates(22));
  auto program = loadProgram(r);
  r.face.line("ma");
  EXPECT_EQ(dialog::selectState(program), "MA");
  // Eight rows: the columns stand level, the last one shorter.
  EXPECT_EQ(r.face.screens(),
            std::vector<std::string>{screen({
                "",
                kColumnHeadings,
                kColumnRules,
                "    AL -- Alabama             DC -- District of Col     KS -- Kansas",
                "    AK -- Alaska              FL -- Florida             KY -- Kentucky",
                "    AZ -- Arizona             GA -- Georgia             LA -- Louisiana",
                "    AR -- Arkansas            HI -- Hawaii              ME -- Maine",
                "    CA -- California          ID -- Idaho               MD -- Maryland",
                "    CO -- Colorado            IL -- Illinois            MA -- Massachusetts",
                "    CT -- Connecticut         IN -- Indiana",
                "    DE -- Delaware            IA -- Iowa",
                "",
                kPrompt,
            })});
}

// A row of the columned list: the entries from columns 5, 31 and 57.
std::string columnRow(const std::vector<State>& entries) {
  std::string row;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    row = pad(row, 4 + 26 * i) + entries[i].code + " -- " + entries[i].name.substr(0, 15);
  }
  return trimmed(row);
}

// A full page: 19 rows of three columns, read down then across.
std::vector<std::string> fullPage(const std::vector<State>& states) {
  std::vector<std::string> rows = {"", kColumnHeadings, kColumnRules};
  for (std::size_t i = 0; i < 19; ++i) {
    rows.push_back(columnRow({states[i], states[i + 19], states[i + 38]}));
  }
  return rows;
}

const std::string kMoreStates = "     - - page 1 of 2: press any key for more states - -";

// The rows written from the top of the screen, the row the cursor ends on included, as
// the screen shows them once the rows past the 25th have scrolled it up.
std::string scrolledScreen(std::vector<std::string> rows) {
  if (rows.size() > 25) rows.erase(rows.begin(), rows.end() - 25);
  return screen(rows);
}

TEST(StateDialog, FiftySevenStatesFillOnePageAndTheFiftyEighthStartsASecond) {
  const std::vector<State> states = firstStates(58);
  const std::vector<std::string> secondPage = {
      "", "    ST -- STATE", "    --    ---------------", "    NY -- New York City", "", kPrompt};
  struct Case {
    std::size_t count;
    std::vector<std::string> screens;  // each as it waits for the user
  };
  const Case cases[] = {
      {57, {screen(fullPage(states) + std::vector<std::string>{"", kPrompt})}},
      {58,
       {screen(fullPage(states) + std::vector<std::string>{"", kMoreStates}), screen(secondPage)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ScriptedRun r;
    writeStates(r, firstStates(c.count));
    auto program = loadProgram(r);
    if (c.count == 58) r.face.key(platform::ScriptedFace::scanKey(59));  // F1 goes on too
    r.face.line("al");  // a state of the first page, typed at the end of the list
    EXPECT_EQ(dialog::selectState(program), "AL");
    EXPECT_TRUE(r.face.scriptDone());
    EXPECT_EQ(r.face.screens(), c.screens);
    EXPECT_TRUE(r.face.sounds().empty());
  }
}

TEST(StateDialog, AnImproperSelectionInColumnsLeavesTheListInViewAndDrawsItAgain) {
  const std::vector<State> fiftySeven = firstStates(57);
  const std::vector<State> fiftyEight = firstStates(58);
  const std::vector<std::string> secondPage = {"", "    ST -- STATE", "    --    ---------------",
                                               "    NY -- New York City", ""};
  const std::vector<std::string> firstPage =
      fullPage(fiftyEight) + std::vector<std::string>{"", kMoreStates};
  struct Case {
    const char* what;
    std::vector<State> states;
    std::vector<std::string> list;         // the rows above the prompt, at the last page
    std::vector<std::string> pagesBefore;  // the screens of the pages before the last
  };
  const Case cases[] = {
      {"fifty states",
       kFifty,
       std::vector<std::string>(kFiftyScreen.begin(), kFiftyScreen.end() - 1),
       {}},
      // The prompt on row 24: the empty line and the notice scroll the screen by two.
      {"a full page", fiftySeven, fullPage(fiftySeven) + std::vector<std::string>{""}, {}},
      {"two pages", fiftyEight, secondPage, {screen(firstPage)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRun r;
    writeStates(r, c.states);
    auto program = loadProgram(r);
    for (std::size_t i = 0; i < c.pagesBefore.size(); ++i) r.face.keys(" ");
    r.face.line("wz");
    for (std::size_t i = 0; i < c.pagesBefore.size(); ++i) r.face.keys(" ");
    r.face.line("wi");
    EXPECT_EQ(dialog::selectState(program), "WI");
    EXPECT_TRUE(r.face.scriptDone());

    const std::string waiting = screen(c.list + std::vector<std::string>{kPrompt});
    // An empty line, then the notice, as under a list of one state a line.
    const std::string refused =
        scrolledScreen(c.list + std::vector<std::string>{kPrompt + " wz", "", kImproper, ""});
    // Each attempt starts again at the first page.
    EXPECT_EQ(r.face.screens(), c.pagesBefore + std::vector<std::string>{waiting} + c.pagesBefore +
                                    std::vector<std::string>{waiting});
    EXPECT_EQ(r.face.clearedScreens(),
              c.pagesBefore + std::vector<std::string>{refused} + c.pagesBefore);
    EXPECT_EQ(r.face.sounds(), (std::vector<std::string>{"beep", "pause 2"}));
  }
}

// A letter at a page's pause is the first letter of the answer: the prompt takes the
// pause's place with the letter after it, and the rest of the line follows. Any other
// key (a blank, a digit, a function key) shows the next page.
TEST(StateDialog, ALetterAtAPagesPauseBeginsTheAnswer) {
  const std::vector<State> states = firstStates(58);
  const std::vector<std::string> firstPage = fullPage(states) + std::vector<std::string>{""};
  const std::string paused = screen(firstPage + std::vector<std::string>{kMoreStates});
  const std::string secondPage = screen(
      {"", "    ST -- STATE", "    --    ---------------", "    NY -- New York City", "", kPrompt});
  struct Case {
    const char* what;
    std::vector<platform::KeyText> keys;  // typed at the pause and after it
    std::string chosen;
    std::vector<std::string> screens;  // each as it waits for the user
  };
  const auto begun = [&](const std::string& letter) {
    return screen(firstPage + std::vector<std::string>{kPrompt + " " + letter});
  };
  const Case cases[] = {
      {"a capital", {"A", "K", "\r"}, "AK", {paused, begun("A")}},
      {"a small letter", {"a", "k", "\r"}, "AK", {paused, begun("a")}},
      {"a letter taken back", {"x", "\b", "n", "y", "\r"}, "NY", {paused, begun("x")}},
      {"a blank", {" ", "a", "k", "\r"}, "AK", {paused, secondPage}},
      {"a digit", {"1", "a", "k", "\r"}, "AK", {paused, secondPage}},
      {"a function key",
       {platform::ScriptedFace::scanKey(59), "a", "k", "\r"},
       "AK",
       {paused, secondPage}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRun r;
    writeStates(r, states);
    auto program = loadProgram(r);
    for (const auto& key : c.keys) r.face.key(key);
    EXPECT_EQ(dialog::selectState(program), c.chosen);
    EXPECT_TRUE(r.face.scriptDone());
    EXPECT_EQ(r.face.screens(), c.screens);
    EXPECT_TRUE(r.face.sounds().empty());
  }

  // Refused, an answer begun at the pause gets the notice under it, and the list starts
  // again at its first page.
  ScriptedRun r;
  writeStates(r, states);
  auto program = loadProgram(r);
  r.face.line("QQ");
  r.face.line("ak");
  EXPECT_EQ(dialog::selectState(program), "AK");
  EXPECT_EQ(r.face.screens(), (std::vector<std::string>{paused, begun("Q"), paused, begun("a")}));
  EXPECT_EQ(r.face.clearedScreens(),
            std::vector<std::string>{scrolledScreen(
                firstPage + std::vector<std::string>{kPrompt + " QQ", "", kImproper, ""})});
  EXPECT_EQ(r.face.sounds(), (std::vector<std::string>{"beep", "pause 2"}));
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
