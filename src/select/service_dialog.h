// Selecting one ONA service by its code, with the paged code list behind "CODE" and the
// way back to the main menu behind "MENU".
#pragma once

#include <string>

#include "shell/program.h"

namespace ona::select {

// Runs the dialog until an entry of at least four characters is typed; sets and
// returns selectedServiceCode. "MENU" goes to the main menu, "Q" after the code list
// quits.
std::string selectServiceCode(shell::Program& program);

// The paged list of every service. Returns when the dialog is to start again; "Q" at
// its end quits.
void showServiceCodeList(shell::Program& program);

// The position of the first service with this code; on no match, the notice and the
// main menu.
std::size_t findSelectedService(shell::Program& program, const std::string& code);

}  // namespace ona::select
