// A report as a page: the heading of the printed report, then its references as a
// table grouped as the printed report is: a heading row for each state, the service and
// its product on the first line of its group, one row per tariff slot, and the texts
// the report writes for a service or a tariff it does not know.
#pragma once

#include <cstddef>
#include <string>

#include "exports/report_forms.h"
#include "platform/report_output.h"
#include "program/program.h"

namespace ona::web {

// The page's main part for the report of the program's selection
// (exports::selectReport), made by the report's own pass: appended to `out`, which is
// written on `output` and emptied whenever it holds kPagePiece bytes or more, so that
// what is left in it at the end is the part not yet written. `variants` is the path that
// ".txt", ".csv" and ".json" are added to for the other forms.
void writeReportMain(std::string& out, platform::ReportOutput& output, program::Program& program,
                     report::ReportKind kind, const std::string& variants);

inline constexpr std::size_t kPagePiece = 64 * 1024;

// The company header of DETAIL.TR as a definition list: holding company, company,
// status date.
void appendCompanyList(std::string& out, const data::DetailHeader& header);

// The page's title: what the report is on.
std::string reportTitle(const program::Program& program, report::ReportKind kind);

}  // namespace ona::web
