/*
 * Cuts a master file's line into its entry by fixed columns, as views into that line; a short line
 * gives empty or cut fields, not an error.
 */
#include "data/service_table.h"
#include "data/tariff_table.h"

namespace ona::data {

TariffEntry parseTariffLine(std::string_view line) {
  using namespace tariff_columns;
  return {cutView(line, kStateCode), cutView(line, kTariffCode), cutView(line, kTariffName)};
}

ServiceEntry parseServiceLine(std::string_view line) {
  using namespace service_columns;
  // Matched by position alone: two fields swapped here would still compile.
  return {cutView(line, kServiceCode), cutView(line, kGenericName), cutView(line, kClassification),
          cutView(line, kScope), cutView(line, kProductName)};
}

}  // namespace ona::data
