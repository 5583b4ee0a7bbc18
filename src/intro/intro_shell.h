// The command shell of the intro display: carries out its two DOS command lines on this
// system ("MORE<INTRO" pages INTRO with the pager $PAGER, "COPY INTRO PRN" sends INTRO as
// one print job to the printer command) and hands any other command line to the system's
// shell.
#pragma once

#include <filesystem>
#include <string>

#include "platform/command_shell.h"
#include "platform/files.h"
#include "platform/system_shell.h"

namespace ona::intro {

class IntroShell : public platform::CommandShell {
 public:
  // INTRO is read through `files` from `directory`, the data directory.
  IntroShell(platform::SystemShell& shell, platform::Files& files, std::filesystem::path directory);

  void runCommand(const std::string& commandLine) override;

 private:
  platform::SystemShell& shell_;
  platform::Files& files_;
  std::filesystem::path directory_;
};

}  // namespace ona::intro
