// A report as a page: the heading of the printed report, then its references as a
// table grouped as the printed report is: a heading row for each state, the service and
// its product on the first line of its group, one row per tariff slot, and the texts
// the report writes for a service or a tariff it does not know.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "exports/report_forms.h"
#include "platform/report_output.h"
#include "program/program.h"

namespace ona::web {

// Which page of a report of the program's selection (exports::selectReport): the whole
// report, or the part of the all-states report under one state's headings.
struct ReportPage {
  report::ReportKind kind = report::ReportKind::kAllStates;
  // The path that ".txt", ".csv" and ".json" are added to for the other forms.
  std::string variants;
  // The all-states report's part for the state of this code (every block of it); none:
  // the whole report.
  std::optional<std::string> state;
};

// The all-states report as one page (to print or save): /report/all/whole. /report/all
// is the index of its parts, /report/all/ST a state's part.
inline constexpr std::string_view kWholePage = "whole";

// The page's main part, made by the report's own pass: appended to `out`, which is
// written on `output` and emptied whenever it holds kPagePiece bytes or more, so that
// what is left in it at the end is the part not yet written.
void writeReportMain(std::string& out, platform::ReportOutput& output, program::Program& program,
                     const ReportPage& page);

// The main part of /report/all: the states of the all-states report, each once, in the
// order of DETAIL.TR, each leading to its part; the whole report on one page and in its
// other forms.
std::string allStatesIndexMain(program::Program& program);

inline constexpr std::size_t kPagePiece = 64 * 1024;

// The company header of DETAIL.TR as a definition list: holding company, company,
// status date.
void appendCompanyList(std::string& out, const data::DetailHeader& header);

// The page's title: what the report is on.
std::string reportTitle(const program::Program& program, const ReportPage& page);

}  // namespace ona::web
