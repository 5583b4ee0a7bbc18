// The command lines of the benchmark programs, parsed by CLI11 as the program's own is:
// --help (or -h) prints the help, to end with status 0; a usage error prints the reason
// and the usage line on standard error, to end with status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>

namespace ona::bench {

// Parses argv into the options of `app`. Nothing when the work is to be done; else the
// status to end with, the help or the usage error printed.
std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv);

}  // namespace ona::bench
