// The command interpreter: runs one command line and waits for it to end.
#pragma once

#include <string>

namespace ona::platform {

class CommandShell {
 public:
  virtual ~CommandShell() = default;
  // Runs the command line on the program's screen and waits for it; the program goes on
  // whatever the outcome.
  virtual void runCommand(const std::string& commandLine) = 0;
};

}  // namespace ona::platform
