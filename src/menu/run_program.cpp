#include "menu/run_program.h"

#include "menu/main_menu.h"
#include "program/program.h"
#include "program/transfers.h"

namespace ona::menu {
namespace {

void showLoadingMessage(platform::Console& console) {
  console.clearScreen();
  console.moveCursor(10);
  console.writeLine("                         LOADING DATA FROM FILES");
  console.writeLine("                         MASTER.TR and MASTER.SVC");
}

// The fatal screen of a file that failed its format check: three beeps, the notice for
// ten seconds, and the screen left as it is.
void showFatalScreen(platform::Console& console, data::DataFile file) {
  const data::FatalNotice notice = data::fatalNotice(file);
  console.clearScreen();
  console.moveCursor(5);
  for (int i = 0; i < 3; ++i) console.beep();
  console.writeLine(notice.first);
  console.writeLine(notice.second);
  console.endLine();
  console.writeLine(notice.terminates);
  console.pause(10);
}

}  // namespace

ProgramResult runProgram(platform::Platform& platform) {
  try {
    showLoadingMessage(platform.console);
    program::Program program(platform, program::loadCatalog(platform.files, platform.directory));
    for (;;) {
      try {
        mainMenuEntry(program);
      } catch (const program::ReturnToMainMenu&) {
        continue;
      } catch (const program::QuitRequested&) {
        quitSequence(program);
        return {0, ""};
      }
    }
  } catch (const data::LoadFailure& failure) {
    // The message is written again to standard error once the terminal is restored.
    if (failure.failedCheck) showFatalScreen(platform.console, *failure.failedCheck);
    return {failure.status, failure.message};
  }
}

}  // namespace ona::menu
