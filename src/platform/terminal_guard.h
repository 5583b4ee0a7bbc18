// Puts the terminal back the way the program found it on every way out: a normal end,
// a fatal signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) or a crash (std::terminate,
// SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL).
#pragma once

#include <cstddef>
#include <string_view>

namespace ona::platform {

// Installs the signal handlers and the terminate handler. Call once, before the
// terminal is taken over.
void installTerminalGuard();

// Records the terminal's settings and the sequences that undo full-screen mode, once
// the screen library has started. From then on a fatal signal restores them.
void armTerminalGuard();

// The terminal has been restored by the screen library; nothing more to undo.
void disarmTerminalGuard();

// The process group of a command that has the terminal (0: none). A fatal signal is
// passed on to it, so a pager does not outlive the program.
void setForegroundJob(int processGroup);

// The process group of a command that runs without the terminal, such as a print job
// (0: none). A fatal signal ends it too, before the program exits.
void setBackgroundJob(int processGroup);

// Stops the whole program as a shell's job stops on Ctrl-Z, while a command that had
// the terminal (a pager) is stopped, when a shell with job control started the program
// and can resume it. The shell gets the terminal in the modes it had, its screen as the
// command left it: the program's own screen comes back only once the command has ended.
// Returns once the program is continued (with `fg`), the command's terminal modes
// restored. Returns false at once, changing nothing, when no shell could continue the
// program (it leads its session's process group, as under tmux or ssh with a command line).
bool suspendToShell();

// Ends the program as SIGHUP does (temporary files removed, the terminal's job ended):
// for a terminal that has hung up, where every read would give end of file for ever.
[[noreturn]] void endAsOnHangup();

// Waits up to timeoutMs for the terminal to hang up, and then ends the program with
// endAsOnHangup(); returns when the time is up and the terminal is still there.
void watchForHangup(int timeoutMs);

// Makes a command's process group the terminal's foreground.
void giveTerminalTo(int processGroup);

// Makes the program's own process group the terminal's foreground again after a command.
void takeBackTerminal();

// Files removed when a fatal signal ends the program, before the terminal is restored,
// such as a half-written temporary file: a few fixed slots, each holding a name shorter
// than kTemporaryPathSize. An absolute name is found whatever the working directory. A
// directory among them is removed after every file, once that has emptied it.
inline constexpr std::size_t kTemporaryPathSlots = 4;
inline constexpr std::size_t kTemporaryPathSize = 4096;

// Registers a file to remove; 0, or ENAMETOOLONG when the name does not fit a slot and
// EMFILE when every slot is taken.
int registerTemporary(std::string_view path);

// The file is no longer the program's to remove (it is gone, or renamed into place).
// A name that is not registered is ignored.
void unregisterTemporary(std::string_view path);

}  // namespace ona::platform
