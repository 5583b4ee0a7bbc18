// The main menu, its re-entry point and the quit sequence.
#pragma once

#include "shell/program.h"

namespace ona::shell {

// Writes the menu texts into the title screen's box.
void showMainMenu(Program& program);

// The re-entry point: clears the per-report state, draws the title screen and the menu
// and runs the chosen item. Every item ends by throwing ReturnToMainMenu or
// QuitRequested, so this returns only by exception.
[[noreturn]] void mainMenuEntry(Program& program);

// The quit sequence's screen: "-program terminates-" for a second, then a clear screen.
void quitSequence(Program& program);

}  // namespace ona::shell
