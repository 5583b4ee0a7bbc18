// The output option menu: screen, printer or REPORT.OUT, or "4" to end the program.
#pragma once

#include "program/output_choice.h"
#include "program/program.h"

namespace ona::report {

// Returns the destination chosen, with the screen cleared; "4" quits.
program::OutputChoice chooseOutput(program::Program& program);

}  // namespace ona::report
