// A command line run with /bin/sh -c as a child process, in one of two ways:
//
// - piped: its standard input fed from a text and its standard output and error
//   captured, in a session of its own (no controlling terminal, out of reach of the
//   terminal's Ctrl-C); while it runs, a fatal signal that ends the program ends it too.
// - as a terminal job, as a shell runs one: the terminal on its standard input, output and
//   error, in a process group of its own in the terminal's foreground, so that Ctrl-C and
//   Ctrl-Z reach it and not the program. A Ctrl-Z stops the program with it when a shell
//   can resume the program; a terminal that hangs up ends the program as SIGHUP does.
//
// Either way it waits for the command to end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ona::platform {

inline constexpr std::size_t kDefaultCaptureLimit = 8192;

struct PipedChild {
  // Written to the command's standard input, which is closed after it (or at once when it
  // is empty). A command that stops reading is not sent the rest.
  std::string_view input;
  // How much of each of the standard output and error is kept; the rest is read and
  // dropped, so that the command never waits on a full pipe.
  std::size_t captureLimit = kDefaultCaptureLimit;
};

struct TerminalJob {
  // Hands the terminal over to the command (the program's screen put away) and takes it
  // back once the command has ended; either may be empty. Both run while the program
  // ignores Ctrl-C and Ctrl-\, which are then meant for the command.
  std::function<void()> handOver;
  std::function<void()> takeBack;
};

struct ChildCommand {
  std::string commandLine;              // run with /bin/sh -c
  std::optional<std::string> argument;  // the command line's $1
  std::filesystem::path directory;      // where it runs; empty: where the program runs
  std::variant<PipedChild, TerminalJob> mode;
};

// How a command ended, as ChildResult::ending() reads it.
struct ChildEnding {
  enum class Kind {
    kNotStarted,  // value: the error of posix_spawn
    kExited,      // value: the exit status
    kSignalled,   // value: the signal that ended it
    kOther,       // value: the wait status
  };
  Kind kind;
  int value;
};

struct ChildResult {
  int spawnError = 0;  // 0, or why /bin/sh could not be started
  int waitStatus = 0;  // as waitpid(2) gives it
  std::string output;  // what a piped command wrote on its standard output
  std::string error;   // and on its standard error

  ChildEnding ending() const;
  // Started, and exited with status 0.
  bool succeeded() const;
};

ChildResult runChild(const ChildCommand& command);

}  // namespace ona::platform
