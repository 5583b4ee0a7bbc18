#include "check/check.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "platform/report_output.h"

namespace ona::cli {

int runCheck(platform::Files& files, const std::filesystem::path& directory, const Command& command,
             std::ostream& out) {
  const check::Findings findings = check::checkFiles(files, directory);
  // The findings quote the data in code page 437; the terminal reads UTF-8. The findings
  // are all made before their lines are: written from one buffer used again, with no
  // thread, whose fresh buffers cost more pages than writing beside the lines saves.
  platform::StreamOutput output(out, "standard output", platform::StreamOutput::Writing::kAlone);
  try {
    check::writeReport(findings, command.strict, output);
    output.commit();
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
  return check::failsCheck(findings, command.strict) ? kStatusFound : kStatusFine;
}

}  // namespace ona::cli
