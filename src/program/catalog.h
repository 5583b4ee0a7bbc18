// What the program knows once its data files are loaded: the tables, the lookups and
// their indexes, and the report templates. Built once by loadCatalog and never changed
// after, so one catalog is shared read-only by a whole interactive run, a command and
// every thread of the web view.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "data/reference_data.h"
#include "format/templates.h"
#include "lookup/lookup.h"
#include "platform/files.h"

namespace ona::program {

struct Catalog {
  data::ReferenceData data;
  lookup::Lookups lookups;
  format::Templates templates;
};

// Strips `companyName` of leading and trailing blanks.
void stripCompanyName(std::string& companyName);

// What a catalog is loaded for. The tables alone, for the commands that list them as
// they stand (find and list, which never look a code up): the lookups are left empty,
// unbuilt, and so is each table the command does not list, so nothing that looks a code
// up, or reads a table left out, may be given such a catalog. Both masters are loaded
// and checked whatever is kept (data::KeptTables).
enum class CatalogUse { kEverything, kServiceTable, kTariffTable, kNoTable };

// Loads and checks the data files of `directory` as start-up does and builds what is
// known of them; draws nothing. The company name is stripped of its blanks, as every
// screen and report shows it. A file that fails throws data::LoadFailure.
std::shared_ptr<const Catalog> loadCatalog(platform::Files& files,
                                           const std::filesystem::path& directory,
                                           CatalogUse use = CatalogUse::kEverything);

}  // namespace ona::program
