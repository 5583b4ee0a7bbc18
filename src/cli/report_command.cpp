// The four reports on the command line. The text form is the report's own pass with the
// file destination pointed at the command's output; the CSV and JSON forms run the same
// pass with its text going nowhere and take the references it writes, so every form
// holds the same references under the same rules.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/command.h"
#include "cli/failure.h"
#include "cli/session.h"
#include "dialog/service_dialog.h"
#include "dialog/state_dialog.h"
#include "platform/cp437.h"
#include "platform/report_output.h"
#include "report/all_states_report.h"
#include "report/report_device.h"
#include "report/service_in_state_report.h"
#include "report/service_report.h"
#include "report/state_report.h"
#include "select/lookup.h"

namespace ona::cli {
namespace {

// A choice the interactive program does not take: its notice, status 1.
[[noreturn]] void reject(std::string_view cp437Notice) {
  throw Failure{kStatusFound, "ona-tariff: " + platform::cp437ToUtf8(cp437Notice)};
}

// A typed operand in the data's character set (code page 437), upper-cased as the
// dialogs upper-case what is typed.
std::string typedCode(const std::string& operand) {
  return platform::upperCase(platform::screenText(operand, platform::SystemCharset::kLocale));
}

// The state dialog's rule: a state listed by an "AREA" line of DETAIL.TR.
void selectState(program::Program& program, const std::string& operand) {
  const std::string code = typedCode(operand);
  data::DetailFile detail = openDetailFile(program);
  const std::vector<dialog::ListedState> states = dialog::listedStates(detail);
  detail.close();
  if (states.empty()) reject(dialog::kNoStatesListed);
  const bool listed =
      std::any_of(states.begin(), states.end(),
                  [&](const dialog::ListedState& state) { return state.code == code; });
  if (!listed) reject(dialog::kImproperSelection);
  program.report.selectedStateCode = code;
}

// The service dialog's rule: the first service of MASTER.SVC with the code. The dialog
// takes no entry shorter than four characters, so no such code ever has a match.
void selectService(program::Program& program, const std::string& operand) {
  const std::string code = typedCode(operand);
  const std::size_t position = select::findReferencedService(program.lookups, code);
  if (code.size() < 4 || position > program.data.services.size()) {
    reject(dialog::noMatchNotice(code));
  }
  program.report.selectedServiceCode = code;
  program.report.selectedServiceIndex = position;
}

report::ReportKind reportKind(CommandKind kind) {
  switch (kind) {
    case CommandKind::kReportService:
      return report::ReportKind::kService;
    case CommandKind::kReportState:
      return report::ReportKind::kState;
    case CommandKind::kReportServiceInState:
      return report::ReportKind::kServiceInState;
    default:
      return report::ReportKind::kAllStates;
  }
}

void selectFor(program::Program& program, const Command& command) {
  switch (command.kind) {
    case CommandKind::kReportService:
      selectService(program, command.operands.at(0));
      break;
    case CommandKind::kReportState:
      selectState(program, command.operands.at(0));
      break;
    case CommandKind::kReportServiceInState:
      // In the dialogs' order: the state first.
      selectState(program, command.operands.at(0));
      selectService(program, command.operands.at(1));
      break;
    default:
      break;
  }
}

void runPass(program::Program& program, report::ReportKind kind, report::ReportDevice& device) {
  if (kind == report::ReportKind::kAllStates) {
    report::writeAllStatesReport(program, device, openDetailFile);
    return;
  }
  data::DetailFile detail = openDetailFile(program);
  switch (kind) {
    case report::ReportKind::kService:
      report::writeServiceReport(program, device, detail);
      break;
    case report::ReportKind::kState:
      report::writeStateReport(program, device, detail);
      break;
    default:
      report::writeServiceInStateReport(program, device, detail);
      break;
  }
}

// Where the command's output goes: standard output, or -o FILE written as REPORT.OUT
// is (aside, then renamed into place), so that a failed report leaves an earlier file as
// it was.
class Destination {
 public:
  Destination(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& out)
      : name_(command.outputFile.value_or("standard output")) {
    if (!command.outputFile) {
      stream_.emplace(out, name_);
      return;
    }
    std::filesystem::path path(*command.outputFile);
    if (path.is_relative()) path = directory / path;
    if (!path.has_filename()) {
      throw failure(platform::FileError(name_, "write", std::strerror(EISDIR)));
    }
    try {
      file_.emplace(files, path.parent_path(), path.filename().string());
    } catch (const platform::FileError& error) {
      throw failure(error);
    }
  }

  platform::ReportOutput& output() {
    if (file_) return *file_;
    return *stream_;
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
};

// One row for every reference the report writes, resolved by the lookups the report
// uses: names left empty for a service or a tariff that is not found.
class ReferenceTable : public report::ReferenceListener {
 public:
  explicit ReferenceTable(const program::Program& program) : program_(program) {
    table_.columns = {"stateCode", "stateName",  "serviceCode", "genericName", "productName",
                      "slot",      "tariffCode", "tariffName",  "found"};
  }

  void referenceWritten(const report::WrittenReference& reference) override {
    const auto& data = program_.data;
    const std::string_view serviceCode = reference.record.serviceCode;
    const std::string_view tariffCode = reference.record.tariffCodeSlot.at(reference.slot - 1);
    const std::size_t service = select::findReferencedService(program_.lookups, serviceCode);
    const std::size_t tariff =
        select::findStateTariff(program_.lookups, reference.area.stateCode, tariffCode);
    const bool serviceFound = service <= data.services.size();
    const bool tariffFound = tariff <= data.tariffs.size();
    table_.rows.push_back({
        dataText(reference.area.stateCode),
        dataText(reference.area.areaName),
        dataText(serviceCode),
        serviceFound ? dataText(data.services[service - 1].genericName) : "",
        serviceFound ? dataText(data.services[service - 1].productName) : "",
        static_cast<long>(reference.slot),
        dataText(tariffCode),
        tariffFound ? dataText(data.tariffs[tariff - 1].tariffName) : "",
        tariffFound,
    });
  }

  const Table& table() const { return table_; }

 private:
  const program::Program& program_;
  Table table_;
};

std::string jsonDocument(const program::Program& program, const Table& references) {
  const data::DetailHeader& header = program.data.header;
  nlohmann::ordered_json company = nlohmann::ordered_json::object();
  company["holding"] = dataText(header.holdingCompanyName);
  company["operating"] = dataText(header.companyName);
  company["statusDate"] = dataText(header.statusDate);
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  document["company"] = std::move(company);
  document["references"] = toJson(references);
  return document.dump(2) + "\n";
}

}  // namespace

int runReport(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& out) {
  Session session(files, directory);
  program::Program& program = session.program();
  selectFor(program, command);
  const report::ReportKind kind = reportKind(command.kind);

  Destination destination(files, directory, command, out);
  try {
    if (command.format == Format::kText) {
      std::optional<platform::Utf8Output> utf8;
      platform::ReportOutput* output = &destination.output();
      if (command.utf8) output = &utf8.emplace(*output);
      report::ReportDevice device(program, kind, *output);
      runPass(program, kind, device);
      if (device.fileFailure()) throw *device.fileFailure();
      return kStatusFine;
    }
    platform::DiscardedOutput nowhere;
    ReferenceTable references(program);
    report::ReportDevice device(program, kind, nowhere, &references);
    runPass(program, kind, device);
    platform::ReportOutput& output = destination.output();
    output.write(command.format == Format::kCsv ? toCsv(references.table())
                                                : jsonDocument(program, references.table()));
    output.commit();
  } catch (const platform::FileError& error) {
    throw destination.failure(error);
  }
  return kStatusFine;
}

}  // namespace ona::cli
