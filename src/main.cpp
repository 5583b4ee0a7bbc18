// ona-tariff: which tariff, and which section of it, an ONA service is filed under in
// each state. Reads MASTER.TR, MASTER.SVC and DETAIL.TR from the working directory, or
// from the directory of -C. Without a command it is the interactive program; with one
// (cli/command_line.h) it runs that command without a terminal.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <span>
#include <variant>

#include "cli/command_line.h"
#include "intro/intro_shell.h"
#include "menu/run_program.h"
#include "platform/platform.h"
#include "platform/system_printer.h"
#include "platform/system_shell.h"
#include "platform/terminal_face.h"
#include "platform/terminal_guard.h"

int main(int argc, char** argv) {
  using namespace ona;
  std::setlocale(LC_ALL, "");
  platform::Files& files = platform::systemFiles();
  const auto parsed = cli::parseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), files, std::cout,
      std::cerr);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const cli::Invocation& invocation = std::get<cli::Invocation>(parsed);
  if (invocation.command) {
    // A signal that ends a command removes its half-written output file.
    platform::installTerminalGuard();
    return cli::runCommand(files, invocation.directory, *invocation.command, std::cout, std::cerr,
                           ::isatty(STDOUT_FILENO) == 1);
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
    platform::SystemShell systemShell(face, console, invocation.directory, files);
    intro::IntroShell commandShell(systemShell, files, invocation.directory);
    platform::Platform platform{console, printer, commandShell, files, invocation.directory};
    result = menu::runProgram(platform);
  } catch (const std::exception& error) {
    // The terminal has been given back by the time we get here.
    result = {3, std::string("ona-tariff: internal error: ") + error.what()};
  }
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.status;
}
