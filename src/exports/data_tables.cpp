/*
 * Holds the column layout of the CSV tables and sorts the check's findings for the export. Each
 * width comes from the data file field that the column maps to, so a changed field width reaches
 * the import's cell checks through tableForm().
 */
#include "exports/data_tables.h"

#include "data/detail_file.h"
#include "data/service_table.h"
#include "data/tariff_table.h"

namespace ona::exports {
namespace {

// The fields of each record kind, where the tables' columns go in the data files.
namespace tariff = data::tariff_columns;
namespace service = data::service_columns;
namespace header = data::header_columns;
namespace area = data::area_columns;
namespace tref = data::tariff_ref_columns;

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold references into it,
// as TableReader does. Entries follow the order of DataTable; columns follow the order in which
// the export passes fields and the import asks for cells by number.
const std::array<TableForm, kDataTables>& tableForms() {
  static const std::array<TableForm, kDataTables> forms = {{
      {"company.csv",
       {{"holding", CellRule::kText, header::kHoldingCompanyName.width},
        {"operating", CellRule::kText, header::kCompanyName.width},
        {"statusDate", CellRule::kText, header::kStatusDate.width}}},
      {"states.csv",
       {{"state", CellRule::kState, area::kStateCode.width},
        {"name", CellRule::kText, area::kAreaName.width}}},
      {"tariffs.csv",
       {{"state", CellRule::kState, tariff::kStateCode.width},
        {"tariff", CellRule::kDigits, tariff::kTariffCode.width},
        {"name", CellRule::kText, tariff::kTariffName.width}}},
      {"services.csv",
       {{"service", CellRule::kDigits, service::kServiceCode.width},
        {"genericName", CellRule::kText, service::kGenericName.width},
        {"classification", CellRule::kText, service::kClassification.width},
        {"scope", CellRule::kScope, service::kScope.width},
        {"productName", CellRule::kText, service::kProductName.width}}},
      {"references.csv",
       {{"state", CellRule::kState, area::kStateCode.width},
        {"service", CellRule::kDigits, tref::kServiceCode.width},
        {"slot1", CellRule::kSlot, tref::kSlots[0].width},
        {"slot2", CellRule::kSlot, tref::kSlots[1].width},
        {"slot3", CellRule::kSlot, tref::kSlots[2].width},
        {"slot4", CellRule::kSlot, tref::kSlots[3].width}}},
  }};
  return forms;
}

// The enumerator is the index: kTariffs is 2, the third entry, tariffs.csv.
const TableForm& tableForm(DataTable table) {
  return tableForms()[static_cast<std::size_t>(table)];
}

bool tablesCannotHold(check::Kind kind) {
  switch (kind) {
    case check::Kind::kPassedOver:
    case check::Kind::kEndsBlock:
    case check::Kind::kTagCase:
    case check::Kind::kBeforeFirstArea:
    case check::Kind::kEndMark:
      return true;
    // A kind not listed above does not stop an export, so a new one that loses lines needs its own
    // case.
    default:
      return false;
  }
}

}  // namespace ona::exports
