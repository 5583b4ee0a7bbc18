// The four reports in the forms the command line and the web view give them: the text of
// the report's own pass, and one record per tariff reference the pass writes, as CSV or
// JSON. The choices are taken by the rules of the interactive
// program's dialogs; a choice they reject throws Failure (status 1) naming what was not
// found.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/report_output.h"
#include "platform/system_text.h"
#include "program/program.h"
#include "report/reference_forms.h"
#include "report/report_device.h"
#include "text/cp437.h"

namespace ona::exports {

// Typed text (an operand, a path of the web view) in the data's character set, code page
// 437, upper-cased as the dialogs upper-case what is typed.
std::string typedCode(std::string_view text, platform::SystemCharset charset);

// What a report is on, as typed and upper-cased (typedCode): the state for the state and
// service-in-state reports, the service for the service and service-in-state reports.
struct ReportChoice {
  report::ReportKind kind = report::ReportKind::kAllStates;
  std::string stateCode;
  std::string serviceCode;
};

// The reports by the names the command line and the web view give them ("service",
// "state", "service-in-state", "all"), with the codes each takes; none for another name.
struct ReportName {
  std::string_view name;
  report::ReportKind kind;
  std::size_t codes;
};
const ReportName* reportNamed(std::string_view name);

// The choice of a report and its codes as typed (UTF-8), in the order its name takes
// them: the service's CODE; the STATE; the STATE, then the CODE; none.
ReportChoice reportChoice(report::ReportKind kind, std::span<const std::string> typed);

// Sets the program's selection as the dialogs do, the state first: a state must be
// listed by an "AREA" line of DETAIL.TR, a service is the first of MASTER.SVC with the
// code (an entry shorter than four characters never has one). Throws Failure: "state QQ
// is not listed in DETAIL.TR", "service 9999 is not in MASTER.SVC".
void selectReport(program::Program& program, const ReportChoice& choice);

// The report's pass on the device, DETAIL.TR read from its first line.
void runReportPass(program::Program& program, report::ReportKind kind,
                   report::ReportDevice& device);

// The text of the report of the selection on `output`, as REPORT.OUT holds it; with
// utf8, the same lines in UTF-8 with LF ends. Throws platform::FileError when the output
// cannot be written.
void writeReportText(program::Program& program, report::ReportKind kind,
                     platform::ReportOutput& output, bool utf8);

// The references of the report of the selection as the records of `report --format csv`
// or `report --format json` (report/reference_forms.h), written on `output` as the pass
// goes: the one writer of both forms, for the command line and the web view alike.
// Throws what the output throws.
void writeReferenceRecords(program::Program& program, report::ReportKind kind,
                           report::ReferenceForms::Form form, platform::ReportOutput& output);

// The same records as a spreadsheet (xlsx_output.h): the slot a number, every other cell
// text; the workbook written on `output` (not committed, as writeReferenceRecords).
void writeReferenceSheet(program::Program& program, report::ReportKind kind,
                         platform::ReportOutput& output);

}  // namespace ona::exports
