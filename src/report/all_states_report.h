// Menu item 5: every tariff reference of every service in every state, state by state
// in the order of the detail file, each state's references grouped by service.
#pragma once

#include "program/program.h"

namespace ona::report {

[[noreturn]] void runAllStatesReport(program::Program& program);

}  // namespace ona::report
