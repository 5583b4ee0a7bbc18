// The four reports in the forms the command line and the web view give them: the text of
// the report's own pass, and one record per tariff reference the pass writes, as a
// table for CSV and JSON. The choices are taken by the rules of the interactive
// program's dialogs; a choice they reject throws Failure (status 1) naming what was not
// found.
#pragma once

#include <string>
#include <string_view>

#include "exports/table.h"
#include "platform/cp437.h"
#include "platform/report_output.h"
#include "program/program.h"
#include "report/report_device.h"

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

// One row for every reference the report writes, resolved by the lookups the report
// uses: names left empty for a service or a tariff that is not found, whether each was
// found, and the state of the MASTER.TR line the tariff was found on (the search goes on
// past the state's own lines, so it may be another state's).
class ReferenceTable : public report::ReferenceListener {
 public:
  explicit ReferenceTable(const program::Program& program);
  void referenceWritten(const report::WrittenReference& reference) override;
  const Table& table() const { return table_; }

 private:
  const program::Program& program_;
  Table table_;
};

// The references of the report of the selection, as its pass writes them.
Table reportReferences(program::Program& program, report::ReportKind kind);

// The CSV of `report --format csv`, and the JSON document of `report --format json`: the
// company header, then the references.
std::string referencesCsv(const Table& references);
std::string referencesJson(const program::Program& program, const Table& references);

}  // namespace ona::exports
