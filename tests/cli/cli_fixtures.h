// What the command line's tests share: a run of the command line as main() runs it, and
// the two data sets (the sample, and a damaged one).
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "support/scripted_run.h"

namespace ona::testing {

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The arguments (argv without argv[0]) parsed and the command run, on these files. A
// command line that would start the interactive program is a failure of the test.
inline CommandRun runCommandLine(platform::Files& files, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out;
  std::ostringstream err;
  CommandRun run;
  const auto parsed = cli::parseCommandLine(argv, files, out, err);
  if (const int* status = std::get_if<int>(&parsed)) {
    run.status = *status;
  } else if (const auto& invocation = std::get<cli::Invocation>(parsed); invocation.command) {
    run.status = cli::runCommand(files, invocation.directory, *invocation.command, out, err, false);
  } else {
    run.err = "(the interactive program would start)";
  }
  run.out = out.str();
  run.err += err.str();
  return run;
}

enum class DataSet { kSample, kDamaged };

// A tariff name with a comma, double quotes and a code page 437 letter (0x82, "é").
inline const std::string kAwkwardTariff = "PA Tariff, \"Three\" Caf\x82 Sec. 3";

inline void writeDataSet(const DataDir& dir, DataSet data) {
  if (data == DataSet::kSample) {
    for (const char* name : {"MASTER.TR", "MASTER.SVC", "DETAIL.TR", "INTRO"}) {
      std::ifstream in(std::string(ONA_SAMPLE_DIR) + "/" + name, std::ios::binary);
      dir.write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return;
  }
  dir.writeLines("MASTER.TR", {
                                  "NY:001 NY Tariff One Sec. 1",
                                  "NY:002 NY Tariff Two Sec. 2",
                                  "PA:001 PA Tariff One Sec. 1",
                                  "PA:003 " + kAwkwardTariff,
                                  "CT:001 CT Tariff One Sec. 1",
                              });
  dir.writeLines("MASTER.SVC",
                 {
                     serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"),
                     serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward"),
                 });
  dir.writeLines("DETAIL.TR", {
                                  headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
                                  "TREF 1010 001 002",  // before any state: passed over
                                  "AREA NY New York",
                                  "TREF 1010 001 7X7 002",  // a tariff NY does not have
                                  "TREF 9999 002",          // a service MASTER.SVC lacks
                                  "TREF 2020 000 001",      // slot 1 empty: no reference
                                  "AREA PA Pennsylvania", "TREF 1010 003 001",
                                  "junk line",  // ends the block of a state report
                                  "TREF 2020 001",
                                  "AREA NY New York Again",  // a state listed twice
                                  "TREF 2020 002 003",       // 003: PA's, found past NY's lines
                                  "AREA CT Connecticut",     // a state on the last line
                              });
}

}  // namespace ona::testing
