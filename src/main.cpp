// ona-tariff: which tariff, and which section of it, an ONA service is filed under in
// each state. Reads MASTER.TR, MASTER.SVC and DETAIL.TR from the working directory.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>

#include "menu/run_program.h"
#include "platform/platform.h"
#include "platform/system_printer.h"
#include "platform/system_shell.h"
#include "platform/terminal_face.h"
#include "platform/terminal_guard.h"

int main(int argc, char**) {
  using namespace ona;
  std::setlocale(LC_ALL, "");
  if (argc > 1) {
    std::fputs("ona-tariff: takes no arguments; start it in the directory of its data files\n",
               stderr);
    return 2;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("ona-tariff: needs a terminal; standard input and output must be a terminal\n",
               stderr);
    return 2;
  }
  if (auto problem = platform::terminalTypeProblem()) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 2;
  }
  platform::installTerminalGuard();
  menu::ProgramResult result;
  try {
    platform::TerminalFace face;
    platform::Console console(face);
    platform::SystemPrinter printer;
    platform::SystemShell commandShell(face, console);
    platform::Platform platform{console, printer, commandShell, "."};
    result = menu::runProgram(platform);
  } catch (const std::exception& error) {
    // The terminal has been given back by the time we get here.
    result = {3, std::string("ona-tariff: internal error: ") + error.what()};
  }
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.status;
}
