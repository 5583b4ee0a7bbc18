#include "platform/system_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/spawn_attributes.h"
#include "platform/terminal_guard.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace ona::platform {
namespace {

// Only the first line of the command's output is shown; the rest is read and dropped.
constexpr std::size_t kCaptureLimit = 8192;
constexpr std::size_t kChunk = 1 << 16;
// How often to look whether the command has ended while a descendant it left behind
// still holds its pipes open.
constexpr int kPollMs = 100;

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

// While the job is written, a command that stops reading makes write fail with EPIPE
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

class SpawnSetup : public SpawnAttributes {
 public:
  SpawnSetup(const Pipe& input, const Pipe& output, const Pipe& error, const sigset_t& mask) {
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
void readAvailable(UniqueFd& fd, std::string& captured) {
  char buffer[4096];
  for (int round = 0; round < 64 && fd.valid(); ++round) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      fd.reset();
      return;
    }
    const std::size_t room = kCaptureLimit - std::min(kCaptureLimit, captured.size());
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

struct Ending {
  int spawnError = 0;
  int status = 0;
  std::string output;
  std::string error;
};

// Feeds the input and drains both outputs until the command and its pipes are done.
Ending runCommand(const std::string& command, std::string_view input) {
  Ending ending;
  Pipe in, out, err;
  for (Pipe* ends : {&in, &out, &err}) {
    if ((ending.spawnError = makePipe(*ends)) != 0) return ending;
  }
  SigpipeBlock sigpipe;
  pid_t pid = -1;
  std::optional<BackgroundJob> job;
  {
    const FatalSignalsHeld held;
    SpawnSetup setup(in, out, err, sigpipe.original());
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    ending.spawnError = ::posix_spawn(&pid, "/bin/sh", setup.actions(), setup.attr(),
                                      const_cast<char* const*>(argv), environ);
    // The command leads its own session, so its process group is its process id.
    if (ending.spawnError == 0) job.emplace(pid);
  }
  in.read.reset();
  out.write.reset();
  err.write.reset();
  if (ending.spawnError != 0) return ending;

  for (UniqueFd* fd : {&in.write, &out.read, &err.read}) setNonBlocking(fd->get());
  std::size_t written = 0;
  if (input.empty()) in.write.reset();
  bool reaped = false;
  while (in.write.valid() || out.read.valid() || err.read.valid()) {
    pollfd fds[3];
    nfds_t count = 0;
    if (in.write.valid()) fds[count++] = {in.write.get(), POLLOUT, 0};
    if (out.read.valid()) fds[count++] = {out.read.get(), POLLIN, 0};
    if (err.read.valid()) fds[count++] = {err.read.get(), POLLIN, 0};
    if (::poll(fds, count, kPollMs) < 0 && errno != EINTR) break;
    // Trying each descriptor is harmless: they are non-blocking.
    writeAvailable(in.write, input, written);
    readAvailable(out.read, ending.output);
    readAvailable(err.read, ending.error);
    if (!reaped && ::waitpid(pid, &ending.status, WNOHANG) == pid) reaped = true;
    if (reaped) {
      // Whatever is left was written by processes the command left behind.
      readAvailable(out.read, ending.output);
      readAvailable(err.read, ending.error);
      break;
    }
  }
  while (!reaped && ::waitpid(pid, &ending.status, 0) != pid) {
    if (errno != EINTR) break;
  }
  return ending;
}

// The first line with something on it, without surrounding blanks.
std::string firstLine(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
      line = line.substr(first);
      return std::string(line.substr(0, line.find_last_not_of(" \t") + 1));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return "";
}

// Decodes one UTF-8 character at `pos`; nothing for a malformed sequence (one byte taken).
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code = 0;
  if (lead >= 0xF0 && lead < 0xF5) {
    extra = 3;
    code = lead & 0x07;
  } else if (lead >= 0xE0) {
    extra = lead < 0xF0 ? 2 : 0;
    code = lead & 0x0F;
  } else if (lead >= 0xC2) {
    extra = 1;
    code = lead & 0x1F;
  }
  if (extra == 0 || pos + static_cast<std::size_t>(extra) > text.size()) return std::nullopt;
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  pos += static_cast<std::size_t>(extra);
  return code;
}

// System text (UTF-8) as screen text: code page 437, control characters as blanks,
// characters the code page lacks as '?', cut to the message length.
std::string screenText(std::string_view utf8) {
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size() && out.size() < kMaxPrinterMessage) {
    const std::optional<char32_t> code = decodeUtf8(utf8, pos);
    if (!code) {
      out.push_back('?');
    } else if (*code < 0x20 || *code == 0x7F) {
      out.push_back(' ');
    } else {
      const std::optional<unsigned char> byte = unicodeToCp437(*code);
      out.push_back(byte ? static_cast<char>(*byte) : '?');
    }
  }
  return out;
}

// The form feed already ends the last sheet; a line end after it would start another.
// Works on the UTF-8 text: no glyph's encoding holds a form feed or a line end.
void dropLineEndAfterLastFormFeed(std::string& text) {
  if (text.ends_with("\f\r\n")) text.resize(text.size() - 2);
}

std::string failureMessage(const std::string& command, const Ending& ending) {
  std::string message = "Printing failed: \"" + command + "\" ";
  if (ending.spawnError != 0) {
    message += "could not be started: ";
    message += std::strerror(ending.spawnError);
    return screenText(message);
  }
  if (WIFEXITED(ending.status)) {
    message += "exited with status " + std::to_string(WEXITSTATUS(ending.status));
  } else if (WIFSIGNALED(ending.status)) {
    const int sig = WTERMSIG(ending.status);
    message += "was ended by signal " + std::to_string(sig) + " (" + ::strsignal(sig) + ")";
  } else {
    message += "ended with wait status " + std::to_string(ending.status);
  }
  std::string line = firstLine(ending.error);
  if (line.empty()) line = firstLine(ending.output);
  if (!line.empty()) message += ": " + line;
  return screenText(message);
}

}  // namespace

std::string printerCommand() {
  const char* value = std::getenv("ONA_PRINTER");
  if (value == nullptr || *value == '\0') return kDefaultPrinterCommand;
  return value;
}

std::string printJobText(std::string_view cp437Job) {
  std::string text = cp437ToUtf8Text(cp437Job);
  dropLineEndAfterLastFormFeed(text);
  return text;
}

std::optional<std::string> runPrintCommand(const std::string& command, std::string_view input) {
  const Ending ending = runCommand(command, input);
  if (ending.spawnError == 0 && WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == 0) {
    return std::nullopt;
  }
  return failureMessage(command, ending);
}

void SystemPrinter::writeText(std::string_view text) { appendCp437AsUtf8(job_, text); }

std::optional<std::string> SystemPrinter::finishJob() {
  std::string text = std::move(job_);
  job_.clear();
  dropLineEndAfterLastFormFeed(text);
  return runPrintCommand(printerCommand(), text);
}

}  // namespace ona::platform
