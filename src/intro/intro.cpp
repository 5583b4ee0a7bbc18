/*
 * Lets the user choose between paging INTRO and printing it, then leaves by exception. showIntro
 * asks the question and picks pageOnScreen or sendToPrinter, each of which hands one fixed command
 * line to the platform's shell. Whichever branch ran, showIntro waits for a key before the menu
 * comes back.
 */
#include "intro/intro.h"

#include "intro/intro_file.h"
#include "program/transfers.h"
#include "text/cp437.h"

namespace ona::intro {
namespace {

// The last sentence breaks off on purpose: the prompt that showIntro passes to readLine completes
// it, so the two texts must change together.
void askScreenOrPrinter(platform::Console& console) {
  console.clearScreen();
  console.moveCursor(4);
  console.writeLine("   The  `INTRO'  file is several pages long, and will be displayed");
  console.writeLine("   on the monitor one screen at a time.  You advance to the next");
  console.writeLine("   screen by pressing any key when prompted.");
  console.endLine();
  console.writeLine("   If you would rather have it printed on a printer attached to");
  console.writeLine("   the PC, turn on the printer now and enter `P' ; any other ");
}

void pageOnScreen(program::Program& program) {
  auto& console = program.console();
  console.clearScreen();
  console.moveCursor(5);
  console.writeLine("   To interrupt listing of the INTRO file, press CONTROL BREAK");
  console.writeLine("   and you will be returned to the program main menu.");
  console.moveCursor(24);
  console.writeLine("             - - press any key to continue - -");
  // The key only starts the listing; the pager never sees it.
  console.waitUntilKeyWaiting();
  console.clearScreen();
  console.readKey();
  program.platform.shell.runCommand(std::string(kPageIntro));
}

void sendToPrinter(program::Program& program) {
  auto& console = program.console();
  console.clearScreen();
  console.moveCursor(6);
  console.writeLine("                         File  INTRO  sent to printer.");
  program.platform.shell.runCommand(std::string(kPrintIntro));
  console.clearScreen();
}

}  // namespace

void showIntro(program::Program& program) {
  auto& console = program.console();
  askScreenOrPrinter(console);
  // Upper-casing lets "p" print as well as "P"; an empty answer or a longer word goes to the
  // screen.
  const std::string answer = text::upperCase(
      console.readLine("   character continues with displaying INTRO on the screen: ", true));
  if (answer == "P") {
    sendToPrinter(program);
  } else {
    pageOnScreen(program);
  }

  // A key pressed while the command ran does not answer the prompt below.
  console.readKey();
  console.moveCursor(25, 20);
  console.writeLine(" -- press any key to return to the menu --");
  console.waitUntilKeyWaiting();
  console.clearScreen();
  // Takes the key that ended the wait; left pending, it could reach the main menu's key loop,
  // where a 1 would open INTRO again.
  console.readKey();
  throw program::ReturnToMainMenu{};
}

}  // namespace ona::intro
