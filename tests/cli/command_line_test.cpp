// The command line against the interactive program, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cli/cli_fixtures.h"
#include "support/failing_stream.h"

namespace ona::testing {
namespace {

// A report chosen in the interactive program (the menu item's key and the lines typed
// at its dialogs) and the same report on the command line.
struct ReportCase {
  // Shown through SCOPED_TRACE, so a failed check names the case it belongs to.
  std::string name;
  // Written out twice for each case, once for the interactive run and once for the command line,
  // so neither side can see the other's files.
  DataSet data;
  std::string menuKey;
  // One entry for each dialog, in the order the program asks: menu item 4 takes the state and then
  // the service, item 5 takes nothing and has an empty list.
  std::vector<std::string> typed;
  // Only the words that choose the report. The test puts -C and the directory before them and the
  // output options after them.
  std::vector<std::string> command;
};

// The interactive program's REPORT.OUT for the choice, sent "to file on disk"; nothing
// when it writes none.
std::optional<std::string> interactiveReport(const ReportCase& c) {
  // A new run for each call, so that a REPORT.OUT found at the end comes from this choice and not
  // from an earlier case.
  ScriptedRun r;
  writeDataSet(r.dir, c.data);
  // The whole script is queued before run() is called below. The order of these calls is therefore
  // the order in which the program receives the keys and lines.
  r.face.keys(c.menuKey);
  for (const std::string& line : c.typed) r.face.line(line);
  r.face.keys("3");  // to file on disk
  r.face.keys("x");  // the end-of-report prompt: back to the menu
  r.face.keys("6");
  // An EXPECT and not an ASSERT, because GoogleTest's fatal assertions can only stand in functions
  // that return void.
  EXPECT_EQ(r.run().status, 0);
  // No file is a valid result here, not a failure. The caller turns it into an empty string with
  // value_or(""), which the command line's output must then equal.
  if (!r.dir.exists("REPORT.OUT")) return std::nullopt;
  return r.dir.read("REPORT.OUT");
}

// The text form, on standard output and with -o, is the REPORT.OUT of the same choice
// byte for byte; a choice that writes no REPORT.OUT writes nothing and makes no file.
TEST(CommandLineReports, TextIsTheInteractiveProgramsReportOut) {
  // Some codes are given in lower case ("ny", "pa") on both sides, so the two programs must also
  // agree on how they take a code's case.
  const std::vector<ReportCase> cases = {
      {"sample service", DataSet::kSample, "2", {"1010"}, {"report", "service", "1010"}},
      {"sample state", DataSet::kSample, "3", {"ny"}, {"report", "state", "ny"}},
      {"sample service in state",
       DataSet::kSample,
       "4",
       {"NY", "1010"},
       {"report", "service-in-state", "NY", "1010"}},
      {"sample all states", DataSet::kSample, "5", {}, {"report", "all"}},
      {"damaged service", DataSet::kDamaged, "2", {"2020"}, {"report", "service", "2020"}},
      {"damaged state", DataSet::kDamaged, "3", {"NY"}, {"report", "state", "NY"}},
      {"damaged state, block ended by another line",
       DataSet::kDamaged,
       "3",
       {"pa"},
       {"report", "state", "pa"}},
      {"damaged state on the last line", DataSet::kDamaged, "3", {"CT"}, {"report", "state", "CT"}},
      {"damaged service in state",
       DataSet::kDamaged,
       "4",
       {"NY", "1010"},
       {"report", "service-in-state", "NY", "1010"}},
      {"damaged service in the state on the last line",
       DataSet::kDamaged,
       "4",
       {"CT", "1010"},
       {"report", "service-in-state", "CT", "1010"}},
      {"damaged all states", DataSet::kDamaged, "5", {}, {"report", "all"}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The interactive run comes first and gives the expected bytes. No report text is written down
    // in this test, so a change made to both programs alike goes unnoticed here.
    const std::optional<std::string> wanted = interactiveReport(c);

    // This second run lends only its directory and its file access; nothing is typed into it.
    ScriptedRun r;
    writeDataSet(r.dir, c.data);
    // Listed before the first command. A file left by the run to standard output would therefore
    // show up too, in the comparison of the listings further down.
    const std::vector<std::string> files = r.dir.files();
    const std::vector<std::string> global = {"-C", r.dir.path().string()};
    const CommandRun toStandardOutput = runCommandLine(r.files, global + c.command);
    EXPECT_EQ(toStandardOutput.status, 0);
    EXPECT_EQ(toStandardOutput.err, "");
    EXPECT_EQ(toStandardOutput.out, wanted.value_or(""));

    // -o FILE, and its long forms, over an earlier file: a report that writes nothing
    // leaves an empty file, never last week's report.
    for (const std::vector<std::string>& output : {std::vector<std::string>{"-o", "OUT.TXT"},
                                                   {"--output", "OUT.TXT"},
                                                   {"--output=OUT.TXT"}}) {
      SCOPED_TRACE(output.front());
      // Written anew for each spelling of the option. Without this, the second and third passes
      // would find the right report already there from the first and pass even if nothing was
      // written.
      r.dir.write("OUT.TXT", "an earlier report\r\n");
      // OUT.TXT has no directory part, and it is read back from the data directory below: the name
      // is taken relative to -C.
      const CommandRun toFile = runCommandLine(r.files, global + c.command + output);
      EXPECT_EQ(toFile.status, 0);
      // Joined so that one check covers both streams: the sum is empty only when each part is.
      EXPECT_EQ(toFile.out + toFile.err, "");
      EXPECT_EQ(r.dir.read("OUT.TXT"), wanted.value_or(""));
      // Comparing vectors also compares their order, so the added name has to be sorted into its
      // place before the check.
      std::vector<std::string> made = files;
      made.push_back("OUT.TXT");
      std::sort(made.begin(), made.end());
      EXPECT_EQ(r.dir.files(), made);  // and no temporary file left beside it
    }
  }
}

// What follows the message when the arguments of this report are wrong. The literals join into one
// line with a single line end, and the checks compare the error output whole, so a new option or
// format has to be added here too.
const std::string kReportServiceUsage =
    "usage: ona-tariff [-C DIR] report service CODE [-o FILE] [--format text|csv|json|xlsx] "
    "[--utf8]\n";
const std::string kReportAllUsage =
    "usage: ona-tariff [-C DIR] report all [-o FILE] [--format text|csv|json|xlsx] [--utf8]\n";

// The command line's failures: the message on standard error and the status; nothing on
// standard output, and no file made.
TEST(CommandLineFailures, MessageAndStatus) {
  struct Case {
    std::string name;
    // Runs after the data set is written and before the directory is listed, so a file it removes
    // or adds does not count as a change made by the command.
    std::function<void(const DataDir&)> damage;
    // After -C and the data directory, unless they begin with -C; "{dir}" stands for the
    // data directory here and in the message.
    std::vector<std::string> args;
    // The complete error output, usage lines included, not just a part to search for.
    std::string err;
    // In this table 1 means that the code asked for cannot be chosen or is not in the data; 2
    // means wrong arguments, or a directory or file that cannot be used.
    int status;
  };
  // Cases without damage still need something to call, because calling an empty std::function
  // throws std::bad_function_call.
  const auto none = [](const DataDir&) {};
  const std::vector<Case> cases = {
      {"a service code with no match",
       none,
       {"report", "service", "9999", "-o", "OUT.TXT"},
       "ona-tariff: service 9999 is not in MASTER.SVC\n",
       1},
      {"a service code shorter than a code",
       none,
       {"report", "service", "101", "-o", "OUT.TXT"},
       "ona-tariff: service 101 cannot be chosen: a service code has 4 characters\n",
       1},
      {"a state DETAIL.TR does not list",
       none,
       {"report", "state", "xx", "-o", "OUT.TXT"},
       "ona-tariff: state XX is not listed in DETAIL.TR\n",
       1},
      {"the state is looked at before the service",
       none,
       {"report", "service-in-state", "XX", "9999", "--format", "csv", "-o", "OUT.TXT"},
       "ona-tariff: state XX is not listed in DETAIL.TR\n",
       1},
      {"a listed state, a service with no match",
       none,
       {"report", "service-in-state", "CT", "9999", "--format", "json"},
       "ona-tariff: service 9999 is not in MASTER.SVC\n",
       1},
      {"a code with a blank, quoted",
       none,
       {"report", "state", "n y"},
       "ona-tariff: state \"N Y\" is not listed in DETAIL.TR\n",
       1},
      {"a code in code page 437",
       none,
       {"report", "service", "10\u00e91"},
       "ona-tariff: service 10\u00c91 is not in MASTER.SVC\n",
       1},
      {"no state listed",
       [](const DataDir& dir) {
         // The first line begins with COMP, so the start-up check passes and the command gets as
         // far as looking for the state. With no AREA line there is nothing to find, which the
         // message gives as the reason.
         dir.writeLines("DETAIL.TR", {headerLine("Meridian Holdings", "Lakeshore Bell", "09/30/91"),
                                      "TREF 1010 001"});
       },
       {"report", "state", "NY"},
       "ona-tariff: state NY is not listed in DETAIL.TR: it has no AREA line\n",
       1},
      {"an operand missing",
       none,
       {"report", "service"},
       "ona-tariff: CODE is required\n" + kReportServiceUsage,
       2},
      {"an operand too many",
       none,
       {"report", "service", "1010", "2020"},
       "ona-tariff: unexpected argument '2020'\n" + kReportServiceUsage,
       2},
      {"an option before the report's kind",
       none,
       {"report", "--format", "csv", "all"},
       "ona-tariff: --format goes after 'report all'\n" + kReportAllUsage,
       2},
      {"an option given twice",
       none,
       {"report", "all", "--format", "csv", "--format", "json"},
       "ona-tariff: --format given more than once\n" + kReportAllUsage,
       2},
      {"-o given twice, named as typed",
       none,
       {"report", "all", "-o", "A.TXT", "--output", "B.TXT"},
       "ona-tariff: --output given more than once\n" + kReportAllUsage,
       2},
      {"-o without its file",
       none,
       {"report", "all", "-o"},
       "ona-tariff: -o needs a file name\n" + kReportAllUsage,
       2},
      {"-o with an empty name",
       none,
       {"report", "all", "-o", ""},
       "ona-tariff: -o needs a file name\n" + kReportAllUsage,
       2},
      {"--output= with an empty name",
       none,
       {"report", "all", "--output="},
       "ona-tariff: --output needs a file name\n" + kReportAllUsage,
       2},
      {"--format without its value",
       none,
       {"report", "all", "--format"},
       "ona-tariff: --format needs text, csv, json or xlsx\n" + kReportAllUsage,
       2},
      {"-C with an empty name",
       none,
       {"-C", "", "list", "states"},
       "ona-tariff: -C needs a directory\n"
       "usage: ona-tariff [-C DIR] list states [--format text|csv|json]\n",
       2},
      {"an unknown option",
       none,
       {"report", "all", "--bogus"},
       "ona-tariff: unknown option '--bogus'\n" + kReportAllUsage,
       2},
      {"an option of another command",
       none,
       {"find", "--utf8", "line"},
       "ona-tariff: --utf8 is not an option of 'find'\n"
       "usage: ona-tariff [-C DIR] find [--format text|csv|json] WORD...\n",
       2},
      {"after --, an operand",
       none,
       {"report", "all", "--", "-o"},
       "ona-tariff: unexpected argument '-o'\n" + kReportAllUsage,
       2},
      {"no report named",
       none,
       {"report"},
       "ona-tariff: report: name one of service, state, service-in-state, all, coverage\n"
       "usage: ona-tariff [-C DIR] report service CODE [-o FILE] [--format text|csv|json|xlsx] "
       "[--utf8]\n"
       "       ona-tariff [-C DIR] report state STATE [-o FILE] [--format text|csv|json|xlsx] "
       "[--utf8]\n"
       "       ona-tariff [-C DIR] report service-in-state STATE CODE [-o FILE] "
       "[--format text|csv|json|xlsx] [--utf8]\n"
       "       ona-tariff [-C DIR] report all [-o FILE] [--format text|csv|json|xlsx] [--utf8]\n"
       "       ona-tariff [-C DIR] report coverage [-o FILE] [--format text|csv|json|xlsx] "
       "[--utf8]\n",
       2},
      {"an unknown format",
       none,
       {"report", "all", "--format", "xml"},
       "ona-tariff: --format: xml not in {text,csv,json,xlsx}\n" + kReportAllUsage,
       2},
      {"--utf8 with csv",
       none,
       {"report", "all", "--format", "csv", "--utf8"},
       "ona-tariff: --utf8 goes with --format text only\n" + kReportAllUsage,
       2},
      {"a global option after the command",
       none,
       {"list", "states", "-C", "."},
       "ona-tariff: -C goes before the command\n"
       "usage: ona-tariff [-C DIR] list states [--format text|csv|json]\n",
       2},
      {"find without a word",
       none,
       {"find"},
       "ona-tariff: WORD is required\n"
       "usage: ona-tariff [-C DIR] find [--format text|csv|json] WORD...\n",
       2},
      {"diff without the older release",
       none,
       {"diff", "--format", "csv"},
       "ona-tariff: OLD is required\n"
       "usage: ona-tariff [-C DIR] diff [--format text|csv|json|xlsx] OLD\n",
       2},
      {"diff with an older release that is not a directory",
       none,
       {"diff", "MASTER.TR"},
       "ona-tariff: cannot use the data directory MASTER.TR: Not a directory\n",
       2},
      {"-C to a missing directory",
       none,
       {"-C", "/nowhere", "check"},
       "ona-tariff: cannot use the data directory /nowhere: No such file or directory\n",
       2},
      {"-C to a file",
       none,
       {"-C", "{dir}/MASTER.TR", "find", "line"},
       "ona-tariff: cannot use the data directory {dir}/MASTER.TR: Not a directory\n",
       2},
      {"a missing data file",
       [](const DataDir& dir) { dir.remove("MASTER.TR"); },
       {"find", "line"},
       "ona-tariff: cannot open MASTER.TR: No such file or directory\n",
       2},
      {"an unreadable data file",
       [](const DataDir& dir) { dir.setPermissions("DETAIL.TR", 0); },
       {"list", "states"},
       "ona-tariff: cannot open DETAIL.TR: Permission denied\n",
       2},
      {"a failed start-up format check: the line and why",
       [](const DataDir& dir) {
         // Column 5, right after the code 1010, holds a blank where the check wants a colon.
         dir.writeLines("MASTER.SVC", {"1010 Circuit Sw Line BSA      BSA N ShoreLine Basic"});
       },
       {"report", "all", "-o", "OUT.TXT"},
       "ona-tariff: MASTER.SVC:1: no ':' in column 5: lines 1 to 9 must have one there\n",
       2},
      {"a failed start-up format check on line 8",
       [](const DataDir& dir) {
         std::vector<std::string> lines(7, "NY:001 NY Tariff One Sec. 1");
         lines.push_back("NY 002 NY Tariff Two Sec. 2");
         dir.writeLines("MASTER.TR", lines);
       },
       {"list", "tariffs"},
       "ona-tariff: MASTER.TR:8: no ':' in column 3: lines 1 to 9 must have one there\n",
       2},
      {"a failed start-up format check of DETAIL.TR",
       [](const DataDir& dir) { dir.writeLines("DETAIL.TR", {"AREA NY New York"}); },
       {"find", "line"},
       "ona-tariff: DETAIL.TR:1: not the company header: the first line must begin with COMP\n",
       2},
      {"-o into a missing directory",
       none,
       {"report", "all", "-o", "gone/OUT.TXT"},
       "ona-tariff: cannot create gone/OUT.TXT: No such file or directory\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun r;
    writeDataSet(r.dir, DataSet::kDamaged);
    // Must come before the listing below: a removed MASTER.TR would otherwise look like a file the
    // command had deleted.
    c.damage(r.dir);
    const std::vector<std::string> files = r.dir.files();
    const std::string dir = r.dir.path().string();
    // Takes its text by value, so the constant table stays as it is. Only the first "{dir}" is
    // replaced, and 5 is its length: with the directory /tmp/a, "{dir}/MASTER.TR" becomes
    // "/tmp/a/MASTER.TR". A text without the mark comes back unchanged.
    const auto placed = [&](std::string text) {
      if (const auto at = text.find("{dir}"); at != std::string::npos) text.replace(at, 5, dir);
      return text;
    };
    std::vector<std::string> args;
    // A case that tests -C brings its own and must not get a second one in front. front() needs at
    // least one argument, so a case with an empty list cannot be added here.
    if (c.args.front() != "-C") args = {"-C", dir};
    for (const std::string& arg : c.args) args.push_back(placed(arg));
    const CommandRun run = runCommandLine(r.files, args);
    EXPECT_EQ(run.err, placed(c.err));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    // Compares names only. It catches an OUT.TXT or a temporary file left behind, but not changed
    // bytes in a file that was there before.
    EXPECT_EQ(r.dir.files(), files);
  }
}

// Standard output that cannot be written (a full disk): --help and --version, and every
// command that writes, say so on standard error and end with status 2, as GNU programs
// do; a command that writes nothing is not affected.
TEST(CommandLineFailures, OutputThatCannotBeWrittenIsStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  // The wording for --help and --version, where the text is written while the arguments are
  // parsed. The reason at the end is the system's text for ENOSPC, the error given to the failing
  // stream below.
  const std::string writeError = "ona-tariff: write error: No space left on device\n";
  // The wording when a command itself runs and its output fails.
  const std::string cannotWrite =
      "ona-tariff: cannot write standard output: No space left on device\n";
  // The last case finds no tariffs for ZZ and writes nothing, so the failing stream goes unnoticed
  // and the status stays 1, not 2.
  const std::vector<Case> cases = {
      {{"--help"}, writeError, 2},
      {{"--version"}, writeError, 2},
      {{"report", "all", "--help"}, writeError, 2},
      {{"check"}, cannotWrite, 2},
      {{"report", "state", "NY"}, cannotWrite, 2},
      {{"report", "all", "--format", "json"}, cannotWrite, 2},
      {{"find", "line"}, cannotWrite, 2},
      {{"list", "tariffs", "--format", "csv"}, cannotWrite, 2},
      {{"list", "tariffs", "ZZ"}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    ScriptedRun r;
    writeDataSet(r.dir, DataSet::kDamaged);
    std::vector<std::string> args = {"-C", r.dir.path().string()};
    args = args + c.args;
    // Holds pointers into the strings of args, so args must not change or go away while argv is in
    // use. No program name comes first: the list begins with -C.
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    // Parsing and running are called directly here, because the test has to supply its own
    // standard output. Both steps get this same stream.
    FailingStream out(ENOSPC);
    std::ostringstream err;
    const auto parsed = cli::parseCommandLine(argv, r.files, out, err);
    int status = -1;
    // Parsing gives either a status, when there is nothing left to run, as after --help, or an
    // invocation to carry out. get_if returns null in the second case.
    if (const int* given = std::get_if<int>(&parsed)) {
      status = *given;
    } else {
      const cli::Invocation& invocation = std::get<cli::Invocation>(parsed);
      // Fatal, because the next line dereferences the command. It ends the whole test, not just
      // this case.
      ASSERT_TRUE(invocation.command);
      status = cli::runCommand(r.files, invocation.directory, *invocation.command, out, err, false);
    }
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
}  // namespace ona::testing
