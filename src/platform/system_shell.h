// The real command shell: a command line runs with /bin/sh -c; a text can be paged with
// the pager $PAGER or sent as one print job to the printer command. A command that needs
// the terminal has it for as long as it runs, and what fails is reported on the screen.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/child_process.h"
#include "platform/command_shell.h"
#include "platform/console.h"
#include "platform/files.h"

namespace ona::platform {

class TerminalFace;

inline constexpr const char* kDefaultPager = "more";

// The pager command line: $PAGER, or kDefaultPager when that is unset or empty.
std::string pagerCommand();

class SystemShell : public CommandShell {
 public:
  // Hands the terminal to a command and takes it back afterwards. With `blank` the
  // command is to start on a blank terminal, as the program's screen is blank.
  struct Handover {
    std::function<void(bool blank)> suspend;
    std::function<void()> resume;
  };

  // On the real terminal: the face is suspended while a command runs (the terminal
  // cleared first when the program's screen is blank) and redrawn from the console's
  // screen when it has ended.
  SystemShell(TerminalFace& face, Console& console, std::filesystem::path directory = ".",
              Files& files = systemFiles());
  // Commands run in `directory`; the pager's copy of a text is written through `files`,
  // which must be the system's own for a real pager to find the copy.
  SystemShell(Console& console, Handover handover, std::filesystem::path directory,
              Files& files = systemFiles());

  // Whatever the command does, the program goes on: a shell that cannot be started is
  // reported on the screen.
  void runCommand(const std::string& commandLine) override;

  // Pages the text (in the terminal's character set) with the pager, given a copy of it
  // named `name` in a directory of its own; a copy that cannot be made and a pager that
  // fails are reported on the screen.
  void pageText(std::string_view text, std::string_view name);
  // Sends the code page 437 text as one print job, the screen kept in view meanwhile; a
  // job the printer command rejects is reported and held on the screen.
  void printText(std::string_view cp437Job);

  // A report on the screen, below the cursor's row; the text is in the system's
  // character set.
  void report(std::string_view systemText);
  // A report under a notice on the screen, held until a key is pressed, as the screen is
  // cleared at once after it.
  void holdReport(std::string_view cp437Text);

 private:
  // Runs the command line with /bin/sh -c as a terminal job, with `argument` (if any) as
  // its $1, and waits for it.
  ChildResult runOnTerminal(const std::string& commandLine, std::optional<std::string> argument);
  void reportAndHold(std::string_view cp437Text);

  Console& console_;
  Handover handover_;
  std::filesystem::path directory_;
  Files& files_;
};

}  // namespace ona::platform
