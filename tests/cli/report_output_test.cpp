// Where a report of the command line goes: the data files are never written over, a
// device or FIFO is written into and kept, -o - is standard output, the forms stream,
// a terminal gets UTF-8, and arguments are UTF-8 in any locale.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "cli/command_line.h"
#include "text/cp437.h"

namespace ona::testing {
namespace {

using Names = std::vector<std::string>;

std::vector<std::string> inData(const ScriptedRun& r, std::vector<std::string> args) {
  return std::vector<std::string>{"-C", r.dir.path().string()} + args;
}

TEST(ReportOutput, ADataFileIsNeverTheOutputByAnyName) {
  struct Case {
    std::string given;  // -o's operand; "@" stands for the data directory
    std::string links;  // a link to make first, "name>text", or nothing
    std::string refused;
  };
  const std::vector<Case> cases = {
      {"DETAIL.TR", "", "DETAIL.TR"},
      {"./MASTER.TR", "", "MASTER.TR"},
      {"@/MASTER.SVC", "", "MASTER.SVC"},
      {"INTRO", "", "INTRO"},
      {"../data/DETAIL.TR", "", "DETAIL.TR"},
      {"out.txt", "out.txt>DETAIL.TR", "DETAIL.TR"},
      {"@/out.txt", "out.txt>@/MASTER.TR", "MASTER.TR"},
  };
  for (const Case& c : cases) {
    for (const char* format : {"text", "csv", "json"}) {
      SCOPED_TRACE(c.given + " " + format);
      ScriptedRun r;
      writeDataSet(r.dir, DataSet::kDamaged);
      r.dir.write("INTRO", "Welcome\r\n");
      const auto expand = [&](std::string text) {
        if (text.starts_with("@")) text = r.dir.path().string() + text.substr(1);
        return text;
      };
      if (!c.links.empty()) {
        const std::size_t split = c.links.find('>');
        r.dir.makeLink(c.links.substr(0, split), expand(c.links.substr(split + 1)));
      }
      const Names before = r.dir.files();
      std::vector<std::string> contents;
      for (const std::string& name : before) contents.push_back(r.dir.read(name));

      const std::string given = expand(c.given);
      const CommandRun run =
          runCommandLine(r.files, inData(r, {"report", "all", "--format", format, "-o", given}));
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "ona-tariff: cannot write " + given + ": it is " + c.refused +
                             ", a data file the report reads\n");
      EXPECT_EQ(r.dir.files(), before);
      for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(r.dir.read(before[i]), contents[i]) << before[i];
      }
    }
  }
}

TEST(ReportOutput, TheInteractiveReportOutThatLeadsToADataFileIsRefusedOnTheScreen) {
  // REPORT.OUT a link to DETAIL.TR: menu item 2 to the file says it cannot write, and
  // DETAIL.TR and the link stay as they were.
  ScriptedRun r;
  r.writeDefaultData();
  r.dir.makeLink("REPORT.OUT", "DETAIL.TR");
  const std::string detail = r.dir.read("DETAIL.TR");
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("3");
  r.face.keys("q");
  EXPECT_EQ(r.run().status, 0);
  EXPECT_EQ(r.face.screens().back(),
            rowsAt({{10, "                 Output Is Sent to File Named  `REPORT.OUT'"},
                    {15,
                     "   REPORT.OUT was not written: it is DETAIL.TR, a data file the report "
                     "reads; an"},
                    {16, "   earlier REPORT.OUT is left as it was."},
                    {23,
                     "      -press Q to quit program, any other key to return to the main "
                     "menu-"}}));
  EXPECT_EQ(r.dir.read("DETAIL.TR"), detail);
  EXPECT_TRUE(r.dir.isLink("REPORT.OUT"));
}

TEST(ReportOutput, ADeviceIsWrittenIntoAndStaysOne) {
  // -o onto a device (or FIFO) in the data directory, and onto a link to one: the report
  // goes in, in every form, and the device is still a device, with nothing beside it.
  for (const char* format : {"text", "csv", "json"}) {
    for (const char* given : {"dev", "link"}) {
      SCOPED_TRACE(std::string(format) + " " + given);
      ScriptedRun r;
      writeDataSet(r.dir, DataSet::kDamaged);
      r.memory.makeSpecial(r.dir.path() / "dev");
      r.dir.makeLink("link", "dev");
      const Names before = r.dir.files();
      const CommandRun toOut =
          runCommandLine(r.files, inData(r, {"report", "all", "--format", format}));
      const CommandRun toDevice =
          runCommandLine(r.files, inData(r, {"report", "all", "--format", format, "-o", given}));
      EXPECT_EQ(toDevice.status, 0);
      EXPECT_EQ(toDevice.out + toDevice.err, "");
      EXPECT_EQ(r.memory.contents(r.dir.path() / "dev"), toOut.out);
      EXPECT_EQ(r.memory.statusOf(r.dir.path() / "dev")->type, platform::FileStatus::Type::kOther);
      EXPECT_EQ(r.dir.files(), before);
    }
  }
}

TEST(ReportOutput, DashIsStandardOutput) {
  for (const char* format : {"text", "csv", "json"}) {
    SCOPED_TRACE(format);
    ScriptedRun r;
    writeDataSet(r.dir, DataSet::kDamaged);
    const Names before = r.dir.files();
    const CommandRun plain =
        runCommandLine(r.files, inData(r, {"report", "all", "--format", format}));
    const CommandRun dash =
        runCommandLine(r.files, inData(r, {"report", "all", "--format", format, "-o", "-"}));
    EXPECT_EQ(dash.status, 0);
    EXPECT_EQ(dash.err, "");
    EXPECT_EQ(dash.out, plain.out);
    EXPECT_FALSE(plain.out.empty());
    EXPECT_EQ(r.dir.files(), before);
  }
}

TEST(ReportOutput, AReportThatWritesNothingPutsItsEmptyFormInPlace) {
  // CT stands on the file's last line: its service-in-state report has no lines. Each form
  // replaces last week's file with its own empty report.
  const std::vector<std::pair<std::string, std::string>> forms = {
      {"text", ""},
      {"csv",
       "stateCode,stateName,serviceCode,genericName,productName,serviceFound,slot,tariffCode,"
       "tariffName,tariffState,found\r\n"},
  };
  for (const auto& [format, wanted] : forms) {
    SCOPED_TRACE(format);
    ScriptedRun r;
    writeDataSet(r.dir, DataSet::kDamaged);
    r.dir.write("week.txt", "last week's report\r\n");
    const CommandRun run =
        runCommandLine(r.files, inData(r, {"report", "service-in-state", "CT", "1010", "--format",
                                           format, "-o", "week.txt"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(r.dir.read("week.txt"), wanted);
  }
  ScriptedRun r;
  writeDataSet(r.dir, DataSet::kDamaged);
  r.dir.write("week.json", "last week's report\r\n");
  const CommandRun run =
      runCommandLine(r.files, inData(r, {"report", "service-in-state", "CT", "1010", "--format",
                                         "json", "-o", "week.json"}));
  EXPECT_EQ(run.status, 0);
  const auto document = nlohmann::ordered_json::parse(r.dir.read("week.json"));
  EXPECT_EQ(document["references"], nlohmann::ordered_json::array());
  EXPECT_EQ(document["company"]["holding"], "Meridian Holdings");
}

// A stream buffer that notes the largest piece handed to it at once.
class PieceCounter : public std::streambuf {
 public:
  std::size_t largest = 0;
  std::size_t total = 0;
  std::size_t pieces = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    note(static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    note(1);
    return traits_type::not_eof(c);
  }

 private:
  void note(std::size_t count) {
    largest = std::max(largest, count);
    total += count;
    ++pieces;
  }
};

TEST(ReportOutput, EveryFormStreamsToStandardOutputInBoundedPieces) {
  // A DETAIL.TR of 40,000 references: each form is megabytes long, and reaches standard
  // output a piece at a time as the pass goes, never gathered whole.
  ScriptedRun r;
  writeDataSet(r.dir, DataSet::kDamaged);
  std::vector<std::string> detail = {headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
                                     "AREA NY New York"};
  for (int i = 0; i < 10'000; ++i) detail.push_back("TREF 1010 001 7X7 002 001");
  r.dir.writeLines("DETAIL.TR", detail);
  for (const char* format : {"text", "csv", "json"}) {
    SCOPED_TRACE(format);
    std::vector<std::string> args = inData(r, {"report", "all", "--format", format});
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    PieceCounter counter;
    std::ostream out(&counter);
    std::ostringstream err;
    const auto parsed = cli::parseCommandLine(argv, r.files, out, err);
    const auto& invocation = std::get<cli::Invocation>(parsed);
    ASSERT_EQ(cli::runCommand(r.files, invocation.directory, *invocation.command, out, err, false),
              0);
    EXPECT_GT(counter.total, std::size_t{1'000'000});
    EXPECT_LE(counter.largest, std::size_t{1} << 17);
  }
}

TEST(ReportOutput, ATerminalGetsTheTextInUtf8AndNoDataByteAsAControl) {
  // A state name with ESC [31m in it: to a terminal, as standard output or as -o's device,
  // the text is UTF-8 with every byte its glyph (ESC is "←"); elsewhere REPORT.OUT's bytes.
  ScriptedRun r;
  writeDataSet(r.dir, DataSet::kDamaged);
  std::string detail = r.dir.read("DETAIL.TR");
  detail.replace(detail.find("New York"), 8, "New \x1b[31mYork");
  r.dir.write("DETAIL.TR", detail);
  r.memory.makeSpecial(r.dir.path() / "tty", true);
  const std::vector<std::string> report = inData(r, {"report", "state", "NY"});

  const CommandRun raw = runCommandLine(r.files, report);
  ASSERT_EQ(raw.status, 0);
  ASSERT_NE(raw.out.find("\x1b[31m"), std::string::npos);
  const CommandRun utf8 = runCommandLine(r.files, report + std::vector<std::string>{"--utf8"});

  std::vector<std::string> args = report;
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const auto parsed = cli::parseCommandLine(argv, r.files, out, err);
  const auto& invocation = std::get<cli::Invocation>(parsed);
  EXPECT_EQ(cli::runCommand(r.files, invocation.directory, *invocation.command, out, err, true), 0);
  EXPECT_EQ(out.str(), utf8.out);
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
  EXPECT_NE(out.str().find("New \xE2\x86\x90[31mYork"), std::string::npos);

  const CommandRun toTty = runCommandLine(r.files, report + std::vector<std::string>{"-o", "tty"});
  EXPECT_EQ(toTty.status, 0);
  EXPECT_EQ(r.memory.contents(r.dir.path() / "tty"), utf8.out);
}

TEST(ReportOutput, ArgumentsAreUtf8WhateverTheLocale) {
  // The tests run in the C locale, as cron does: a UTF-8 argument is still read as UTF-8.
  ScriptedRun r;
  writeDataSet(r.dir, DataSet::kDamaged);
  r.dir.writeLines("MASTER.SVC", {serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N",
                                              "Pr\x94"
                                              "duct Line")});
  const CommandRun found = runCommandLine(r.files, inData(r, {"find", "--format", "csv",
                                                              "pr\xC3\xB6"
                                                              "duct"}));
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out.substr(found.out.find("\r\n") + 2).substr(0, 4), "1010");
}

}  // namespace
}  // namespace ona::testing
