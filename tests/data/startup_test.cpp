// Start-up loading: the tables as loaded, the format checks and their fatal screens,
// and the files that cannot be loaded at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "data/reference_data.h"
#include "support/scripted_run.h"

namespace ona::testing {
namespace {

const std::vector<std::string> kTariffs = {"NY:001 Tariff One", "NY:002 Tariff Two"};
const std::vector<std::string> kServices = {"1010:Generic                 BSA N Product"};
const std::string kHeader = "COMP Holding";

// The filler lines use up the nine that the check reads, so what is passed in is the first line it
// leaves alone.
std::vector<std::string> nineGoodTariffsAnd(const std::string& tenth) {
  std::vector<std::string> lines(9, "NY:001 x");
  lines.push_back(tenth);
  return lines;
}

// The rows count from 1: four empty rows put the first text on row 5 and the second on row 6, and
// the closing line lands on row 8. Tests compare the whole screen, so a shifted row fails them as
// a changed word does.
std::string fatalScreen(const std::string& row5, const std::string& row6) {
  return screen({"", "", "", "", row5, row6, "", "                   PROGRAM TERMINATES"});
}

const std::string kTariffFailure =
    fatalScreen(" The first few lines of input file `MASTER.TR' has failed a nominal",
                " test for adherence to correct format; please correct.");
// It differs from the tariff screen only in the file name, so comparing with it also shows which
// master was reported.
const std::string kServiceFailure =
    fatalScreen(" The first few lines of input file `MASTER.SVC' has failed a nominal",
                " test for adherence to correct format; please correct.");
const std::string kDetailFailure =
    fatalScreen("     First line ofinput file `DETAIL.TR' has failed a nominal",
                "     test for adherence to correct format; please correct.");

// Columns count from 1, so column 3 is the character at index 2. These texts are only the reason;
// each case puts the program, file and line number in front of it.
const std::string kNoTariffSeparator = "no ':' in column 3: lines 1 to 9 must have one there";
const std::string kNoServiceSeparator = "no ':' in column 5: lines 1 to 9 must have one there";
const std::string kNoHeader = "not the company header: the first line must begin with COMP";

// A load that keeps only some of the tables (data::KeptTables) fails exactly as the whole
// load does, or loads what it keeps as the whole load does and leaves the rest empty.
void expectTheSameWhateverIsKept(platform::Files& files, const std::filesystem::path& directory,
                                 const std::string& name) {
  // After the whole load exactly one of these two holds a value, and that decides which branch
  // each partial load must take below.
  std::optional<data::ReferenceData> whole;
  std::optional<data::LoadFailure> wholeFailure;
  try {
    whole = data::loadReferenceData(files, directory);
  } catch (const data::LoadFailure& failure) {
    // A copy is kept because the caught exception is gone once the handler ends, while the loop
    // still compares against it.
    wholeFailure = failure;
  }
  // These are the three choices that leave at least one table out; keeping both is the whole load
  // above.
  for (const data::KeptTables kept : {data::KeptTables{true, false}, data::KeptTables{false, true},
                                      data::KeptTables{false, false}}) {
    SCOPED_TRACE(name + (kept.tariffs ? ", tariffs kept" : "") +
                 (kept.services ? ", services kept" : ""));
    try {
      const data::ReferenceData part = data::loadReferenceData(files, directory, kept);
      // This has to stop the helper and not just record a failure, because the lines below read
      // through the optional. It returns from the helper alone: the calling test goes on with its
      // own run of the same case.
      ASSERT_TRUE(whole.has_value()) << "loaded, where the whole load failed";
      // Only the number of rows is compared here; how fields are cut is tested at the end of the
      // file. A table that is not kept must come back with no rows at all.
      EXPECT_EQ(part.tariffs.size(), kept.tariffs ? whole->tariffs.size() : 0u);
      EXPECT_EQ(part.services.size(), kept.services ? whole->services.size() : 0u);
      // The header has no flag of its own, so it is expected whichever tables are kept.
      EXPECT_EQ(part.header.companyName, whole->header.companyName);
    } catch (const data::LoadFailure& failure) {
      ASSERT_TRUE(wholeFailure.has_value()) << "failed, where the whole load loaded";
      EXPECT_EQ(failure.status, wholeFailure->status);
      // The message and the one-line form are compared separately, since for a failed format check
      // the message is the fatal screen's text and the single line is built by oneLine().
      EXPECT_EQ(failure.message, wholeFailure->message);
      EXPECT_EQ(data::oneLine(failure), data::oneLine(*wholeFailure));
    }
  }
}

// Each check's fatal screen, and the one line the command line gives instead: the file,
// the line as an editor counts them, and why.
TEST(Startup, FormatChecksEndWithTheirFatalScreen) {
  struct Case {
    std::string name;
    std::string tariffs, services, detail;
    // This also steers the loop: an empty value means the run must be given a key to quit with,
    // and that status 0 is expected.
    std::string screen;     // empty: loads and reaches the menu
    std::string line = "";  // the failure as one line
  };
  // Eight good lines and then a '-' where the ':' belongs put the fault on the last line that is
  // checked. With one more good line before it, the file would load.
  std::vector<std::string> ninthBad(8, "NY:001 x");
  ninthBad.push_back("NY-001 x");
  std::vector<std::string> emptyAmongNine(4, "NY:001 x");
  emptyAmongNine.push_back("");
  // A line of 300 characters is read as two; the second has no ':' in its column 3,
  // column 258 of the line. One of exactly 255 is read as one.
  const std::vector<std::string> longLine = {"NY:001 " + std::string(293, 'x'),
                                             "NY:002 " + std::string(248, 'y'), "NY 003"};
  // Nine lines as long as a line can be, the ninth bad: the check reads up to the last
  // byte nine such lines and their line ends can take.
  std::vector<std::string> ninthOfTheLongestBad(8, "NY:" + std::string(252, 'z'));
  ninthOfTheLongestBad.push_back("NY-" + std::string(252, 'z'));
  // Lines of 256 characters: each is read as one of 255 and one of a character, which
  // has no ':' in column 3.
  const std::vector<std::string> justTooLong(9, "NY:" + std::string(253, 'z'));
  const std::vector<Case> cases = {
      {"valid files", crlf(kTariffs), crlf(kServices), crlf({kHeader}), ""},
      {"three good lines pass", crlf({"NY:1", "NY:2", "NY:3"}), crlf(kServices), crlf({kHeader}),
       ""},
      {"tenth line is not checked", crlf(nineGoodTariffsAnd("bad line")), crlf(kServices),
       crlf({kHeader}), ""},
      {"ninth line without separator", crlf(ninthBad), crlf(kServices), crlf({kHeader}),
       kTariffFailure, "ona-tariff: MASTER.TR:9: " + kNoTariffSeparator},
      {"empty line among the first nine", crlf(emptyAmongNine), crlf(kServices), crlf({kHeader}),
       kTariffFailure, "ona-tariff: MASTER.TR:5: " + kNoTariffSeparator},
      {"short first line", crlf({"NY"}), crlf(kServices), crlf({kHeader}), kTariffFailure,
       "ona-tariff: MASTER.TR:1: " + kNoTariffSeparator},
      {"a line read as two", crlf(longLine), crlf(kServices), crlf({kHeader}), kTariffFailure,
       "ona-tariff: MASTER.TR:1: no ':' in column 258: past 255 characters a line is read as a "
       "new one, and lines 1 to 9 as read must have one in column 3"},
      {"lines counted at lone LFs and CRs", "NY:001 a\nNY:002 b\rNY 003\r\n", crlf(kServices),
       crlf({kHeader}), kTariffFailure, "ona-tariff: MASTER.TR:3: " + kNoTariffSeparator},
      {"a line of 255 characters is one line", crlf({longLine[1], "NY 003"}), crlf(kServices),
       crlf({kHeader}), kTariffFailure, "ona-tariff: MASTER.TR:2: " + kNoTariffSeparator},
      {"service separator in column 3 only", crlf(kTariffs), crlf({"10:0 Generic"}),
       crlf({kHeader}), kServiceFailure, "ona-tariff: MASTER.SVC:1: " + kNoServiceSeparator},
      {"both masters bad: tariff master reported", crlf({"bad"}), crlf({"bad"}), crlf({"bad"}),
       kTariffFailure, "ona-tariff: MASTER.TR:1: " + kNoTariffSeparator},
      {"header in small letters", crlf(kTariffs), crlf(kServices), crlf({"comp Holding"}),
       kDetailFailure, "ona-tariff: DETAIL.TR:1: " + kNoHeader},
      {"blank before the header tag", crlf(kTariffs), crlf(kServices), crlf({" COMP"}),
       kDetailFailure, "ona-tariff: DETAIL.TR:1: " + kNoHeader},
      {"empty first line of the detail file", crlf(kTariffs), crlf(kServices), crlf({"", kHeader}),
       kDetailFailure, "ona-tariff: DETAIL.TR:1: " + kNoHeader},
      {"header tag alone passes", crlf(kTariffs), crlf(kServices), "COMP", ""},
      {"master saved with LF line ends", "NY:001 a\nNY:002 b\n", "1010:x\n", "COMP\n", ""},
      {"ninth of the longest lines bad", crlf(ninthOfTheLongestBad), crlf(kServices),
       crlf({kHeader}), kTariffFailure, "ona-tariff: MASTER.TR:9: " + kNoTariffSeparator},
      {"lines of 256 characters", crlf(justTooLong), crlf(kServices), crlf({kHeader}),
       kTariffFailure,
       "ona-tariff: MASTER.TR:1: no ':' in column 258: past 255 characters a line is read as a "
       "new one, and lines 1 to 9 as read must have one in column 3"},
      {"the longest service lines, the ninth bad", crlf(kTariffs),
       crlf(std::vector<std::string>(8, "1010:" + std::string(250, 's')) +
            std::vector<std::string>{"1010-" + std::string(250, 's')}),
       crlf({kHeader}), kServiceFailure, "ona-tariff: MASTER.SVC:9: " + kNoServiceSeparator},
  };
  for (const auto& c : cases) {
    ScriptedRun r;
    r.dir.write("MASTER.TR", c.tariffs);
    r.dir.write("MASTER.SVC", c.services);
    r.dir.write("DETAIL.TR", c.detail);
    expectTheSameWhateverIsKept(r.files, r.dir.path(), c.name);
    // The key must be queued before run(), which reads it at the menu. Failing cases get none, as
    // they must end without reading one.
    if (c.screen.empty()) r.face.keys("6");  // the menu comes, and 6 quits
    const auto result = r.run();
    if (c.screen.empty()) {
      EXPECT_EQ(result.status, 0) << c.name << ": " << result.message;
      // A case that loads has no failure to compare, so the checks below do not apply to it.
      continue;
    }
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(r.face.lastScreen(), c.screen) << c.name;
    EXPECT_EQ(r.face.sounds(), (std::vector<std::string>{"beep", "beep", "beep", "pause 10"}))
        << c.name;
    EXPECT_TRUE(r.face.screens().empty()) << c.name << ": no key is read";
    EXPECT_NE(result.message.find("PROGRAM TERMINATES"), std::string::npos) << c.name;
    // The same files are loaded directly to get at the exception itself: its message must be what
    // the run returned, and oneLine() must give the short form. Without the ADD_FAILURE a load
    // that succeeded would pass unnoticed, since the handler would not run.
    try {
      data::loadReferenceData(r.files, r.dir.path());
      ADD_FAILURE() << c.name << ": loaded the second time";
    } catch (const data::LoadFailure& failure) {
      EXPECT_EQ(failure.message, result.message) << c.name;
      EXPECT_EQ(data::oneLine(failure), c.line) << c.name;
    }
  }
}

// These failures differ from a failed format check in three ways: the status is 2 and not 1, no
// sound is made, and the run's message is already the single line.
TEST(Startup, FilesThatCannotBeLoadedEndWithOneLine) {
  struct Case {
    std::string name;
    // Each case fills in either this or the next field; the one left empty is skipped in the loop.
    std::string missing;  // a file left out
    std::string emptied;  // a file written empty
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no tariff master", "MASTER.TR", "",
       "ona-tariff: cannot open MASTER.TR: No such file or directory"},
      {"no service master", "MASTER.SVC", "",
       "ona-tariff: cannot open MASTER.SVC: No such file or directory"},
      {"no detail file", "DETAIL.TR", "",
       "ona-tariff: cannot open DETAIL.TR: No such file or directory"},
      {"empty tariff master", "", "MASTER.TR", "ona-tariff: MASTER.TR holds no lines"},
      {"service master of a Ctrl-Z only", "", "MASTER.SVC",
       "ona-tariff: MASTER.SVC holds no lines"},
      {"empty detail file", "", "DETAIL.TR", "ona-tariff: DETAIL.TR has no first line"},
  };
  for (const auto& c : cases) {
    ScriptedRun r;
    r.writeDefaultData();
    if (!c.missing.empty()) r.dir.remove(c.missing);
    // The service master gets one Ctrl-Z byte, which ends the text before any line, so a file that
    // is not zero bytes long must still count as holding no lines.
    if (!c.emptied.empty()) r.dir.write(c.emptied, c.emptied == "MASTER.SVC" ? "\x1a" : "");
    expectTheSameWhateverIsKept(r.files, r.dir.path(), c.name);
    const auto result = r.run();
    EXPECT_EQ(result.status, 2) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
    EXPECT_TRUE(r.face.sounds().empty()) << c.name;
    try {
      data::loadReferenceData(r.files, r.dir.path());
      ADD_FAILURE() << c.name << ": loaded the second time";
    } catch (const data::LoadFailure& failure) {
      EXPECT_EQ(data::oneLine(failure), c.message) << c.name;
    }
  }
  ScriptedRun r;
  r.writeDefaultData();
  r.dir.remove("MASTER.TR");
  // The default file has to be removed first so that the directory can take its name. The expected
  // message says "read" where an absent file gives "open".
  r.dir.makeDirectory("MASTER.TR");
  EXPECT_EQ(r.run().message, "ona-tariff: cannot read MASTER.TR: Is a directory");
}

TEST(Startup, CutsFieldsExactlyAndLoadsEveryLine) {
  platform::MemoryFiles files;
  const MemoryDir dir(files);
  std::vector<std::string> tariffs(40000, "NY:001 name");
  tariffs[9] = "";                                 // an empty line after line 9
  tariffs[10] = "NY:001 abc";                      // ends three characters after column 7
  tariffs[11] = "NY:01";                           // short code, no name
  tariffs[12] = "NY:001 " + std::string(70, 'n');  // name cut at column 72
  dir.writeLines("MASTER.TR", tariffs);
  dir.writeLines("MASTER.SVC", {"1010:Generic name             BSA N Product",
                                "2020:Generic                 BSE R"});
  dir.writeLines("DETAIL.TR",
                 {headerLine("Holding company name", " Operating company", "11/30/26 and more")});
  const auto data = data::loadReferenceData(files, dir.path());

  // The count proves that the empty and short lines are loaded as rows too, so an index here
  // matches the line's place in the file. It is an ASSERT because the rows are indexed next.
  ASSERT_EQ(data.tariffs.size(), 40000u);
  EXPECT_EQ(data.tariffs[9].stateCode, "");
  EXPECT_EQ(data.tariffs[10].tariffName, "abc");
  // A short code stays as it is, without padding to three digits.
  EXPECT_EQ(data.tariffs[11].tariffCode, "01");
  EXPECT_EQ(data.tariffs[11].tariffName, "");
  // The name starts at column 8, so a cut at column 72 leaves 72 - 7 = 65 of the 70 letters.
  EXPECT_EQ(data.tariffs[12].tariffName, std::string(65, 'n'));
  ASSERT_EQ(data.services.size(), 2u);
  // Blanks that fill the column are kept, so code that compares or prints this name must allow for
  // them.
  EXPECT_EQ(data.services[0].genericName, "Generic name            ");
  EXPECT_EQ(data.services[0].classification, "BSA");
  EXPECT_EQ(data.services[0].scope, "N");
  EXPECT_EQ(data.services[0].productName, "Product");
  // The second service line ends after its scope, and a field past the end of the line comes out
  // empty.
  EXPECT_EQ(data.services[1].productName, "");
  // The header fields are cut by width: 19 of the 20 characters here, 19 again for the next with
  // its leading blank and one trailing blank, and 9 for the date, which takes in the blank after
  // "11/30/26" but not the words that follow.
  EXPECT_EQ(data.header.holdingCompanyName, "Holding company nam");
  EXPECT_EQ(data.header.companyName, " Operating company ");
  EXPECT_EQ(data.header.statusDate, "11/30/26 ");
}

}  // namespace
}  // namespace ona::testing
