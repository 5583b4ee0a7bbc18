// Menu item 5 end to end on the scripted screen: every state's references grouped by
// service, on the three destinations, with the screen's own count rule, the printer's
// continuation header and the progress line of the file form.
#include <gtest/gtest.h>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

using platform::ScriptedFace;

const std::string kEndPrompt =
    "      -press Q to quit program, any other key to return to the main menu-";
const std::string kPausePrompt =
    "         ----press M to return to Menu, any other key to continue----";
const std::string kNotice = "            Output Is Being Written to File Named  `REPORT.OUT'";
const std::string kStateRule = "  -----------------";

const std::string kLongTariff = "NY Long Tariff " + std::string(45, 'L') + "TAIL!";

void writeData(ScriptedRun& r, const std::vector<std::string>& detail) {
  r.dir.writeLines("MASTER.TR", {
                                    "NY:001 NY Tariff One Sec. 1",
                                    "NY:002 NY Tariff Two Sec. 2",
                                    "NY:003 NY Tariff Three Sec. 3",
                                    "NY:004 " + kLongTariff,
                                    "PA:001 PA Tariff One Sec. 1",
                                    "CT:001 CT Tariff One Sec. 1",
                                });
  r.dir.writeLines("MASTER.SVC",
                   {
                       serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"),
                       serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward"),
                       serviceLine("3030", "Voice Mail BSE", "BSE", "R", "ShoreMail"),
                   });
  std::vector<std::string> lines = {headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91")};
  lines.insert(lines.end(), detail.begin(), detail.end());
  r.dir.writeLines("DETAIL.TR", lines);
}

std::vector<std::string> heading(const std::string& unit) {
  return {"",
          "             Holding Company Name: Meridian Holdings   ",
          "",
          "    Company Name: Lakeshore Bell              Status Date: 09/30/91   ",
          "",
          "           REFERENCES FOR ALL STATES, ALL PRODUCTS",
          "",
          "  Product Name              Tariff Name and Section Number",
          "  " + rule(unit, 24) + "  " + rule(unit, 50)};
}

// The heading as the screen shows it: single-line rules, trailing blanks not seen.
std::vector<std::string> screenHeading() {
  auto rows = heading("─");
  for (auto& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

std::vector<std::string> times(int n, const std::string& line) {
  return std::vector<std::string>(n, line);
}

TEST(AllStatesReport, FileHoldsEveryStateWithItsServiceGroups) {
  ScriptedRun r;
  writeData(r, {
                   "TREF 1010 001",  // before any state: passed over
                   "AREA NY New York",
                   "TREF 1010 001 002 003 004",  // right after the state: no empty line
                   "TREF 1010 001 002",          // same service: continues the group
                   "TREF 2020 001",              // B
                   "TREF 1010 002",              // A again: a group of its own
                   "TREF 1010 000 001",          // slot 1 empty: nothing, group kept
                   "TREF 1010 003", "AREA PA Pennsylvania",
                   "TREF 1010 001",  // same service as the state before: a new group
                   "AREA NJ New Jersey",
                   "AREA CT Connecticut",  // directly after an "AREA": nothing under NJ
                   "junk line",
                   "TREF 2020 001",      // after a line of another tag: empty line first
                   "TREF 9999 001 7X7",  // unknown service and unknown tariff
                   "AREA ZZ Last Area",  // the file's last line: nothing written
               });
  r.dir.write("REPORT.OUT", "an earlier report");
  r.face.keys("5");
  r.face.keys("3");
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
  const auto expected =
      heading("-") + std::vector<std::string>{
                         "",
                         "  New York",
                         kStateRule,
                         productLine("ShoreLine Basic", "NY Tariff One Sec. 1"),
                         tariffLine("NY Tariff Two Sec. 2"),
                         tariffLine("NY Tariff Three Sec. 3"),
                         tariffLine(kLongTariff.substr(0, 50)),
                         tariffLine("NY Tariff One Sec. 1"),
                         tariffLine("NY Tariff Two Sec. 2"),
                         "",
                         productLine("ShoreForward", "NY Tariff One Sec. 1"),
                         "",
                         productLine("ShoreLine Basic", "NY Tariff Two Sec. 2"),
                         tariffLine("NY Tariff Three Sec. 3"),
                         "",
                         "  Pennsylvania",
                         kStateRule,
                         productLine("ShoreLine Basic", "PA Tariff One Sec. 1"),
                         "",
                         "  New Jersey",
                         kStateRule,
                         "",
                         "  Connecticut",
                         kStateRule,
                         "",
                         productLine("ShoreForward", "CT Tariff One Sec. 1"),
                         "",
                         productLine("*UNKNOWN SERVICE 9999*", "CT Tariff One Sec. 1"),
                         tariffLine("*UNKNOWN TARIFF 7X7 FOR CT*"),
                     };
  EXPECT_EQ(r.dir.read("REPORT.OUT"), crlf(expected));
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[2], screen({"",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                kNotice,
                                "",
                                "",
                                std::string(29, ' ') + " PROCESSING  COMPLETE",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                kEndPrompt}));
}

// A tariff code names the tariff of the state it is under: its line is made again in the
// next state, and again when a state comes back; a code that is not three digits, and an
// unknown one, give the notice of their own state.
TEST(AllStatesReport, FileNamesEachCodeByTheStateItIsUnder) {
  ScriptedRun r;
  writeData(r, {
                   "AREA NY New York",
                   "TREF 1010 002 001",
                   "TREF 1010 005  01",
                   "AREA PA Pennsylvania",
                   "TREF 1010 005 001 005",
                   "AREA NY New York",
                   "TREF 1010 002 001",
               });
  r.face.keys("5");
  r.face.keys("3");
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
  const auto state = [](const std::string& name) {
    return std::vector<std::string>{"", "  " + name, kStateRule};
  };
  const auto expected = heading("-") + state("New York") +
                        std::vector<std::string>{
                            productLine("ShoreLine Basic", "NY Tariff Two Sec. 2"),
                            tariffLine("NY Tariff One Sec. 1"),
                            tariffLine("*UNKNOWN TARIFF 005 FOR NY*"),
                            tariffLine("*UNKNOWN TARIFF  01 FOR NY*"),
                        } +
                        state("Pennsylvania") +
                        std::vector<std::string>{
                            productLine("ShoreLine Basic", "*UNKNOWN TARIFF 005 FOR PA*"),
                            tariffLine("PA Tariff One Sec. 1"),
                            tariffLine("*UNKNOWN TARIFF 005 FOR PA*"),
                        } +
                        state("New York") +
                        std::vector<std::string>{
                            productLine("ShoreLine Basic", "NY Tariff Two Sec. 2"),
                            tariffLine("NY Tariff One Sec. 1"),
                        };
  EXPECT_EQ(r.dir.read("REPORT.OUT"), crlf(expected));
}

// A scripted face that also keeps every distinct screen the program shows between the
// waits, so the progress line of the file form can be followed.
class WatchingFace : public ScriptedFace {
 public:
  void screenChanged(const text::ScreenModel& model) override {
    ScriptedFace::screenChanged(model);
    std::string shown = model.dump();
    if (shown.find("Output Is Being Written") == std::string::npos) return;
    if (shown.find(kEndPrompt) != std::string::npos) return;
    if (shown_.empty() || shown_.back() != shown) shown_.push_back(std::move(shown));
  }
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::vector<std::string> shown_;
};

TEST(AllStatesReport, FileProgressLineKeepsTheTailOfALongerName) {
  ScriptedRun r;
  writeData(r, {"AREA NC North Carolina West", "TREF 1010 001", "AREA OH Ohio", "TREF 1010 001",
                "AREA TX Texas"});
  WatchingFace face;
  platform::Console console{face};
  platform::Platform platform{console, r.printer, r.shell, r.files, r.dir.path()};
  face.keys("5");
  face.keys("3");
  face.keys("q");
  EXPECT_EQ(menu::runProgram(platform).status, 0);
  const std::string blank29(29, ' ');
  const auto at13 = [&](const std::string& row13) {
    return screen({"", "", "", "", "", "", "", "", "", kNotice, "", "", row13});
  };
  const std::string tail = std::string(60, ' ') + "st";  // columns 61-62 of the long name
  EXPECT_EQ(face.shown(), (std::vector<std::string>{
                              at13(""),
                              at13(blank29 + "Processing:   North Carolina West"),
                              at13(tail),
                              at13(blank29 + pad("Processing:   Ohio", 31) + "st"),
                              at13(tail),
                              at13(blank29 + pad("Processing:   Texas", 31) + "st"),
                              at13(blank29 + " PROCESSING  COMPLETE"),
                          }));
}

TEST(AllStatesReport, ScreenPausesWhenTheDirectAdditionTakesTheCountTo26) {
  ScriptedRun r;
  const std::string area = pad("AREA NY New York", 27);  // the name with its blanks
  writeData(r, std::vector<std::string>{area, "TREF 1010 001"} + times(5, "TREF 1010 002") +
                   std::vector<std::string>{"TREF 2020 003"});
  r.face.keys("5");
  r.face.keys("1");
  r.face.key(ScriptedFace::scanKey(77));  // a cursor key goes on
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 4u);
  // Count 12 after the state, 14 after the first record, 24 after five continuations;
  // the empty line makes 25 unchecked and the record's own count 26 pauses.
  EXPECT_EQ(screens[2],
            screen(screenHeading() +
                   std::vector<std::string>{
                       "", "  New York", kStateRule,
                       trimmed(productLine("ShoreLine Basic", "NY Tariff One Sec. 1"))} +
                   times(5, trimmed(tariffLine("NY Tariff Two Sec. 2"))) +
                   std::vector<std::string>{"", "", "", "", kPausePrompt}));
  EXPECT_EQ(screens[3], screen({"",
                                "  New York           (contd.)",
                                trimmed(productLine("ShoreForward", "NY Tariff Three Sec. 3")),
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                kEndPrompt}));
}

TEST(AllStatesReport, SevenStatesWithoutReferencesPauseAfterTheSixthEmptyLine) {
  ScriptedRun r;
  writeData(r, {"AREA S1 State One", "AREA S2 State Two", "AREA S3 State Three",
                "AREA S4 State Four", "AREA S5 State Five", "AREA S6 State Six",
                "AREA S7 State Seven"});  // the last line: nothing of it is written
  r.face.keys("5");
  r.face.keys("1");
  r.face.keys(" ");
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 4u);
  // The sixth state's empty line stands on row 25 and its line end scrolls the screen
  // up one row; the prompt then goes on row 23, over the fifth state's rule.
  std::vector<std::string> rows = screenHeading();
  for (const char* name : {"State One", "State Two", "State Three", "State Four"}) {
    rows = rows + std::vector<std::string>{"", std::string("  ") + name, kStateRule};
  }
  rows = rows + std::vector<std::string>{"", "  State Five", kPausePrompt};
  rows.erase(rows.begin());
  EXPECT_EQ(screens[2], screen(rows));
  // The new page names the sixth state twice: in the "(contd.)" line and its own.
  EXPECT_EQ(screens[3], screen({"",
                                "  State Six(contd.)",
                                "  State Six",
                                kStateRule,
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                kEndPrompt}));
}

TEST(AllStatesReport, PrinterBreaksWithTheAllStatesContinuationHeader) {
  ScriptedRun r;
  writeData(
      r,
      std::vector<std::string>{"AREA NY New York", "TREF 1010 001 002 003 004", "TREF 2020 001"} +
          times(40, "TREF 2020 002") +
          std::vector<std::string>{"TREF 3030 003", "AREA PA Pennsylvania", "TREF 1010 001"} +
          times(48, "TREF 1010 001") + std::vector<std::string>{"AREA NJ New Jersey", ""});
  r.face.keys("5");
  r.face.keys("2");
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
  const std::vector<std::string> continuation = {
      "\f", "    REFERENCES FOR ALL STATES, ALL PRODUCTS  (continued)",
      "  Product Name              Tariff Name and Section Number",
      "  ------------------------  --------------------------------------------------", ""};
  // Counts: 9 after the heading, 12 after the state, 16 after the first record, 18 after
  // the second, 58 after the forty continuations; the empty line before ShoreMail is
  // line 59 and breaks the sheet. The second break comes at 118, the count of New
  // Jersey's empty line, so the new sheet names that state twice.
  const auto job =
      heading("-") +
      std::vector<std::string>{"",
                               "  New York",
                               kStateRule,
                               productLine("ShoreLine Basic", "NY Tariff One Sec. 1"),
                               tariffLine("NY Tariff Two Sec. 2"),
                               tariffLine("NY Tariff Three Sec. 3"),
                               tariffLine(kLongTariff.substr(0, 50)),
                               "",
                               productLine("ShoreForward", "NY Tariff One Sec. 1")} +
      times(40, tariffLine("NY Tariff Two Sec. 2")) + std::vector<std::string>{""} + continuation +
      std::vector<std::string>{"   New York (contd.)"} +
      std::vector<std::string>{productLine("ShoreMail", "NY Tariff Three Sec. 3"), "",
                               "  Pennsylvania", kStateRule,
                               productLine("ShoreLine Basic", "PA Tariff One Sec. 1")} +
      times(48, tariffLine("PA Tariff One Sec. 1")) + std::vector<std::string>{""} + continuation +
      std::vector<std::string>{"   New Jersey (contd.)", "  New Jersey", kStateRule, "\f"};
  ASSERT_EQ(r.printer.jobs().size(), 1u);
  EXPECT_EQ(r.printer.jobs()[0], crlf(job));
  const auto screens = r.face.screens();
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[2],
            rowsAt({{10, "                        Output Is Sent to Printer"}, {23, kEndPrompt}}));
}

}  // namespace
}  // namespace ona::testing
