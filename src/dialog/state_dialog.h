// Selecting one state from the "AREA" lines of the detail file, for the state report
// and the service-in-state report.
#pragma once

#include <string>

#include "program/program.h"

namespace ona::dialog {

// Lists every state of DETAIL.TR (one a line up to 21, else in three columns, a page of
// 57 at a time) and reads an abbreviation until it matches a listed one; sets and
// returns selectedStateCode. With no state listed it tells the user and
// goes to the main menu.
std::string selectState(program::Program& program);

}  // namespace ona::dialog
