// The real command shell. Carries out the intro's two DOS command lines on this system:
// "MORE<INTRO" pages INTRO with the pager $PAGER, "COPY INTRO PRN" sends INTRO as one
// print job to the printer command. Any other command line runs with /bin/sh -c. A
// command that needs the terminal has it for as long as it runs.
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

// INTRO's text (up to its Ctrl-Z) as the pager is given it: each line end (CR LF, a lone
// CR or LF) as LF, tab and form feed kept. With utf8 every other byte becomes its glyph
// in UTF-8; without, every byte outside printable ASCII becomes '?'.
std::string pagerText(std::string_view cp437, bool utf8);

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
  // INTRO is looked for, and commands run, in `directory`; INTRO and the pager's copy of
  // it are read and written through `files`, which must be the system's own for a real
  // pager to find the copy.
  SystemShell(Console& console, Handover handover, std::filesystem::path directory,
              Files& files = systemFiles());

  // Whatever the command does, the program goes on: a missing INTRO, a pager that fails
  // and a print job the printer command rejects are reported on the screen.
  void runCommand(const std::string& commandLine) override;

 private:
  void pageIntro();
  void printIntro();
  // Runs the command line with /bin/sh -c as a terminal job, with `argument` (if any) as
  // its $1, and waits for it.
  ChildResult runOnTerminal(const std::string& commandLine, std::optional<std::string> argument);
  // A report of the shell's on the screen, below the cursor's row; the text is in the
  // system's character set.
  void report(std::string_view systemText);
  // A report after the print notice; it waits for a key, as the screen is cleared at once.
  void reportAndHold(std::string_view cp437Text);

  Console& console_;
  Handover handover_;
  std::filesystem::path directory_;
  Files& files_;
};

}  // namespace ona::platform
