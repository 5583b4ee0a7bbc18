// What every report does on the printer and around it on the screen: the notice that
// stands while the job prints, data bytes printed as their characters, and failure
// messages broken between words.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/system_printer.h"
#include "support/scripted_run.h"

namespace ona::testing {
namespace {

using platform::ScriptedFace;

const std::string kEndPrompt =
    "      -press Q to quit program, any other key to return to the main menu-";
const std::string kPrinterNotice = "                        Output Is Sent to Printer";

TEST(PrinterOutput, TheScreenIsUpToDateWhenTheJobGoesToTheSpooler) {
  struct Case {
    std::string name;
    std::function<void(ScriptedRun&)> script;  // up to the output option menu
    std::string screen;                        // what the user sees while the job prints
  };
  const std::string notice = rowsAt({{10, kPrinterNotice}});
  const std::vector<Case> cases = {
      {"service report",
       [](ScriptedRun& r) {
         r.face.keys("2");
         r.face.line("1010");
       },
       notice},
      {"state report",
       [](ScriptedRun& r) {
         r.face.keys("3");
         r.face.line("NY");
       },
       notice},
      {"service-in-state report",
       [](ScriptedRun& r) {
         r.face.keys("4");
         r.face.line("NY");
         r.face.line("1010");
       },
       notice},
      {"all-states report", [](ScriptedRun& r) { r.face.keys("5"); }, notice},
      // Its closing form feed is printed although the report had nothing to announce.
      {"state report whose state has gone from the detail file",
       [](ScriptedRun& r) {
         r.face.keys("3");
         r.face.line("NY");
         r.face.then([&r] {
           r.dir.writeLines("DETAIL.TR",
                            {headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
                             "AREA PA Pennsylvania"});
         });
       },
       screen({})},
  };
  for (const Case& c : cases) {
    ScriptedRun r;
    r.writeDefaultData();
    std::vector<std::string> seenWhilePrinting;
    r.printer.whenJobFinished([&] {
      const auto shown = r.face.shownScreens();
      seenWhilePrinting.push_back(shown.empty() ? "(nothing shown)" : shown.back());
      EXPECT_EQ(r.console.screen().dump(), c.screen) << c.name;
    });
    c.script(r);
    r.face.keys("2");
    r.face.keys("q");
    EXPECT_EQ(r.run().status, 0) << c.name;
    EXPECT_EQ(seenWhilePrinting, std::vector<std::string>{c.screen}) << c.name;
  }
}

// Data whose names hold tabs and form feeds, with a state block that fills the first
// sheet: 49 references of one service, then one of another that starts a new sheet.
void writeControlByteData(ScriptedRun& r) {
  r.dir.writeLines("MASTER.TR", {"NY:001 Tariff\tOne\fSec. 1", "NY:002 NY Tariff Two Sec. 2"});
  r.dir.writeLines("MASTER.SVC",
                   {
                       serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "Shore\fLine\tBasic"),
                       serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward"),
                   });
  std::vector<std::string> detail = {
      headerLine("Meridian\tHoldings", " Lake\fshore Bell", "09/30/91"), "AREA NY New\fYork\t"};
  for (int i = 0; i < 49; ++i) detail.push_back("TREF 1010 001");
  detail.push_back("TREF 2020 002");
  r.dir.writeLines("DETAIL.TR", detail);
}

// The state report's lines for that data (code page 437), with "\f" lines where the
// printer breaks the sheet.
std::vector<std::string> controlByteReport(bool paged) {
  std::vector<std::string> lines = {
      "",
      "             Holding Company Name: " + pad("Meridian\tHoldings", 20),
      "",
      "                    REPORT ON STATE: " + pad("New\fYork\t", 20),
      "",
      "    Company Name: " + pad("Lake\fshore Bell", 20) + "        Status Date: 09/30/91   ",
      "",
      "  Product Name              Tariff Name and Section Number",
      "  " + rule("-", 24) + "  " + rule("-", 50),
      "",
      productLine("Shore\fLine\tBasic", "Tariff\tOne\fSec. 1")};
  for (int i = 0; i < 48; ++i) lines.push_back(tariffLine("Tariff\tOne\fSec. 1"));
  lines.push_back("");
  if (paged) {
    lines = lines +
            std::vector<std::string>{"\f", "  REPORT ON: New\fYork\t  (continued)",
                                     "  Product Name              Tariff Name and Section Number",
                                     "  " + rule("-", 24) + "  " + rule("-", 50), ""};
  }
  lines.push_back(productLine("ShoreForward", "NY Tariff Two Sec. 2"));
  if (paged) lines.push_back("\f");
  return lines;
}

// A line of data text as printed: tab and form feed as their code page 437 characters.
std::string glyphs(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\t') {
      out += "○";
    } else if (c == '\f') {
      out += "♀";
    } else {
      out += c;
    }
  }
  return out;
}

TEST(PrinterOutput, ControlBytesOfTheDataArePrintedAsCharactersAndKeptInTheFile) {
  // The print job as the spooler gets it.
  {
    ScriptedRun r;
    writeControlByteData(r);
    TempDir spool;
    const EnvironmentVariable command("ONA_PRINTER",
                                      "cat > '" + (spool.path() / "job").string() + "'");
    platform::SystemPrinter printer;
    platform::Platform withSpooler{r.console, printer, r.shell, r.files, r.dir.path()};
    r.face.keys("3");
    r.face.line("NY");
    r.face.keys("2");
    r.face.keys("q");
    EXPECT_EQ(menu::runProgram(withSpooler).status, 0);
    std::string sent;
    for (const std::string& line : controlByteReport(true)) {
      sent += (line == "\f" ? line : glyphs(line)) + "\r\n";
    }
    sent.resize(sent.size() - 2);  // nothing after the closing form feed
    EXPECT_EQ(spool.read("job"), sent);
    EXPECT_EQ(r.face.screens().back(), rowsAt({{10, kPrinterNotice}, {23, kEndPrompt}}));
  }
  // REPORT.OUT keeps the bytes as they were read.
  {
    ScriptedRun r;
    writeControlByteData(r);
    r.face.keys("3");
    r.face.line("NY");
    r.face.keys("3");
    r.face.keys("q");
    EXPECT_EQ(r.run().status, 0);
    EXPECT_EQ(r.dir.read("REPORT.OUT"), crlf(controlByteReport(false)));
  }
}

TEST(PrinterOutput, LongFailureMessagesBreakBetweenWords) {
  struct Case {
    std::string name;
    std::function<void(ScriptedRun&)> setUp;
    std::string choice;
    std::string screen;  // under the end prompt
  };
  const std::vector<Case> cases = {
      {"printer",
       [](ScriptedRun& r) {
         r.printer.failNextJob(
             "Printing failed: \"lp -d office -o lpi=7\" exited with status 1: lp: Error - The "
             "printer or class does not exist. Check the queue name and try again.");
       },
       "2",
       rowsAt(
           {{10, kPrinterNotice},
            {15, "   Printing failed: \"lp -d office -o lpi=7\" exited with status 1: lp: Error -"},
            {16, "   The printer or class does not exist. Check the queue name and try again."},
            {23, kEndPrompt}})},
      {"REPORT.OUT", [](ScriptedRun& r) { r.dir.makeDirectory("REPORT.OUT"); }, "3",
       rowsAt(
           {{10, "                 Output Is Sent to File Named  `REPORT.OUT'"},
            {15, "   REPORT.OUT was not written: Is a directory; an earlier REPORT.OUT is left as"},
            {16, "   it was."},
            {23, kEndPrompt}})},
  };
  for (const Case& c : cases) {
    ScriptedRun r;
    r.writeDefaultData();
    c.setUp(r);
    r.face.keys("2");
    r.face.line("1010");
    r.face.keys(c.choice);
    r.face.keys("q");
    EXPECT_EQ(r.run().status, 0) << c.name;
    EXPECT_EQ(r.face.screens().back(), c.screen) << c.name;
  }
}

// A message of more rows than there are above the end prompt: it is shown up to row 22,
// its last row ending with a whole word, and the rest is left out.
TEST(PrinterOutput, AFailureMessageLongerThanTheRowsLeftEndsWithAWholeWord) {
  // 70 words of 10 characters: 7 to a row of 77 columns, so 10 rows.
  std::string message;
  std::vector<std::pair<int, std::string>> rows = {{10, kPrinterNotice}, {23, kEndPrompt}};
  for (int word = 1; word <= 70; ++word) {
    const std::string text =
        "word" + std::string(6 - std::to_string(word).size(), '0') + std::to_string(word);
    message += (word == 1 ? "" : " ") + text;
    const int row = 15 + (word - 1) / 7;
    if (row > 22) continue;
    if ((word - 1) % 7 == 0) rows.emplace_back(row, "  ");
    rows.back().second += " " + text;
  }
  ScriptedRun r;
  r.writeDefaultData();
  r.printer.failNextJob(message);
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("2");
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(r.face.screens().back(), rowsAt(rows));
}

}  // namespace
}  // namespace ona::testing
