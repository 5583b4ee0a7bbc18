// find and list: the services, states and tariffs of the data files, as tables.
#include "cli/command.h"
#include "cli/failure.h"
#include "dialog/service_dialog.h"
#include "dialog/state_dialog.h"
#include "exports/report_forms.h"
#include "exports/services.h"
#include "exports/session.h"
#include "platform/report_output.h"
#include "text/cp437.h"

namespace ona::cli {
namespace {

// A typed operand in the data's character set (code page 437), upper-cased as the
// program upper-cases what is typed. Arguments are UTF-8 whatever the locale.
std::string typedText(const std::string& operand) {
  return exports::typedCode(operand, platform::SystemCharset::kUtf8);
}

// A listing on `out`: the text lines (a heading and a line per row, nothing at all when
// there is no row), the CSV or the JSON of the table; only the form asked for need be
// given. Status 1 when there is no row.
int writeListing(std::ostream& out, Format format, const Table& table,
                 const std::vector<std::string>& heading, const std::vector<std::string>& lines) {
  std::string text;
  switch (format) {
    case Format::kText:
      if (!lines.empty()) text = textLines(heading) + textLines(lines);
      break;
    case Format::kCsv:
      text = toCsv(table);
      break;
    case Format::kJson:
    case Format::kXlsx:  // not a choice of find and list: their --format takes no xlsx
      text = toJson(table).dump(2) + "\n";
      break;
  }
  platform::StreamOutput output(out, "standard output");
  try {
    output.write(text);
    output.commit();
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
  const bool none = format == Format::kText ? lines.empty() : table.rows.empty();
  return none ? kStatusFound : kStatusFine;
}

// The services in the columns of the code list.
int writeServices(std::ostream& out, Format format,
                  const std::vector<data::ServiceEntry>& services) {
  Table table;
  std::vector<std::string> lines;
  if (format == Format::kText) {
    lines.reserve(services.size());
    for (const data::ServiceEntry& s : services) lines.push_back(dialog::serviceCodeListLine(s));
  } else {
    table = exports::servicesTable(services);
  }
  return writeListing(out, format, table, dialog::serviceCodeListHeading(), lines);
}

int listStates(program::Program& program, Format format, std::ostream& out) {
  data::DetailFile detail = exports::openDetailFile(program);
  const std::vector<dialog::ListedState> states = dialog::listedStates(detail);
  detail.close();
  Table table{{"stateCode", "stateName"}, {}};
  std::vector<std::string> lines;
  for (const dialog::ListedState& state : states) {
    table.rows.push_back({dataText(state.code), dataText(state.name)});
    lines.push_back(state.code + " -- " + state.name);
  }
  return writeListing(out, format, table, {"ST -- STATE", "--    -------------------"}, lines);
}

// MASTER.TR's lines as they stand, of one state or of all.
int listTariffs(program::Program& program, const Command& command, std::ostream& out) {
  const std::optional<std::string> state =
      command.operands.empty() ? std::nullopt : std::optional(typedText(command.operands[0]));
  Table table{{"stateCode", "tariffCode", "tariffName"}, {}};
  std::vector<std::string> lines;
  for (const data::TariffEntry& tariff : program.data.tariffs) {
    if (state && tariff.stateCode != *state) continue;
    table.rows.push_back(
        {dataText(tariff.stateCode), dataText(tariff.tariffCode), dataText(tariff.tariffName)});
    std::string line(tariff.stateCode);
    line.resize(4, ' ');
    line += tariff.tariffCode;
    line.resize(10, ' ');
    line += tariff.tariffName;
    lines.push_back(std::move(line));
  }
  return writeListing(
      out, command.format, table,
      {"ST  Code  Tariff Name and Section Number", "--  ----  ------------------------------"},
      lines);
}

}  // namespace

int runFind(platform::Files& files, const std::filesystem::path& directory, const Command& command,
            std::ostream& out) {
  exports::Session session(files, directory);
  std::vector<std::string> words;
  for (const std::string& operand : command.operands) words.push_back(typedText(operand));
  return writeServices(out, command.format,
                       exports::matchingServices(session.program().data, words));
}

int runList(platform::Files& files, const std::filesystem::path& directory, const Command& command,
            std::ostream& out) {
  exports::Session session(files, directory);
  program::Program& program = session.program();
  switch (command.kind) {
    case CommandKind::kListStates:
      return listStates(program, command.format, out);
    case CommandKind::kListTariffs:
      return listTariffs(program, command, out);
    default: {
      const std::vector<data::ServiceEntry> services(program.data.services.begin(),
                                                     program.data.services.end());
      return writeServices(out, command.format, services);
    }
  }
}

}  // namespace ona::cli
