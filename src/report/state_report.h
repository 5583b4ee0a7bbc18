// Menu item 3: every tariff reference of one state, grouped by product, in the order
// of the state's block of the detail file.
#pragma once

#include "data/detail_file.h"
#include "program/program.h"
#include "report/report_device.h"

namespace ona::report {

[[noreturn]] void runStateReport(program::Program& program);

// The report's pass for the selected state (selectedStateCode set), from opening the
// destination to closing it; the detail file is read from its first line and closed
// before the destination.
void writeStateReport(program::Program& program, ReportDevice& device, data::DetailFile& detail);

}  // namespace ona::report
