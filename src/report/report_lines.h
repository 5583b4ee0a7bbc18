// The lines the reports share: the grouped records of the state and all-states reports,
// the slot lines of the service and service-in-state reports, and the notice of a
// service with no tariff.
#pragma once

#include <cstddef>
#include <string_view>

#include "data/detail_file.h"
#include "format/format_using.h"
#include "lookup/lookup.h"
#include "program/program.h"
#include "report/report_device.h"
#include "report/tariff_lines.h"

namespace ona::report {

// The names of a pass and the continuation lines it makes once for each tariff code of
// a state.
struct GroupNames {
  GroupNames(const program::Program& program)
      : resolver(program.data, program.lookups),
        continuations(program.templates.tariffContinuation) {}
  lookup::NameResolver resolver;
  TariffLines continuations;
};

// A record of a grouped report, slot 1 filled: its first tariff on a new group's line
// with `product` when `newGroup` (an empty line first when `emptyLineFirst`), else on a
// continuation line; then a continuation line for each further filled slot. Every
// reference is told to the device's listener.
void writeGroupedRecord(const program::Program& program, ReportDevice& device, GroupNames& names,
                        const data::TariffRefRecord& ref, bool newGroup, bool emptyLineFirst,
                        std::string_view product);

// A service report's lines for a record: one per filled slot, up to the first empty one,
// each the template `row` with the state code (`withState`) and the tariff's name; counted
// towards the page when `counted`. Notes in the pass that a reference was written.
void writeSlotLines(const program::Program& program, ReportDevice& device,
                    lookup::NameResolver& names, const data::TariffRefRecord& ref,
                    const format::Template& row, bool withState, bool counted);

// "No effective tariff ...": on the screen at row 15 from `screenColumn`, elsewhere four
// lines down.
struct NoTariffNotice {
  int screenColumn;
  std::string_view onScreen;
  std::string_view onPaper;
};
void writeNoTariffNotice(program::Program& program, ReportDevice& device,
                         const NoTariffNotice& notice);

}  // namespace ona::report
