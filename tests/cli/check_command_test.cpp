// `ona-tariff check` on files held in memory: its whole output, the summary and the
// status, with and without --strict.
#include <gtest/gtest.h>

#include <functional>

#include "cli/cli_fixtures.h"

namespace ona::testing {
namespace {

const std::vector<std::string> kTariffs = {"NY:001 New York Tariff One Sec. 1",
                                           "PA:001 Pennsylvania Tariff One Sec. 3"};

// Every service and tariff that DETAIL.TR refers to here is in the masters, so any finding in a
// case comes from that case's own change.
void writeCleanSet(const DataDir& dir) {
  dir.writeLines("MASTER.TR", kTariffs);
  dir.writeLines("MASTER.SVC", {serviceLine("1010", "Generic One", "BSA", "N", "Product One")});
  dir.writeLines("DETAIL.TR", {headerLine("Holding", "Company", "09/30/91"), "AREA NY New York",
                               "TREF 1010 001", "AREA PA Pennsylvania", "TREF 1010 001"});
  dir.write("INTRO", "Welcome\r\n");
}

TEST(CheckCommand, OutputAndStatus) {
  struct Case {
    std::string name;
    // Applied after the clean set is written, so it states only what differs from it.
    std::function<void(const DataDir&)> change;
    bool strict;
    std::string out;
    int status;
  };
  const auto none = [](const DataDir&) {};
  // The name starts at column 8, after "PA:002 ". Its first 50 characters fill columns 8 to 57, so
  // the finding points at column 58, where "Sec. 9" begins.
  const auto longName = [](const DataDir& dir) {
    dir.writeLines("MASTER.TR",
                   {kTariffs[0], kTariffs[1], "PA:002 " + pad("Pennsylvania", 50) + "Sec. 9"});
  };
  const auto unknownTariffs = [&](const DataDir& dir) {
    longName(dir);
    // In the NY line the codes start at columns 11, 15, 19 and 23. 007 is reported at column 15,
    // while 008 and 009 are folded into one note at column 19. The summary still counts each of
    // them: three for NY and one for PA make 4 errors.
    dir.writeLines("DETAIL.TR",
                   {headerLine("Holding", "Company", "09/30/91"), "AREA NY New York",
                    "TREF 1010 001 007 008 009", "AREA PA Pennsylvania", "TREF 1010 001 005"});
  };
  const std::string longNameLine =
      "MASTER.TR:3:58: warning: the tariff name is longer than the reports show: they print "
      "its first 50 characters (52 in the service report)\n";
  const std::vector<Case> cases = {
      {"clean", none, false, "no findings in 4 files\n", 0},
      {"clean, strict", none, true, "no findings in 4 files\n", 0},
      {"a warning", longName, false,
       longNameLine + "1 warning: tariff name longer than the reports print\n"
                      "1 warning in 4 files\n",
       0},
      {"a warning, strict", longName, true,
       longNameLine + "1 warning: tariff name longer than the reports print\n"
                      "1 warning in 4 files (--strict: warnings count as errors)\n",
       1},
      {"errors, one line of several", unknownTariffs, false,
       longNameLine + "DETAIL.TR:3:15: error: tariff NY:007 is not in MASTER.TR: the reports print "
                      "\"*UNKNOWN TARIFF 007 FOR NY*\" in its place\n"
                      "DETAIL.TR:3:19: note: and 2 more like it on this line\n"
                      "DETAIL.TR:5:15: error: tariff PA:005 is not in MASTER.TR: the reports print "
                      "\"*UNKNOWN TARIFF 005 FOR PA*\" in its place\n"
                      "4 errors: reference to an unknown tariff\n"
                      "1 warning: tariff name longer than the reports print\n"
                      "4 errors, 1 warning in 4 files\n",
       1},
      {"a missing file", [](const DataDir& dir) { dir.remove("MASTER.SVC"); }, false,
       "MASTER.SVC: error: cannot open: No such file or directory; the program will not start\n"
       "1 error: data file that cannot be read\n"
       "1 error in 3 files\n",
       1},
      {"code page 437 quoted in UTF-8",
       [](const DataDir& dir) {
         // The byte 0x82 stands in column 7, where the blank belongs. The hex escape ends before
         // "Tariff" because T is not a hexadecimal digit; a letter from A to F there would be read
         // as part of it.
         dir.writeLines("MASTER.TR", {kTariffs[0], kTariffs[1], "PA:002\x82Tariff"});
       },
       false,
       "MASTER.TR:3:7: warning: column 7 should be blank: the program skips it, so its "
       "\"\u00e9\" is never shown\n"
       "1 warning: column that should be blank\n"
       "1 warning in 4 files\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run for each case keeps one case's changed or removed files out of the next.
    ScriptedRun r;
    writeCleanSet(r.dir);
    c.change(r.dir);
    std::vector<std::string> args = {"-C", r.dir.path().string(), "check"};
    if (c.strict) args.push_back("--strict");
    const CommandRun run = runCommandLine(r.files, args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.status);
  }
}

// A wrong option gives status 2, distinct from the 1 that findings give, and the messages go to
// the error stream, leaving the output empty.
TEST(CheckCommand, UsageNamesStrict) {
  ScriptedRun r;
  writeCleanSet(r.dir);
  const CommandRun run = runCommandLine(r.files, {"-C", r.dir.path().string(), "check", "-x"});
  EXPECT_EQ(run.err,
            "ona-tariff: unknown option '-x'\n"
            "usage: ona-tariff [-C DIR] check [--strict]\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace ona::testing
