// Menu item 4: the tariffs under which one service is filed in one state, from the
// state's block of the detail file. Never paged.
#pragma once

#include "data/detail_file.h"
#include "program/program.h"
#include "report/report_device.h"

namespace ona::report {

[[noreturn]] void runServiceInStateReport(program::Program& program);

// The report's pass for the selected state and service (selectedStateCode,
// selectedServiceCode and selectedServiceIndex set), from opening the destination to
// closing it; the detail file is read from its first line and closed before the
// destination.
void writeServiceInStateReport(program::Program& program, ReportDevice& device,
                               data::DetailFile& detail);

}  // namespace ona::report
