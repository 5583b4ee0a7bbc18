// Selecting one ONA service by its code, with the paged code list behind "CODE" and the
// way back to the main menu behind "MENU".
#pragma once

#include <string>

#include "program/program.h"

namespace ona::dialog {

// Runs the dialog until an entry of at least four characters is typed; sets and
// returns selectedServiceCode. "MENU" goes to the main menu, "Q" after the code list
// quits.
std::string selectServiceCode(program::Program& program);

// The paged list of every service. Returns when the dialog is to start again; "Q" at
// its end quits.
void showServiceCodeList(program::Program& program);

// The position of the first service with this code; on no match, the notice and the
// main menu.
std::size_t findSelectedService(program::Program& program, const std::string& code);

}  // namespace ona::dialog
