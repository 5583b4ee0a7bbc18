#include <algorithm>

#include "check/check.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "platform/cp437.h"
#include "platform/report_output.h"

namespace ona::cli {

int runCheck(const std::filesystem::path& directory, std::ostream& out) {
  const std::vector<check::Finding> findings = check::checkDataFiles(directory);
  // The findings quote the data in code page 437; the terminal reads UTF-8.
  platform::StreamOutput output(out, "standard output");
  try {
    check::writeReport(findings, output);
    output.commit();
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
  const bool error = std::any_of(findings.begin(), findings.end(), [](const check::Finding& f) {
    return f.severity == check::Severity::kError;
  });
  return error ? kStatusFound : kStatusFine;
}

}  // namespace ona::cli
