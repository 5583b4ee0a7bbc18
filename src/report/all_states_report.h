// Menu item 5: every tariff reference of every service in every state, state by state
// in the order of the detail file, each state's references grouped by service.
#pragma once

#include "data/detail_file.h"
#include "program/program.h"
#include "report/report_device.h"

namespace ona::report {

[[noreturn]] void runAllStatesReport(program::Program& program);

// How a pass opens the detail file; it may leave by a transfer or an exception instead.
using OpenDetailFile = data::DetailFile (*)(program::Program& program);

// The report's pass, from opening the destination to closing it (and the file form's
// completion line on the console). The detail file is opened by `openDetail` once the
// heading is written, and closed before the destination.
void writeAllStatesReport(program::Program& program, ReportDevice& device,
                          OpenDetailFile openDetail);

}  // namespace ona::report
