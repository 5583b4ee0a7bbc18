// Menu item 4 end to end on the scripted screen: one service's tariffs in one state's
// block, its twelve-line heading, the no-tariff notice and the file notice's pause.
#include <gtest/gtest.h>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

using platform::ScriptedFace;

const std::string kEndPrompt =
    "      -press Q to quit program, any other key to return to the main menu-";
const std::string kFileNotice = "                 Output Is Sent to File Named  `REPORT.OUT'";
const std::string kPrinterNotice = "                        Output Is Sent to Printer";

// 15 + 45 + 5 = 65 characters. The 50-wide tariff field keeps the first 15 and 35 of the L's, so
// TAIL! must not show up in a report.
const std::string kLongTariff = "NY Long Tariff " + std::string(45, 'L') + "TAIL!";
// The company name carries a leading blank here, while the expected headings show it without one.
const std::string kHeaderLine = headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91");

// The detail argument holds only the lines after the header, which is put in front here. Tariff
// number 001 exists for both NY and PA under different names, so a lookup under the wrong state
// changes the text.
void writeData(const DataDir& dir, const std::vector<std::string>& detail) {
  dir.writeLines("MASTER.TR", {
                                  "NY:001 NY Tariff One Sec. 1",
                                  "NY:002 NY Tariff Two Sec. 2",
                                  "NY:003 NY Tariff Three Sec. 3",
                                  "NY:004 " + kLongTariff,
                                  "PA:001 PA Tariff One Sec. 1",
                              });
  dir.writeLines("MASTER.SVC",
                 {
                     serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"),
                     serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward"),
                 });
  std::vector<std::string> lines = {kHeaderLine};
  lines.insert(lines.end(), detail.begin(), detail.end());
  dir.writeLines("DETAIL.TR", lines);
}

// The unit is the character the rule is made of: "-" on paper and in the file, "─" on the screen.
// Trailing blanks are part of the expected text, because the printer and file checks compare whole
// lines; reportScreen trims them for the screen.
std::vector<std::string> heading(const std::string& unit) {
  return {"             Holding Company Name: Meridian Holdings   ",
          "",
          "    Company Name: Lakeshore Bell              Status Date: 09/30/91   ",
          "",
          std::string(32, ' ') + "New York",
          "",
          "                 Tariff References for ONA Service Code # 1010    ",
          "",
          "                     PRODUCT NAME:  " + pad("ShoreLine Basic", 24),
          "                   [ Generic Name:  " + pad("Circuit Sw Line BSA", 24) + " ]",
          std::string(13, ' ') + rule(unit, 50) + " ",
          ""};
}

// The name starts at offset 17. The long tariff is passed in already cut to the 50 columns of the
// field.
std::string tariffRowLine(const std::string& tariff) {
  return std::string(17, ' ') + pad(tariff, 50);
}

// The rows as the screen shows them, from row 2, with the end prompt on row 23.
std::string reportScreen(std::vector<std::string> rows) {
  // The rows are taken by value because they are trimmed and extended here.
  for (auto& row : rows) row = trimmed(row);
  rows.insert(rows.begin(), "");
  // Fills up to row 22 so that the prompt lands on row 23: 12 heading rows and 5 tariff rows after
  // the empty first one make 18, and 4 empty rows follow. Rows beyond 22 would be dropped without
  // a word, so a longer expected page cannot be checked this way.
  rows.resize(22);
  rows.push_back(kEndPrompt);
  return screen(rows);
}

// An empty notice leaves just the end prompt, which is how a run that announces nothing is
// expected to look.
std::string noticeScreen(const std::string& notice) {
  return rowsAt({{10, notice}, {23, kEndPrompt}});
}

// Menu item 4 for New York and service 1010 to one destination, "q" at the end prompt.
void script(ScriptedFace& face, const std::string& choice) {
  // Input is queued in the order the program asks for it: menu item, state, service, destination,
  // end prompt. The state is typed in lower case although the data has "NY", so each test using
  // this script also relies on case being ignored.
  face.keys("4");
  face.line("ny");
  face.line("1010");
  face.keys(choice);
  face.keys("q");
}

TEST(ServiceInStateReport, TariffLinesOfTheServiceInTheStatesFirstBlock) {
  const std::vector<std::string> detail = {
      "AREA PA Pennsylvania",
      "TREF 1010 001",  // another state
      "AREA NY New York",
      "TREF 2020 001",              // another service
      "TREF 1010 001 002 003 004",  // four lines
      "TREF 1010 000 001",          // slot 1 empty: nothing
      "TREF 1010 002     003",      // slot 2 empty: one line
      "junk line",                  // ends the block
      "TREF 1010 003",
      "AREA NY New York Again",  // a second block of the state: never read
      "TREF 1010 003",
  };
  // The first four lines come from the record with slots 001 to 004, the fifth from the one whose
  // second slot is empty. Nothing from the other records may appear.
  const std::vector<std::string> lines = {
      tariffRowLine("NY Tariff One Sec. 1"), tariffRowLine("NY Tariff Two Sec. 2"),
      tariffRowLine("NY Tariff Three Sec. 3"), tariffRowLine(kLongTariff.substr(0, 50)),
      tariffRowLine("NY Tariff Two Sec. 2")};
  auto printed = heading("-");
  printed.insert(printed.end(), lines.begin(), lines.end());
  for (const char* choice : {"1", "2", "3"}) {
    SCOPED_TRACE(choice);
    ScriptedRun r;
    writeData(r.dir, detail);
    // An earlier report makes it visible if a destination other than the file touches REPORT.OUT.
    r.dir.write("REPORT.OUT", "an earlier report");
    script(r.face, choice);
    EXPECT_EQ(r.run().status, 0);
    const auto screens = r.face.screens();
    ASSERT_EQ(screens.size(), 5u);
    const std::string c = choice;
    if (c == "1") {
      auto shown = heading("─");
      shown.insert(shown.end(), lines.begin(), lines.end());
      EXPECT_EQ(screens[4], reportScreen(shown));
    } else {
      EXPECT_EQ(screens[4], noticeScreen(c == "2" ? kPrinterNotice : kFileNotice));
    }
    if (c == "2") {
      // Only the print job ends with a form feed. It is taken off again below because the same
      // list serves the next round, where the file must not have it.
      printed.push_back("\f");
      EXPECT_EQ(r.printer.jobs(), std::vector<std::string>{crlf(printed)});
      printed.pop_back();
    } else {
      EXPECT_TRUE(r.printer.jobs().empty());
    }
    EXPECT_EQ(r.dir.read("REPORT.OUT"), c == "3" ? crlf(printed) : "an earlier report");
  }
}

TEST(ServiceInStateReport, NoTariffNoticeOnEveryDestination) {
  // The service's only record stands past a line of another tag: the block has ended.
  const std::vector<std::string> detail = {"AREA NY New York", "TREF 2020 001", "",
                                           "TREF 1010 001"};
  auto printed = heading("-");
  // On paper and in the file four empty lines precede the notice and it is indented by 9; the
  // screen places it differently, so its rows are built separately below.
  printed.insert(printed.end(),
                 {"", "", "", "", "         No effective tariff for this service in this state."});
  for (const char* choice : {"1", "2", "3"}) {
    SCOPED_TRACE(choice);
    ScriptedRun r;
    writeData(r.dir, detail);
    script(r.face, choice);
    EXPECT_EQ(r.run().status, 0);
    const auto screens = r.face.screens();
    ASSERT_EQ(screens.size(), 5u);
    const std::string c = choice;
    if (c == "1") {
      auto shown = heading("─");
      // Row 14 stays empty; the notice's text begins at column 17 of row 15.
      shown.insert(shown.end(), {"", std::string(16, ' ') +
                                         "No effective tariff for this service in this state."});
      EXPECT_EQ(screens[4], reportScreen(shown));
    } else if (c == "2") {
      printed.push_back("\f");
      EXPECT_EQ(r.printer.jobs(), std::vector<std::string>{crlf(printed)});
      printed.pop_back();
    } else {
      EXPECT_EQ(r.dir.read("REPORT.OUT"), crlf(printed));
    }
  }
}

TEST(ServiceInStateReport, StateOnTheLastLineOrGoneWritesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> detail;
    // Replaces the whole file without going through writeData, so it has to bring its own header
    // line. Empty means the data stays as it was.
    std::vector<std::string> changedTo;  // DETAIL.TR once the state is chosen, if changed
  };
  const Case cases[] = {
      {"the state on the file's last line", {"TREF 1010 001", "AREA NY New York"}, {}},
      {"the state gone since it was chosen",
       {"AREA NY New York", "TREF 1010 001"},
       {kHeaderLine, "AREA PA Pennsylvania", "TREF 1010 001"}},
  };
  for (const auto& c : cases) {
    for (const char* choice : {"1", "2", "3"}) {
      SCOPED_TRACE(std::string(c.what) + ", choice " + choice);
      ScriptedRun r;
      writeData(r.dir, c.detail);
      r.dir.write("REPORT.OUT", "an earlier report");
      r.face.keys("4");
      r.face.line("NY");
      // Queued between the two answers, so the file changes after the state was accepted and
      // before the service is typed. The lambda holds references to r and c, which both outlive
      // the run.
      if (!c.changedTo.empty()) r.face.then([&] { r.dir.writeLines("DETAIL.TR", c.changedTo); });
      r.face.line("1010");
      r.face.keys(choice);
      r.face.keys("q");
      EXPECT_EQ(r.run().status, 0);
      const auto screens = r.face.screens();
      ASSERT_EQ(screens.size(), 5u);
      // Not even the printer or file notice appears, whichever destination was chosen.
      EXPECT_EQ(screens[4], noticeScreen(""));
      EXPECT_EQ(r.dir.read("REPORT.OUT"), "an earlier report");
      if (std::string(choice) == "2") {
        // The closing form feed is still sent, so the job is not empty although the report has no
        // lines.
        EXPECT_EQ(r.printer.jobs(), std::vector<std::string>{"\f\r\n"});
      } else {
        EXPECT_TRUE(r.printer.jobs().empty());
      }
      EXPECT_EQ(r.face.sounds(), std::vector<std::string>{"pause 1"});  // the quit sequence
    }
  }
}

// Notes which files the directory holds whenever the program pauses.
class DirectoryAtPause : public ScriptedFace {
 public:
  // Keeps a reference, so the directory must outlive the face; the test declares it first.
  explicit DirectoryAtPause(const DataDir& dir) : dir_(dir) {}
  void pause(const text::ScreenModel& model, double seconds) override {
    // The base class still has to record the pause, or sounds() would miss it.
    ScriptedFace::pause(model, seconds);
    // One listing per pause, in order, so an index here matches the same entry in sounds() as long
    // as only pauses are recorded there.
    seen_.push_back(dir_.files());
  }
  const std::vector<std::vector<std::string>>& seen() const { return seen_; }

 private:
  const DataDir& dir_;
  std::vector<std::vector<std::string>> seen_;
};

TEST(ServiceInStateReport, FileNoticePausesBeforeTheReportFileIsCreated) {
  platform::MemoryFiles files;
  const MemoryDir dir(files);
  writeData(dir, {"AREA NY New York", "TREF 1010 001"});
  // The platform is assembled by hand so that this face, which lists the directory, takes the
  // place of the plain one.
  DirectoryAtPause face(dir);
  platform::Console console{face};
  platform::RecordingPrinter printer;
  platform::RecordingShell shell;
  platform::Platform platform{console, printer, shell, files, dir.path()};
  script(face, "3");
  EXPECT_EQ(menu::runProgram(platform).status, 0);
  // The first pause holds the file notice, the second belongs to the quit sequence.
  EXPECT_EQ(face.sounds(), (std::vector<std::string>{"pause 1.5", "pause 1"}));
  // At the pause the notice stands alone and nothing has been written yet.
  EXPECT_EQ(face.seen().at(0), (std::vector<std::string>{"DETAIL.TR", "MASTER.SVC", "MASTER.TR"}));
  EXPECT_EQ(face.screens().at(4), noticeScreen(kFileNotice));
  auto printed = heading("-");
  printed.push_back(tariffRowLine("NY Tariff One Sec. 1"));
  // Together with the listing at the first pause this fixes the order: notice, pause, then the
  // file.
  EXPECT_EQ(dir.read("REPORT.OUT"), crlf(printed));
}

}  // namespace
}  // namespace ona::testing
