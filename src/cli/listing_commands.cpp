// find and list: the services, states and tariffs of the data files, as tables.
#include <algorithm>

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

// Writes on `out` what `write` gives a StreamOutput; a failure to write is trouble.
template <class Write>
void writeOut(std::ostream& out, Write write) {
  platform::StreamOutput output(out, "standard output");
  try {
    write(output);
    output.commit();
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
}

// The text lines of a listing written as they are made, a piece at a time: the bytes of
// textLines without the whole text, or a string for every line, held at once.
class TextLines {
 public:
  explicit TextLines(platform::StreamOutput& output) : output_(output) {}
  void write(std::string_view cp437Line) {
    converted_.clear();
    exports::appendTextLine(converted_, cp437Line);
    output_.write(converted_);
  }
  void write(const std::vector<std::string>& cp437Lines) {
    for (const std::string& line : cp437Lines) write(line);
  }

 private:
  platform::StreamOutput& output_;
  std::string converted_;
};

// A listing on `out`: the text lines (a heading and a line per row, nothing at all when
// there is no row), the CSV or the JSON of the table; only the form asked for need be
// given. Status 1 when there is no row.
int writeListing(std::ostream& out, Format format, const Table& table,
                 const std::vector<std::string>& heading, const std::vector<std::string>& lines) {
  writeOut(out, [&](platform::StreamOutput& output) {
    switch (format) {
      case Format::kText:
        if (!lines.empty()) {
          TextLines text(output);
          text.write(heading);
          text.write(lines);
        }
        break;
      case Format::kCsv:
        output.write(toCsv(table));
        break;
      case Format::kJson:
      case Format::kXlsx:  // not a choice of find and list: their --format takes no xlsx
        output.write(toJson(table).dump(2) + "\n");
        break;
    }
  });
  const bool none = format == Format::kText ? lines.empty() : table.rows.empty();
  return none ? kStatusFound : kStatusFine;
}

const std::vector<data::ServiceEntry>& entriesOf(const std::vector<data::ServiceEntry>& entries) {
  return entries;
}
std::vector<data::ServiceEntry> entriesOf(const data::ServiceTable& table) {
  return {table.begin(), table.end()};
}

// The services in the columns of the code list: the services found, or MASTER.SVC's own
// table, whose text lines are made straight from its entries.
template <class Services>
int writeServices(std::ostream& out, Format format, const Services& services) {
  if (format != Format::kText) {
    return writeListing(out, format, exports::servicesTable(entriesOf(services)), {}, {});
  }
  if (services.size() == 0) return kStatusFound;
  writeOut(out, [&](platform::StreamOutput& output) {
    TextLines text(output);
    text.write(dialog::serviceCodeListHeading());
    std::string line;
    for (const data::ServiceEntry& s : services) {
      line.clear();
      dialog::appendServiceCodeListLine(line, s);
      text.write(line);
    }
  });
  return kStatusFine;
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

// MASTER.TR's lines as they stand, of one state or of all; the text lines written as
// they are made.
int listTariffs(program::Program& program, const Command& command, std::ostream& out) {
  const std::optional<std::string> state =
      command.operands.empty() ? std::nullopt : std::optional(typedText(command.operands[0]));
  const auto listed = [&](const data::TariffEntry& tariff) {
    return !state || tariff.stateCode == *state;
  };
  const data::TariffTable& tariffs = program.data.tariffs;
  if (command.format != Format::kText) {
    Table table{{"stateCode", "tariffCode", "tariffName"}, {}};
    for (const data::TariffEntry& tariff : tariffs) {
      if (!listed(tariff)) continue;
      table.rows.push_back(
          {dataText(tariff.stateCode), dataText(tariff.tariffCode), dataText(tariff.tariffName)});
    }
    return writeListing(out, command.format, table, {}, {});
  }
  if (std::none_of(tariffs.begin(), tariffs.end(), listed)) return kStatusFound;
  writeOut(out, [&](platform::StreamOutput& output) {
    TextLines text(output);
    text.write("ST  Code  Tariff Name and Section Number");
    text.write("--  ----  ------------------------------");
    std::string line;
    for (const data::TariffEntry& tariff : tariffs) {
      if (!listed(tariff)) continue;
      line.assign(tariff.stateCode);
      line.resize(4, ' ');
      line += tariff.tariffCode;
      line.resize(10, ' ');
      line += tariff.tariffName;
      text.write(line);
    }
  });
  return kStatusFine;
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
    default:
      return writeServices(out, command.format, program.data.services);
  }
}

}  // namespace ona::cli
