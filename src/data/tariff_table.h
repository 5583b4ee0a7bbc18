// MASTER.TR and the tariff table: every tariff of every state under its tariff code.
#pragma once

#include <array>
#include <string_view>

#include "data/fixed_columns.h"
#include "data/line_table.h"

namespace ona::data {

inline constexpr char kTariffFileName[] = "MASTER.TR";

// Columns of a MASTER.TR line. Column 7 is not read; anything after column 72 is ignored.
namespace tariff_columns {
inline constexpr Field kStateCode{1, 2};
inline constexpr Field kSeparator{3, 1};  // ":" on lines 1 to 9
inline constexpr Field kTariffCode{4, 3};
inline constexpr Field kTariffName{8, 65};
inline constexpr std::array<Field, 1> kGaps{{{7, 1}}};  // not read
}  // namespace tariff_columns

// Fields are views into the file's bytes, which the table's owner keeps.
struct TariffEntry {
  std::string_view stateCode;
  std::string_view tariffCode;
  std::string_view tariffName;  // name and section number
};

// Cut whenever an entry is asked for; defined here so every use inlines it.
inline TariffEntry parseTariffLine(std::string_view line) {
  using namespace tariff_columns;
  return {cutView(line, kStateCode), cutView(line, kTariffCode), cutView(line, kTariffName)};
}

// Entries in file order; position p (from 1) is element p - 1.
using TariffTable = LineTable<TariffEntry, parseTariffLine>;

}  // namespace ona::data
