// The output option menu: screen, printer or REPORT.OUT, or "4" to end the program.
#pragma once

#include "shell/program.h"

namespace ona::report {

// Sets the output choice and returns with the screen cleared; "4" quits.
void chooseOutput(shell::Program& program);

}  // namespace ona::report
