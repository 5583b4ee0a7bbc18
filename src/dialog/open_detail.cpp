#include "dialog/open_detail.h"

#include "program/transfers.h"

namespace ona::dialog {

data::DetailFile openDetailFile(program::Program& program) {
  try {
    return data::DetailFile(program.platform.directory);
  } catch (const platform::FileError& error) {
    program.console().clearScreen();
    returnToMenuWithNotice(program, "       CANNOT OPEN DETAIL.TR: " + error.reason());
  }
}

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
