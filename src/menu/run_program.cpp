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

}  // namespace

ProgramResult runProgram(platform::Platform& platform) {
  try {
    showLoadingMessage(platform.console);
    auto data = data::loadReferenceData(platform);
    auto lookups = select::buildLookups(data);
    program::Program program{
        platform, std::move(data), std::move(lookups), format::buildTemplates(), {}};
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
    return {failure.status, failure.message};
  }
}

}  // namespace ona::menu
