// The command interpreter: runs one command line and waits for it to end.
#pragma once

#include <string>
#include <vector>

namespace ona::platform {

class CommandShell {
 public:
  virtual ~CommandShell() = default;
  // Runs the command line on the program's screen and waits for it; the program goes on
  // whatever the outcome.
  virtual void runCommand(const std::string& commandLine) = 0;
};

// A shell that only records the command lines it is given.
class RecordingShell : public CommandShell {
 public:
  void runCommand(const std::string& commandLine) override { commands_.push_back(commandLine); }
  const std::vector<std::string>& commands() const { return commands_; }

 private:
  std::vector<std::string> commands_;
};

}  // namespace ona::platform
