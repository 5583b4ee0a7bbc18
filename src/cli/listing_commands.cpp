// find and list: the services, states and tariffs of the data files, as tables.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "cli/command.h"
#include "cli/failure.h"
#include "dialog/service_dialog.h"
#include "dialog/state_dialog.h"
#include "exports/report_forms.h"
#include "exports/services.h"
#include "exports/session.h"
#include "platform/report_output.h"
#include "text/cp437.h"
#include "text/short_copy.h"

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
  platform::StreamOutput output(out, "standard output", platform::StreamOutput::Writing::kAlone);
  try {
    write(output);
    output.commit();
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
}

// How many bytes of `line` stand before its trailing blanks: eight at a time from the end,
// where the fixed columns leave most of them, the last non-blank in its word by its bits.
std::size_t withoutTrailingBlanks(std::string_view line) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
  std::size_t size = line.size();
  for (; size >= sizeof kEightBlanks; size -= sizeof kEightBlanks) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + size - sizeof word, sizeof word);
    const std::uint64_t others = word ^ kEightBlanks;
    if (others == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      // The word's bytes stand first to last from its lowest: the highest byte that is no
      // blank is the line's last.
      return size - static_cast<std::size_t>(std::countl_zero(others)) / 8;
    }
    break;
  }
  while (size > 0 && line[size - 1] == ' ') --size;
  return size;
}

// Copies `field` to `at`, a short field of a line.
void put(char* at, std::string_view field) { text::copyShort(at, field.data(), field.size()); }

// The text lines of a listing written as they are made, each straight into the output's
// buffer: the bytes of textLines without the whole text, or a string for every line,
// held at once.
class TextLines {
 public:
  explicit TextLines(platform::StreamOutput& output) : output_(output) {}
  // As exports::appendTextLine gives it: the line without its trailing blanks, in UTF-8,
  // and a line feed.
  void write(std::string_view cp437Line) {
    const std::string_view shown = cp437Line.substr(0, withoutTrailingBlanks(cp437Line));
    char* at = output_.room(text::kMostUtf8PerByte * shown.size() + 1);
    at = text::putCp437AsUtf8(at, shown);
    *at++ = '\n';
    output_.wroteTo(at);
  }
  void write(const std::vector<std::string>& cp437Lines) {
    for (const std::string& line : cp437Lines) write(line);
  }
  // The same for a line that `make` writes from the pointer it is given, up to `most`
  // bytes of code page 437, and gives the end of: made in the output's buffer itself, where
  // its printable ASCII stays as it is and only what follows is put into UTF-8.
  template <class Make>
  void writeMade(std::size_t most, Make make) {
    char* const at = output_.room(text::kMostUtf8PerByte * most + 1);
    const char* const end = make(at);
    const std::string_view made(at, static_cast<std::size_t>(end - at));
    const std::string_view shown = made.substr(0, withoutTrailingBlanks(made));
    const std::size_t plain = text::printableRun(shown.data(), shown.size());
    char* next = at + plain;
    if (plain < shown.size()) {
      rest_.assign(shown.substr(plain));
      next = text::putCp437AsUtf8(next, rest_);
    }
    *next++ = '\n';
    output_.wroteTo(next);
  }

 private:
  platform::StreamOutput& output_;
  std::string rest_;  // what follows a made line's printable ASCII, put into UTF-8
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
        output.write(toJson(table));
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
    for (const data::ServiceEntry& s : services) {
      text.writeMade(dialog::kServiceCodeListLineSize,
                     [&](char* at) { return dialog::putServiceCodeListLine(at, s); });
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
    // The state in columns 1 and 2, the code from column 5, the name from column 11: the
    // fields are no wider than their columns.
    using namespace data::tariff_columns;
    static_assert(kStateCode.width <= 4 && kTariffCode.width <= 6);
    for (const data::TariffEntry& tariff : tariffs) {
      if (!listed(tariff)) continue;
      text.writeMade(10 + kTariffName.width, [&](char* line) {
        std::memset(line, ' ', 10);
        put(line, tariff.stateCode);
        put(line + 4, tariff.tariffCode);
        put(line + 10, tariff.tariffName);
        return line + 10 + tariff.tariffName.size();
      });
    }
  });
  return kStatusFine;
}

}  // namespace

int runFind(platform::Files& files, const std::filesystem::path& directory, const Command& command,
            std::ostream& out) {
  exports::Session session(files, directory, program::CatalogUse::kServiceTable);
  std::vector<std::string> words;
  for (const std::string& operand : command.operands) words.push_back(typedText(operand));
  return writeServices(out, command.format,
                       exports::matchingServices(session.program().data, words));
}

int runList(platform::Files& files, const std::filesystem::path& directory, const Command& command,
            std::ostream& out) {
  exports::Session session(files, directory,
                           command.kind == CommandKind::kListStates ? program::CatalogUse::kNoTable
                           : command.kind == CommandKind::kListTariffs
                               ? program::CatalogUse::kTariffTable
                               : program::CatalogUse::kServiceTable);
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
