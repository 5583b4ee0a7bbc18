// Menu item 3 end to end on the scripted screen: one state's block grouped by product,
// on the three destinations, with its count rules, pauses and page breaks.
#include <gtest/gtest.h>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

const std::string kEndPrompt =
    "      -press Q to quit program, any other key to return to the main menu-";
const std::string kPausePrompt =
    "         ----press M to return to Menu, any other key to continue----";
const std::string kFileNotice = "                 Output Is Sent to File Named  `REPORT.OUT'";
const std::string kPrinterNotice = "                        Output Is Sent to Printer";

// The name is 65 characters long, 15 + 45 + 5, so the expected cut at 50 keeps 35 of the L's and
// loses the tail.
const std::string kLongTariff = "NY Long Tariff " + std::string(45, 'L') + "TAIL!";
const std::string kHeaderLine = headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91");

// Service 9999 and NY tariff 9X7 are absent from these files; the unknown-entry lines of the first
// test depend on that.
void writeData(ScriptedRun& r, const std::vector<std::string>& detail) {
  r.dir.writeLines("MASTER.TR", {
                                    "NY:001 NY Tariff One Sec. 1",
                                    "NY:002 NY Tariff Two Sec. 2",
                                    "NY:003 NY Tariff Three Sec. 3",
                                    "NY:004 " + kLongTariff,
                                    "PA:001 PA Tariff One Sec. 1",
                                });
  r.dir.writeLines("MASTER.SVC",
                   {
                       serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"),
                       serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward"),
                       serviceLine("3030", "Voice Mail BSE", "BSE", "R", ""),  // no product
                   });
  std::vector<std::string> lines = {kHeaderLine};
  lines.insert(lines.end(), detail.begin(), detail.end());
  r.dir.writeLines("DETAIL.TR", lines);
}

// The nine rows ahead of the first group. `unit` is a string, not a char, because the screen's "─"
// takes several bytes in UTF-8; file and printer use "-".
std::vector<std::string> header(const std::string& unit) {
  return {"",
          "             Holding Company Name: Meridian Holdings   ",
          "",
          "                    REPORT ON STATE: New York            ",
          "",
          "    Company Name: Lakeshore Bell              Status Date: 09/30/91   ",
          "",
          "  Product Name              Tariff Name and Section Number",
          "  " + rule(unit, 24) + "  " + rule(unit, 50)};
}

// The screen left under the end prompt by the printer and the file forms.
std::string noticeScreen(const std::string& notice) {
  return rowsAt({{10, notice}, {23, kEndPrompt}});
}

// The run of menu item 3 for New York to one destination, then "q" at the end prompt.
void runForNewYork(ScriptedRun& r, const char* choice) {
  // Answers are queued before run() and must stand in the order the program asks: menu item,
  // state, destination, end prompt. Each answer goes with one captured screen, so index 3 is the
  // screen under the end prompt.
  r.face.keys("3");
  r.face.line("NY");
  r.face.keys(choice);
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
}

TEST(StateReport, FileHoldsTheFirstBlockOfTheStateInProductGroups) {
  ScriptedRun r;
  // A record is compared with the last product printed, not with the whole block: 1010 returning
  // after 2020 opens a new group, while the record with 000 in slot 1 prints nothing and so does
  // not split group A.
  writeData(r, {
                   "TREF 1010 001",  // before any state: passed over
                   "AREA PA Pennsylvania",
                   "TREF 1010 001",  // another state's block
                   "AREA NY New York",
                   "TREF 1010 001 002",          // A: a new group
                   "TREF 1010 003",              // A: continues it
                   "TREF 2020 000 001",          // slot 1 empty: nothing, A stays the last
                   "TREF 1010 004",              // A: still the same group
                   "TREF 2020 001     003",      // B: slot 2 empty ends the record
                   "TREF 1010 001 002 003 004",  // A again: a group of its own
                   "TREF 9999 001",              // an unknown service is a product of its own
                   "TREF 9999 9X7",              // and groups like one
                   "AREA CT Connecticut",        // another tag ends the block
                   "TREF 1010 001",
                   "AREA NY New York Again",  // a second block of the state: never read
                   "TREF 2020 002",
               });
  // The whole file is compared below, so this text must be replaced, not appended to.
  r.dir.write("REPORT.OUT", "an earlier report");
  runForNewYork(r, "3");
  // Group A's first four lines come from three records, with the name on the first line only. B
  // has one line, because the blank second slot keeps 003 from being read.
  const auto expected =
      header("-") + std::vector<std::string>{
                        "",
                        productLine("ShoreLine Basic", "NY Tariff One Sec. 1"),
                        tariffLine("NY Tariff Two Sec. 2"),
                        tariffLine("NY Tariff Three Sec. 3"),
                        tariffLine(kLongTariff.substr(0, 50)),
                        "",
                        productLine("ShoreForward", "NY Tariff One Sec. 1"),
                        "",
                        productLine("ShoreLine Basic", "NY Tariff One Sec. 1"),
                        tariffLine("NY Tariff Two Sec. 2"),
                        tariffLine("NY Tariff Three Sec. 3"),
                        tariffLine(kLongTariff.substr(0, 50)),
                        "",
                        productLine("*UNKNOWN SERVICE 9999*", "NY Tariff One Sec. 1"),
                        tariffLine("*UNKNOWN TARIFF 9X7 FOR NY*"),
                    };
  EXPECT_EQ(r.dir.read("REPORT.OUT"), crlf(expected));
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[3], noticeScreen(kFileNotice));
  EXPECT_EQ(r.face.sounds(), std::vector<std::string>{"pause 1"});  // only the quit sequence
}

TEST(StateReport, EmptyProductFirstAndBlocksThatEndEarly) {
  struct Case {
    const char* what;
    std::vector<std::string> detail;
    std::vector<std::string> lines;  // below the header
  };
  // The previous product starts out empty, so 3030 with its empty product counts as a
  // continuation: no separator and no name until 1010 brings a different product.
  const Case cases[] = {
      {"an empty product first continues the empty previous product",
       {"AREA NY New York", "TREF 3030 001 002", "TREF 1010 003"},
       {tariffLine("NY Tariff One Sec. 1"), tariffLine("NY Tariff Two Sec. 2"), "",
        productLine("ShoreLine Basic", "NY Tariff Three Sec. 3")}},
      {"the block ended by a line of another tag",
       {"AREA NY New York", "TREF 2020 001", "", "TREF 1010 002"},
       {"", productLine("ShoreForward", "NY Tariff One Sec. 1")}},
      {"the state followed directly by another",
       {"AREA NY New York", "AREA PA Pennsylvania", "TREF 1010 001"},
       {}},
      {"the state on the file's last line", {"TREF 1010 001", "AREA NY New York"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRun r;
    writeData(r, c.detail);
    runForNewYork(r, "3");
    // Where `lines` is empty the state was found but its block held no records, and the file still
    // gets the header.
    EXPECT_EQ(r.dir.read("REPORT.OUT"), crlf(header("-") + c.lines));
  }
}

TEST(StateReport, StateGoneSinceItWasChosenOpensNoDestination) {
  for (const char* choice : {"1", "2", "3"}) {
    SCOPED_TRACE(choice);
    ScriptedRun r;
    writeData(r, {"AREA NY New York", "TREF 1010 001"});
    r.dir.write("REPORT.OUT", "an earlier report");
    r.face.keys("3");
    r.face.line("NY");
    // This step runs between the typed state and the destination key, so the dialog accepts NY but
    // the report no longer finds it when it reads the file.
    r.face.then([&] { r.dir.writeLines("DETAIL.TR", {kHeaderLine, "AREA PA Pennsylvania"}); });
    r.face.keys(choice);
    r.face.keys("q");
    EXPECT_EQ(r.run().status, 0);
    const auto screens = r.face.screens();
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[3], noticeScreen(""));  // no notice, no header
    // The old text must survive the file choice too, so REPORT.OUT may not be truncated before the
    // state has been found.
    EXPECT_EQ(r.dir.read("REPORT.OUT"), "an earlier report");
    // The std::string makes this a comparison of text; two `const char*` would compare addresses.
    // The printer choice still yields one job, a lone form feed.
    if (std::string(choice) == "2") {
      EXPECT_EQ(r.printer.jobs(), std::vector<std::string>{"\f\r\n"});
    } else {
      EXPECT_TRUE(r.printer.jobs().empty());
    }
  }
}

TEST(StateReport, ScreenCountsTheSeparatorOfEveryRecord) {
  ScriptedRun r;
  // Each record adds two to the count, its line and a separator, even when the separator is not
  // drawn: 8 for the header and 5 x 2 make 18, though the group shows a single empty line.
  writeData(r, {"AREA NY New York", "TREF 1010 001", "TREF 1010 002", "TREF 1010 003",
                "TREF 1010 001", "TREF 1010 002",  // the count reaches 18 here
                "TREF 2020 001", "TREF 1010 002 003"});
  r.face.keys("3");
  r.face.line("NY");
  r.face.keys("1");
  // Answers the pause prompt, where any key but M goes on; hence five screens here instead of
  // four.
  r.face.keys("x");
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 5u);
  std::vector<std::string> first = header("─");
  for (auto& row : first) row = trimmed(row);
  first = first +
          std::vector<std::string>{"",
                                   trimmed(productLine("ShoreLine Basic", "NY Tariff One Sec. 1")),
                                   trimmed(tariffLine("NY Tariff Two Sec. 2")),
                                   trimmed(tariffLine("NY Tariff Three Sec. 3")),
                                   trimmed(tariffLine("NY Tariff One Sec. 1")),
                                   trimmed(tariffLine("NY Tariff Two Sec. 2"))};
  // Only 15 rows are filled, 9 of header and 6 of the group; padding to 22 puts the prompt on row
  // 23.
  first.resize(22);
  first.push_back(kPausePrompt);
  EXPECT_EQ(screens[3], screen(first));
  // The header is not repeated after the pause. ShoreLine Basic is named again because it now
  // follows ShoreForward.
  std::vector<std::string> second = {
      "",
      "",
      trimmed(productLine("ShoreForward", "NY Tariff One Sec. 1")),
      "",
      trimmed(productLine("ShoreLine Basic", "NY Tariff Two Sec. 2")),
      trimmed(tariffLine("NY Tariff Three Sec. 3"))};
  second.resize(22);
  second.push_back(kEndPrompt);
  EXPECT_EQ(screens[4], screen(second));
}

TEST(StateReport, PrinterCountsOnlyWrittenSeparatorsAndBreaksThePage) {
  ScriptedRun r;
  std::vector<std::string> detail = {"AREA NY New York"};
  // The 49 equal records form one group, so only the first writes a separator. The count runs 8 +
  // 1 + 49 = 58, and the empty line ahead of ShoreForward makes 59. Counted as on the screen, two
  // a record, the page would break about halfway through.
  for (int i = 0; i < 49; ++i) detail.push_back("TREF 1010 001");
  detail.push_back("TREF 2020 002");  // its empty line is the 59th counted line
  writeData(r, detail);
  runForNewYork(r, "2");
  std::vector<std::string> job = header("-");
  job.push_back("");
  job.push_back(productLine("ShoreLine Basic", "NY Tariff One Sec. 1"));
  for (int i = 0; i < 48; ++i) job.push_back(tariffLine("NY Tariff One Sec. 1"));
  // The separator is written at the foot of the old page before the break, so the new page has an
  // empty line of its own between the repeated column heads and ShoreForward.
  job = job + std::vector<std::string>{"",
                                       "\f",
                                       "  REPORT ON: New York  (continued)",
                                       "  Product Name              Tariff Name and Section Number",
                                       "  " + rule("-", 24) + "  " + rule("-", 50),
                                       "",
                                       productLine("ShoreForward", "NY Tariff Two Sec. 2"),
                                       "\f"};
  ASSERT_EQ(r.printer.jobs().size(), 1u);
  EXPECT_EQ(r.printer.jobs()[0], crlf(job));
  EXPECT_EQ(r.face.screens().at(3), noticeScreen(kPrinterNotice));
}

}  // namespace
}  // namespace ona::testing
