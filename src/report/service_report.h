// Menu item 2: every tariff reference of one service, state by state, in the order of
// the detail file.
#pragma once

#include "data/detail_file.h"
#include "program/program.h"
#include "report/report_device.h"

namespace ona::report {

[[noreturn]] void runServiceReport(program::Program& program);

// The report's pass for the selected service (selectedServiceCode and
// selectedServiceIndex set), from opening the destination to closing it; the detail file
// is read from its first line and closed before the destination.
void writeServiceReport(program::Program& program, ReportDevice& device, data::DetailFile& detail);

}  // namespace ona::report
