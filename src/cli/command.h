// A command of the command line as parsed, and the functions that run each kind. Every
// one writes its results on `out` and ends with a status as grep and diff use them
// (failure.h); what it cannot get past it throws as a Failure.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exports/table.h"
#include "platform/files.h"

namespace ona::cli {

// The tables and their forms, shared with the web view (exports/table.h).
using exports::dataText;
using exports::Format;
using exports::Table;
using exports::textLines;
using exports::toCsv;
using exports::toJson;
using exports::Value;

enum class CommandKind {
  kCheck,
  kReportService,         // CODE
  kReportState,           // STATE
  kReportServiceInState,  // STATE CODE
  kReportAll,
  kReportCoverage,
  kFind,  // WORD...
  kListStates,
  kListServices,
  kListTariffs,  // [STATE]
  kServe,
  kDiff,    // OLD
  kExport,  // OUTDIR
  kImport,  // INDIR
};

struct Command {
  CommandKind kind = CommandKind::kCheck;
  std::vector<std::string> operands;  // as typed, in the order of the kind's comment
  Format format = Format::kText;
  std::optional<std::string> outputFile;  // -o, as typed
  bool utf8 = false;                      // --utf8
  std::string listen;                     // serve --listen ADDR:PORT
  std::optional<std::string> previous;    // serve --previous DIR, as typed
  bool strict = false;                    // check --strict
};

// The data directory's files checked (check/) through `files`: each finding's line, then
// the summary. Status 1 when there is an error, or with --strict any finding.
int runCheck(platform::Files& files, const std::filesystem::path& directory, const Command& command,
             std::ostream& out);

// The four reports. -o FILE, when relative, is taken from the data directory, as every
// name is under -C; -o - is standard output. `outIsTerminal`: standard output is a
// terminal, which gets the text form in UTF-8.
int runReport(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& out, bool outIsTerminal);

// find and list.
int runFind(platform::Files& files, const std::filesystem::path& directory, const Command& command,
            std::ostream& out);
int runList(platform::Files& files, const std::filesystem::path& directory, const Command& command,
            std::ostream& out);

// diff: what changed from the release in OLD (operand 0; when relative, taken from the
// data directory, as every name is under -C) to the one in the data directory, in the
// forms of exports/release_diff_forms.h. Status 0 when nothing changed, 1 when anything
// did; 2 when either release cannot be loaded as start-up loads it.
int runDiff(platform::Files& files, const std::filesystem::path& directory, const Command& command,
            std::ostream& out);
// A spreadsheet (--format xlsx) is never written on a terminal, whose user would see its
// bytes: throws Failure (status 2) saying to name a file.
void refuseSpreadsheetOnTerminal(const Command& command, bool toTerminal);

// The release as five CSV tables in OUTDIR (exports/data_tables.h); what the tables cannot
// hold named on `err`, with status 1 and nothing written.
int runExport(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& err);
// The tables of INDIR checked and published as the data directory's release, then the
// check's report on `out`; the tables' faults on `err`, status 1 and nothing written. A
// release the check finds an error in is replaced by the earlier one again (status 1).
int runImport(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& out, std::ostream& err);

}  // namespace ona::cli
