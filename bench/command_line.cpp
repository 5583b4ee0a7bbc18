#include "command_line.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ona::bench {

std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help of the subcommand it follows, or the whole program's.
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& error) {
    // The usage line of the subcommand reached, named with the words that lead to it.
    const CLI::App* reached = &app;
    std::string name = app.get_name();
    while (!reached->get_subcommands().empty()) {
      reached = reached->get_subcommands().front();
      name += " " + reached->get_name();
    }
    std::string usage = "Usage: " + name + "\n";
    if (const auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(app.get_formatter())) {
      usage = formatter->make_usage(reached, name);
    }
    // CLI11 reports a missing operand before a word it did not expect; the word is the
    // mistake more often (an option mistyped where the operand was to follow).
    std::string reason = error.what();
    const std::vector<std::string> unexpected = app.remaining(true);
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && !unexpected.empty()) {
      reason = "The following argument was not expected: " + unexpected.front();
    }
    std::fprintf(stderr, "%s: %s\n%s", app.get_name().c_str(), reason.c_str(), usage.c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace ona::bench
