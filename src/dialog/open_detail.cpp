/*
 * Opens the detail file for a pass and turns a failure, whether at opening or while reading, into
 * a notice on a cleared screen and a ReturnToMainMenu exception.
 */
#include "dialog/open_detail.h"

#include "program/transfers.h"

namespace ona::dialog {

data::DetailFile openDetailFile(program::Program& program) {
  try {
    // Unreadable later in the pass, it is left the same way.
    return data::DetailFile(
        program.platform.files, program.platform.directory, platform::TextFileReader::kDefaultPiece,
        [&program](const platform::FileError& error) {
          program.console().clearScreen();
          returnToMenuWithNotice(program, "       CANNOT READ DETAIL.TR: " + error.reason());
        });
  } catch (const platform::FileError& error) {
    program.console().clearScreen();
    returnToMenuWithNotice(program, "       CANNOT OPEN DETAIL.TR: " + error.reason());
  }
}

// Leaves only by throwing, so openDetailFile needs no return after its catch block. The screen is
// not cleared here; a caller that still has text showing clears it first.
void returnToMenuWithNotice(program::Program& program, const std::string& firstLine) {
  auto& console = program.console();
  console.moveCursor(10);
  console.writeLine(firstLine);
  console.endLine();
  console.writeLine("                  -  -  - RETURNING TO MENU -  -  -");
  console.pause(4);
  throw program::ReturnToMainMenu{};
}

}  // namespace ona::dialog
