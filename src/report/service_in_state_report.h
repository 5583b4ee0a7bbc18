// Menu item 4: the tariffs under which one service is filed in one state, from the
// state's block of the detail file. Never paged.
#pragma once

#include "program/program.h"

namespace ona::report {

[[noreturn]] void runServiceInStateReport(program::Program& program);

}  // namespace ona::report
