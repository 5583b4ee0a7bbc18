// Menu item 2: every tariff reference of one service, state by state, in the order of
// the detail file.
#pragma once

#include "program/program.h"

namespace ona::report {

[[noreturn]] void runServiceReport(program::Program& program);

}  // namespace ona::report
