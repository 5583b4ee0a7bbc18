// The full data check: one small data set per kind of finding, each with exactly the
// lines it gives and the status it makes, and the program's own start-up on the same
// files as the judge of what stops it; one finding of a kind per line; the sample data,
// which checks clean; the summary.
#include "check/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

#include "support/scripted_run.h"

namespace ona::check {
namespace {

using testing::crlf;
using testing::headerLine;
using testing::pad;
using testing::serviceLine;

const std::vector<std::string> kTariffs = {"NY:001 New York Tariff One Sec. 1",
                                           "NY:002 New York Tariff Two Sec. 2",
                                           "PA:001 Pennsylvania Tariff One Sec. 3"};
const std::vector<std::string> kServices = {
    serviceLine("1010", "Generic One", "BSA", "N", "Product One"),
    serviceLine("2020", "Generic Two", "BSE", "R", "Product Two")};
const std::vector<std::string> kDetail = {headerLine("Holding", "Company", "09/30/91"),
                                          "AREA NY New York", "TREF 1010 001 002",
                                          "AREA PA Pennsylvania", "TREF 2020 001"};
// The tab and the form feed must pass without a finding in INTRO, although a tab in a master file
// is a warning. The clean case fails if the check holds INTRO to the rule of the masters.
const std::string kIntro = "Welcome\r\n\tTabs and form feeds\fare text\r\n";

// The by-value parameter is the working copy. The constants above are shared by the cases, so a
// change is made on a copy and handed back, and calls can be nested.
std::vector<std::string> with(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

std::vector<std::string> replaced(std::vector<std::string> lines, std::size_t line,
                                  const std::string& text) {
  // `line` counts from 1, as the findings do, so the number in a case is the number in its
  // expected text: replaced(kTariffs, 2, ...) writes index 1 and the finding says MASTER.TR:2. The
  // line must exist, since 0 or a number past the end would index outside the vector.
  lines[line - 1] = text;
  return lines;
}

std::vector<std::string> inserted(std::vector<std::string> lines, std::size_t line,
                                  const std::string& text) {
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line - 1), text);
  return lines;
}

// Nine good MASTER.TR lines of NY, then `tenth`.
std::vector<std::string> nineTariffsAnd(const std::vector<std::string>& more) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 9; ++i) lines.push_back("NY:00" + std::to_string(i) + " Tariff");
  // The lines passed in have to supply tariff PA:001, because kDetail still refers to it and these
  // nine lines are all NY's. "PA 001 x" does so even without its colon: it is loaded as state PA
  // with code 001, so the case gets the separator warning and nothing about DETAIL.TR.
  return with(lines, more);
}

// This is only the wording expected in a finding. Whether the program stops on those files is
// asked separately, by running it at the end of each case.
const std::string kWontStart = "the program will not start";

// Each finding's line, and its note after it.
std::vector<std::string> lines(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& finding : findings) {
    out.push_back(findingLine(finding));
    // `more` counts the further findings of the same kind on the same line, which have no entry of
    // their own. "TREF 2020 009 001 008 007" gives one Finding, for 009 at column 11, with `more`
    // at 2 for 008 and 007. It becomes two texts here: the finding, then the note at column 19,
    // where the first of the others stands.
    if (finding.more > 0) out.push_back(noteLine(finding));
  }
  return out;
}

// Each case lays its changes over the clean set and is judged in three ways: by the exact lines of
// the findings, by the pass or fail result with and without strict, and by whether the program
// starts on those files. A kind that stops the start-up but is not marked so in the table of
// kinds, or the reverse, fails on the last of these even when its text is right.
TEST(Check, EachFindingAsItsLineWithItsStatus) {
  // Expected columns count along the line as it stands in the file, even where the program cuts
  // it. A line of 600 characters is read as pieces starting at columns 1, 256 and 511. As a line
  // of no known kind it gives a finding at 1 and a note at 256 for 2 more; as a line too long it
  // gives a finding at 256, the first cut, and a note at 511 for 1 more.
  struct Case {
    // Printed with each failed expectation. The rows share the same EXPECT lines, so the name is
    // what tells which row failed.
    std::string name;
    // Files that differ from the clean set; nullopt: the file is not there.
    std::map<std::string, std::optional<std::string>> files;
    // The findings' lines, each followed by its note if it has one.
    std::vector<std::string> expected;
    int status;  // 1 when there is an error
    // The default lets a row leave this off. A row that sets it keeps the file in place and makes
    // a call on it fail, so the finding says "cannot read", where a file that is not there gives
    // "cannot open".
    std::optional<platform::FileFault> fault = std::nullopt;
  };
  // A hex escape takes in every hex digit that follows it, so some literals are split: "NO\x07"
  // and "E x\n" are separate because E would otherwise join the escape. Data with a NUL byte needs
  // an explicit length, or the string would end at the NUL. Byte counts in the texts include line
  // ends: after the Ctrl-Z in DETAIL.TR come the 13 characters of "TREF 2020 009" and CR LF, hence
  // 15.
  const std::vector<Case> cases = {
      {"clean files", {}, {}, 0},

      // MASTER.TR
      {"separator missing on line 2",
       {{"MASTER.TR", crlf(replaced(kTariffs, 2, "NY-002 x"))}},
       {"MASTER.TR:2:3: error: column 3 holds \"-\", not \":\": " + kWontStart +
        " (lines 1 to 9 must have it)"},
       1},
      {"empty line among the first nine",
       {{"MASTER.TR", crlf(inserted(kTariffs, 2, ""))}},
       {"MASTER.TR:2:1: error: the line ends before column 3, where \":\" belongs: " + kWontStart +
        " (lines 1 to 9 must have it)"},
       1},
      {"separator missing on line 10",
       {{"MASTER.TR", crlf(nineTariffsAnd({"PA 001 x"}))}},
       {"MASTER.TR:10:3: warning: column 3 holds \" \", not \":\"; start-up tests only lines 1 "
        "to 9, so the line is loaded as it stands (state \"PA\", tariff code \"001\")"},
       0},
      {"empty line after line 9",
       {{"MASTER.TR", crlf(nineTariffsAnd({"", "PA:001 x"}))}},
       {"MASTER.TR:10:1: warning: empty line: loaded as a tariff with no state or code, which "
        "no reference can name"},
       0},
      {"tariff code cut short",
       {{"MASTER.TR", crlf(with(kTariffs, {"PA:01"}))}},
       {"MASTER.TR:4:4: warning: the line ends inside the tariff code: \"01\" has 2 of its 3 "
        "characters; references name 3-character codes",
        "MASTER.TR:4:6: warning: the line ends before column 8: no tariff name (shown as "
        "blanks)"},
       0},
      {"column 7 not blank",
       {{"MASTER.TR", crlf(replaced(kTariffs, 1, "NY:001xNew York Tariff One"))}},
       {"MASTER.TR:1:7: warning: column 7 should be blank: the program skips it, so its \"x\" "
        "is never shown"},
       0},
      {"tariff name cut by the reports",
       {{"MASTER.TR", crlf(with(kTariffs, {"PA:002 " + pad("Pennsylvania", 50) + "Sec. 9"}))}},
       {"MASTER.TR:4:58: warning: the tariff name is longer than the reports show: they print "
        "its first 50 characters (52 in the service report)"},
       0},
      {"text after column 72",
       {{"MASTER.TR", crlf(with(kTariffs, {"PA:002 " + pad("Pennsylvania", 65) + "  more"}))}},
       {"MASTER.TR:4:75: warning: text after column 72 is never read"},
       0},
      {"tariff defined twice",
       {{"MASTER.TR", crlf(inserted(kTariffs, 3, "NY:001 Again"))}},
       {"MASTER.TR:3:1: warning: tariff NY:001 is defined again here; only the first "
        "definition, on line 1, is ever used"},
       0},
      {"tariff code that reads as 0",
       {{"MASTER.TR", crlf(with(kTariffs, {"PA:F01 F.C.C. No. 1"}))}},
       {"MASTER.TR:4:4: warning: tariff code \"F01\" reads as the number 0, and a reference "
        "slot that reads as 0 counts as empty: no reference can name this tariff"},
       0},
      {"a state's later lines the lookup never reaches",
       {{"MASTER.TR", crlf(with(kTariffs, {"PA:005 Pennsylvania", "NY:005 New York"}))},
        {"DETAIL.TR", crlf(replaced(kDetail, 3, "TREF 1010 001 002 005"))}},
       {"MASTER.TR:5:1: warning: state NY resumes here, apart from its first tariffs (line 1); "
        "the lookup meets its code under another state first (005: PA, line 4), so the "
        "reports never show this tariff",
        "DETAIL.TR:3:19: error: tariff NY:005 (MASTER.TR line 5) is never reached: the "
        "reports print tariff PA:005 (MASTER.TR line 4) in its place"},
       1},
      {"empty MASTER.TR",
       {{"MASTER.TR", ""}},
       {"MASTER.TR:1:1: error: MASTER.TR holds no lines: " + kWontStart},
       1},
      {"MASTER.TR missing",
       {{"MASTER.TR", std::nullopt}},
       {"MASTER.TR: error: cannot open: No such file or directory; " + kWontStart},
       1},
      {"MASTER.TR unreadable",
       {},
       {"MASTER.TR: error: cannot read: Input/output error; " + kWontStart},
       1,
       platform::FileFault::from(platform::FileCall::kRead, EIO).on("MASTER.TR")},

      // MASTER.SVC
      {"service separator missing on line 1",
       {{"MASTER.SVC", crlf(replaced(kServices, 1, "1010 Generic One"))}},
       {"MASTER.SVC:1:5: error: column 5 holds \" \", not \":\": " + kWontStart +
        " (lines 1 to 9 must have it)"},
       1},
      {"column 30 not blank",
       {{"MASTER.SVC",
         crlf(with(kServices, {"3030:" + pad("Generic Three", 24) + "xBSA N Product Three"}))}},
       {"MASTER.SVC:3:30: warning: column 30 should be blank: the program skips it, so its "
        "\"x\" is never shown"},
       0},
      {"national/regional flag neither N nor R",
       {{"MASTER.SVC",
         crlf(with(kServices, {serviceLine("3030", "Generic", "BSA", "X", "Product")}))}},
       {"MASTER.SVC:3:35: warning: the national/regional flag in column 35 is \"X\", not N or "
        "R; the code list shows it as it stands"},
       0},
      {"service line that ends early",
       {{"MASTER.SVC", crlf(with(kServices, {"3030:Generic Three"}))}},
       {"MASTER.SVC:3:19: warning: the line ends before column 31: no classification, "
        "national/regional flag or product name (shown as blanks)"},
       0},
      {"text after column 60",
       {{"MASTER.SVC", crlf(with(kServices, {serviceLine("3030", "Generic", "BSA", "N",
                                                         pad("Product", 24) + "more")}))}},
       {"MASTER.SVC:3:61: warning: text after column 60 is never read"},
       0},
      {"service code in small letters",
       {{"MASTER.SVC",
         crlf(with(kServices, {serviceLine("30a0", "Generic", "BSA", "N", "Product")}))}},
       {"MASTER.SVC:3:1: error: service code \"30a0\" has small letters: the service dialog "
        "upper-cases what is typed, so menu items 2 and 4 can never select it"},
       1},
      {"service codes no typed line gives",
       {{"MASTER.SVC", crlf(with(kServices, {serviceLine("CODE", "Generic", "BSA", "N", "Product"),
                                             serviceLine("MENU", "Generic", "BSA", "N", "Product"),
                                             serviceLine("\"100", "Generic", "BSA", "N", "Product"),
                                             serviceLine("1,\"0", "Generic", "BSA", "N", "Product"),
                                             serviceLine(" 1\"0", "Generic", "BSA", "N", "Product"),
                                             serviceLine("1\x01"
                                                         "00",
                                                         "Generic", "BSA", "N", "Product")}))}},
       {"MASTER.SVC:3:1: error: service code \"CODE\" cannot be typed at the service dialog's "
        "prompt: typed, it opens the code list, so menu items 2 and 4 can never select it",
        "MASTER.SVC:4:1: error: service code \"MENU\" cannot be typed at the service dialog's "
        "prompt: typed, it goes back to the main menu, so menu items 2 and 4 can never select it",
        "MASTER.SVC:5:1: error: service code \"\"100\" cannot be typed at the service dialog's "
        "prompt: the prompt takes a double quote at the start of an entry as the start of a "
        "quoted one, so menu items 2 and 4 can never select it",
        "MASTER.SVC:6:1: error: service code \"1,\"0\" cannot be typed at the service dialog's "
        "prompt: its comma ends the entry unless it is typed in double quotes, and its double "
        "quote would end them, so menu items 2 and 4 can never select it",
        "MASTER.SVC:7:1: error: service code \" 1\"0\" cannot be typed at the service dialog's "
        "prompt: its leading blank is dropped unless the entry is typed in double quotes, and its "
        "double quote would end them, so menu items 2 and 4 can never select it",
        "MASTER.SVC:8:1: error: service code \"1\\x0100\" cannot be typed at the service "
        "dialog's prompt: it holds the control byte 0x01, which no key types, so menu items 2 "
        "and 4 can never select it",
        "MASTER.SVC:8:2: warning: control byte 0x01 in the data: the screen and the printer show "
        "it as a code page 437 symbol"},
       1},
      // Typed in double quotes, or as they stand.
      {"service codes typed in quotes",
       {{"MASTER.SVC",
         crlf(with(kServices, {serviceLine(" 100", "Generic", "BSA", "N", "Product"),
                               serviceLine("1,00", "Generic", "BSA", "N", "Product"),
                               serviceLine("1\"0\"", "Generic", "BSA", "N", "Product"),
                               serviceLine("1\t00", "Generic", "BSA", "N", "Product"),
                               serviceLine("COD ", "Generic", "BSA", "N", "Product")}))}},
       {"MASTER.SVC:6:2: warning: control byte 0x09 (tab) in the data: the screen and the printer "
        "show it as a code page 437 symbol"},
       0},
      {"service defined twice",
       {{"MASTER.SVC", crlf(with(kServices, {serviceLine("1010", "Other", "BSA", "N", "Other")}))}},
       {"MASTER.SVC:3:1: warning: service 1010 is defined again here; only the first "
        "definition, on line 1, is ever used (the code list shows both)"},
       0},

      // DETAIL.TR
      {"header tag in small letters",
       {{"DETAIL.TR", crlf(replaced(kDetail, 1, "comp Holding"))}},
       {"DETAIL.TR:1:1: error: line 1 begins with \"comp\", not \"COMP\": " + kWontStart},
       1},
      {"empty DETAIL.TR",
       {{"DETAIL.TR", ""}},
       {"DETAIL.TR:1:1: error: DETAIL.TR has no first line: " + kWontStart},
       1},
      {"header line that ends early",
       {{"DETAIL.TR", crlf(replaced(kDetail, 1, "COMP Holding"))}},
       {"DETAIL.TR:1:13: warning: the line ends before column 26: no company name or status "
        "date (shown as blanks)"},
       0},
      {"no AREA line",
       {{"DETAIL.TR", crlf({kDetail[0], "TREF 1010 001"})}},
       {"DETAIL.TR: error: no AREA line: menu items 3 and 4 stop at \"* * * No States Listed "
        "in DETAIL.TR * * *\", and no report shows a reference",
        "DETAIL.TR:2:1: error: reference before the first AREA line: it belongs to no state, "
        "and the reports pass over it"},
       1},
      {"state listed twice",
       {{"DETAIL.TR", crlf(with(kDetail, {"AREA NY New York", "TREF 1010 001"}))}},
       {"DETAIL.TR:6:6: error: state NY is listed again here (first on line 2): menu items 3 "
        "and 4 read only its first block, items 2 and 5 read both"},
       1},
      {"state without tariffs",
       {{"DETAIL.TR", crlf(with(kDetail, {"AREA OH Ohio"}))}},
       {"DETAIL.TR:6:6: warning: state OH has no tariffs in MASTER.TR: every reference of it "
        "prints \"*UNKNOWN TARIFF ... FOR OH*\""},
       0},
      {"state code in small letters",
       {{"MASTER.TR", crlf(with(kTariffs, {"ny:001 New York"}))},
        {"DETAIL.TR", crlf(with(kDetail, {"AREA ny New York"}))}},
       {"DETAIL.TR:6:6: error: state code \"ny\" has small letters: the state dialog "
        "upper-cases what is typed, so menu items 3 and 4 can never select it"},
       1},
      {"state codes no typed line gives",
       {{"MASTER.TR", crlf(with(kTariffs, {"\x01Y:001 Tariff", "\"Y:001 Tariff"}))},
        {"DETAIL.TR",
         crlf(with(kDetail, {"AREA \x01Y Control", "TREF 1010 001", "AREA \"Y Quote"}))}},
       {"MASTER.TR:4:1: warning: control byte 0x01 in the data: the screen and the printer show it "
        "as a code page 437 symbol",
        "DETAIL.TR:6:6: warning: control byte 0x01 in the data: the screen and the printer show it "
        "as a code page 437 symbol",
        "DETAIL.TR:6:6: error: state code \"\\x01Y\" cannot be typed at the state dialog's "
        "prompt: it holds the control byte 0x01, which no key types, so menu items 3 and 4 can "
        "never select it",
        "DETAIL.TR:8:6: error: state code \"\"Y\" cannot be typed at the state dialog's prompt: "
        "the prompt takes a double quote at the start of an entry as the start of a quoted one, "
        "so menu items 3 and 4 can never select it"},
       1},
      {"state line without its name",
       {{"DETAIL.TR", crlf(replaced(kDetail, 4, "AREA PA"))}},
       {"DETAIL.TR:4:8: warning: the line ends before column 9: no state name (shown as "
        "blanks)"},
       0},
      {"reference before the first AREA line",
       {{"DETAIL.TR", crlf(inserted(kDetail, 2, "TREF 1010 001"))}},
       {"DETAIL.TR:2:1: error: reference before the first AREA line: it belongs to no "
        "state, and the reports pass over it"},
       1},
      {"unknown service",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 9999 001"}))}},
       {"DETAIL.TR:6:6: error: service 9999 is not in MASTER.SVC: menu items 3 and 5 print "
        "\"*UNKNOWN SERVICE 9999*\" for it, and items 2 and 4 never show it"},
       1},
      {"unknown tariff",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020 001 009"}))}},
       {"DETAIL.TR:6:15: error: tariff PA:009 is not in MASTER.TR: the reports print "
        "\"*UNKNOWN TARIFF 009 FOR PA*\" in its place"},
       1},
      {"tariff found under a later state",
       {{"MASTER.TR", crlf(with(kTariffs, {"PA:003 Pennsylvania Tariff Three"}))},
        {"DETAIL.TR", crlf(replaced(kDetail, 3, "TREF 1010 001 003"))}},
       {"DETAIL.TR:3:15: error: tariff NY:003 is not in MASTER.TR: the reports print tariff "
        "PA:003 (MASTER.TR line 4) in its place"},
       1},
      {"blank first slot",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020    "}))}},
       {"DETAIL.TR:6:11: warning: tariff slot 1 is blank: this line gives no reference in any "
        "report"},
       0},
      {"blank first slot before a tariff",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020     001"}))}},
       {"DETAIL.TR:6:11: warning: tariff slot 1 is blank: this line gives no reference in any "
        "report",
        "DETAIL.TR:6:15: error: tariff 001 in slot 2 is never shown: the reports end this "
        "line's tariffs at slot 1"},
       1},
      {"slot that reads as 0",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020 001 F03"}))}},
       {"DETAIL.TR:6:15: error: tariff slot 2 holds \"F03\", which reads as the number 0 and "
        "counts as empty: the reports end this line's tariffs before it"},
       1},
      {"slot of zeros",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020 001 000"}))}},
       {"DETAIL.TR:6:15: warning: tariff slot 2 holds \"000\", which reads as the number 0 and "
        "counts as empty: the reports end this line's tariffs before it"},
       0},
      {"filled slot after an empty one",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020 001     001"}))}},
       {"DETAIL.TR:6:19: error: tariff 001 in slot 3 is never shown: the reports end this "
        "line's tariffs at slot 2"},
       1},
      {"line that ends inside a slot",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020 001 01"}))}},
       {"DETAIL.TR:6:15: warning: the line ends inside tariff slot 2: \"01\" has 2 of its 3 "
        "characters",
        "DETAIL.TR:6:15: error: tariff PA:01 is not in MASTER.TR: the reports print "
        "\"*UNKNOWN TARIFF 01 FOR PA*\" in its place"},
       1},
      {"column 10 not blank",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020,001"}))}},
       {"DETAIL.TR:6:10: warning: column 10 should be blank: the program skips it, so its "
        "\",\" is never shown"},
       0},
      {"fifth tariff code",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020 001 001 001 001 001"}))}},
       {"DETAIL.TR:6:27: warning: text after column 25 is never read"},
       0},
      {"line of no known kind",
       {{"DETAIL.TR", crlf(inserted(kDetail, 4, "NOTE x"))}},
       {"DETAIL.TR:4:1: warning: line of no known kind (it begins with \"NOTE\", not AREA or "
        "TREF): the reports pass over it"},
       0},
      {"line of no known kind that ends a block for items 3 and 4",
       {{"DETAIL.TR", crlf(inserted(inserted(kDetail, 4, "TREF 1010 002"), 4, "NOTE x"))}},
       {"DETAIL.TR:4:1: error: line of no known kind (it begins with \"NOTE\", not AREA or "
        "TREF): menu items 3 and 4 end state NY's references here, missing the 1 TREF line "
        "after it; items 2 and 5 pass over it"},
       1},
      {"empty line",
       {{"DETAIL.TR", crlf(inserted(kDetail, 4, ""))}},
       {"DETAIL.TR:4:1: warning: empty line: the reports pass over it"},
       0},
      {"empty line that ends a block for items 3 and 4",
       {{"DETAIL.TR", crlf(inserted(kDetail, 3, ""))}},
       {"DETAIL.TR:3:1: error: empty line: menu items 3 and 4 end state NY's references here, "
        "missing the 1 TREF line after it; items 2 and 5 pass over it"},
       1},
      {"tag in small letters",
       {{"DETAIL.TR", crlf(with(kDetail, {"tref 2020 001"}))}},
       {"DETAIL.TR:6:1: error: tag \"tref\" is not \"TREF\" (case matters): the reports pass "
        "over it"},
       1},
      {"header line after line 1",
       {{"DETAIL.TR", crlf(with(kDetail, {"COMP Holding"}))}},
       {"DETAIL.TR:6:1: warning: a \"COMP\" line is the header only on line 1: the reports "
        "pass over it"},
       0},

      // The bytes of the files
      {"line longer than 255 characters",
       {{"DETAIL.TR", crlf(with(kDetail, {pad("TREF 2020 001", 255) + "TREF 2020 001"}))}},
       {"DETAIL.TR:6:256: warning: line longer than 255 characters: the program cuts it here "
        "and reads the rest as another line"},
       0},
      {"Ctrl-Z before the end",
       {{"DETAIL.TR", crlf(kDetail) + "\x1a" + "TREF 2020 009\r\n"}},
       {"DETAIL.TR:6:1: error: Ctrl-Z ends the file here: the program ignores the 15 bytes "
        "after it"},
       1},
      {"Ctrl-Z and blanks at the end", {{"DETAIL.TR", crlf(kDetail) + "\x1a  \r\n\x1a"}}, {}, 0},
      {"control byte",
       {{"MASTER.TR", crlf(with(kTariffs, {"PA:002 Tariff\tTwo"}))}},
       {"MASTER.TR:4:14: warning: control byte 0x09 (tab) in the data: the screen and the "
        "printer show it as a code page 437 symbol"},
       0},
      {"NUL byte",
       {{"MASTER.TR", crlf(with(kTariffs, {std::string("PA:002 A\0B\x07", 11)}))}},
       {"MASTER.TR:4:9: warning: NUL byte in the data: the screen and the printer show it as a "
        "blank",
        "MASTER.TR:4:11: note: and 1 more like it on this line"},
       0},
      {"mixed line ends",
       {{"DETAIL.TR",
         kDetail[0] + "\r\n" + kDetail[1] + "\n" + crlf({kDetail[2], kDetail[3], kDetail[4]})}},
       {"DETAIL.TR:2:17: warning: mixed line ends: LF here, CR LF on the first line (1 line "
        "ends otherwise); the program reads each as a line end"},
       0},

      {"a line's findings in order of column",
       {{"DETAIL.TR", crlf({kDetail[0], kDetail[1], kDetail[2]}) +
                          "NO\x07"
                          "E x\n" +
                          crlf({"TREF 1010 002", kDetail[3], kDetail[4]})}},
       {"DETAIL.TR:4:1: error: line of no known kind (it begins with \"NO\\x07E\", not AREA "
        "or TREF): menu items 3 and 4 end state NY's references here, missing the 1 TREF line "
        "after it; items 2 and 5 pass over it",
        "DETAIL.TR:4:3: warning: control byte 0x07 in the data: the screen and the printer "
        "show it as a code page 437 symbol",
        "DETAIL.TR:4:7: warning: mixed line ends: LF here, CR LF on the first line (1 line "
        "ends otherwise); the program reads each as a line end"},
       1},

      // One finding of a kind on a line, and a note for the others.
      {"three unknown tariffs on one line",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020 009 001 008 007"}))}},
       {"DETAIL.TR:6:11: error: tariff PA:009 is not in MASTER.TR: the reports print "
        "\"*UNKNOWN TARIFF 009 FOR PA*\" in its place",
        "DETAIL.TR:6:19: note: and 2 more like it on this line"},
       1},
      {"a line of 600 characters of no known kind",
       {{"DETAIL.TR", crlf(with(kDetail, {std::string(600, 'x')}))}},
       {"DETAIL.TR:6:1: warning: line of no known kind (it begins with \"xxxx\", not AREA or "
        "TREF): the reports pass over it",
        "DETAIL.TR:6:256: note: and 2 more like it on this line",
        "DETAIL.TR:6:256: warning: line longer than 255 characters: the program cuts it here "
        "and reads the rest as another line",
        "DETAIL.TR:6:511: note: and 1 more like it on this line"},
       0},
      {"a line of 600 characters that ends a block",
       {{"DETAIL.TR", crlf(inserted(kDetail, 3, std::string(600, 'x')))}},
       {"DETAIL.TR:3:1: error: line of no known kind (it begins with \"xxxx\", not AREA or "
        "TREF): menu items 3 and 4 end state NY's references here, missing the 1 TREF line "
        "after it; items 2 and 5 pass over it",
        "DETAIL.TR:3:256: warning: line longer than 255 characters: the program cuts it here "
        "and reads the rest as another line",
        "DETAIL.TR:3:511: note: and 1 more like it on this line",
        "DETAIL.TR:3:256: warning: line of no known kind (it begins with \"xxxx\", not AREA or "
        "TREF): the reports pass over it",
        "DETAIL.TR:3:511: note: and 1 more like it on this line"},
       1},
      {"control bytes in pieces of a long line",
       {{"DETAIL.TR", crlf(with(kDetail, {"TREF 2020 001" + std::string(250, ' ') + "\x07\x07 " +
                                          std::string(300, ' ') + "\x07"}))}},
       {"DETAIL.TR:6:256: warning: line longer than 255 characters: the program cuts it here "
        "and reads the rest as another line",
        "DETAIL.TR:6:511: note: and 1 more like it on this line",
        "DETAIL.TR:6:256: warning: line of no known kind (it begins with \"    \", not AREA or "
        "TREF): the reports pass over it",
        "DETAIL.TR:6:511: note: and 1 more like it on this line",
        "DETAIL.TR:6:264: warning: control byte 0x07 in the data: the screen and the printer "
        "show it as a code page 437 symbol",
        "DETAIL.TR:6:265: note: and 2 more like it on this line"},
       0},

      // INTRO
      {"INTRO missing",
       {{"INTRO", std::nullopt}},
       {"INTRO: error: cannot open: No such file or directory; menu item 1 cannot show or print "
        "it"},
       1},
      {"INTRO empty",
       {{"INTRO", ""}},
       {"INTRO:1:1: warning: INTRO is empty: menu item 1 shows "
        "and prints nothing"},
       0},
      {"control bytes in INTRO",
       {{"INTRO", std::string("Welcome\x07\r\nA\0B\x01\x02\r\n", 16)}},
       {"INTRO:1:8: warning: control byte 0x07: menu item 1 shows it as a symbol or \"?\" and "
        "sends it to the printer as it is",
        "INTRO:2:2: warning: NUL byte: menu item 1 shows it as a symbol or \"?\" and sends it "
        "to the printer as it is",
        "INTRO:2:4: note: and 2 more like it on this line"},
       0},
      {"Ctrl-Z before the end of INTRO",
       {{"INTRO", "Welcome\r\n\x1amore\r\n"}},
       {"INTRO:2:1: error: Ctrl-Z ends the file here: menu item 1 ignores the 6 bytes after "
        "it"},
       1},
  };
  for (const Case& c : cases) {
    // A new run for each case, so that no file, fault or key of one row is left over for the next.
    testing::ScriptedRun r;
    // Starts from the four clean files, so a row names only what differs and a finding can be put
    // down to that difference.
    std::map<std::string, std::optional<std::string>> files = {{"MASTER.TR", crlf(kTariffs)},
                                                               {"MASTER.SVC", crlf(kServices)},
                                                               {"DETAIL.TR", crlf(kDetail)},
                                                               {"INTRO", kIntro}};
    // An entry replaces the whole file, not single lines of it. An entry of nullopt takes the
    // clean bytes away as well, and names the row does not mention keep theirs.
    for (const auto& [name, bytes] : c.files) files[name] = bytes;
    for (const auto& [name, bytes] : files) {
      // The test is on the optional, not on the string. A file given as nullopt is never written
      // and so is missing, while an empty string is written as a file of no bytes. The two must
      // stay apart: the empty MASTER.TR is reported at 1:1 as holding no lines, the missing one
      // without a line number as one that cannot be opened.
      if (bytes) r.dir.write(name, *bytes);
    }
    // The fault has to be in place before the check reads the file. The start-up further down must
    // stop over the same file.
    if (c.fault) r.memory.fail(*c.fault);

    // The check comes before the program's run, so the findings describe the files just as they
    // were laid out above.
    const std::vector<Finding> findings = checkDataFiles(r.files, r.dir.path());
    // The vectors must be equal, so a missing line, an extra one and a wrong order all fail. The
    // order is part of what is tested: findings about a file as a whole come ahead of those on its
    // lines, lines follow in turn, findings on one line go by column, and a note comes straight
    // after its finding.
    EXPECT_EQ(lines(findings), c.expected) << c.name;
    // Without strict, only errors fail the check. This status is the check's own and not the
    // program's: an unknown tariff gives 1 here although the program starts on the same files.
    EXPECT_EQ(failsCheck(findings, false) ? 1 : 0, c.status) << c.name;
    // With strict, a single warning is enough to fail. The slot of zeros has status 0 above and
    // must still fail here, while the clean files pass both ways.
    EXPECT_EQ(failsCheck(findings, true), !findings.empty()) << c.name;

    // The program itself on the same files: it starts exactly when no finding is of a
    // kind that stops it.
    const bool stopsStartUp = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
      // The answer comes from the kind and not from the finding's text or severity. An unknown
      // service is an error that does not stop the program, so severity alone could not decide
      // this.
      return kindInfo(f.kind).stopsStartUp;
    });
    // The key is scripted only where the menu is expected. A start-up that stops gets that far in
    // no case, so nothing is left there to quit.
    if (!stopsStartUp) r.face.keys("6");  // the menu comes, and 6 quits
    // Comparing the two as booleans tests both directions: a finding of a stopping kind must go
    // with a status other than 0, and files without one must let the program start and end with 0.
    // A case with ordinary errors, such as a state listed twice, therefore expects 0 from the run.
    EXPECT_EQ(r.run().status != 0, stopsStartUp) << c.name;
  }
}

// Masters whose lines all have one length, as fixed-column files mostly do: the lines
// around a faulty one are passed over as a run, and the faulty one is still found, on its
// own line and at its own column, with no finding on the lines around it.
TEST(Check, FindingsAmongMasterLinesOfOneLength) {
  const auto tariffs = [](std::size_t line, const std::string& text) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 14; ++i) {
      lines.push_back(
          pad("NY:0" + pad(std::to_string(10 + i), 2) + " Tariff " + std::to_string(i), 72));
    }
    // Replaces the line after the run is built. A text of 72 characters keeps the lines at one
    // length, so the faulty line cannot be told from its neighbours by its length. `line` counts
    // from 1 and must be at most 14.
    lines[line - 1] = text;
    return crlf(lines);
  };
  const auto services = [](std::size_t line, const std::string& text) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 14; ++i) {
      // Padding to 60 fills the product name to its last column. One character more would be text
      // after column 60 and give a finding of its own.
      lines.push_back(
          pad(serviceLine(std::to_string(1000 + i), "Generic", "BSA", "N", "Product"), 60));
    }
    lines[line - 1] = text;
    return crlf(lines);
  };
  // Seven characters ahead of the name and 50 of the name make 57, so whatever is added next
  // stands at column 58, the first one the reports leave out. The case with 14 blanks and then "x"
  // reaches 57 + 14 + 1 = 72: the fault is in the very last column, and the line still has the
  // common length.
  const std::string name50 = "NY:022 " + pad("Tariff", 50);
  // One file per row: `file` is the master that gets `bytes`, and the other files keep their clean
  // contents.
  struct Case {
    std::string name;
    std::string file;
    std::string bytes;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"tariffs clean", "MASTER.TR", tariffs(1, pad("NY:011 Tariff 1", 72)), {}},
      {"control byte in a name",
       "MASTER.TR",
       tariffs(12, pad("NY:022 Tar\x07iff", 72)),
       {"MASTER.TR:12:11: warning: control byte 0x07 in the data: the screen and the printer show "
        "it as a code page 437 symbol"}},
      {"Ctrl-Z in a name",
       "MASTER.TR",
       tariffs(12, pad("NY:022 Tar\x1aiff", 72)),
       {"MASTER.TR:12:11: error: Ctrl-Z ends the file here: the program ignores the 211 bytes "
        "after it"}},
      {"name longer than shown",
       "MASTER.TR",
       tariffs(12, pad(name50 + "x", 72)),
       {"MASTER.TR:12:58: warning: the tariff name is longer than the reports show: they print its "
        "first 50 characters (52 in the service report)"}},
      {"name longer than shown at its end",
       "MASTER.TR",
       tariffs(12, name50 + pad("", 14) + "x"),
       {"MASTER.TR:12:72: warning: the tariff name is longer than the reports show: they print its "
        "first 50 characters (52 in the service report)"}},
      {"tariff code 000",
       "MASTER.TR",
       tariffs(12, pad("NY:000 Tariff", 72)),
       {"MASTER.TR:12:4: warning: tariff code \"000\" reads as the number 0, and a reference slot "
        "that reads as 0 counts as empty: no reference can name this tariff"}},
      {"tariff code of a letter",
       "MASTER.TR",
       tariffs(12, pad("NY:0A2 Tariff", 72)),
       {"MASTER.TR:12:4: warning: tariff code \"0A2\" reads as the number 0, and a reference slot "
        "that reads as 0 counts as empty: no reference can name this tariff"}},
      {"column 7 filled",
       "MASTER.TR",
       tariffs(12, pad("NY:022xTariff", 72)),
       {"MASTER.TR:12:7: warning: column 7 should be blank: the program skips it, so its \"x\" is "
        "never shown"}},
      {"separator missing",
       "MASTER.TR",
       tariffs(12, pad("NY 022 Tariff", 72)),
       {"MASTER.TR:12:3: warning: column 3 holds \" \", not \":\"; start-up tests only lines 1 to "
        "9, so the line is loaded as it stands (state \"NY\", tariff code \"022\")"}},
      {"defined again",
       "MASTER.TR",
       tariffs(12, pad("NY:011 Tariff", 72)),
       {"MASTER.TR:12:1: warning: tariff NY:011 is defined again here; only the first definition, "
        "on line 1, is ever used"}},
      {"another state between",
       "MASTER.TR",
       tariffs(12, pad("PA:023 Tariff", 72)),
       {"MASTER.TR:13:1: warning: state NY resumes here, apart from its first tariffs (line 1); "
        "the lookup meets the codes of 1 of the 2 tariffs from here under another state first "
        "(023: PA, line 12), so the reports never show that one"}},
      {"a line ending in LF alone",
       "MASTER.TR",
       tariffs(12, pad("NY:022 Tariff", 72) + "\n" + pad("NY:030 Tariff", 72)),
       {"MASTER.TR:12:73: warning: mixed line ends: LF here, CR LF on the first line (1 line ends "
        "otherwise); the program reads each as a line end"}},
      {"services clean",
       "MASTER.SVC",
       services(1, pad(serviceLine("1001", "Generic", "BSA", "N", "Product"), 60)),
       {}},
      {"service defined again",
       "MASTER.SVC",
       services(12, pad(serviceLine("1003", "Generic", "BSA", "N", "Product"), 60)),
       {"MASTER.SVC:12:1: warning: service 1003 is defined again here; only the first definition, "
        "on line 3, is ever used (the code list shows both)"}},
      {"flag not N or R",
       "MASTER.SVC",
       services(12, pad(serviceLine("1012", "Generic", "BSA", "X", "Product"), 60)),
       {"MASTER.SVC:12:35: warning: the national/regional flag in column 35 is \"X\", not N or R; "
        "the code list shows it as it stands"}},
      {"service code with small letters",
       "MASTER.SVC",
       services(12, pad(serviceLine("10a2", "Generic", "BSA", "N", "Product"), 60)),
       {"MASTER.SVC:12:1: error: service code \"10a2\" has small letters: the service dialog "
        "upper-cases what is typed, so menu items 2 and 4 can never select it"}},
      {"service gap filled",
       "MASTER.SVC",
       services(12,
                pad(serviceLine("1012", "Generic", "BSA", "N", "Product"), 60).replace(33, 1, "x")),
       {"MASTER.SVC:12:34: warning: column 34 should be blank: the program skips it, so its \"x\" "
        "is never shown"}},
      {"control byte in a product",
       "MASTER.SVC",
       services(12, pad(serviceLine("1012", "Generic", "BSA", "N", "Pro\x01uct"), 60)),
       {"MASTER.SVC:12:40: warning: control byte 0x01 in the data: the screen and the printer show "
        "it as a code page 437 symbol"}},
  };
  for (const Case& c : cases) {
    // A fresh run for each row, so the master changed by the row before is clean again.
    testing::ScriptedRun r;
    r.dir.write("MASTER.TR", tariffs(1, pad("NY:011 Tariff 1", 72)));
    r.dir.write("MASTER.SVC",
                services(1, pad(serviceLine("1001", "Generic", "BSA", "N", "Product"), 60)));
    r.dir.write("DETAIL.TR", crlf({headerLine("Holding", "Company", "09/30/91"), "AREA NY New York",
                                   "TREF 1001 011 012"}));
    r.dir.write("INTRO", kIntro);
    // This must come after the clean files, because it writes over one of them. Written earlier,
    // the faulty bytes would be replaced by the clean ones and the row would get no finding.
    r.dir.write(c.file, c.bytes);
    // The whole list is compared, so a finding on one of the 13 lines around the faulty one fails
    // the row just as a missed fault does.
    EXPECT_EQ(lines(checkDataFiles(r.files, r.dir.path())), c.expected) << c.name;
  }
}

// The sample data checks clean: no error and no warning, so that it passes --strict.
TEST(Check, SampleDataChecksClean) {
  // Reads the directory itself through the system's files, without a scripted run. ONA_SAMPLE_DIR
  // has to be defined when this is compiled. Comparing the lines with an empty list, rather than
  // asking whether there are findings, makes a failure print the lines that were found.
  EXPECT_EQ(lines(checkDataFiles(platform::systemFiles(), ONA_SAMPLE_DIR)),
            std::vector<std::string>{});
}

// A line per kind, errors first and each group in the order of the table of kinds, the
// notes' findings counted; then the total over the files that could be read.
TEST(Check, SummaryCountsEachKindAndTheFilesRead) {
  // Builds a finding with the same position and text each time, so rows differ only in file, kind
  // and `more`, and the expected counts have to come from those three.
  const auto finding = [](std::string file, Kind kind, std::size_t more = 0) {
    Finding f{std::move(file), 2, 1, kind, "text"};
    f.more = more;
    // The column of the note is set only when there are others to note, so a finding without a
    // note keeps 0 in both fields.
    f.moreColumn = more > 0 ? 5 : 0;
    return f;
  };
  // The findings are made by hand and no file is read, so the row alone decides what the summary
  // has to work from.
  struct Case {
    std::string name;
    std::vector<Finding> findings;
    // Changes the wording of the total and not the counts. The suffix about --strict is expected
    // where there are warnings; a strict run without findings has the plain line.
    bool strict;
    std::vector<std::string> expected;
  };
  // A kind's count is its findings plus their `more`: a control byte with 4 more counts as 5
  // warnings, and with the long name the total is 6. In the ordering row, two unknown-tariff
  // findings, one of them with 1 more, make 3, and the unknown service brings the errors to 4. The
  // service comes first although it was passed in later. Each file with an unreadable finding is
  // taken off the four: two leave "2 files", three leave "1 file", in the singular.
  const std::vector<Case> cases = {
      {"none", {}, false, {"no findings in 4 files"}},
      {"none, strict", {}, true, {"no findings in 4 files"}},
      {"one error",
       {finding("DETAIL.TR", Kind::kUnknownTariff)},
       false,
       {"1 error: reference to an unknown tariff", "1 error in 4 files"}},
      {"warnings of two kinds, one with a note",
       {finding("MASTER.TR", Kind::kLongName), finding("DETAIL.TR", Kind::kControlByte, 4)},
       false,
       {"1 warning: tariff name longer than the reports print", "5 warnings: control byte",
        "6 warnings in 4 files"}},
      {"errors before warnings, in the table's order",
       {finding("MASTER.TR", Kind::kLongName), finding("DETAIL.TR", Kind::kUnknownTariff, 1),
        finding("DETAIL.TR", Kind::kUnknownService), finding("DETAIL.TR", Kind::kUnknownTariff)},
       false,
       {"1 error: reference to an unknown service", "3 errors: reference to an unknown tariff",
        "1 warning: tariff name longer than the reports print", "4 errors, 1 warning in 4 files"}},
      {"warnings, strict",
       {finding("MASTER.TR", Kind::kTariffAgain)},
       true,
       {"1 warning: tariff defined again",
        "1 warning in 4 files (--strict: warnings count as errors)"}},
      {"files that could not be read",
       {finding("MASTER.SVC", Kind::kUnreadable), finding("INTRO", Kind::kIntroUnreadable)},
       false,
       {"1 error: data file that cannot be read", "1 error: INTRO that cannot be read",
        "2 errors in 2 files"}},
      {"one file read",
       {finding("MASTER.TR", Kind::kUnreadable), finding("MASTER.SVC", Kind::kUnreadable),
        finding("DETAIL.TR", Kind::kUnreadable)},
       false,
       {"3 errors: data file that cannot be read", "3 errors in 1 file"}},
  };
  for (const Case& c : cases) {
    // Both the lines per kind and the total at the end are compared, in order, so a kind listed in
    // the wrong place fails even when its count is right.
    EXPECT_EQ(summaryLines(c.findings, c.strict), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace ona::check
