// `export`: the release as its five tables, each row rendered straight into its table's
// output buffer, which a thread of its own writes out once the table is long.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "check/check.h"
#include "data/detail_file.h"
#include "data/reference_data.h"
#include "exports/data_tables.h"
#include "exports/failure.h"
#include "format/csv_field.h"
#include "platform/report_output.h"
#include "platform/text_file.h"
#include "text/cp437.h"

namespace ona::exports {
namespace {

// The most bytes a cell takes for a field of `size` bytes: each code page 437 byte is
// at most three bytes of UTF-8.
constexpr std::size_t cellRoom(std::size_t size) { return format::csvFieldRoom(3 * size); }

// True when a field's bytes are its cell as they stand: printable ASCII, which code page
// 437 and UTF-8 write alike, with no byte that puts a field in quotes. Eight at a time,
// the last eight over some looked at already; inlined, so that bytes of a fixed length
// are looked at in a few words.
__attribute__((always_inline)) inline bool standsAsItIs(std::string_view bytes) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const auto plainWord = [&bytes](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return (text::unprintableBytes(word) | format::csvQuotesIn(word)) == 0;
  };
  if (bytes.size() < kWord) {
    for (const char c : bytes) {
      if (!text::printable(c) || format::csvQuotes(c)) return false;
    }
    return true;
  }
  for (std::size_t at = 0; at + kWord < bytes.size(); at += kWord) {
    if (!plainWord(at)) return false;
  }
  return plainWord(bytes.size() - kWord);
}

// A field of a data file without its trailing blanks, which its cell leaves out.
std::string_view trimmed(std::string_view field) {
  std::size_t length = field.size();
  while (length > 0 && field[length - 1] == ' ') --length;
  return field.substr(0, length);
}

// A field of fixed width that stands as it is, copied whole from `line` in one move; the
// end of its cell, which leaves its trailing blanks out.
template <data::Field kField>
char* copyPlainField(char* out, const char* line) {
  const char* field = line + kField.column - 1;
  std::memcpy(out, field, kField.width);
  return out + trimmed({field, kField.width}).size();
}

// One table being written: a row at a time, rendered straight into its output's buffer,
// CR LF after each.
class TableWriter {
 public:
  TableWriter(platform::Files& files, const std::filesystem::path& directory, DataTable table)
      // Named by its whole path, in messages too; a relative one from the current directory.
      : output_(files, ".", (directory / tableForm(table).fileName).string()) {
    std::string row;
    for (const TableColumn& column : tableForm(table).columns) {
      if (!row.empty()) row += ',';
      format::appendCsvField(row, column.name);
    }
    output_.writeLine(row);
  }
  // The fields of a row, in column order, as the data files hold them.
  template <typename... Fields>
  void row(std::string_view first, const Fields&... rest) {
    const std::size_t room = cellRoom(first.size()) + ((1 + cellRoom(rest.size())) + ... + 0);
    char* out = writeCell(output_.lineRoom(room), first);
    ((*out++ = ',', out = writeCell(out, rest)), ...);
    output_.endLineAt(out);
  }
  // A row that the caller renders itself: room for up to `size` bytes, and its end (as
  // ReportOutput's lineRoom and endLineAt).
  char* rowRoom(std::size_t size) { return output_.lineRoom(size); }
  void endRowAt(char* end) { output_.endLineAt(end); }
  void commit() { output_.commit(); }

 private:
  // A field as its cell holds it: trailing blanks trimmed, each code page 437 byte as its
  // UTF-8 glyph, and in quotes where it needs them.
  char* writeCell(char* out, std::string_view field) {
    const std::string_view cp437 = trimmed(field);
    if (standsAsItIs(cp437)) {
      // A field the line ends before has no bytes, nor any place of them.
      if (!cp437.empty()) std::memcpy(out, cp437.data(), cp437.size());
      return out + cp437.size();
    }
    utf8_.clear();
    text::appendCp437AsUtf8(utf8_, cp437);
    return format::writeCsvField(out, utf8_);
  }

  platform::FileOutput output_;
  std::string utf8_;  // a cell converted, for the few fields that are not printable ASCII
};

// The state of the references that follow an AREA line.
struct State {
  std::string code;  // as the line holds it
  // The code in the columns of its field, blanks after a short one.
  char padded[data::area_columns::kStateCode.width] = {};
  bool plain = false;  // the code stands as it is in its cells
};

// The row of a reference line whose fields all stand as they are (most lines), in columns
// up to its last slot's at least: each cell copied from its columns. When every field
// ends in a non-blank (most do), the row is the line as it stands from the service code
// on, with a comma in each gap between the fields.
void writePlainReference(TableWriter& references, const State& state, const char* line) {
  namespace tref = data::tariff_ref_columns;
  constexpr data::Field kPaddedState{1, data::area_columns::kStateCode.width};
  constexpr std::size_t kFirst = tref::kServiceCode.column - 1;  // of the line, from 0
  char* out = references.rowRoom(kPaddedState.width + 1 + tref::kLength - kFirst);
  out = copyPlainField<kPaddedState>(out, state.padded);
  *out++ = ',';
  const auto full = [line](data::Field field) { return line[field.lastColumn() - 1] != ' '; };
  if (full(tref::kServiceCode) && full(tref::kSlots[0]) && full(tref::kSlots[1]) &&
      full(tref::kSlots[2]) && full(tref::kSlots[3])) {
    std::memcpy(out, line + kFirst, tref::kLength - kFirst);
    static_assert(tref::kGaps[0].column - 1 < kFirst);  // the one before the service code
    out[tref::kGaps[1].column - 1 - kFirst] = ',';
    out[tref::kGaps[2].column - 1 - kFirst] = ',';
    out[tref::kGaps[3].column - 1 - kFirst] = ',';
    out[tref::kGaps[4].column - 1 - kFirst] = ',';
    references.endRowAt(out + tref::kLength - kFirst);
    return;
  }
  out = copyPlainField<tref::kServiceCode>(out, line);
  *out++ = ',';
  out = copyPlainField<tref::kSlots[0]>(out, line);
  *out++ = ',';
  out = copyPlainField<tref::kSlots[1]>(out, line);
  *out++ = ',';
  out = copyPlainField<tref::kSlots[2]>(out, line);
  *out++ = ',';
  out = copyPlainField<tref::kSlots[3]>(out, line);
  references.endRowAt(out);
}

// The states and references of DETAIL.TR. True when a line may be one the tables cannot
// hold (a line of no known kind, a reference before the first AREA line, a second COMP
// line, a Ctrl-Z before the end), which the check then names.
bool exportDetail(platform::Files& files, const std::filesystem::path& directory,
                  TableWriter& states, TableWriter& references) {
  namespace tref = data::tariff_ref_columns;
  platform::TextFileReader reader(files, directory / data::kDetailFileName);
  if (!reader.atEnd()) reader.nextLine();  // the header, loaded at start-up
  State state;
  bool inState = false;
  bool doubtful = false;
  const auto take = [&](std::string_view lineText) {
    const data::DetailLine line = data::classifyDetailLine(lineText);
    if (line.kind == data::DetailLineKind::kTariffRef && inState) {
      // A line that ends before its last slot has the same fields as the line with blanks
      // in the columns after its end: looked at so, every line has all its columns.
      const char* columns = lineText.data();
      char padded[tref::kLength];
      if (lineText.size() < tref::kLength) {
        std::memset(padded, ' ', sizeof padded);
        std::memcpy(padded, lineText.data(), lineText.size());
        columns = padded;
      }
      // Most lines hold nothing but printable ASCII: their fields looked at in one go,
      // from the service code's column to the last slot's.
      if (state.plain && standsAsItIs({columns + tref::kServiceCode.column - 1,
                                       tref::kLength - (tref::kServiceCode.column - 1)})) {
        writePlainReference(references, state, columns);
        return;
      }
      const data::TariffRefRecord ref = line.ref();
      references.row(state.code, ref.serviceCode, ref.tariffCodeSlot[0], ref.tariffCodeSlot[1],
                     ref.tariffCodeSlot[2], ref.tariffCodeSlot[3]);
    } else if (line.kind == data::DetailLineKind::kArea) {
      const data::AreaView view = line.area();
      states.row(view.stateCode, view.areaName);
      state.code.assign(view.stateCode);
      std::memset(state.padded, ' ', sizeof state.padded);
      std::memcpy(state.padded, state.code.data(), state.code.size());
      state.plain = standsAsItIs(state.code);
      inState = true;
    } else {
      doubtful = true;
    }
  };
  // The lines of each piece in one loop, the position held in a copy of its own.
  for (;;) {
    text::LineCursor lines = reader.cursor();
    while (!lines.atEnd() && reader.canReadFrom(lines)) take(lines.next());
    reader.setCursor(lines);
    if (lines.atEnd() && (reader.allRead() || lines.atEndMark())) break;
    reader.readMore(lines);
  }
  return doubtful || reader.cursor().atEndMark();
}

}  // namespace

std::vector<std::string> exportTables(platform::Files& files,
                                      const std::filesystem::path& directory,
                                      const std::filesystem::path& outDirectory) {
  data::ReferenceData data;
  try {
    data = data::loadReferenceData(files, directory);
  } catch (const data::LoadFailure& failure) {
    throw Failure{kStatusTrouble, data::oneLine(failure)};
  }
  platform::FileStatus status;
  int unusable = files.status(outDirectory, status);
  if (unusable == 0 && status.type != platform::FileStatus::Type::kDirectory) unusable = ENOTDIR;
  if (unusable != 0) {
    throw Failure{kStatusTrouble, "ona-tariff: cannot use the directory " + outDirectory.string() +
                                      ": " + std::strerror(unusable)};
  }
  try {
    TableWriter company(files, outDirectory, DataTable::kCompany);
    TableWriter states(files, outDirectory, DataTable::kStates);
    TableWriter tariffs(files, outDirectory, DataTable::kTariffs);
    TableWriter services(files, outDirectory, DataTable::kServices);
    TableWriter references(files, outDirectory, DataTable::kReferences);
    company.row(data.header.holdingCompanyName, data.header.companyName, data.header.statusDate);
    for (const data::TariffEntry entry : data.tariffs) {
      tariffs.row(entry.stateCode, entry.tariffCode, entry.tariffName);
    }
    for (const data::ServiceEntry entry : data.services) {
      services.row(entry.serviceCode, entry.genericName, entry.classification, entry.scope,
                   entry.productName);
    }
    bool doubtful = exportDetail(files, directory, states, references);
    // A Ctrl-Z in a master: text after it is never read.
    for (const platform::WholeFile& file : data.fileBytes) {
      doubtful = doubtful || file.bytes.find('\x1a') != std::string_view::npos;
    }
    // The check names what the tables cannot hold; without it, they are put in place.
    if (doubtful) {
      std::vector<std::string> refused;
      for (const check::Finding& finding : check::checkDataFiles(files, directory)) {
        if (!tablesCannotHold(finding.kind)) continue;
        refused.push_back(text::cp437ToUtf8(check::findingLine(finding)));
        if (finding.more > 0) refused.push_back(text::cp437ToUtf8(check::noteLine(finding)));
      }
      if (!refused.empty()) return refused;  // the tables go unwritten
    }
    for (TableWriter* table : {&company, &states, &tariffs, &services, &references}) {
      table->commit();
    }
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
  return {};
}

}  // namespace ona::exports
