#include "exports/import_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "check/check.h"
#include "data/detail_file.h"
#include "data/service_table.h"
#include "data/tariff_table.h"
#include "exports/failure.h"
#include "exports/usual_reference_row.h"
#include "format/csv_reader.h"
#include "platform/text_file.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace ona::exports {
namespace {

using data::Field;

// The fields of each record kind, where the tables' columns go in the data files.
namespace tariff = data::tariff_columns;
namespace service = data::service_columns;
namespace header = data::header_columns;
namespace area = data::area_columns;
namespace tref = data::tariff_ref_columns;

// A line of a data file in fixed columns: blanks, with each field's text in its columns.
// The line is kept with its CR LF, written in one piece.
class FixedLine {
 public:
  explicit FixedLine(std::size_t length) : text_(std::string(length, ' ') + "\r\n") {}
  void clear() { std::fill(text_.begin(), text_.end() - 2, ' '); }
  void put(Field field, std::string_view value) {
    char* const to = text_.data() + field.column - 1;
    // Codes of three and four characters, most of what is put, copied without a call.
    switch (const std::size_t size = std::min(value.size(), field.width)) {
      case 0:  // an empty cell, which may have no bytes at all
        break;
      case 3:
        std::memcpy(to, value.data(), 3);
        break;
      case 4:
        std::memcpy(to, value.data(), 4);
        break;
      default:
        std::memcpy(to, value.data(), size);
    }
  }
  // With its CR LF.
  std::string_view line() const { return text_; }

 private:
  std::string text_;
};

constexpr std::size_t endOf(Field field) { return field.column + field.width - 1; }

__attribute__((always_inline)) inline bool allDigits(std::string_view text) {
  // Codes of three and four digits, most of what is checked, four bytes at once: a byte
  // is a digit when neither adding 0x46 nor taking 0x30 sets its high bit (a carry or a
  // borrow into the next byte comes only from a byte that is not a digit).
  if (text.size() == 3 || text.size() == 4) {
    std::uint32_t word;
    if (text.size() == 4) {
      std::memcpy(&word, text.data(), 4);
    } else {
      // Loaded as they are, never through memory written in parts (which stalls): a
      // fourth byte of '0'.
      std::uint16_t two;
      std::memcpy(&two, text.data(), 2);
      word = two | std::uint32_t{static_cast<unsigned char>(text[2])} << 16 | 0x30000000;
    }
    return (((word + 0x46464646) | (word - 0x30303030)) & 0x80808080) == 0;
  }
  bool digits = true;
  for (const char c : text) digits &= static_cast<unsigned char>(c - '0') <= 9;
  return digits;
}

std::string inQuotes(std::string_view utf8) { return "\"" + std::string(utf8) + "\""; }

// Whether each byte is printable ASCII: the text stands the same in code page 437.
bool printableAscii(std::string_view text) {
  bool plain = true;
  for (const char c : text) plain &= c >= ' ' && c <= '~';
  return plain;
}

// Whether a cell, as the data file holds it, keeps its column's rule.
// Inlined: it is called for every cell of the tables.
__attribute__((always_inline)) inline bool keepsRule(const TableColumn& column,
                                                     std::string_view cp437) {
  switch (column.rule) {
    case CellRule::kText:
      return cp437.size() <= column.width;
    case CellRule::kSlot:
      return cp437.empty() || (cp437.size() == column.width && allDigits(cp437));
    case CellRule::kDigits:
      return cp437.size() == column.width && allDigits(cp437);
    case CellRule::kState:
      return cp437.size() == column.width && cp437.find(' ') == std::string_view::npos;
    case CellRule::kScope:
      // Blank is what the code list shows for a line too short to hold the flag.
      return cp437.empty() || cp437 == "N" || cp437 == "R";
  }
  return true;
}

// What is wrong with a cell that breaks its column's rule, given as the data file holds
// it (`cp437`) and as the table does (`utf8`, which the message quotes).
std::string ruleFault(const TableColumn& column, std::string_view utf8, std::string_view cp437) {
  const std::string width = std::to_string(column.width);
  const std::string named = std::string(column.name) + " " + inQuotes(utf8);
  switch (column.rule) {
    case CellRule::kText:
      return std::string(column.name) + " is " + std::to_string(cp437.size()) +
             " characters long; the column holds " + width;
    case CellRule::kSlot:
      return named + " is neither empty nor " + width + " digits";
    case CellRule::kDigits:
      return named + " is not " + width + " digits";
    case CellRule::kState:
      return named + " is not two characters without a blank";
    case CellRule::kScope:
      return named + " is not N, R or empty";
  }
  return named;
}

// One table read a row at a time, each cell checked against its column; the faults
// gathered as lines for standard error.
class TableReader {
 public:
  TableReader(platform::Files& files, const std::filesystem::path& directory, DataTable table,
              std::vector<std::string>& faults)
      : form_(tableForm(table)), faults_(faults) {
    const std::filesystem::path path = directory / form_.fileName;
    if (const int error = files.openForReading(path, file_)) {
      const platform::FileError failure(path.string(), "open", std::strerror(error));
      throw Failure{kStatusTrouble, std::string("ona-tariff: ") + failure.what()};
    }
    reader_.emplace(*file_, path.string());
    storage_.resize(form_.columns.size());
    cells_.resize(form_.columns.size());
    if (!read(fields_)) {
      fault(1, 1, "no header row: it is " + headerText());
      usable_ = false;
      return;
    }
    bool same = fields_.size() == form_.columns.size();
    for (std::size_t i = 0; same && i < fields_.size(); ++i) {
      same = fields_[i].text == form_.columns[i].name;
    }
    if (!same) {
      fault(1, 1, "the header row is not " + headerText());
      usable_ = false;
    }
  }

  // The next row's cells in code page 437, every cell checked; false at the end. A row
  // with a fault is given too, its cells as far as they could be converted.
  bool next() {
    if (!usable_) return false;
    // An empty line, as an editor may leave at the end, holds no row of any table.
    do {
      if (!read(fields_)) return false;
    } while (fields_.size() == 1 && fields_.front().text.empty());
    rowFaulty_ = false;
    rowPlain_ = false;
    line_ = fields_.front().line;
    if (fields_.size() != form_.columns.size()) {
      fault(line_, 1,
            std::to_string(fields_.size()) + (fields_.size() == 1 ? " field" : " fields") +
                ", not " + std::to_string(form_.columns.size()));
      rowFaulty_ = true;
      for (std::string_view& cell : cells_) cell = {};
      return true;
    }
    // A row of printable ASCII, as most are, stands as it is in code page 437.
    if (reader_->plain()) {
      rowPlain_ = true;
      const format::CsvCell* const fields = fields_.data();
      const TableColumn* const columns = form_.columns.data();
      const std::size_t count = fields_.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (keepsRule(columns[i], fields[i].text)) continue;
        fault(fields[i].line, fields[i].column,
              ruleFault(columns[i], fields[i].text, fields[i].text));
        rowFaulty_ = true;
      }
      return true;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const TableColumn& column = form_.columns[i];
      const std::string_view text = fields_[i].text;
      if (printableAscii(text)) {
        cells_[i] = text;
        if (keepsRule(column, text)) continue;
        fault(fields_[i].line, fields_[i].column, ruleFault(column, text, text));
        rowFaulty_ = true;
      } else {
        const std::optional<std::string> faulty = cellFault(column, text, storage_[i]);
        cells_[i] = storage_[i];
        if (!faulty) continue;
        fault(fields_[i].line, fields_[i].column, *faulty);
        rowFaulty_ = true;
      }
    }
    return true;
  }
  // Until the next row.
  std::string_view cell(std::size_t column) const {
    return rowPlain_ ? fields_[column].text : cells_[column];
  }
  std::string_view text(std::size_t column) const { return fields_[column].text; }
  const format::CsvCell& field(std::size_t column) const { return fields_[column]; }
  bool rowFaulty() const { return rowFaulty_; }
  long line() const { return line_; }
  // Where a row after the last would begin.
  long endLine() const { return reader_->line(); }
  // The bytes read and not taken yet, where the next row starts (empty when there is none
  // to look at so): a row recognised there whole is taken with take(), in place of next().
  std::string_view pending() const { return usable_ ? reader_->pending() : std::string_view(); }
  void take(std::size_t bytes) { reader_->take(bytes); }
  void fault(long line, int column, const std::string& text) {
    faults_.push_back(std::string(form_.fileName) + ":" + std::to_string(line) + ":" +
                      std::to_string(column) + ": error: " + text);
  }

 private:
  bool read(std::vector<format::CsvCell>& fields) {
    if (reader_->next(fields)) return true;
    if (const auto& syntax = reader_->fault()) fault(syntax->line, syntax->column, syntax->text);
    return false;
  }
  std::string headerText() const {
    std::string names;
    for (const TableColumn& column : form_.columns) {
      if (!names.empty()) names += ',';
      names += column.name;
    }
    return names;
  }

  const TableForm& form_;
  std::vector<std::string>& faults_;
  std::unique_ptr<platform::ReadableFile> file_;
  std::optional<format::CsvReader> reader_;
  std::vector<format::CsvCell> fields_;
  std::vector<std::string> storage_;     // the cells converted to code page 437
  std::vector<std::string_view> cells_;  // each row's cells in code page 437
  bool usable_ = true;
  bool rowFaulty_ = false;
  bool rowPlain_ = false;  // the cells are the fields' texts
  long line_ = 0;
};

// The states of states.csv, held for the references that follow them.
struct StateRow {
  std::string code;  // code page 437
  std::string name;
};

void importCompany(TableReader& company, StagedFile& detail) {
  FixedLine line(endOf(header::kStatusDate));
  line.put(data::kTag, data::kHeaderTag);
  bool seen = false;
  while (company.next()) {
    if (seen) {
      company.fault(company.line(), 1, "a second company row: the release has one company");
      continue;
    }
    seen = true;
    line.put(header::kHoldingCompanyName, company.cell(0));
    line.put(header::kCompanyName, company.cell(1));
    line.put(header::kStatusDate, company.cell(2));
  }
  if (!seen) company.fault(company.endLine(), 1, "no company row");
  detail.write(line.line());
}

std::vector<StateRow> readStates(TableReader& states) {
  std::vector<StateRow> rows;
  while (states.next()) rows.push_back({std::string(states.cell(0)), std::string(states.cell(1))});
  return rows;
}

// A master's table as its lines: cell i in field i, the ":" in its column.
void importMaster(TableReader& table, std::initializer_list<Field> fields, Field separator,
                  StagedFile& master) {
  FixedLine line(endOf(std::data(fields)[fields.size() - 1]));
  while (table.next()) {
    line.clear();
    line.put(separator, ":");
    std::size_t column = 0;
    for (const Field field : fields) line.put(field, table.cell(column++));
    master.write(line.line());
  }
}

// The AREA line of each state, each followed by the TREF lines of the references under
// it: references.csv's rows go under the states in the order of states.csv.
void importReferences(TableReader& references, const std::vector<StateRow>& states,
                      bool statesFaulty, ImportWay way, StagedFile& detail) {
  // The TREF lines of usual rows, gathered sixteen at a time to be written together, and
  // written out before any other line. (Gathering more saves few instructions and, in
  // measurements, cost DETAIL.TR's buffer some 70 more page faults.)
  char usual[kUsualTrefLength * 16];
  std::size_t usualBytes = 0;
  const auto writeUsual = [&] {
    detail.write(std::string_view(usual, usualBytes));
    usualBytes = 0;
  };
  FixedLine areaLine(endOf(area::kAreaName));
  std::size_t next = 0;  // the first state whose AREA line is not written yet
  // The state of the last AREA line when the usual row may be under it, or empty.
  std::string_view usualUnder;
  const auto writeArea = [&] {
    writeUsual();
    usualUnder = way == ImportWay::kUsualRowsAtOnce && usualState(states[next].code)
                     ? std::string_view(states[next].code)
                     : std::string_view();
    areaLine.clear();
    areaLine.put(data::kTag, data::kAreaTag);
    areaLine.put(area::kStateCode, states[next].code);
    areaLine.put(area::kAreaName, states[next].name);
    detail.write(areaLine.line());
    ++next;
  };
  FixedLine refLine(endOf(tref::kSlots[3]));
  for (;;) {
    // The usual row under the state of the row before, its line made at once.
    if (!usualUnder.empty()) {
      if (usualBytes == sizeof usual) writeUsual();
      if (const std::size_t taken =
              usualReferenceRow(references.pending(), usualUnder, usual + usualBytes)) {
        references.take(taken);
        usualBytes += kUsualTrefLength;
        continue;
      }
    }
    if (!references.next()) break;
    if (references.rowFaulty() && references.cell(0).empty()) continue;
    const std::string_view state = references.cell(0);
    // Under the state of the last AREA line, or the next one of its code.
    // Most references are under the state of the one before: two bytes compared.
    const bool sameState = next > 0 && state.size() == 2 && states[next - 1].code.size() == 2 &&
                           states[next - 1].code[0] == state[0] &&
                           states[next - 1].code[1] == state[1];
    if (!sameState && (next == 0 || states[next - 1].code != state)) {
      std::size_t found = next;
      while (found < states.size() && states[found].code != state) ++found;
      if (found == states.size()) {
        if (statesFaulty) continue;
        const bool listed = std::any_of(states.begin(), states.end(),
                                        [&](const StateRow& row) { return row.code == state; });
        references.fault(references.line(), references.field(0).column,
                         "state " + inQuotes(references.text(0)) +
                             (listed ? " comes after a later state of states.csv: the "
                                       "references follow the order of states.csv"
                                     : " is not in states.csv"));
        continue;
      }
      while (next <= found) writeArea();
    }
    refLine.clear();
    refLine.put(data::kTag, data::kTariffRefTag);
    refLine.put(tref::kServiceCode, references.cell(1));
    for (std::size_t slot = 0; slot < tref::kSlots.size(); ++slot) {
      refLine.put(tref::kSlots[slot], references.cell(2 + slot));
    }
    writeUsual();
    detail.write(refLine.line());
  }
  while (next < states.size()) writeArea();
  writeUsual();
}

}  // namespace

std::optional<std::string> cellFault(const TableColumn& column, std::string_view utf8,
                                     std::string& cp437) {
  cp437.clear();
  for (std::size_t pos = 0; pos < utf8.size();) {
    // Printable ASCII is the same in both: a run of it is copied at once.
    std::size_t run = pos;
    while (run < utf8.size() && utf8[run] >= ' ' && utf8[run] <= '~') ++run;
    cp437.append(utf8.substr(pos, run - pos));
    pos = run;
    if (pos == utf8.size()) break;
    const std::size_t start = pos;
    const std::optional<char32_t> code = text::decodeUtf8(utf8, pos);
    if (!code) return std::string(column.name) + " holds bytes that are not UTF-8";
    const std::optional<unsigned char> byte = text::unicodeToCp437(*code);
    const std::string shown(utf8.substr(start, pos - start));
    if (*code < 0x20 || *code == 0x7F) {
      char number[8];
      std::snprintf(number, sizeof number, "%04X", static_cast<unsigned>(*code));
      return std::string(column.name) + " holds the control character U+" + number +
             ", which a data line cannot hold";
    }
    if (!byte) {
      return std::string(column.name) + " holds " + inQuotes(shown) +
             ", which code page 437 cannot write";
    }
    // Bytes below 32 have glyphs, but a data line cannot hold them: line ends, the
    // Ctrl-Z that ends a file, control characters.
    if (*byte < ' ') {
      return std::string(column.name) + " holds " + inQuotes(shown) +
             ", which stands for a control byte in code page 437";
    }
    cp437.push_back(static_cast<char>(*byte));
  }
  if (keepsRule(column, cp437)) return std::nullopt;
  return ruleFault(column, utf8, cp437);
}

ImportOutcome importTables(platform::Files& files, const std::filesystem::path& inDirectory,
                           const std::filesystem::path& directory, ImportWay way) {
  ImportOutcome outcome;
  try {
    std::vector<std::unique_ptr<StagedFile>> staged;
    staged.push_back(std::make_unique<StagedFile>(files, directory / data::kTariffFileName));
    staged.push_back(std::make_unique<StagedFile>(files, directory / data::kServiceFileName));
    staged.push_back(std::make_unique<StagedFile>(files, directory / data::kDetailFileName));
    StagedFile& tariffMaster = *staged[0];
    StagedFile& serviceMaster = *staged[1];
    StagedFile& detail = *staged[2];
    {
      TableReader company(files, inDirectory, DataTable::kCompany, outcome.faults);
      importCompany(company, detail);
    }
    std::vector<StateRow> states;
    // A fault in states.csv: the references are then not also said to name states it lacks.
    bool statesFaulty = false;
    {
      const std::size_t before = outcome.faults.size();
      TableReader reader(files, inDirectory, DataTable::kStates, outcome.faults);
      states = readStates(reader);
      statesFaulty = outcome.faults.size() != before;
    }
    {
      TableReader tariffs(files, inDirectory, DataTable::kTariffs, outcome.faults);
      importMaster(tariffs, {tariff::kStateCode, tariff::kTariffCode, tariff::kTariffName},
                   tariff::kSeparator, tariffMaster);
    }
    {
      TableReader services(files, inDirectory, DataTable::kServices, outcome.faults);
      importMaster(services,
                   {service::kServiceCode, service::kGenericName, service::kClassification,
                    service::kScope, service::kProductName},
                   service::kSeparator, serviceMaster);
    }
    {
      TableReader references(files, inDirectory, DataTable::kReferences, outcome.faults);
      importReferences(references, states, statesFaulty, way, detail);
    }
    if (!outcome.faults.empty()) return outcome;
    for (const auto& file : staged) file->finish();
    outcome.published = publishRelease(files, staged);
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
  return outcome;
}

check::Findings checkImported(platform::Files& files, const std::filesystem::path& directory) {
  // A master that cannot be mapped is left to the check, which names why.
  const auto map = [&](const char* name, std::optional<std::string_view>& held) {
    platform::WholeFile whole;
    try {
      whole = platform::loadWholeFile(files, directory / name);
      held = whole.bytes;
    } catch (const platform::FileError&) {
    }
    return whole;
  };
  check::HeldMasters held;
  const platform::WholeFile tariffs = map(data::kTariffFileName, held.tariffs);
  const platform::WholeFile services = map(data::kServiceFileName, held.services);
  return check::checkFiles(files, directory, held);
}

}  // namespace ona::exports
