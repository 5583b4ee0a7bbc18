// The program's ways of leaving whatever runs: back to the main menu, or the quit
// sequence. Each is thrown where the program decides to leave and caught by the one
// top-level loop; open files close themselves as the stack unwinds. (A start-up load that
// fails ends the program by data::LoadFailure, caught in the same place.)
#pragma once

namespace ona::program {

// Go to the main menu's re-entry point.
struct ReturnToMainMenu {};

// Run the quit sequence and end with status 0.
struct QuitRequested {};

}  // namespace ona::program
