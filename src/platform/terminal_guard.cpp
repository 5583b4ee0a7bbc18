#include "platform/terminal_guard.h"

#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>

namespace ona::platform {
namespace {

// Everything the handlers touch is fixed storage, set before they can run.
struct SavedTerminal {
  volatile sig_atomic_t armed = 0;
  termios settings{};
  char undo[256] = {};  // escape sequences: leave the alternate screen, show the cursor, ...
  std::size_t undoLength = 0;
};

SavedTerminal saved;
volatile sig_atomic_t restoring = 0;
volatile sig_atomic_t foregroundJob = 0;
volatile sig_atomic_t backgroundJob = 0;
SignalCleanup signalCleanup = nullptr;

void appendCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  const std::size_t length = std::strlen(value);
  if (saved.undoLength + length >= sizeof saved.undo) return;
  std::memcpy(saved.undo + saved.undoLength, value, length);
  saved.undoLength += length;
}

// A background process may not change the terminal unless SIGTTOU is held back.
void reclaimTerminal() {
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &old);
  if (::isatty(STDIN_FILENO)) ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Async-signal-safe: only kill(2), sigprocmask(2), write(2), tcsetpgrp(3), tcsetattr(3).
void restoreNow(int sig) {
  if (restoring) return;
  restoring = 1;
  if (const pid_t job = foregroundJob; job > 0 && sig != 0) {
    ::kill(-job, sig == SIGINT || sig == SIGQUIT ? SIGTERM : sig);
    ::kill(-job, SIGCONT);
    reclaimTerminal();
  }
  if (const pid_t job = backgroundJob; job > 0 && sig != 0) {
    ::kill(-job, SIGTERM);
    ::kill(-job, SIGCONT);
  }
  if (SignalCleanup cleanup = signalCleanup) cleanup();
  if (saved.armed) {
    ssize_t ignored = ::write(STDOUT_FILENO, saved.undo, saved.undoLength);
    (void)ignored;
    sigset_t ttou;
    sigset_t old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &old);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved.settings);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    saved.armed = 0;
  }
}

void onFatalSignal(int sig) {
  restoreNow(sig);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void onTerminate() {
  restoreNow(SIGTERM);
  const char text[] = "ona-tariff: internal error, the program ends\n";
  ssize_t ignored = ::write(STDERR_FILENO, text, sizeof text - 1);
  (void)ignored;
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace

void installTerminalGuard() {
  ::tcgetattr(STDIN_FILENO, &saved.settings);
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    ::sigaction(sig, &action, nullptr);
  }
  std::set_terminate(onTerminate);
}

void armTerminalGuard() {
  saved.undoLength = 0;
  for (const char* cap : {"rmcup", "cnorm", "sgr0", "rmkx"}) appendCapability(cap);
  saved.armed = 1;
}

void disarmTerminalGuard() { saved.armed = 0; }

void setSignalCleanup(SignalCleanup cleanup) { signalCleanup = cleanup; }

void setForegroundJob(int processGroup) { foregroundJob = processGroup; }

void setBackgroundJob(int processGroup) { backgroundJob = processGroup; }

void takeBackTerminal() { reclaimTerminal(); }

}  // namespace ona::platform
