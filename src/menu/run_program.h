// The whole program on one platform: start-up, then the main menu until the user quits.
#pragma once

#include <string>

#include "platform/platform.h"

namespace ona::menu {

struct ProgramResult {
  int status = 0;
  std::string message;  // for standard error, after the terminal is restored
};

ProgramResult runProgram(platform::Platform& platform);

}  // namespace ona::menu
