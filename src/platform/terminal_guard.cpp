#include "platform/terminal_guard.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>

#include "platform/kept_mapping.h"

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

// A file to remove on a fatal signal. The handler reads `path` only while `armed`.
struct TemporarySlot {
  volatile sig_atomic_t armed = 0;
  char path[kTemporaryPathSize] = {};
};
TemporarySlot temporaries[kTemporaryPathSlots];

template <std::size_t N>
void appendCapability(const char* name, char (&sequence)[N], std::size_t& length) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  const std::size_t more = std::strlen(value);
  if (length + more >= N) return;
  std::memcpy(sequence + length, value, more);
  length += more;
}

// Holds SIGTTOU back, so a process outside the terminal's foreground may change it.
// Async-signal-safe: sigprocmask(2) only.
class TtouHeld {
 public:
  TtouHeld() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &old_);
  }
  ~TtouHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  TtouHeld(const TtouHeld&) = delete;
  TtouHeld& operator=(const TtouHeld&) = delete;

 private:
  sigset_t old_{};
};

// A background process may not change the terminal unless SIGTTOU is held back.
void reclaimTerminal() {
  const TtouHeld held;
  if (::isatty(STDIN_FILENO)) ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
}

// Async-signal-safe: only kill(2), unlink(2), rmdir(2), sigprocmask(2), write(2),
// tcsetpgrp(3), tcsetattr(3).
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
  // The files first, then the directories they were in, which are empty by then.
  for (const TemporarySlot& slot : temporaries) {
    if (slot.armed) ::unlink(slot.path);
  }
  for (const TemporarySlot& slot : temporaries) {
    if (slot.armed) ::rmdir(slot.path);
  }
  if (saved.armed) {
    ssize_t ignored = ::write(STDOUT_FILENO, saved.undo, saved.undoLength);
    (void)ignored;
    {
      const TtouHeld held;
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved.settings);
    }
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
  for (const char* cap : {"rmcup", "cnorm", "sgr0", "rmkx"}) {
    appendCapability(cap, saved.undo, saved.undoLength);
  }
  saved.armed = 1;
}

void disarmTerminalGuard() { saved.armed = 0; }

int registerTemporary(std::string_view path) {
  if (path.size() >= kTemporaryPathSize) return ENAMETOOLONG;
  for (TemporarySlot& slot : temporaries) {
    if (slot.armed) continue;
    std::memcpy(slot.path, path.data(), path.size());
    slot.path[path.size()] = '\0';
    // The name is complete before a handler can see the slot armed.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.armed = 1;
    return 0;
  }
  return EMFILE;
}

void unregisterTemporary(std::string_view path) {
  for (TemporarySlot& slot : temporaries) {
    if (slot.armed && path == slot.path) {
      slot.armed = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      slot.path[0] = '\0';
      return;
    }
  }
}

void setForegroundJob(int processGroup) { foregroundJob = processGroup; }

void setBackgroundJob(int processGroup) { backgroundJob = processGroup; }

void takeBackTerminal() { reclaimTerminal(); }

void endAsOnHangup() {
  ::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);  // only if SIGHUP is blocked or ignored
}

void watchForHangup(int timeoutMs) {
  pollfd terminal{STDIN_FILENO, 0, 0};  // no input asked for: what arrives is the job's
  if (::poll(&terminal, 1, timeoutMs) > 0 &&
      (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    endAsOnHangup();
  }
}

void giveTerminalTo(int processGroup) {
  TtouHeld held;
  if (::isatty(STDIN_FILENO)) ::tcsetpgrp(STDIN_FILENO, processGroup);
}

bool suspendToShell() {
  // A job-control shell puts each job in a process group of its own; the group of the
  // session's leader has no shell above it, and the kernel would not stop it anyway.
  if (!::isatty(STDIN_FILENO) || ::getpgrp() == ::getsid(0)) return false;
  TtouHeld held;
  termios current{};
  const bool haveCurrent = ::tcgetattr(STDIN_FILENO, &current) == 0;
  reclaimTerminal();
  // The screen stays as the command left it: a pager that does not redraw itself on
  // continuing (more) still has its page there after `fg`. Only the modes are the shell's.
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved.settings);

  // The stop signal's own action for the whole job (the shell's `bash -c` included), not
  // the screen library's handler, which would redraw the screen on continuing.
  struct sigaction stopDefault {};
  struct sigaction previous {};
  stopDefault.sa_handler = SIG_DFL;
  sigemptyset(&stopDefault.sa_mask);
  ::sigaction(SIGTSTP, &stopDefault, &previous);
  sigset_t tstp;
  sigset_t mask;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, &mask);
  // Stopped, the program could not answer a lease's signal: another program changing a
  // data file would wait for it.
  copyKeptMappings();
  ::kill(0, SIGTSTP);  // stops here until `fg`
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(SIGTSTP, &previous, nullptr);

  if (haveCurrent) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &current);
  return true;
}

}  // namespace ona::platform
