/*
 * Turns the program's arguments into an Invocation, or into an exit status when there is nothing
 * left to run, and runs a parsed command. Parser declares the commands to CLI11 with their options
 * bound to its own members, and after a parse copies those members into a Command.
 * parseCommandLine then checks that the directories the command reads from can be used, as far as
 * -C and diff's OLD go. runCommand calls the function for the command's kind and turns what it
 * throws into a message and a status. Both ways end in finishOutput when something was written on
 * standard output, so a failed write changes the status.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "cli/parse_errors.h"
#include "web/server.h"

#ifndef ONA_VERSION
#error "ONA_VERSION is set by CMake from project(VERSION)"
#endif

namespace ona::cli {
namespace {

constexpr const char* kFormatOptions = "[--format text|csv|json]";
constexpr const char* kSheetFormatOptions = "[--format text|csv|json|xlsx]";
constexpr const char* kReportOptions = "[-o FILE] [--format text|csv|json|xlsx] [--utf8]";

// Starts a usage line. -C stands before the command's words because it is an option of the program
// itself: form("check [--strict]") gives "ona-tariff [-C DIR] check [--strict]".
std::string form(const std::string& words) { return "ona-tariff [-C DIR] " + words; }

// The end of what a command, --help or --version wrote on `out`: flushed and checked, as
// GNU programs check standard output before they exit, so that a full disk is never
// status 0. A write that failed is told on `err` with the errno it left (the caller
// clears errno before it writes) and makes the status 2; a status of trouble or worse
// stays, its own line already written.
int finishOutput(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  // A status of 0 or 1 gives way to 2 when the stream has failed, since 1 would tell a script that
  // the result was delivered.
  if (out || status >= kStatusTrouble) return status;
  // Saved before anything goes to `err`, as those writes may change errno. It can be 0 when the
  // failure left no error number, and then the message ends without a reason.
  const int error = errno;
  err << "ona-tariff: write error" << (error != 0 ? ": " : "")
      << (error != 0 ? std::strerror(error) : "") << '\n';
  err.flush();
  return kStatusTrouble;
}

// The command line's parser: the commands, their options bound to the values below, and
// the usage lines of each command, shown with a usage error.
class Parser {
 public:
  // CLI11 keeps references to the members the options are bound to, and the maps below are keyed
  // by the addresses of the commands, so a Parser has to stay where it was built. It serves one
  // parse: the values of an earlier one would still be in the members.
  Parser();

  // The invocation, or the status of --help, --version or a usage error.
  std::variant<Invocation, int> parse(std::span<const char* const> arguments, std::ostream& out,
                                      std::ostream& err);

 private:
  CLI::App* addCommand(CLI::App& parent, const std::string& name, const std::string& help,
                       CommandKind kind, std::vector<std::string> usage);
  CLI::App* addReport(CLI::App& report, const std::string& name, const std::string& operands,
                      const std::string& help, CommandKind kind);
  // --format; with `spreadsheet`, xlsx is one of its values too.
  void addFormat(CLI::App& command, bool spreadsheet = false);
  // The innermost command the arguments reached.
  const CLI::App& reached() const;
  int usageError(const std::string& reason, std::ostream& err) const;

  CLI::App app_{"", "ona-tariff"};
  std::map<const CLI::App*, std::vector<std::string>> usage_;
  // Filled by addCommand alone, so a command that groups others has no entry; parse handles the
  // groups before it looks up a kind here.
  std::map<const CLI::App*, CommandKind> kinds_;
  // The commands that only group others, and what the usage error asks for.
  std::map<const CLI::App*, std::string> groups_;
  std::vector<const CLI::Option*> outputOptions_;  // the -o of each report
  CLI::Option* tariffState_ = nullptr;

  // The values the options write to. Several commands share one: each report has its own -o and
  // --format, yet all of them write outputFile_ and format_. That works because one command at
  // most is taken from a command line. A member whose option was not typed keeps the value given
  // here, so where "not typed" differs from "typed empty", the option's count() has to be asked.
  std::string directory_ = ".";
  std::string code_;
  std::string state_;
  std::vector<std::string> words_;
  std::string format_ = "text";
  std::string outputFile_;
  bool utf8_ = false;
  bool strict_ = false;
  std::string listen_ = web::kDefaultListen;
  std::string previous_;
  CLI::Option* previousOption_ = nullptr;
  std::string older_;
  std::string tablesDirectory_;  // export OUTDIR, import INDIR
};

Parser::Parser() {
  app_.description(
      "Under which tariff, and which section of it, an ONA service is filed in each state.\n"
      "Without a command, the interactive program on an 80x25 terminal.");
  app_.footer(
      "Exit status: 0 fine; 1 an error found by check (with --strict, any finding), a choice\n"
      "the program rejects, nothing matched, or a change found by diff;\n"
      "2 trouble (a usage error, a directory or data file that cannot be used).\n");
  app_.set_version_flag("--version", versionLine(), "Print the version and exit");
  app_.add_option("-C", directory_, "Data files (and REPORT.OUT) in DIR, as if started there")
      ->type_name("DIR");
  // None is allowed, as that starts the interactive program; a second command beside the first is
  // a usage error.
  app_.require_subcommand(0, 1);

  addCommand(app_, "check", "Check every line of the data files; status 1 when there is an error",
             CommandKind::kCheck, {form("check [--strict]")})
      ->add_flag("--strict", strict_, "Count warnings as errors: status 1 on any finding");

  CLI::App* report = app_.add_subcommand("report", "Write a report, as menu items 2 to 5 do");
  // A bare "report" gets through CLI11 this way and is refused in parse with the names from
  // groups_, in this program's own words. "list" works the same.
  report->require_subcommand(0, 1);
  groups_[report] = "service, state, service-in-state, all, coverage";
  addReport(*report, "service", "CODE", "The tariff references of one service in every state",
            CommandKind::kReportService)
      ->add_option("CODE", code_, "The service code (MASTER.SVC)")
      ->required()
      ->type_name("");
  addReport(*report, "state", "STATE", "The tariff references of every service in one state",
            CommandKind::kReportState)
      ->add_option("STATE", state_, "The state code (an AREA line of DETAIL.TR)")
      ->required()
      ->type_name("");
  CLI::App* serviceInState =
      addReport(*report, "service-in-state", "STATE CODE",
                "The references of one service in one state", CommandKind::kReportServiceInState);
  // Operands are filled in the order they are added, so STATE has to come before CODE to match the
  // usage line: in "service-in-state NY 1234", NY goes to state_ and 1234 to code_.
  serviceInState->add_option("STATE", state_, "The state code (an AREA line of DETAIL.TR)")
      ->required()
      ->type_name("");
  serviceInState->add_option("CODE", code_, "The service code (MASTER.SVC)")
      ->required()
      ->type_name("");
  addReport(*report, "all", "", "The references of all states and all services",
            CommandKind::kReportAll);
  addReport(*report, "coverage", "", "The references of each service in each state, counted",
            CommandKind::kReportCoverage);

  CLI::App* find =
      addCommand(app_, "find", "The services whose code, generic or product name hold every word",
                 CommandKind::kFind, {form("find ") + kFormatOptions + " WORD..."});
  addFormat(*find);
  find->add_option("WORD", words_, "A word to look for")->required()->type_name("");

  CLI::App* list = app_.add_subcommand("list", "List the states, services or tariffs");
  list->require_subcommand(0, 1);
  groups_[list] = "states, services, tariffs";
  const std::string listUsage = form("list states|services|tariffs [STATE] ") + kFormatOptions;
  // A group with a usage line of its own. It must not be put through the loop at the end of the
  // constructor as "report" is, or its commands' lines would follow this one.
  usage_[list] = {listUsage};
  addFormat(*addCommand(*list, "states", "The states of DETAIL.TR's AREA lines",
                        CommandKind::kListStates, {form("list states ") + kFormatOptions}));
  addFormat(*addCommand(*list, "services",
                        "The services of MASTER.SVC, as the code list shows them",
                        CommandKind::kListServices, {form("list services ") + kFormatOptions}));
  CLI::App* tariffs =
      addCommand(*list, "tariffs", "The tariffs of MASTER.TR, of every state or of one",
                 CommandKind::kListTariffs, {form("list tariffs [STATE] ") + kFormatOptions});
  addFormat(*tariffs);
  // Not required, unlike the other operands: parse asks this option's count() to tell one state's
  // tariffs from those of every state.
  tariffState_ = tariffs->add_option("STATE", state_, "Only this state's tariffs")->type_name("");

  // The release as CSV tables, and back (exports/data_tables.h).
  addCommand(app_, "export", "Write the release as CSV tables for a spreadsheet, into OUTDIR",
             CommandKind::kExport, {form("export OUTDIR")})
      ->add_option("OUTDIR", tablesDirectory_, "The directory of the tables")
      ->required()
      ->type_name("");
  addCommand(app_, "import", "Check the CSV tables of INDIR and publish them as the release",
             CommandKind::kImport, {form("import INDIR")})
      ->add_option("INDIR", tablesDirectory_, "The directory of the tables")
      ->required()
      ->type_name("");

  // The web view (web/server.h).
  CLI::App* serve =
      addCommand(app_, "serve", "Serve the reports, lists and search as read-only web pages",
                 CommandKind::kServe, {form("serve [--listen ADDR:PORT] [--previous DIR]")});
  serve
      ->add_option("--listen", listen_,
                   std::string("The address and port to listen on (default ") +
                       web::kDefaultListen + "; port 0: any free port)")
      ->type_name("ADDR:PORT");
  previousOption_ =
      serve
          ->add_option("--previous", previous_,
                       "Compare every release with the one in DIR, not with the one it replaced")
          ->type_name("DIR");

  // What changed between two releases (exports/release_diff.h).
  CLI::App* diff =
      addCommand(app_, "diff", "What changed from the release in OLD to this one; status 1 if any",
                 CommandKind::kDiff, {form("diff ") + kSheetFormatOptions + " OLD"});
  addFormat(*diff, true);
  diff->add_option("OLD", older_, "The earlier release's data directory (from DIR)")
      ->required()
      ->type_name("");

  // Each usage line is written once, with its command: a group without a line of its own
  // shows its commands' lines, and the program every command's, in the order of --help.
  const std::function<bool(CLI::App*)> all = [](CLI::App*) { return true; };
  // With a filter, get_subcommands gives the commands that were added; without one, as in
  // reached(), those met in the parse. This loop has to run before the next, which reads the lines
  // of "report" with at() and would throw if they were not there yet.
  for (CLI::App* command : report->get_subcommands(all)) {
    usage_[report].push_back(usage_.at(command).front());
  }
  usage_[&app_] = {"ona-tariff [-C DIR]", "ona-tariff --help | --version"};
  for (CLI::App* command : app_.get_subcommands(all)) {
    const std::vector<std::string>& lines = usage_.at(command);
    // `lines` stays valid while the program's own list grows, as it belongs to another entry of
    // the map, and a std::map does not move its entries.
    usage_[&app_].insert(usage_[&app_].end(), lines.begin(), lines.end());
  }
}

// The one place that records a command's kind and usage lines together. parse reads the kind with
// at(), so a command added to CLI11 directly has to be a group listed in groups_, or parse would
// throw for it.
CLI::App* Parser::addCommand(CLI::App& parent, const std::string& name, const std::string& help,
                             CommandKind kind, std::vector<std::string> usage) {
  CLI::App* command = parent.add_subcommand(name, help);
  usage_[command] = std::move(usage);
  kinds_[command] = kind;
  return command;
}

CLI::App* Parser::addReport(CLI::App& report, const std::string& name, const std::string& operands,
                            const std::string& help, CommandKind kind) {
  // The blank after the operands is added only when there are some: "report state STATE [-o FILE]
  // ..." but "report all [-o FILE] ...", with single blanks in both.
  const std::string words = "report " + name + " " + (operands.empty() ? "" : operands + " ");
  CLI::App* command = addCommand(report, name, help, kind, {form(words) + kReportOptions});
  // Each report's option is kept, because the typed one has to be found again after the parse:
  // they share outputFile_, which does not tell whether any was given.
  outputOptions_.push_back(
      command
          ->add_option("-o,--output", outputFile_,
                       "Write to FILE (from the data directory) as REPORT.OUT is written")
          ->type_name("FILE"));
  addFormat(*command, true);
  command->add_flag("--utf8", utf8_, "Text in UTF-8 with LF line ends (else as REPORT.OUT)");
  return command;
}

// The check compares the value exactly, so CSV in capitals is refused. The list of names here and
// the choice of Format in parse belong together: a name added here alone would come out as text.
void Parser::addFormat(CLI::App& command, bool spreadsheet) {
  if (spreadsheet) {
    command
        .add_option("--format", format_, "text (the default), csv, json or xlsx (a spreadsheet)")
        ->check(CLI::IsMember({"text", "csv", "json", "xlsx"}).description(""))
        ->type_name("text|csv|json|xlsx");
    return;
  }
  command.add_option("--format", format_, "text (the default), csv or json")
      ->check(CLI::IsMember({"text", "csv", "json"}).description(""))
      ->type_name("text|csv|json");
}

// Follows the parsed commands down from the program: "list tariffs NY" goes from the program to
// list to tariffs, which has none inside it. With no command typed it is the program itself. It
// also works after a parse that failed, giving the command reached by then.
const CLI::App& Parser::reached() const {
  const CLI::App* command = &app_;
  for (;;) {
    const std::vector<CLI::App*> inner = command->get_subcommands();
    if (inner.empty()) return *command;
    command = inner.front();
  }
}

// Writes the reason, then the usage lines of the command reached, the later ones indented by the
// seven characters of "usage: ". The status returned is the one to exit with, so callers return it
// directly.
int Parser::usageError(const std::string& reason, std::ostream& err) const {
  err << "ona-tariff: " << reason << '\n';
  const auto found = usage_.find(&reached());
  const std::vector<std::string>& lines = found != usage_.end() ? found->second : usage_.at(&app_);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    err << (i == 0 ? "usage: " : "       ") << lines[i] << '\n';
  }
  err.flush();
  return kStatusTrouble;
}

std::variant<Invocation, int> Parser::parse(std::span<const char* const> arguments,
                                            std::ostream& out, std::ostream& err) {
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  // --help and --version arrive as exceptions too, and CLI11 derives them from ParseError, so
  // their handlers have to stand before its handler or they would be reported as usage errors.
  try {
    app_.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // An errno left by something earlier would otherwise be named as the reason should this write
    // fail.
    errno = 0;
    out << app_.help();
    return finishOutput(out, err, kStatusFine);
  } catch (const CLI::CallForVersion&) {
    errno = 0;
    out << versionLine() << '\n';
    return finishOutput(out, err, kStatusFine);
  } catch (const CLI::ParseError& error) {
    // After arguments left over, the parser has put them in `reversed`, in order.
    return usageError(plainReason(error, app_, reached(), reversed, arguments), err);
  }
  // An empty name would be the directory itself, or the current one.
  if (const CLI::Option* option = app_.get_option("-C");
      option->count() > 0 && directory_.empty()) {
    // The count tells an empty name that was typed from the default, which is "." and so not
    // empty.
    return usageError(typedName(*option, arguments) + " needs " + valueWords(*option), err);
  }
  for (const CLI::Option* option : outputOptions_) {
    // One of these options at most was typed, but each is asked, since the message names it in the
    // form in which the user typed it.
    if (option->count() > 0 && outputFile_.empty()) {
      return usageError(typedName(*option, arguments) + " needs " + valueWords(*option), err);
    }
  }

  Invocation invocation;
  invocation.directory = directory_;
  const CLI::App& command = reached();
  // No command typed: the invocation goes back with the directory alone, its command left empty.
  if (&command == &app_) return invocation;
  if (const auto group = groups_.find(&command); group != groups_.end()) {
    return usageError(command.get_name() + ": name one of " + group->second, err);
  }
  Command parsed;
  // Safe from throwing only after the two returns above, as neither the program nor a group has a
  // kind.
  parsed.kind = kinds_.at(&command);
  switch (parsed.kind) {
    case CommandKind::kReportService:
      parsed.operands = {code_};
      break;
    case CommandKind::kReportState:
      parsed.operands = {state_};
      break;
    case CommandKind::kReportServiceInState:
      // The order is the one given beside the kind in CommandKind, state first.
      parsed.operands = {state_, code_};
      break;
    case CommandKind::kFind:
      parsed.operands = words_;
      break;
    case CommandKind::kListTariffs:
      if (tariffState_->count() > 0) parsed.operands = {state_};
      break;
    case CommandKind::kDiff:
      parsed.operands = {older_};
      break;
    case CommandKind::kExport:
    case CommandKind::kImport:
      parsed.operands = {tablesDirectory_};
      break;
    // The kinds without operands: check, the reports "all" and "coverage", the lists of states and
    // services, and serve. A new kind that takes operands needs a case above, or they would be
    // dropped without a word.
    default:
      break;
  }
  // The values were checked while parsing, so what is none of the three is "text", typed or by
  // default.
  parsed.format = format_ == "csv"    ? Format::kCsv
                  : format_ == "json" ? Format::kJson
                  : format_ == "xlsx" ? Format::kXlsx
                                      : Format::kText;
  // Stays without a value when no -o was typed, which differs from "-", a value like any other
  // here.
  for (const CLI::Option* option : outputOptions_) {
    if (option->count() > 0) parsed.outputFile = outputFile_;
  }
  parsed.utf8 = utf8_;
  parsed.listen = listen_;
  if (previousOption_->count() > 0) parsed.previous = previous_;
  parsed.strict = strict_;
  // Possible only now that the format is known. --utf8 alone passes, text being the default;
  // "--utf8 --format csv" ends with status 2 and the report's usage line.
  if (utf8_ && parsed.format != Format::kText) {
    return usageError("--utf8 goes with --format text only", err);
  }
  invocation.command = std::move(parsed);
  return invocation;
}

// Why the directory cannot be used, as one line for standard error naming it as typed;
// nothing when it can. Symbolic links are followed, as opening a file in it follows them.
std::optional<std::string> directoryProblem(platform::Files& files,
                                            const std::filesystem::path& directory,
                                            const std::string& typed) {
  platform::FileStatus status;
  int error = files.status(directory, status);
  // The status call succeeds for an ordinary file as well, so that case is given the error that
  // using it as a directory would bring: "Not a directory".
  if (error == 0 && status.type != platform::FileStatus::Type::kDirectory) error = ENOTDIR;
  if (error == 0) return std::nullopt;
  return "ona-tariff: cannot use the data directory " + typed + ": " + std::strerror(error);
}

}  // namespace

std::string versionLine() { return std::string("ona-tariff ") + ONA_VERSION; }

std::variant<Invocation, int> parseCommandLine(std::span<const char* const> arguments,
                                               platform::Files& files, std::ostream& out,
                                               std::ostream& err) {
  Parser parser;
  // A status from --help, --version or a usage error passes through to the caller untouched, its
  // text already written.
  std::variant<Invocation, int> parsed = parser.parse(arguments, out, err);
  if (const auto* invocation = std::get_if<Invocation>(&parsed)) {
    std::optional<std::string> problem =
        directoryProblem(files, invocation->directory, invocation->directory.string());
    // diff's OLD, from the data directory.
    if (const auto& command = invocation->command;
        !problem && command && command->kind == CommandKind::kDiff) {
      const std::string& older = command->operands.front();
      // Joining keeps an absolute OLD as it is: with -C data, "../old" is looked for at
      // data/../old, but "/srv/old" at /srv/old. The message names OLD as typed, not the joined
      // path. This is checked only when the data directory itself is fine, so one problem is told
      // at a time.
      problem = directoryProblem(files, invocation->directory / older, older);
    }
    if (problem) {
      err << *problem << '\n';
      err.flush();
      return kStatusTrouble;
    }
  }
  return parsed;
}

namespace {

// The command run; what stops it written on `err`.
int runCaught(platform::Files& files, const std::filesystem::path& directory,
              const Command& command, std::ostream& out, std::ostream& err, bool outIsTerminal) {
  // Two kinds of ending by exception are told apart: a Failure carries its whole line and its
  // status, as runCheck fills them in, while any other standard exception is unexpected and gets
  // the status for internal errors.
  try {
    switch (command.kind) {
      case CommandKind::kCheck:
        return runCheck(files, directory, command, out);
      case CommandKind::kFind:
        return runFind(files, directory, command, out);
      case CommandKind::kListStates:
      case CommandKind::kListServices:
      case CommandKind::kListTariffs:
        return runList(files, directory, command, out);
      case CommandKind::kServe:
        // --previous DIR, when relative, is taken from the data directory, as every name
        // is under -C.
        return web::serve(
            directory, command.listen, err,
            command.previous ? std::optional(directory / *command.previous) : std::nullopt);
      case CommandKind::kDiff:
        // Asked before runDiff, so a refusal costs no loading of releases; the Failure it throws
        // is caught below like the others.
        refuseSpreadsheetOnTerminal(command, outIsTerminal);
        return runDiff(files, directory, command, out);
      case CommandKind::kExport:
        // Passes `err` and not `out`: the tables go to files, and what is left to say is about
        // faults.
        return runExport(files, directory, command, err);
      case CommandKind::kImport:
        return runImport(files, directory, command, out, err);
      // The five report kinds. A kind added to CommandKind without a case of its own would end up
      // here too, and the compiler would not warn of it because of this default.
      default:
        return runReport(files, directory, command, out, outIsTerminal);
    }
  } catch (const Failure& failure) {
    err << failure.message << '\n';
    err.flush();
    return failure.status;
  } catch (const std::exception& error) {
    err << "ona-tariff: internal error: " << error.what() << '\n';
    err.flush();
    return kStatusInternalError;
  }
}

}  // namespace

int runCommand(platform::Files& files, const std::filesystem::path& directory,
               const Command& command, std::ostream& out, std::ostream& err, bool outIsTerminal) {
  // Exceptions have become a status by now, so the output is flushed and checked after a failed
  // command as well.
  const int status = runCaught(files, directory, command, out, err, outIsTerminal);
  // Drops whatever the command left in errno on its way, so that a number found after the flush
  // comes from the flush. For a write that failed earlier, the message may thus give no reason,
  // but the status is still 2.
  errno = 0;
  return finishOutput(out, err, status);
}

}  // namespace ona::cli
