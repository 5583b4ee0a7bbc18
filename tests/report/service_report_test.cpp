// Menu item 2 end to end on the scripted screen: the dialog, the output option menu,
// the report on the three destinations, its pauses, page breaks and closing prompts.
#include <gtest/gtest.h>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

using platform::ScriptedFace;

// Compared as a whole screen, so a shifted border or a changed blank fails the test as much as a
// wrong word.
const std::string kOutputMenu = screen({
    "",
    "",
    "                    ╔══════════════════════════════════════════╗",
    "                    ║                                          ║",
    "                    ║           OUTPUT OPTION MENU:            ║",
    "                    ║        ────────────────────────          ║",
    "                    ║                                          ║",
    "                    ║           1)  --  TO SCREEN              ║",
    "                    ║                                          ║",
    "                    ║           2)  --  TO PRINTER             ║",
    "                    ║                                          ║",
    "                    ║           3)  --  TO FILE ON DISK        ║",
    "                    ║                                          ║",
    "                    ║         [ 4)  --   terminate program ]   ║",
    "                    ║                                          ║",
    "                    ║                                          ║",
    "                    ║         CHOICE:  (select #)              ║",
    "                    ║                                          ║",
    "                    ║                                          ║",
    "                    ╚══════════════════════════════════════════╝",
});

const std::string kServiceDialog = screen({
    "",
    "",
    "",
    "",
    "",
    "                     SELECT 4-DIGIT ONA SERVICE CODE:",
    "                     --------------------------------",
    "",
    "       OTHER OPTIONS:",
    "        IF YOU WISH TO SEE A PAGED DISPLAY OF THE",
    "             ONA SERVICES AND ASSOCIATED CODES, ENTER      CODE",
    "",
    "        IF YOU WISH TO RETURN TO THE MAIN MENU, ENTER      MENU",
});

const std::string kEndPrompt =
    "      -press Q to quit program, any other key to return to the main menu-";
// Stands between two pages of a screen report; the end prompt follows the last one.
const std::string kPausePrompt =
    "         ----press M to return to Menu, any other key to continue----";

// A data set with `lines` references of service 1010: the first `inNewYork` under NY
// (tariff 001, two slots per record where possible), the rest under PA.
void writeReportData(ScriptedRun& r, int lines, int inNewYork) {
  // Number 001 is a different tariff under NY and under PA, so each report line shows which
  // state's block it was looked up for.
  r.dir.writeLines("MASTER.TR", {
                                    "NY:001 P.S.C. N.Y. No. 900 General Exchange Sec. 13.4",
                                    "NY:002 " + std::string(60, 'L') + "TAIL!",
                                    "PA:001 Pa. P.U.C. No. 12 Exchange Service Sec. 4",
                                });
  r.dir.writeLines("MASTER.SVC",
                   {
                       serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"),
                       serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward"),
                   });
  std::vector<std::string> detail = {headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
                                     "AREA NY New York"};
  // Each record has a single slot and so gives one report line. With 10 lines and 6 in New York,
  // this loop writes 6 records and the one below writes 4.
  for (int i = 0; i < inNewYork; ++i) detail.push_back("TREF 1010 001");
  detail.push_back("AREA PA Pennsylvania");
  // Counts on from inNewYork, so lines is the total of both states. When the two are equal, the PA
  // block stands there without a record.
  for (int i = inNewYork; i < lines; ++i) detail.push_back("TREF 1010 001");
  r.dir.writeLines("DETAIL.TR", detail);
}

std::vector<std::string> serviceHeader(const std::string& rule5, const std::string& rule50) {
  return {"",
          "         REPORT ON PRODUCT: " + pad("ShoreLine Basic", 24) + "         (BSA)",
          "            [ Generic Name: Circuit Sw Line BSA      ]",
          "",
          "             Holding Company Name: Meridian Holdings   ",
          "",
          "    Company Name: Lakeshore Bell              Status Date: 09/30/91   ",
          "",
          "         State    Tariff Name and Section Number",
          "         " + rule5 + "    " + rule50 + " "};
}

// n single-line rule characters, as the screen shows them.
std::string singleRule(int n) { return rule("─", n); }

// The header as the screen shows it: trailing blanks are not seen.
std::vector<std::string> screenHeader() {
  auto rows = serviceHeader(singleRule(5), singleRule(50));
  // For an empty row find_last_not_of returns npos, and adding 1 wraps it to 0, so erase(0) leaves
  // the row empty instead of throwing.
  for (auto& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

// Reference lines as written: the tariff name in its 52-wide field.
const std::string kNyLine =
    "           NY     " + pad("P.S.C. N.Y. No. 900 General Exchange Sec. 13.4", 52);
// 11 blanks, the state's 2 letters and 5 blanks put the tariff at offset 18, the same place where
// the long rule starts: 9 + 5 + 4. The padding to 52 counts in the file and the print job; the
// screen tests trim it.
const std::string kPaLine =
    "           PA     " + pad("Pa. P.U.C. No. 12 Exchange Service Sec. 4", 52);

TEST(ServiceReport, OutputMenuRedrawsOnInvalidKeysAndQuitsOnFour) {
  ScriptedRun r;
  r.writeDefaultData();
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("x");
  // A function key arrives as a scan code and not as a character, so it checks a second kind of
  // invalid key.
  r.face.key(ScriptedFace::scanKey(60));  // F2
  r.face.keys("4");
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  // The main menu, the service dialog, and the output menu three times: once at first and once
  // more after each invalid key. The 4 ends the program there, with no return to the main menu.
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[1], kServiceDialog);
  EXPECT_EQ(screens[2], kOutputMenu);
  EXPECT_EQ(screens[3], kOutputMenu);
  EXPECT_EQ(screens[4], kOutputMenu);
  EXPECT_EQ(r.face.sounds(), std::vector<std::string>{"pause 1"});  // the quit sequence
}

TEST(ServiceReport, ScreenPausesAfterTheTenthLineAndEndsOnAnEmptyPage) {
  ScriptedRun r;
  // Exactly one full first page, to see what happens when the report ends just as the page does.
  // The references run across both states, so a change of state must not start a new page.
  writeReportData(r, 10, 6);
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("1");
  // Any key but M continues from the pause, including one that has no character.
  r.face.key(ScriptedFace::scanKey(77));  // a cursor key goes on
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 5u);
  std::vector<std::string> first = screenHeader();
  for (int i = 0; i < 6; ++i) first.push_back(trimmed(kNyLine));
  for (int i = 0; i < 4; ++i) first.push_back(trimmed(kPaLine));
  // 10 heading rows, 10 lines and 2 empty rows make 22, so the pause prompt is on row 23, like the
  // end prompt.
  first.insert(first.end(), {"", "", kPausePrompt});
  EXPECT_EQ(screens[3], screen(first));
  // The count reached 18 on the last line: the end prompt stands on an empty page.
  EXPECT_EQ(screens[4], rowsAt({{23, kEndPrompt}}));
}

TEST(ServiceReport, LaterScreenPagesHoldEighteenLinesAndMReturnsToTheMenu) {
  ScriptedRun r;
  // 40 lines split into 10 on the first page and 18 on the second, which leaves 12 that must never
  // be shown once M is pressed.
  writeReportData(r, 40, 40);
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("1");
  r.face.keys(" ");  // after the first page
  r.face.keys("m");  // at the second pause
  r.face.keys("6");
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  // Main menu, service dialog, output menu, two pages, and the main menu again. A third page or an
  // end prompt would raise the count.
  ASSERT_EQ(screens.size(), 6u);
  std::vector<std::string> second = {""};
  for (int i = 0; i < 18; ++i) second.push_back(trimmed(kNyLine));
  // An empty first row, 18 lines and 3 empty rows again bring the prompt to row 23.
  second.insert(second.end(), {"", "", "", kPausePrompt});
  EXPECT_EQ(screens[4], screen(second));
  EXPECT_NE(screens[5].find("ONA TARIFF REFERENCE"), std::string::npos);
}

TEST(ServiceReport, FileHoldsTheWholeReportAndAMissedTariffIsNamed) {
  ScriptedRun r;
  // Supplies MASTER.SVC; the other two data files are overwritten below.
  r.writeDefaultData();
  r.dir.writeLines("MASTER.TR", {
                                    "NY:001 P.S.C. N.Y. No. 900 General Exchange Sec. 13.4",
                                    "NY:002 " + std::string(60, 'L') + "TAIL!",
                                    "PA:001 Pa. P.U.C. No. 12 Exchange Service Sec. 4",
                                });
  // Three records of service 1010 give lines: the first yields tariffs 001 and 002 and stops at
  // its empty third slot, 9X7 has no entry in MASTER.TR, and the last belongs to PA. The junk line
  // does not end the state's block here, as it does in the service-in-state report, so 9X7 is
  // still listed under NY.
  r.dir.writeLines("DETAIL.TR",
                   {headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
                    "TREF 1010 001",  // before any state: passed over
                    "AREA NY New York",
                    "TREF 1010 001 002     001",  // slot 3 empty ends it
                    "TREF 2020 001", "junk line", "TREF 1010 9X7", "AREA PA Pennsylvania",
                    "TREF 1010 000 001",  // slot 1 empty: nothing
                    "TREF 1010 001"});
  r.dir.write("REPORT.OUT", "an earlier report");
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("3");
  r.face.keys(" ");
  r.face.keys("6");
  EXPECT_EQ(r.run().status, 0);
  std::vector<std::string> expected = serviceHeader("-----", std::string(50, '-'));
  expected.push_back(kNyLine);
  // The name has 60 L's before TAIL!, and the field keeps 52 characters of it.
  expected.push_back("           NY     " + std::string(52, 'L').substr(0, 52));
  // A number missing from MASTER.TR still gets its line, naming the number and the state, so the
  // reference is not lost.
  expected.push_back("           NY     " + pad("*UNKNOWN TARIFF 9X7 FOR NY*", 52));
  expected.push_back(kPaLine);
  EXPECT_EQ(r.dir.read("REPORT.OUT"), crlf(expected));
  // The full listing also shows that no temporary file stays behind in the data directory.
  EXPECT_EQ(r.dir.files(),
            (std::vector<std::string>{"DETAIL.TR", "MASTER.SVC", "MASTER.TR", "REPORT.OUT"}));
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[3], rowsAt({{10, "                 Output Is Sent to File Named  `REPORT.OUT'"},
                                {23, kEndPrompt}}));
}

TEST(ServiceReport, NoTariffMessageOnEveryDestination) {
  for (const char* choice : {"1", "2", "3"}) {
    ScriptedRun r;
    r.writeDefaultData();
    r.face.keys("2");
    r.face.line("2020");
    r.face.keys(choice);
    r.face.keys("q");
    EXPECT_EQ(r.run().status, 0);
    std::vector<std::string> header = serviceHeader("-----", std::string(50, '-'));
    // The default data has no reference to 2020, so the heading must name this service, with its
    // own type in the brackets, although no line follows.
    header[1] = "         REPORT ON PRODUCT: " + pad("ShoreForward", 24) + "         (BSE)";
    header[2] = "            [ Generic Name: Call Forwarding BSE      ]";
    std::vector<std::string> printed = header;
    // Four empty lines stand before the message on paper and in the file.
    printed.insert(printed.end(),
                   {"", "", "", "", "            No effective tariff for this service."});
    if (std::string(choice) == "3") {
      EXPECT_EQ(r.dir.read("REPORT.OUT"), crlf(printed));
    } else if (std::string(choice) == "2") {
      printed.push_back("\f");
      ASSERT_EQ(r.printer.jobs().size(), 1u);
      EXPECT_EQ(r.printer.jobs()[0], crlf(printed));
    } else {
      const auto last = r.face.screens().back();
      // The line breaks on both sides make the message a row of its own, with the deeper
      // indentation it has on the screen.
      EXPECT_NE(last.find("\n                    No effective tariff for this service.\n"),
                std::string::npos)
          << last;
      // Row 1 is empty and row 2 starts with a blank, so the heading still stands above the
      // message.
      EXPECT_EQ(last.substr(0, 2), "\n ");
    }
  }
}

TEST(ServiceReport, PrinterBreaksThePageAfterTheFiftyFirstLine) {
  ScriptedRun r;
  // 51 lines for New York fill the first sheet, and the 2 for Pennsylvania have to come after the
  // break.
  writeReportData(r, 53, 51);
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("2");
  r.face.keys("x");
  r.face.keys("6");
  EXPECT_EQ(r.run().status, 0);
  std::vector<std::string> job = serviceHeader("-----", std::string(50, '-'));
  for (int i = 0; i < 51; ++i) job.push_back(kNyLine);
  // The continuation heading names New York although the next line is already PA: it goes by the
  // state of the lines before the break. The job then closes with a form feed of its own.
  job.insert(job.end(),
             {"\f", "  REPORT ON: New York  (continued)",
              "  Product Name              Tariff Name and Section Number",
              "  ------------------------  --------------------------------------------------", "",
              kPaLine, kPaLine, "\f"});
  ASSERT_EQ(r.printer.jobs().size(), 1u);
  EXPECT_EQ(r.printer.jobs()[0], crlf(job));
  // The page break is on paper only; the screen keeps the one notice for the whole job.
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[3],
            rowsAt({{10, "                        Output Is Sent to Printer"}, {23, kEndPrompt}}));
}

TEST(ServiceReport, FailedPrintJobIsReportedBeforeTheEndPrompt) {
  ScriptedRun r;
  r.writeDefaultData();
  r.printer.failNextJob("Printing failed: \"lp -o lpi=7\" exited with status 1: no printer");
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("2");
  r.face.keys("x");
  r.face.keys("6");
  r.run();
  // Screen 3 is the one with the end prompt. The x after it leads back to the main menu, so the
  // last screen would be the wrong one to look at.
  const auto last = r.face.screens().at(3);
  // Short enough for one row, so the message must appear unbroken, indented by 3.
  EXPECT_NE(last.find("\n   Printing failed: \"lp -o lpi=7\" exited with status 1: no printer\n"),
            std::string::npos)
      << last;
}

TEST(ServiceReport, TwoFileReportsLeaveTheSecondAndAFailedOneLeavesTheEarlier) {
  ScriptedRun r;
  r.writeDefaultData();
  // Both reports run in one session, with the blank at each end prompt leading back to the menu
  // for the next round.
  for (const char* code : {"2020", "1010"}) {
    r.face.keys("2");
    r.face.line(code);
    r.face.keys("3");
    r.face.keys(" ");
  }
  r.face.keys("6");
  r.run();
  const std::string second = r.dir.read("REPORT.OUT");
  EXPECT_NE(second.find("ShoreLine Basic"), std::string::npos);
  // The second report has to replace the first: appended text would still contain the first
  // product.
  EXPECT_EQ(second.find("ShoreForward"), std::string::npos);

  // REPORT.OUT that cannot be replaced (here a directory) stays as it was.
  ScriptedRun blocked;
  blocked.writeDefaultData();
  blocked.dir.makeDirectory("REPORT.OUT");
  // A file inside the directory shows that its contents survive the attempt as well.
  blocked.dir.write("REPORT.OUT/keep", "kept");
  blocked.face.keys("2");
  blocked.face.line("1010");
  blocked.face.keys("3");
  blocked.face.keys(" ");
  blocked.face.keys("6");
  blocked.run();
  EXPECT_EQ(blocked.dir.read("REPORT.OUT/keep"), "kept");
  // REPORT.OUT in this list is the directory itself; a leftover temporary file would be an extra
  // entry.
  EXPECT_EQ(blocked.dir.files(),
            (std::vector<std::string>{"DETAIL.TR", "MASTER.SVC", "MASTER.TR", "REPORT.OUT"}));
  const auto last = blocked.face.screens().at(3);
  // Checks the start of the message only, so the test does not depend on the reason given after
  // it.
  EXPECT_NE(last.find("   REPORT.OUT was not written: "), std::string::npos) << last;
}

TEST(ServiceReport, ReadOnlyDirectoryKeepsTheEarlierReport) {
  // In memory the user is an ordinary one, whom the directory's permissions bind.
  ScriptedRun r;
  r.writeDefaultData();
  r.dir.write("REPORT.OUT", "earlier");
  // 0555 takes write permission from everybody, so no file can be created or renamed in the
  // directory. It has to come after the data and the earlier report are written, since those need
  // the permission.
  r.memory.changePermissions(r.dir.path(), 0555);
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("3");
  r.face.keys(" ");
  r.face.keys("6");
  r.run();
  // Reading is still allowed, so both the program's data and this check remain reachable.
  EXPECT_EQ(r.dir.read("REPORT.OUT"), "earlier");
  EXPECT_NE(r.face.screens().at(3).find("REPORT.OUT was not written: Permission denied"),
            std::string::npos);
}

}  // namespace
}  // namespace ona::testing
