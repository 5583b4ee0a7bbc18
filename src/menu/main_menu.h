// The main menu, its re-entry point and the quit sequence.
#pragma once

#include "program/program.h"

namespace ona::menu {

// Writes the menu texts into the title screen's box.
void showMainMenu(program::Program& program);

// The re-entry point: clears the per-report state, draws the title screen and the menu
// and runs the chosen item. Every item ends by throwing ReturnToMainMenu or
// QuitRequested, so this returns only by exception.
[[noreturn]] void mainMenuEntry(program::Program& program);

// The quit sequence's screen: "-program terminates-" for a second, then a clear screen.
void quitSequence(program::Program& program);

}  // namespace ona::menu
