/*
 * Opens the detail file for a caller, or shows a notice and leaves by throwing ReturnToMainMenu,
 * so a caller that gets control back holds an open file.
 */
#include "select/open_detail.h"

#include "shell/transfers.h"

namespace ona::select {

data::DetailFile openDetailFile(shell::Program& program) {
  try {
    return data::DetailFile(program.platform.directory);
  } catch (const platform::FileError& error) {
    program.console().clearScreen();
    // This call never returns, which is why the handler needs no return value.
    returnToMenuWithNotice(program, "       CANNOT OPEN DETAIL.TR: " + error.reason());
  }
}

void returnToMenuWithNotice(shell::Program& program, const std::string& firstLine) {
  auto& console = program.console();
  console.moveCursor(10);
  console.writeLine(firstLine);
  console.endLine();
  console.writeLine("                  -  -  - RETURNING TO MENU -  -  -");
  console.pause(4);
  throw shell::ReturnToMainMenu{};
}

}  // namespace ona::select
