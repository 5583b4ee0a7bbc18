// The four reports on the command line, in the forms of exports/report_forms.h, on
// standard output or in the file of -o.
#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/command.h"
#include "cli/failure.h"
#include "data/data_files.h"
#include "exports/coverage.h"
#include "exports/report_forms.h"
#include "exports/session.h"
#include "platform/report_output.h"
#include "report/reference_forms.h"
#include "text/cp437.h"

namespace ona::cli {
namespace {

// The choice of the command's kind and operands. Arguments are taken as UTF-8 whatever
// the locale, as the output is UTF-8: cron's C locale must find what a terminal finds.
exports::ReportChoice reportChoice(const Command& command) {
  report::ReportKind kind = report::ReportKind::kAllStates;
  switch (command.kind) {
    case CommandKind::kReportService:
      kind = report::ReportKind::kService;
      break;
    case CommandKind::kReportState:
      kind = report::ReportKind::kState;
      break;
    case CommandKind::kReportServiceInState:
      kind = report::ReportKind::kServiceInState;
      break;
    default:
      break;
  }
  return exports::reportChoice(kind, command.operands);
}

// Where the command's output goes: standard output (no -o, or -o -), or -o FILE written
// as REPORT.OUT is: aside, then renamed into place, so that a failed report leaves an
// earlier file as it was; straight into a FILE that is a device, a FIFO or an open
// descriptor. A FILE that is one of the data files is refused.
class Destination {
 public:
  Destination(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& out, bool outIsTerminal)
      : name_(command.outputFile.value_or("standard output")) {
    if (!command.outputFile || *command.outputFile == "-") {
      name_ = "standard output";
      stream_.emplace(out, name_);
      terminal_ = outIsTerminal;
      return;
    }
    std::filesystem::path path(*command.outputFile);
    if (path.is_relative()) path = directory / path;
    if (!path.has_filename()) {
      throw failure(platform::FileError(name_, "write", std::strerror(EISDIR)));
    }
    try {
      file_.emplace(files, path.parent_path(), path.filename().string(),
                    data::dataFilePaths(directory));
    } catch (const platform::FileError& error) {
      throw failure(error);
    }
    terminal_ = file_->toTerminal();
  }

  platform::ReportOutput& output() {
    if (file_) return *file_;
    return *stream_;
  }
  // True when the output is a terminal, which is to get the text in UTF-8.
  bool toTerminal() const { return terminal_; }

  // Puts the report in place, if the pass has not: a report that wrote nothing leaves an
  // empty file, never an earlier one.
  void finish() {
    if (!file_ || !file_->committed()) output().commit();
  }

  // The error, naming the output as the user named it.
  Failure failure(const platform::FileError& error) const {
    return {kStatusTrouble,
            "ona-tariff: cannot " + error.verb() + " " + name_ + ": " + error.reason()};
  }

 private:
  std::string name_;
  std::optional<platform::StreamOutput> stream_;
  std::optional<platform::FileOutput> file_;
  bool terminal_ = false;
};

// `report coverage` (exports/coverage.h), in the form asked for.
int runCoverage(program::Program& program, Destination&& destination, const Command& command) {
  refuseSpreadsheetOnTerminal(command, destination.toTerminal());
  try {
    const exports::Coverage coverage = exports::coverageOf(program);
    if (command.format == Format::kXlsx) {
      exports::writeCoverageSheet(program, coverage, destination.output());
    } else if (command.format == Format::kCsv) {
      exports::writeCoverageCsv(program, coverage, destination.output());
    } else if (command.format == Format::kJson) {
      exports::writeCoverageJson(program, coverage, destination.output());
    } else if (command.utf8 || destination.toTerminal()) {
      platform::Utf8Output converted(destination.output());
      exports::writeCoverageText(program, coverage, converted);
    } else {
      exports::writeCoverageText(program, coverage, destination.output());
    }
    destination.finish();
  } catch (const platform::FileError& error) {
    throw destination.failure(error);
  }
  return kStatusFine;
}

}  // namespace

void refuseSpreadsheetOnTerminal(const Command& command, bool toTerminal) {
  if (command.format == Format::kXlsx && toTerminal) {
    throw Failure{kStatusTrouble,
                  "ona-tariff: --format xlsx is not written on a terminal: send it to a file"};
  }
}

int runReport(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& out, bool outIsTerminal) {
  exports::Session session(files, directory);
  program::Program& program = session.program();
  if (command.kind == CommandKind::kReportCoverage) {
    return runCoverage(program, Destination(files, directory, command, out, outIsTerminal),
                       command);
  }
  const exports::ReportChoice choice = reportChoice(command);
  exports::selectReport(program, choice);

  Destination destination(files, directory, command, out, outIsTerminal);
  refuseSpreadsheetOnTerminal(command, destination.toTerminal());
  try {
    if (command.format == Format::kXlsx) {
      exports::writeReferenceSheet(program, choice.kind, destination.output());
    } else if (command.format == Format::kText) {
      // A terminal gets the text in UTF-8, so that no data byte reaches it as a control.
      exports::writeReportText(program, choice.kind, destination.output(),
                               command.utf8 || destination.toTerminal());
    } else {
      // The records as the pass writes them (report/reference_forms.h), streamed.
      exports::writeReferenceRecords(program, choice.kind,
                                     command.format == Format::kCsv
                                         ? report::ReferenceForms::Form::kCsv
                                         : report::ReferenceForms::Form::kJson,
                                     destination.output());
    }
    destination.finish();
  } catch (const platform::FileError& error) {
    throw destination.failure(error);
  }
  return kStatusFine;
}

}  // namespace ona::cli
