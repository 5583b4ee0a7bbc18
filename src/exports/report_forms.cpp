// The text form is the report's own pass with the file destination pointed at the given
// output; the records run the same pass with its text going nowhere and take the
// references it writes, so every form holds the same references under the same rules.
#include "exports/report_forms.h"

#include "exports/xlsx_output.h"

#include <array>
#include <optional>

#include "check/texts.h"
#include "dialog/service_dialog.h"
#include "dialog/state_dialog.h"
#include "exports/failure.h"
#include "exports/session.h"
#include "lookup/lookup.h"
#include "report/all_states_report.h"
#include "report/service_in_state_report.h"
#include "report/service_report.h"
#include "report/state_report.h"

namespace ona::exports {
namespace {

// A choice the interactive program does not take, status 1: what was chosen (the code in
// code page 437, quoted where it holds blanks or control bytes) and why it cannot be.
[[noreturn]] void reject(std::string_view what, std::string_view code, std::string_view why) {
  throw Failure{kStatusFound, "ona-tariff: " + std::string(what) + " " +
                                  text::cp437ToUtf8(check::codeText(code) + std::string(why))};
}

// The state dialog's rule: a state listed by an "AREA" line of DETAIL.TR.
void selectState(program::Program& program, const std::string& code) {
  data::DetailFile detail = openDetailFile(program);
  const std::vector<dialog::ListedState> states = dialog::listedStates(detail);
  detail.close();
  if (states.empty()) reject("state", code, " is not listed in DETAIL.TR: it has no AREA line");
  if (!dialog::stateListed(states, code)) reject("state", code, " is not listed in DETAIL.TR");
  program.report.selectedStateCode = code;
}

// The service dialog's rule (dialog::acceptedService).
void selectService(program::Program& program, const std::string& code) {
  if (code.size() < data::service_columns::kServiceCode.width) {
    reject("service", code, " cannot be chosen: a service code has 4 characters");
  }
  const std::size_t position = dialog::acceptedService(program, code);
  if (position == 0) reject("service", code, " is not in MASTER.SVC");
  program.report.selectedServiceCode = code;
  program.report.selectedServiceIndex = position;
}

}  // namespace

constexpr std::array<ReportName, 4> kReportNames = {{
    {"service", report::ReportKind::kService, 1},
    {"state", report::ReportKind::kState, 1},
    {"service-in-state", report::ReportKind::kServiceInState, 2},
    {"all", report::ReportKind::kAllStates, 0},
}};

const ReportName* reportNamed(std::string_view name) {
  for (const ReportName& report : kReportNames) {
    if (report.name == name) return &report;
  }
  return nullptr;
}

ReportChoice reportChoice(report::ReportKind kind, std::span<const std::string> typed) {
  const auto code = [&](std::size_t i) {
    return typedCode(typed[i], platform::SystemCharset::kUtf8);
  };
  ReportChoice choice;
  choice.kind = kind;
  switch (kind) {
    case report::ReportKind::kService:
      choice.serviceCode = code(0);
      break;
    case report::ReportKind::kState:
      choice.stateCode = code(0);
      break;
    case report::ReportKind::kServiceInState:
      choice.stateCode = code(0);
      choice.serviceCode = code(1);
      break;
    case report::ReportKind::kAllStates:
      break;
  }
  return choice;
}

std::string typedCode(std::string_view text, platform::SystemCharset charset) {
  return text::upperCase(platform::screenText(text, charset));
}

void selectReport(program::Program& program, const ReportChoice& choice) {
  switch (choice.kind) {
    case report::ReportKind::kService:
      selectService(program, choice.serviceCode);
      break;
    case report::ReportKind::kState:
      selectState(program, choice.stateCode);
      break;
    case report::ReportKind::kServiceInState:
      selectState(program, choice.stateCode);
      selectService(program, choice.serviceCode);
      break;
    case report::ReportKind::kAllStates:
      break;
  }
}

void runReportPass(program::Program& program, report::ReportKind kind,
                   report::ReportDevice& device) {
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

void writeReportText(program::Program& program, report::ReportKind kind,
                     platform::ReportOutput& output, bool utf8) {
  std::optional<platform::Utf8Output> converted;
  platform::ReportOutput* given = &output;
  if (utf8) given = &converted.emplace(output);
  report::ReportDevice device(program, kind, *given);
  runReportPass(program, kind, device);
  if (device.fileFailure()) throw *device.fileFailure();
}

void writeReferenceRecords(program::Program& program, report::ReportKind kind,
                           report::ReferenceForms::Form form, platform::ReportOutput& output) {
  report::ReferenceForms records(program, form, output);
  platform::DiscardedOutput nowhere;
  report::ReportDevice device(program, kind, nowhere, &records);
  runReportPass(program, kind, device);
  records.finish();
}

void writeReferenceSheet(program::Program& program, report::ReportKind kind,
                         platform::ReportOutput& output) {
  // The records' columns (report/reference_forms.h): the slot is the seventh.
  constexpr std::size_t kSlotColumn = 6;
  XlsxOutput sheet(output, [](std::size_t column) { return column == kSlotColumn; });
  writeReferenceRecords(program, kind, report::ReferenceForms::Form::kCsv, sheet);
  sheet.finish();
}

}  // namespace ona::exports
