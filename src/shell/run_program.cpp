/*
 * Loads the data, then runs the main menu again and again until an exception ends the program.
 * ReturnToMainMenu starts the next round, QuitRequested gives status 0, and EndProgram passes its
 * own status and message to the caller.
 */
#include "shell/run_program.h"

#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/transfers.h"

namespace ona::shell {
namespace {

void showLoadingMessage(platform::Console& console) {
  console.clearScreen();
  console.moveCursor(10);
  console.writeLine("                         LOADING DATA FROM FILES");
  console.writeLine("                         MASTER.TR and MASTER.SVC");
}

}  // namespace

ProgramResult runProgram(platform::Platform& platform) {
  try {
    showLoadingMessage(platform.console);
    auto data = data::loadReferenceData(platform);
    // The indexes have to be built before the next statement moves the data away.
    auto lookups = select::buildLookups(data);
    Program program{platform, std::move(data), std::move(lookups), report::buildTemplates(), {}};
    for (;;) {
      // This try sits inside the loop so that a return to the menu keeps the loaded data;
      // EndProgram passes through to the outer handler, which covers loading as well.
      try {
        mainMenuEntry(program);
      } catch (const ReturnToMainMenu&) {
        continue;
      } catch (const QuitRequested&) {
        quitSequence(program);
        return {0, ""};
      }
    }
  } catch (const EndProgram& end) {
    return {end.status, end.message};
  }
}

}  // namespace ona::shell
