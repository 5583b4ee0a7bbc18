#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "platform/spawn_attributes.h"
#include "platform/terminal_guard.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace ona::platform {
namespace {

constexpr std::size_t kChunk = 1 << 16;
// How often to look whether a piped command has ended while a descendant it left behind
// still holds its pipes open.
constexpr int kPollMs = 100;
// How often to look whether a command on the terminal has ended or stopped, while
// watching the terminal for a hangup.
constexpr int kJobPollMs = 50;

// The arguments of /bin/sh: the command line, and "sh" as $0 before a $1.
class ShellArguments {
 public:
  explicit ShellArguments(const ChildCommand& command)
      : argv_{"sh",
              "-c",
              command.commandLine.c_str(),
              command.argument ? "sh" : nullptr,
              command.argument ? command.argument->c_str() : nullptr,
              nullptr} {}

  char* const* argv() const { return const_cast<char* const*>(argv_); }

 private:
  const char* argv_[6];
};

pid_t spawnShell(int& error, const ChildCommand& command, SpawnAttributes& setup) {
  pid_t pid = -1;
  const ShellArguments arguments(command);
  error = ::posix_spawn(&pid, "/bin/sh", setup.actions(), setup.attr(), arguments.argv(), environ);
  return pid;
}

void addDirectory(SpawnAttributes& setup, const std::filesystem::path& directory) {
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(setup.actions(), directory.c_str());
}

// ---- Piped -------------------------------------------------------------------------

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Keeps the descriptor clear of 0-2, where the child's dup2 would be a no-op that
// leaves it close-on-exec.
bool moveAboveStandard(UniqueFd& fd) {
  if (fd.get() > STDERR_FILENO) return true;
  UniqueFd moved(::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  if (!moved.valid()) return false;
  fd = std::move(moved);
  return true;
}

// Both ends close-on-exec; the child gets its own end through dup2 only.
int makePipe(Pipe& ends) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  ends.read = UniqueFd(fds[0]);
  ends.write = UniqueFd(fds[1]);
  if (!moveAboveStandard(ends.read) || !moveAboveStandard(ends.write)) return errno;
  return 0;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// While the input is written, a command that stops reading makes write fail with EPIPE
// instead of killing the program with SIGPIPE.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &original_);
  }
  ~SigpipeBlock() {
    // Swallow the SIGPIPE our own writes raised, so unblocking does not deliver it.
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      sigset_t pipeOnly;
      sigemptyset(&pipeOnly);
      sigaddset(&pipeOnly, SIGPIPE);
      const timespec now{};
      while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &original_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

  // The mask the program had before.
  const sigset_t& original() const { return original_; }

 private:
  sigset_t original_{};
  bool wasPending_ = false;
};

class PipedSetup : public SpawnAttributes {
 public:
  PipedSetup(const std::filesystem::path& directory, const Pipe& input, const Pipe& output,
             const Pipe& error, const sigset_t& mask) {
    addDirectory(*this, directory);
    posix_spawn_file_actions_adddup2(actions(), input.read.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(actions(), output.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions(), error.write.get(), STDERR_FILENO);

    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    // Without a controlling terminal the command cannot reach the screen through /dev/tty.
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(attr(), flags);
    // The program's own mask, but the command may need SIGPIPE for its own pipelines.
    sigset_t childMask = mask;
    sigdelset(&childMask, SIGPIPE);
    posix_spawnattr_setsigmask(attr(), &childMask);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(attr(), &defaults);
  }
};

// Holds back the signals that end the program while the command is started, so that
// none can end it between the spawn and the moment the guard knows the command's group.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld() {
    sigset_t fatal;
    sigemptyset(&fatal);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&fatal, sig);
    ::pthread_sigmask(SIG_BLOCK, &fatal, &original_);
  }
  ~FatalSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &original_, nullptr); }
  FatalSignalsHeld(const FatalSignalsHeld&) = delete;
  FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;

 private:
  sigset_t original_{};
};

// The command runs in a session and process group of its own, out of reach of the
// terminal's Ctrl-C. While this lives, a fatal signal to the program ends that group
// too, so a spooler that is still reading the job is not left behind.
class BackgroundJob {
 public:
  explicit BackgroundJob(pid_t processGroup) { setBackgroundJob(processGroup); }
  ~BackgroundJob() { setBackgroundJob(0); }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;
};

// Reads what is there; closes the descriptor at the end of the stream or on an error.
void readAvailable(UniqueFd& fd, std::string& captured, std::size_t limit) {
  char buffer[4096];
  for (int round = 0; round < 64 && fd.valid(); ++round) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      fd.reset();
      return;
    }
    const std::size_t room = limit - std::min(limit, captured.size());
    captured.append(buffer, std::min(room, static_cast<std::size_t>(got)));
  }
}

// Writes as much as the pipe takes; closes it when all is written or the reader is gone.
void writeAvailable(UniqueFd& fd, std::string_view input, std::size_t& written) {
  while (fd.valid() && written < input.size()) {
    const std::size_t length = std::min(kChunk, input.size() - written);
    ssize_t done = ::write(fd.get(), input.data() + written, length);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (done < 0) {
      fd.reset();  // EPIPE: the command did not want the rest
      return;
    }
    written += static_cast<std::size_t>(done);
  }
  fd.reset();
}

// Feeds the input and drains both outputs until the command and its pipes are done.
ChildResult runPiped(const ChildCommand& command, const PipedChild& piped) {
  ChildResult result;
  const std::size_t limit = piped.captureLimit;
  Pipe in, out, err;
  for (Pipe* ends : {&in, &out, &err}) {
    if ((result.spawnError = makePipe(*ends)) != 0) return result;
  }
  SigpipeBlock sigpipe;
  pid_t pid = -1;
  std::optional<BackgroundJob> job;
  {
    const FatalSignalsHeld held;
    PipedSetup setup(command.directory, in, out, err, sigpipe.original());
    pid = spawnShell(result.spawnError, command, setup);
    // The command leads its own session, so its process group is its process id.
    if (result.spawnError == 0) job.emplace(pid);
  }
  in.read.reset();
  out.write.reset();
  err.write.reset();
  if (result.spawnError != 0) return result;

  for (UniqueFd* fd : {&in.write, &out.read, &err.read}) setNonBlocking(fd->get());
  std::size_t written = 0;
  if (piped.input.empty()) in.write.reset();
  bool reaped = false;
  while (in.write.valid() || out.read.valid() || err.read.valid()) {
    pollfd fds[3];
    nfds_t count = 0;
    if (in.write.valid()) fds[count++] = {in.write.get(), POLLOUT, 0};
    if (out.read.valid()) fds[count++] = {out.read.get(), POLLIN, 0};
    if (err.read.valid()) fds[count++] = {err.read.get(), POLLIN, 0};
    if (::poll(fds, count, kPollMs) < 0 && errno != EINTR) break;
    // Trying each descriptor is harmless: they are non-blocking.
    writeAvailable(in.write, piped.input, written);
    readAvailable(out.read, result.output, limit);
    readAvailable(err.read, result.error, limit);
    if (!reaped && ::waitpid(pid, &result.waitStatus, WNOHANG) == pid) reaped = true;
    if (reaped) {
      // Whatever is left was written by processes the command left behind.
      readAvailable(out.read, result.output, limit);
      readAvailable(err.read, result.error, limit);
      break;
    }
  }
  while (!reaped && ::waitpid(pid, &result.waitStatus, 0) != pid) {
    if (errno != EINTR) break;
  }
  return result;
}

// ---- On the terminal ---------------------------------------------------------------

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
class TerminalJobSetup : public SpawnAttributes {
 public:
  TerminalJobSetup(const std::filesystem::path& directory, const UniqueFd& terminal) {
    addDirectory(*this, directory);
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
// program that runs a pager does, when a shell can resume it, leaving the terminal's
// screen to the job; on `fg` the job gets the terminal back and goes on where it was
// (less redraws itself, more's page is still there). The program only waits for it and
// takes its screen back once it has ended. Without such a shell the job just goes on.
void resumeStoppedJob(pid_t job) {
  if (suspendToShell()) giveTerminalTo(job);
  ::kill(-job, SIGCONT);
}

ChildResult runOnTerminal(const ChildCommand& command, const TerminalJob& terminalJob) {
  const InterruptsIgnored interrupts;
  if (terminalJob.handOver) terminalJob.handOver();
  ChildResult result;
  pid_t pid = -1;
  {
    const UniqueFd terminal = openTerminal();
    TerminalJobSetup setup(command.directory, terminal);
    pid = spawnShell(result.spawnError, command, setup);
  }
  if (result.spawnError == 0) {
    setForegroundJob(pid);
    for (;;) {
      const pid_t got = ::waitpid(pid, &result.waitStatus, WUNTRACED | WNOHANG);
      if (got == pid && WIFSTOPPED(result.waitStatus)) {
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
  if (terminalJob.takeBack) terminalJob.takeBack();
  return result;
}

}  // namespace

ChildEnding ChildResult::ending() const {
  using Kind = ChildEnding::Kind;
  if (spawnError != 0) return {Kind::kNotStarted, spawnError};
  if (WIFEXITED(waitStatus)) return {Kind::kExited, WEXITSTATUS(waitStatus)};
  if (WIFSIGNALED(waitStatus)) return {Kind::kSignalled, WTERMSIG(waitStatus)};
  return {Kind::kOther, waitStatus};
}

bool ChildResult::succeeded() const {
  const ChildEnding how = ending();
  return how.kind == ChildEnding::Kind::kExited && how.value == 0;
}

ChildResult runChild(const ChildCommand& command) {
  if (const auto* piped = std::get_if<PipedChild>(&command.mode)) return runPiped(command, *piped);
  return runOnTerminal(command, std::get<TerminalJob>(command.mode));
}

}  // namespace ona::platform
