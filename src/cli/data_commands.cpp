/*
 * Carries out the export and import commands: the data files of a directory go out to tables, or
 * come back in from them. The work itself is done in exports/; here its result becomes messages
 * and an exit status. Refused lines or faults end the command early with status 1. An import
 * without faults is checked in the data directory, after the import, and undone if the check
 * fails.
 */
#include "check/check.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "exports/data_tables.h"
#include "exports/import_tables.h"
#include "platform/report_output.h"

namespace ona::cli {
namespace {

// A name given on the command line, from the data directory as every name under -C.
std::filesystem::path fromDirectory(const std::filesystem::path& directory,
                                    const std::string& name) {
  // With -C /data, "tables" becomes /data/tables, while "/tmp/tables" stays as it is.
  const std::filesystem::path path(name);
  return path.is_absolute() ? path : directory / path;
}

void writeLines(const std::vector<std::string>& lines, std::ostream& err) {
  for (const std::string& line : lines) err << line << '\n';
  err.flush();
}

std::string errorCount(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " error" : " errors");
}

}  // namespace

int runExport(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& err) {
  // The data directory is the source and the operand the target; runImport passes them the other
  // way round.
  const std::vector<std::string> refused =
      exports::exportTables(files, directory, fromDirectory(directory, command.operands.at(0)));
  if (refused.empty()) return kStatusFine;
  writeLines(refused, err);
  err << "ona-tariff: nothing exported: the tables cannot hold these lines\n";
  err.flush();
  return kStatusFound;
}

int runImport(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& out, std::ostream& err) {
  const exports::ImportOutcome outcome =
      exports::importTables(files, fromDirectory(directory, command.operands.at(0)), directory);
  if (!outcome.faults.empty()) {
    writeLines(outcome.faults, err);
    err << "ona-tariff: nothing imported: " << errorCount(outcome.faults.size()) << '\n';
    err.flush();
    return kStatusFound;
  }
  // The new release checked as `check` checks it; an error puts the earlier one back.
  const check::Findings findings = exports::checkImported(files, directory);
  platform::StreamOutput output(out, "standard output");
  try {
    check::writeReport(findings, false, output);
    output.commit();
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
  // The findings are already on `out`, so they can be read even when the release is put back. From
  // here `outcome.published` must hold a value, as it must whenever `faults` is empty.
  if (!check::failsCheck(findings, false)) return kStatusFine;
  try {
    exports::restoreRelease(files, *outcome.published);
  } catch (const platform::FileError& error) {
    // Status 2 rather than 1: the earlier release could not be put back.
    throw Failure{kStatusTrouble,
                  std::string("ona-tariff: cannot put the earlier release back: ") + error.what()};
  }
  err << "ona-tariff: the imported release has errors: the earlier release is back in place\n";
  err.flush();
  return kStatusFound;
}

}  // namespace ona::cli
