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

// The two command lines of the intro display, in the DOS form the program hands over.
constexpr std::string_view kPageIntro = "MORE<INTRO";
constexpr std::string_view kPrintIntro = "COPY INTRO PRN";

// The rows of the prompts under a report: the intro's return prompt after the pager,
// and the prompt that holds a failed print job's report on the screen.
constexpr int kReturnPromptRow = 25;
constexpr int kHoldPromptRow = 24;

struct IntroFile {
  std::string text;
  std::string error;  // "INTRO: <reason>" when it cannot be read
};

// INTRO's bytes up to a Ctrl-Z, which ends it as it ends every text file of the program.
IntroFile readIntro(Files& files, const std::filesystem::path& directory) {
  IntroFile intro;
  std::unique_ptr<ReadableFile> file;
  if (const int error = files.openForReading(directory / "INTRO", file)) {
    intro.error = std::string("INTRO: ") + std::strerror(error);
    return intro;
  }
  char buffer[8192];
  for (;;) {
    std::size_t got = 0;
    if (const int error = file->read(buffer, sizeof buffer, got)) {
      intro.error = std::string("INTRO: ") + std::strerror(error);
      return intro;
    }
    if (got == 0) break;
    intro.text.append(buffer, got);
  }
  intro.text.resize(std::min(intro.text.size(), intro.text.find(text::kEndOfFileMark)));
  return intro;
}

// The converted INTRO as a file named INTRO in a directory of its own in $TMPDIR (or
// /tmp), which only the user may enter. Its path is given to the pager as its argument
// (the `more` of util-linux 2.38 misses the break key when it pages its standard input),
// so a pager that names its file (less) names it INTRO. Both are removed when the value
// goes, and by a fatal signal meanwhile.
class TemporaryCopy {
 public:
  TemporaryCopy(Files& files, std::string_view text, std::string& error) : files_(files) {
    const char* tmp = std::getenv("TMPDIR");
    directory_ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ona-tariff.XXXXXX";
    if (directory_.size() + std::string_view("/INTRO").size() >= kTemporaryPathSize) {
      error = "INTRO could not be prepared for the pager: TMPDIR is too long";
      return;
    }
    if (const int failed = files_.createTemporaryDirectory(directory_)) {
      error = failure(directory_, failed);
      return;
    }
    madeDirectory_ = true;
    path_ = directory_ + "/INTRO";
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
  static std::string failure(const std::string& name, int error) {
    return "INTRO could not be prepared for the pager: " + name + ": " + std::strerror(error);
  }

  Files& files_;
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

std::string pagerText(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size());
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp437[i]);
    if (byte == '\r') {
      out.push_back('\n');
      if (i + 1 < cp437.size() && cp437[i + 1] == '\n') ++i;
    } else if (byte == '\n' || byte == '\t' || byte == '\f') {
      out.push_back(static_cast<char>(byte));
    } else if (utf8) {
      text::appendUtf8(out, text::cp437ToUnicode(byte));
    } else {
      out.push_back(byte >= 32 && byte < 127 ? static_cast<char>(byte) : '?');
    }
  }
  return out;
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
  if (commandLine == kPageIntro) {
    pageIntro();
  } else if (commandLine == kPrintIntro) {
    printIntro();
  } else if (const int error = runOnTerminal(commandLine, std::nullopt).spawnError) {
    report(std::string("/bin/sh could not be started: ") + std::strerror(error));
  }
}

void SystemShell::pageIntro() {
  const IntroFile intro = readIntro(files_, directory_);
  if (!intro.error.empty()) {
    report(intro.error);
    return;
  }
  std::string error;
  const TemporaryCopy copy(files_, pagerText(intro.text, utf8Locale()), error);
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

void SystemShell::printIntro() {
  // The notice on the screen stays in view while the job is sent.
  console_.showNow();
  const IntroFile intro = readIntro(files_, directory_);
  if (!intro.error.empty()) {
    reportAndHold(screenText(intro.error, SystemCharset::kLocale));
  } else if (auto failure = runPrintCommand(printerCommand(), printJobText(intro.text))) {
    reportAndHold(*failure);
  }
}

ChildResult SystemShell::runOnTerminal(const std::string& commandLine,
                                       std::optional<std::string> argument) {
  // The command writes on the program's screen; the terminal can show that only when it
  // is blank, as it is when INTRO is paged.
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

void SystemShell::reportAndHold(std::string_view cp437Text) {
  console_.endLine();
  writeWrapped(console_, cp437Text, 3, std::max(1, kHoldPromptRow - console_.screen().row()));
  console_.moveCursor(kHoldPromptRow);
  console_.writeLine("             - - press any key to continue - -");
  console_.waitUntilKeyWaiting();
  console_.readKey();
}

}  // namespace ona::platform
