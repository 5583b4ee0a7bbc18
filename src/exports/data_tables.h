// The release as five tables of CSV, for a spreadsheet, and back: `export` writes
// company.csv, states.csv, tariffs.csv, services.csv and references.csv from the data
// files (UTF-8, RFC 4180, CR LF, a header row each); `import` (import_tables.h) checks
// every cell of them against its column and writes the three data files in fixed
// columns, code page 437, CR LF. Both read and write a record at a time. The tables'
// forms are here, shared by both.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/kinds.h"
#include "exports/release_files.h"
#include "platform/files.h"

namespace ona::exports {

// What a column's cells must be, beyond the characters code page 437 can write.
enum class CellRule {
  kText,    // at most the column's width
  kDigits,  // exactly the column's width in digits (a service or tariff code)
  kSlot,    // empty, or a tariff code
  kState,   // exactly two characters, neither a blank
  kScope,   // N, R or empty
};

struct TableColumn {
  const char* name;
  CellRule rule;
  std::size_t width;  // the field's columns in its data file
};

struct TableForm {
  const char* fileName;
  std::vector<TableColumn> columns;
};

enum class DataTable { kCompany, kStates, kTariffs, kServices, kReferences };
inline constexpr std::size_t kDataTables = 5;

// The five tables' files and columns, in the order above.
const std::array<TableForm, kDataTables>& tableForms();
const TableForm& tableForm(DataTable table);

// The check's kinds of finding that a table cannot hold: lines the program passes over
// (of no known kind, before the first AREA line, a tag in small letters, a second COMP
// line) and text after a Ctrl-Z. An export refuses a release with any.
bool tablesCannotHold(check::Kind kind);

// Writes the release of `directory` as the five tables into `outDirectory`, each put in
// place once complete. The lines, for standard error, of what the tables cannot hold, as
// the check names them: when there are any, nothing is written. Throws Failure (status
// 2) for data the program cannot load and for a table that cannot be written.
std::vector<std::string> exportTables(platform::Files& files,
                                      const std::filesystem::path& directory,
                                      const std::filesystem::path& outDirectory);

}  // namespace ona::exports
