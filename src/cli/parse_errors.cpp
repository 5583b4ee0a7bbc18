#include "cli/parse_errors.h"

#include <string_view>

namespace ona::cli {
namespace {

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// "report all", as typed; the program's name for the root.
std::string commandName(const CLI::App& command) {
  std::string name;
  for (const CLI::App* at = &command; at->get_parent() != nullptr; at = at->get_parent()) {
    name = name.empty() ? at->get_name() : at->get_name() + " " + name;
  }
  return name.empty() ? "ona-tariff" : name;
}

// The option name an argument begins with: "--format" of "--format=csv", "-o" of
// "-oFILE".
std::string optionName(std::string_view argument) {
  if (argument.substr(0, 2) == "--") return std::string(argument.substr(0, argument.find('=')));
  return std::string(argument.substr(0, 2));
}

// Whether a command of `command`, or any command below it, has the option.
bool anyHas(const CLI::App& command, const std::string& name) {
  if (command.get_option_no_throw(name) != nullptr) return true;
  for (const CLI::App* inner : command.get_subcommands([](const CLI::App*) { return true; })) {
    if (anyHas(*inner, name)) return true;
  }
  return false;
}

// The first argument left over, said plainly: an option given before the name of the
// command it belongs to, or after the command when it goes before it; an option of
// other commands; an unknown option; an operand too many (anything after "--" is one).
std::string extraReason(const CLI::App& root, const CLI::App& reached,
                        const std::vector<std::string>& extras,
                        std::span<const char* const> arguments) {
  if (extras.empty()) return "unexpected arguments";
  const std::string& first = extras.front();
  bool operand = first.size() < 2 || first[0] != '-';
  for (std::size_t i = 0; i < arguments.size() && !operand; ++i) {
    if (std::string_view(arguments[i]) != "--") continue;
    for (std::size_t j = i + 1; j < arguments.size(); ++j)
      operand = operand || first == arguments[j];
  }
  if (operand) return "unexpected argument " + inQuotes(first);
  const std::string name = optionName(first);
  if (reached.get_option_no_throw(name) != nullptr) {
    return name + " goes after " + inQuotes(commandName(reached));
  }
  if (root.get_option_no_throw(name) != nullptr) return name + " goes before the command";
  if (anyHas(root, name)) return name + " is not an option of " + inQuotes(commandName(reached));
  return "unknown option " + inQuotes(first);
}

// The option of `reached`, or of a command above it, that CLI11 names at the start of its
// message ("-o: ..."); none when it names none.
const CLI::Option* namedOption(const CLI::App& reached, const std::string& message) {
  const std::size_t colon = message.find(": ");
  if (colon == std::string::npos) return nullptr;
  const std::string name = message.substr(0, colon);
  for (const CLI::App* at = &reached; at != nullptr; at = at->get_parent()) {
    if (const CLI::Option* option = at->get_option_no_throw(name); option != nullptr) {
      return option;
    }
  }
  return nullptr;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string typedName(const CLI::Option& option, std::span<const char* const> arguments) {
  std::string name = option.get_name();
  for (const std::string_view argument : arguments) {
    for (const std::string& shortName : option.get_snames()) {
      if (argument.substr(0, shortName.size() + 1) == "-" + shortName) name = "-" + shortName;
    }
    for (const std::string& longName : option.get_lnames()) {
      const std::string given = "--" + longName;
      if (argument == given || argument.substr(0, given.size() + 1) == given + "=") name = given;
    }
  }
  return name;
}

std::string valueWords(const CLI::Option& option) {
  const std::string type = option.get_type_name();
  if (type == "FILE") return "a file name";
  if (type == "DIR") return "a directory";
  if (type == "ADDR:PORT") return "an address and port, ADDR:PORT";
  // A set of words, "text|csv|json": "text, csv or json".
  std::string words;
  for (std::size_t at = 0; at <= type.size();) {
    std::size_t bar = type.find('|', at);
    if (bar == std::string::npos) bar = type.size();
    const std::string word = type.substr(at, bar - at);
    if (!words.empty()) words += bar == type.size() ? " or " : ", ";
    words += word;
    at = bar + 1;
  }
  return words;
}

std::string plainReason(const CLI::ParseError& error, const CLI::App& root, const CLI::App& reached,
                        const std::vector<std::string>& extras,
                        std::span<const char* const> arguments) {
  const std::string message = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    return extraReason(root, reached, extras, arguments);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    if (const CLI::Option* option = namedOption(reached, message); option != nullptr) {
      const std::string name = typedName(*option, arguments);
      // "NAME: At Most 1 required but received 2"
      if (message.find(": At Most ") != std::string::npos) return name + " given more than once";
      // "NAME: 1 required TYPE missing"
      if (endsWith(message, " missing")) return name + " needs " + valueWords(*option);
    }
  }
  return message;
}

}  // namespace ona::cli
