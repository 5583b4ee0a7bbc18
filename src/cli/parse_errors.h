// The command line parser's errors (CLI11's) as one plain sentence each, for the usage
// error's first line: "unexpected argument 'csv'", "--format given more than once",
// "-o needs a file name".
#pragma once

#include <CLI/CLI.hpp>
#include <span>
#include <string>
#include <vector>

namespace ona::cli {

// The option's name as the arguments last gave it ("-o" or "--output"); its first long
// name, or its short one, when they give neither.
std::string typedName(const CLI::Option& option, std::span<const char* const> arguments);

// What the option's value is, in words: "a file name" for FILE, "text, csv or json" for
// text|csv|json.
std::string valueWords(const CLI::Option& option);

// The sentence for `error`, thrown while `root` parsed `arguments` (argv without argv[0]);
// `reached` is the innermost command the arguments named, and `extras` what the parser
// left over, in the order given (for an ExtrasError). Errors without a sentence of their
// own keep CLI11's text.
std::string plainReason(const CLI::ParseError& error, const CLI::App& root, const CLI::App& reached,
                        const std::vector<std::string>& extras,
                        std::span<const char* const> arguments);

}  // namespace ona::cli
