#include "data/service_table.h"
#include "data/tariff_table.h"

namespace ona::data {

TariffEntry parseTariffLine(std::string_view line) {
  using namespace tariff_columns;
  return {cut(line, kStateCode), cut(line, kTariffCode), cut(line, kTariffName)};
}

ServiceEntry parseServiceLine(std::string_view line) {
  using namespace service_columns;
  return {cut(line, kServiceCode), cut(line, kGenericName), cut(line, kClassification),
          cut(line, kScope), cut(line, kProductName)};
}

}  // namespace ona::data
