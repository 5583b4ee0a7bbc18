// Menu item 2: every tariff reference of one service, state by state, in the order of
// the detail file.
#pragma once

#include "shell/program.h"

namespace ona::report {

[[noreturn]] void runServiceReport(shell::Program& program);

}  // namespace ona::report
