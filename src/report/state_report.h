// Menu item 3: every tariff reference of one state, grouped by product, in the order
// of the state's block of the detail file.
#pragma once

#include "program/program.h"

namespace ona::report {

[[noreturn]] void runStateReport(program::Program& program);

}  // namespace ona::report
