#include "platform/system_shell.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/system_printer.h"
#include "platform/system_text.h"
#include "platform/terminal_face.h"
#include "platform/terminal_guard.h"
#include "platform/text_file.h"
#include "platform/word_wrap.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace ona::platform {
namespace {

// The rows of the prompts under a report: the return prompt the program writes after a
// command, and the prompt that holds a report under a notice on the screen.
constexpr int kReturnPromptRow = 25;
constexpr int kHoldPromptRow = 24;

// The text to page as a file named `name` in a directory of its own in $TMPDIR (or
// /tmp), which only the user may enter. Its path is given to the pager as its argument
// (the `more` of util-linux 2.38 misses the break key when it pages its standard input),
// so a pager that names its file (less) shows the name. Both are removed when the value
// goes, and by a fatal signal meanwhile.
class TemporaryCopy {
 public:
  TemporaryCopy(Files& files, std::string_view text, std::string_view name, std::string& error)
      : files_(files), name_(name) {
    const char* tmp = std::getenv("TMPDIR");
    directory_ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ona-tariff.XXXXXX";
    if (directory_.size() + 1 + name_.size() >= kTemporaryPathSize) {
      error = name_ + " could not be prepared for the pager: TMPDIR is too long";
      return;
    }
    if (const int failed = files_.createTemporaryDirectory(directory_)) {
      error = failure(directory_, failed);
      return;
    }
    madeDirectory_ = true;
    path_ = directory_ + "/" + name_;
    // So that a fatal signal while the pager runs does not leave them behind. The file's
    // name is kept for removal before the file is there: nobody else can make it.
    if (const int failed = files_.removeOnFatalSignal(directory_)) {
      error = failure(directory_, failed);
      return;
    }
    if (const int failed = files_.removeOnFatalSignal(path_)) {
      error = failure(path_, failed);
      return;
    }
    std::unique_ptr<WritableFile> file;
    if (const int failed = files_.createNew(path_, 0600, file)) {
      error = failure(path_, failed);
      return;
    }
    madeFile_ = true;
    if (const int failed = file->write(text)) {
      error = failure(path_, failed);
    } else if (const int closed = file->close()) {
      error = failure(path_, closed);
    }
  }
  ~TemporaryCopy() {
    if (madeFile_) files_.remove(path_);
    if (!path_.empty()) files_.keepOnFatalSignal(path_);
    if (madeDirectory_) {
      files_.removeDirectory(directory_);
      files_.keepOnFatalSignal(directory_);
    }
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string failure(const std::string& path, int error) const {
    return name_ + " could not be prepared for the pager: " + path + ": " + std::strerror(error);
  }

  Files& files_;
  std::string name_;
  std::string directory_;
  std::string path_;
  bool madeDirectory_ = false;
  bool madeFile_ = false;
};

// Clears the terminal handed over to a command (the screen library has left it).
void clearTerminal() {
  const char* clear = tigetstr(const_cast<char*>("clear"));
  if (clear == nullptr || clear == reinterpret_cast<char*>(-1)) return;
  putp(clear);
  std::fflush(stdout);
}

bool interruptedByUser(const ChildEnding& how) {
  if (how.kind == ChildEnding::Kind::kSignalled) {
    return how.value == SIGINT || how.value == SIGQUIT;
  }
  // A pager that catches the signal and exits as a shell reports it.
  return how.kind == ChildEnding::Kind::kExited &&
         (how.value == 128 + SIGINT || how.value == 128 + SIGQUIT);
}

}  // namespace

std::string pagerCommand() {
  const char* value = std::getenv("PAGER");
  if (value == nullptr || *value == '\0') return kDefaultPager;
  return value;
}

SystemShell::SystemShell(TerminalFace& face, Console& console, std::filesystem::path directory,
                         Files& files)
    : SystemShell(console,
                  Handover{[&face](bool blank) {
                             face.suspend();
                             if (blank) clearTerminal();
                           },
                           [&face, &console] { face.resume(console.screen()); }},
                  std::move(directory), files) {}

SystemShell::SystemShell(Console& console, Handover handover, std::filesystem::path directory,
                         Files& files)
    : console_(console),
      handover_(std::move(handover)),
      directory_(std::move(directory)),
      files_(files) {}

void SystemShell::runCommand(const std::string& commandLine) {
  if (const int error = runOnTerminal(commandLine, std::nullopt).spawnError) {
    report(std::string("/bin/sh could not be started: ") + std::strerror(error));
  }
}

void SystemShell::pageText(std::string_view text, std::string_view name) {
  std::string error;
  const TemporaryCopy copy(files_, text, name, error);
  if (!error.empty()) {
    report(error);
    return;
  }

  const std::string pager = pagerCommand();
  const ChildResult result = runOnTerminal(pager + " \"$1\"", copy.path());
  const ChildEnding how = result.ending();
  if (how.kind == ChildEnding::Kind::kNotStarted) {
    report(std::string("/bin/sh could not be started: ") + std::strerror(how.value));
  } else if (interruptedByUser(how)) {
    // Stopping the listing early is what the break key is for.
  } else if (how.kind == ChildEnding::Kind::kExited && how.value != 0) {
    report("The pager \"" + pager + "\" ended with exit status " + std::to_string(how.value) + ".");
  } else if (how.kind == ChildEnding::Kind::kSignalled) {
    report("The pager \"" + pager + "\" was ended by signal " + std::to_string(how.value) + ".");
  }
}

void SystemShell::printText(std::string_view cp437Job) {
  // The notice on the screen stays in view while the job is sent.
  console_.showNow();
  if (auto failure = runPrintCommand(printerCommand(), printJobText(cp437Job))) {
    reportAndHold(*failure);
  }
}

ChildResult SystemShell::runOnTerminal(const std::string& commandLine,
                                       std::optional<std::string> argument) {
  // The command writes on the program's screen; the terminal can show that only when it
  // is blank, as it is when a text is paged.
  const bool blank = console_.screen().dump().find_first_not_of('\n') == std::string::npos;
  ChildCommand child;
  child.commandLine = commandLine;
  child.argument = std::move(argument);
  child.directory = directory_;
  child.mode =
      TerminalJob{[this, blank] { handover_.suspend(blank); }, [this] { handover_.resume(); }};
  return runChild(child);
}

void SystemShell::report(std::string_view systemText) {
  // One row down, and above row 25, where the program writes its next prompt.
  console_.endLine();
  writeWrapped(console_, screenText(systemText, SystemCharset::kLocale), 0,
               std::max(1, kReturnPromptRow - console_.screen().row()));
}

void SystemShell::holdReport(std::string_view cp437Text) {
  console_.showNow();
  reportAndHold(cp437Text);
}

void SystemShell::reportAndHold(std::string_view cp437Text) {
  console_.endLine();
  writeWrapped(console_, cp437Text, 3, std::max(1, kHoldPromptRow - console_.screen().row()));
  console_.moveCursor(kHoldPromptRow);
  console_.writeLine("             - - press any key to continue - -");
  console_.waitUntilKeyWaiting();
  console_.readKey();
}

}  // namespace ona::platform
