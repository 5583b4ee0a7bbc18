// The command shell of the tests: it runs nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/command_shell.h"

namespace ona::platform {

// A shell that only records the command lines it is given.
class RecordingShell : public CommandShell {
 public:
  void runCommand(const std::string& commandLine) override { commands_.push_back(commandLine); }
  const std::vector<std::string>& commands() const { return commands_; }

 private:
  std::vector<std::string> commands_;
};

}  // namespace ona::platform
