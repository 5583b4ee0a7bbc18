// The command line of ona-tariff: global options, then at most one command.
//
//   ona-tariff [-C DIR]                  the interactive program (data and REPORT.OUT in DIR)
//   ona-tariff --help | --version
//   ona-tariff [-C DIR] check
//   ona-tariff [-C DIR] report service CODE | state STATE | service-in-state STATE CODE | all
//              [-o FILE] [--format text|csv|json] [--utf8]
//   ona-tariff [-C DIR] find [--format text|csv|json] WORD...
//   ona-tariff [-C DIR] list states|services|tariffs [STATE] [--format text|csv|json]
//   ona-tariff [-C DIR] serve [--listen ADDR:PORT]   the web view (web/server.h)
//   ona-tariff [-C DIR] diff [--format text|csv|json] OLD   what changed since OLD
//
// A command runs without a terminal and ends with a status as grep and diff use them: 0
// fine; 1 a finding (check), a choice the interactive program rejects (report), nothing
// matched (find, list), a change (diff); 2 trouble: a usage error, a directory or a data
// file that cannot be used.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <variant>

#include "cli/command.h"
#include "platform/files.h"

namespace ona::cli {

// "ona-tariff 1.0.0".
std::string versionLine();

struct Invocation {
  std::filesystem::path directory = ".";  // -C
  std::optional<Command> command;         // none: the interactive program
};

// Parses the arguments (argv without argv[0]) and checks -C's directory. --help and
// --version are answered on `out`; a usage error (the reason and the usage line) and a
// directory that cannot be used go to `err`. Those give the status to end with instead of
// an invocation.
std::variant<Invocation, int> parseCommandLine(std::span<const char* const> arguments,
                                               platform::Files& files, std::ostream& out,
                                               std::ostream& err);

// Runs the command on the data files of the directory; its exit status. What stops it
// is written on `err`. `outIsTerminal`: `out` is a terminal (isatty), which is never sent
// a data byte as a control character.
int runCommand(platform::Files& files, const std::filesystem::path& directory,
               const Command& command, std::ostream& out, std::ostream& err, bool outIsTerminal);

}  // namespace ona::cli
