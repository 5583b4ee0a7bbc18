// The coverage of each service across the states: for every service of MASTER.SVC, in
// its order, and every state of DETAIL.TR, in the order of its AREA lines, how many
// tariff references the state report of that state counts for the service: the filled
// slots of the TREF lines of the state's block (its first, for a state listed again; a
// block ends at the first line that is not a TREF line). A reference counts for the
// first service with its code, and a service listed again shows the counts of the first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report_output.h"
#include "program/program.h"

namespace ona::exports {

struct Coverage {
  std::vector<std::string> states;  // codes, code page 437, each once
  std::size_t services = 0;         // the lines of MASTER.SVC
  // counts[state * services + service], services in the order of MASTER.SVC.
  std::vector<std::uint32_t> counts;

  std::uint32_t count(std::size_t service, std::size_t state) const {
    return counts[state * services + service];
  }
};

// The count a service row shows for a state: that of the first service with its code.
std::uint32_t shownCount(const program::Program& program, const Coverage& coverage,
                         std::size_t service, std::size_t state);

// One pass over DETAIL.TR. Throws Failure (status 2) when it cannot be opened, and
// platform::FileError when a read fails.
Coverage coverageOf(program::Program& program);

// `report coverage`: for each service its code and product name, and on the lines after
// it, in 80 columns, the states where it has no reference, or that it has one in every
// state. Code page 437 lines, each ended by the output's endLine().
void writeCoverageText(const program::Program& program, const Coverage& coverage,
                       platform::ReportOutput& output);
// `report coverage --format csv`: service,productName, then a column per state code;
// a cell is the number of references, 0 for none. UTF-8, RFC 4180, CR LF.
void writeCoverageCsv(const program::Program& program, const Coverage& coverage,
                      platform::ReportOutput& output);
// `report coverage --format json`: {"company": ..., "states": [codes], "services":
// [{"service", "productName", "references": {state: number, ...}}]}, indented by two.
void writeCoverageJson(const program::Program& program, const Coverage& coverage,
                       platform::ReportOutput& output);

// `report coverage --format xlsx`: the csv form as a spreadsheet (xlsx_output.h), the
// counts numbers; the workbook written on `output`.
void writeCoverageSheet(const program::Program& program, const Coverage& coverage,
                        platform::ReportOutput& output);

}  // namespace ona::exports
