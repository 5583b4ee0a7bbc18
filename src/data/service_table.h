// MASTER.SVC and the service table: every ONA service under its 4-character code.
#pragma once

#include <array>
#include <string_view>

#include "data/fixed_columns.h"
#include "data/line_table.h"

namespace ona::data {

inline constexpr char kServiceFileName[] = "MASTER.SVC";

// Columns of a MASTER.SVC line. Columns 30, 34 and 36 are not read; anything after
// column 60 is ignored.
namespace service_columns {
inline constexpr Field kServiceCode{1, 4};
inline constexpr Field kSeparator{5, 1};  // ":" on lines 1 to 9
inline constexpr Field kGenericName{6, 24};
inline constexpr Field kClassification{31, 3};
inline constexpr Field kScope{35, 1};
inline constexpr Field kProductName{37, 24};
inline constexpr std::array<Field, 3> kGaps{{{30, 1}, {34, 1}, {36, 1}}};  // not read
}  // namespace service_columns

// Fields are views into the file's bytes, which the table's owner keeps.
struct ServiceEntry {
  std::string_view serviceCode;
  std::string_view genericName;
  std::string_view classification;
  std::string_view scope;  // national-or-regional flag, shown in the code list only
  std::string_view productName;
};

// Cut whenever an entry is asked for; defined here so every use inlines it.
inline ServiceEntry parseServiceLine(std::string_view line) {
  using namespace service_columns;
  return {cutView(line, kServiceCode), cutView(line, kGenericName), cutView(line, kClassification),
          cutView(line, kScope), cutView(line, kProductName)};
}

// Entries in file order; position p (from 1) is element p - 1.
using ServiceTable = LineTable<ServiceEntry, parseServiceLine>;

}  // namespace ona::data
