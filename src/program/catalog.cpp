/*
 * Loads the reference tables that the given use needs, trims the company name, then adds the
 * lookups and templates before the catalog is handed out as const.
 */
#include "program/catalog.h"

#include <utility>

namespace ona::program {
void stripCompanyName(std::string& companyName) {
  const auto last = companyName.find_last_not_of(' ');
  // A name of nothing but blanks is emptied here; the second erase then gets npos as its count,
  // which is harmless on an empty string.
  companyName.erase(last == std::string::npos ? 0 : last + 1);
  companyName.erase(0, companyName.find_first_not_of(' '));
}

std::shared_ptr<const Catalog> loadCatalog(platform::Files& files,
                                           const std::filesystem::path& directory, CatalogUse use) {
  auto catalog = std::make_shared<Catalog>();
  data::KeptTables kept;
  kept.tariffs = use == CatalogUse::kEverything || use == CatalogUse::kTariffTable;
  kept.services = use == CatalogUse::kEverything || use == CatalogUse::kServiceTable;
  catalog->data = data::loadReferenceData(files, directory, kept);
  stripCompanyName(catalog->data.header.companyName);
  if (use == CatalogUse::kEverything) catalog->lookups = lookup::buildLookups(catalog->data);
  catalog->templates = format::buildTemplates();
  return catalog;
}

}  // namespace ona::program
