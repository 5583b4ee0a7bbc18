#include "platform/system_shell.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/cp437.h"
#include "platform/spawn_attributes.h"
#include "platform/system_printer.h"
#include "platform/terminal_face.h"
#include "platform/terminal_guard.h"
#include "platform/text_file.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace ona::platform {
namespace {

// How often to look whether a command on the terminal has ended or stopped, while
// watching the terminal for a hangup.
constexpr int kJobPollMs = 50;

// The two command lines of the intro display, in the DOS form the program hands over.
constexpr std::string_view kPageIntro = "MORE<INTRO";
constexpr std::string_view kPrintIntro = "COPY INTRO PRN";

struct IntroFile {
  std::string text;
  std::string error;  // "INTRO: <reason>" when it cannot be read
};

// INTRO's bytes up to a Ctrl-Z, which ends it as it ends every text file of the program.
IntroFile readIntro(const std::filesystem::path& directory) {
  IntroFile intro;
  UniqueFd fd(::open((directory / "INTRO").c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    intro.error = std::string("INTRO: ") + std::strerror(errno);
    return intro;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      intro.error = std::string("INTRO: ") + std::strerror(errno);
      return intro;
    }
    if (got == 0) break;
    intro.text.append(buffer, static_cast<std::size_t>(got));
  }
  intro.text.resize(std::min(intro.text.size(), intro.text.find(kEndOfFileMark)));
  return intro;
}

bool utf8Locale() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Text from the system (error texts, the pager's name) in the locale's character set,
// as screen text: code page 437, control characters as blanks, anything else as '?'.
std::string screenText(std::string_view text) {
  std::string out;
  std::mbstate_t state{};
  std::size_t pos = 0;
  while (pos < text.size()) {
    wchar_t wide = 0;
    std::size_t length = std::mbrtowc(&wide, text.data() + pos, text.size() - pos, &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
      out.push_back('?');
      ++pos;
      state = std::mbstate_t{};
      continue;
    }
    pos += length == 0 ? 1 : length;
    if (wide < 0x20 || wide == 0x7F) {
      out.push_back(' ');
    } else if (auto byte = unicodeToCp437(static_cast<char32_t>(wide))) {
      out.push_back(static_cast<char>(*byte));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

// Where the pager's copy of INTRO is, for the terminal guard to remove it should a
// signal end the program while the pager runs.
char copyPath[4096];
void removeCopyOnSignal() { ::unlink(copyPath); }

// The converted INTRO in a temporary file, named to the pager as its file argument (the
// `more` of util-linux 2.38 misses the break key when it pages its standard input).
// Removed when the value goes.
class TemporaryCopy {
 public:
  TemporaryCopy(std::string_view text, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/INTRO.XXXXXX";
    if (path_.size() >= sizeof copyPath) {
      error = "INTRO could not be prepared for the pager: TMPDIR is too long";
      return;
    }
    UniqueFd fd(::mkostemp(path_.data(), O_CLOEXEC));
    if (!fd.valid()) {
      error = "INTRO could not be prepared for the pager: " + path_ + ": " + std::strerror(errno);
      return;
    }
    std::memcpy(copyPath, path_.c_str(), path_.size() + 1);
    setSignalCleanup(removeCopyOnSignal);
    made_ = true;
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t done = ::write(fd.get(), text.data() + written, text.size() - written);
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) {
        error = "INTRO could not be prepared for the pager: " + path_ + ": " + std::strerror(errno);
        return;
      }
      written += static_cast<std::size_t>(done);
    }
  }
  ~TemporaryCopy() {
    if (!made_) return;
    ::unlink(path_.c_str());
    setSignalCleanup(nullptr);
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
};

// Ctrl-C and Ctrl-\ reach every process on the terminal; while a command runs they are
// meant for the command only. The program's own handlers come back afterwards.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &savedInterrupt_);
    ::sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~InterruptsIgnored() {
    ::sigaction(SIGINT, &savedInterrupt_, nullptr);
    ::sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction savedInterrupt_ {};
  struct sigaction savedQuit_ {};
};

// The terminal itself, for a command's standard input, output and error: whatever the
// program's own descriptors are (standard error sent to a file, say), a pager reads its
// keys and writes its pages there. Invalid when there is no terminal.
UniqueFd openTerminal() {
  UniqueFd fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd.valid() && fd.get() <= STDERR_FILENO) {
    // dup2 onto itself would leave it close-on-exec in the command.
    fd = UniqueFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  }
  return fd;
}

// The command starts as from a login shell: no signal blocked, none ignored. On a
// terminal it runs as a job of its own, in its own process group and in the terminal's
// foreground, as a shell would run it: Ctrl-C and Ctrl-Z reach it and not the program,
// and the program can pass on a signal to the whole job.
class SpawnSetup : public SpawnAttributes {
 public:
  SpawnSetup(const std::filesystem::path& directory, const UniqueFd& terminal) {
    posix_spawn_file_actions_addchdir_np(actions(), directory.c_str());
    if (terminal.valid()) {
      for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_adddup2(actions(), terminal.get(), fd);
      }
    }
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) {
      flags |= POSIX_SPAWN_SETPGROUP;
      posix_spawnattr_setpgroup(attr(), 0);
      posix_spawn_file_actions_addtcsetpgrp_np(actions(), STDIN_FILENO);
    }
    posix_spawnattr_setflags(attr(), flags);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(attr(), &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(attr(), &defaults);
  }
};

// The job stopped (Ctrl-Z in the pager): the whole program stops with it, as any
// program that runs a pager does, when a shell can resume it; on `fg` the job gets the
// terminal back and goes on, and redraws itself. Without such a shell the job just goes on.
void resumeStoppedJob(pid_t job) {
  if (suspendToShell()) giveTerminalTo(job);
  ::kill(-job, SIGCONT);
}

// Clears the terminal handed over to a command (the screen library has left it).
void clearTerminal() {
  const char* clear = tigetstr(const_cast<char*>("clear"));
  if (clear == nullptr || clear == reinterpret_cast<char*>(-1)) return;
  putp(clear);
  std::fflush(stdout);
}

bool interruptedByUser(int status) {
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT;
  // A pager that catches the signal and exits as a shell reports it.
  return WIFEXITED(status) &&
         (WEXITSTATUS(status) == 128 + SIGINT || WEXITSTATUS(status) == 128 + SIGQUIT);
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
      appendUtf8(out, cp437ToUnicode(byte));
    } else {
      out.push_back(byte >= 32 && byte < 127 ? static_cast<char>(byte) : '?');
    }
  }
  return out;
}

SystemShell::SystemShell(TerminalFace& face, Console& console, std::filesystem::path directory)
    : SystemShell(console,
                  Handover{[&face](bool blank) {
                             face.suspend();
                             if (blank) clearTerminal();
                           },
                           [&face, &console] { face.resume(console.screen()); }},
                  std::move(directory)) {}

SystemShell::SystemShell(Console& console, Handover handover, std::filesystem::path directory)
    : console_(console), handover_(std::move(handover)), directory_(std::move(directory)) {}

void SystemShell::runCommand(const std::string& commandLine) {
  if (commandLine == kPageIntro) {
    pageIntro();
  } else if (commandLine == kPrintIntro) {
    printIntro();
  } else if (const int error = runOnTerminal(commandLine, nullptr).spawnError) {
    report(std::string("/bin/sh could not be started: ") + std::strerror(error));
  }
}

void SystemShell::pageIntro() {
  const IntroFile intro = readIntro(directory_);
  if (!intro.error.empty()) {
    report(intro.error);
    return;
  }
  std::string error;
  const TemporaryCopy copy(pagerText(intro.text, utf8Locale()), error);
  if (!error.empty()) {
    report(error);
    return;
  }

  const std::string pager = pagerCommand();
  const Ending ending = runOnTerminal(pager + " \"$1\"", copy.path().c_str());
  if (ending.spawnError != 0) {
    report(std::string("/bin/sh could not be started: ") + std::strerror(ending.spawnError));
  } else if (interruptedByUser(ending.status)) {
    // Stopping the listing early is what the break key is for.
  } else if (WIFEXITED(ending.status) && WEXITSTATUS(ending.status) != 0) {
    report("The pager \"" + pager + "\" ended with exit status " +
           std::to_string(WEXITSTATUS(ending.status)) + ".");
  } else if (WIFSIGNALED(ending.status)) {
    report("The pager \"" + pager + "\" was ended by signal " +
           std::to_string(WTERMSIG(ending.status)) + ".");
  }
}

void SystemShell::printIntro() {
  // The notice on the screen stays in view while the job is sent.
  console_.showNow();
  const IntroFile intro = readIntro(directory_);
  if (!intro.error.empty()) {
    reportAndHold(screenText(intro.error));
  } else if (auto failure = runPrintCommand(printerCommand(), printJobText(intro.text))) {
    reportAndHold(*failure);
  }
}

SystemShell::Ending SystemShell::runOnTerminal(const std::string& commandLine,
                                               const char* argument) {
  InterruptsIgnored interrupts;
  // The command writes on the program's screen; the terminal can show that only when it
  // is blank, as it is when INTRO is paged.
  const std::string shown = console_.screen().dump();
  handover_.suspend(shown.find_first_not_of('\n') == std::string::npos);
  Ending ending;
  pid_t pid = -1;
  {
    const UniqueFd terminal = openTerminal();
    SpawnSetup setup(directory_, terminal);
    const char* argv[] = {"sh", "-c", commandLine.c_str(), "sh", argument, nullptr};
    ending.spawnError = ::posix_spawn(&pid, "/bin/sh", setup.actions(), setup.attr(),
                                      const_cast<char* const*>(argv), environ);
  }
  if (ending.spawnError == 0) {
    setForegroundJob(pid);
    for (;;) {
      const pid_t got = ::waitpid(pid, &ending.status, WUNTRACED | WNOHANG);
      if (got == pid && WIFSTOPPED(ending.status)) {
        resumeStoppedJob(pid);
        continue;
      }
      if (got == pid) break;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;  // not ours to wait for: nothing to report
      // A pager may not notice that its terminal has gone (util-linux more spins on it).
      watchForHangup(kJobPollMs);
    }
    setForegroundJob(0);
    takeBackTerminal();
  }
  handover_.resume();
  return ending;
}

void SystemShell::report(std::string_view systemText) {
  // One row down: the prompt the program writes next on the last row scrolls the screen.
  console_.endLine();
  console_.writeLine(screenText(systemText));
}

void SystemShell::reportAndHold(std::string_view cp437Text) {
  console_.endLine();
  console_.writeLine(std::string("   ") + std::string(cp437Text));
  console_.moveCursor(24);
  console_.writeLine("             - - press any key to continue - -");
  console_.waitUntilKeyWaiting();
  console_.readKey();
}

}  // namespace ona::platform
