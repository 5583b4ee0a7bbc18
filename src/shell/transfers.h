// The program's ways of leaving whatever runs: back to the main menu, the quit
// sequence, or the end of the program with a status. Each is thrown where the program
// decides to leave and caught by the one top-level loop; open files close themselves
// as the stack unwinds.
#pragma once

#include <string>

namespace ona::shell {

// Go to the main menu's re-entry point.
struct ReturnToMainMenu {};

// Run the quit sequence and end with status 0.
struct QuitRequested {};

// End the program now, with this exit status and this text for standard error once
// the terminal has been restored.
struct EndProgram {
  int status;
  std::string message;
};

}  // namespace ona::shell
