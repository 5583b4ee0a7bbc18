// Everything the program reaches of the system: the console, the printer, the command
// shell, the file system and the directory its data files are in.
#pragma once

#include <filesystem>

#include "platform/command_shell.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"

namespace ona::platform {

struct Platform {
  Console& console;
  Printer& printer;
  CommandShell& shell;
  Files& files;
  std::filesystem::path directory;  // the working directory: data files and REPORT.OUT
};

}  // namespace ona::platform
