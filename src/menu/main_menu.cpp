/*
 * Draws the menu over the title screen and turns keys into actions. mainMenuEntry paints both,
 * then reads keys until one matches, and control leaves by the exception that the chosen item or
 * key 6 throws. runProgram catches it and either enters again or calls quitSequence.
 */
#include "menu/main_menu.h"

#include "menu/menu_items.h"
#include "menu/title_screen.h"
#include "program/transfers.h"

namespace ona::menu {

void showMainMenu(program::Program& program) {
  struct MenuText {
    int row;
    int column;
    std::string_view text;
  };
  const MenuText texts[] = {
      {4, 24, "    ONA TARIFF REFERENCE"},
      {5, 26, program.templates.singleRule24},
      {7, 18, "1)  -  DISPLAY INTRO FILE"},
      {9, 18, "2)  -  TARIFF REFERENCES FOR A SPECIFIC SERVICE"},
      {11, 18, "3)  -  TARIFF REFERENCES FOR A SPECIFIC STATE"},
      {13, 18, "4)  -  REFERENCES FOR A SPECIFIC SERVICE"},
      {14, 18, "        IN A SPECIFIC STATE        "},
      {16, 18, "5)  -  REFERENCES FOR ALL STATES & ALL SERVICES"},
      {18, 18, "6)  -  QUIT PROGRAM"},
      {20, 14, "CHOICE:  (select item #)"},
  };
  auto& console = program.console();
  for (const auto& t : texts) {
    console.moveCursor(t.row, t.column);
    console.writeLine(t.text);
  }
}

void mainMenuEntry(program::Program& program) {
  // Items leave by exception, so whatever a report left in this state is dropped here, on the next
  // entry.
  program.report = program::ReportState{};
  showTitleScreen(program);
  showMainMenu(program);
  for (;;) {
    const platform::KeyText key = platform::waitForKey(program.console());
    if (key == "6") throw program::QuitRequested{};
    for (const auto& item : menuItems()) {
      if (key == item.key) item.run(program);  // never returns
    }
    // Any other key is ignored: the screen stays as it is.
  }
}

void quitSequence(program::Program& program) {
  auto& console = program.console();
  console.clearScreen();
  console.moveCursor(12);
  console.writeLine("                          -program terminates-");
  // Holds the notice for a second; without the pause the clear that follows would wipe it at once.
  console.pause(1);
  console.clearScreen();
}

}  // namespace ona::menu
