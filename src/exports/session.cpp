/*
 * Builds the context a command or page runs in, on a freshly loaded catalog or one already loaded,
 * and turns a failed load or a failed opening of DETAIL.TR into Failure with the trouble status.
 */
#include "exports/session.h"

#include "data/reference_data.h"
#include "exports/failure.h"
#include "format/templates.h"
#include "lookup/lookup.h"
#include "program/catalog.h"

namespace ona::exports {
Session::Session(platform::Files& files, const std::filesystem::path& directory,
                 program::CatalogUse use)
    : shell_(console_, {}, directory, files),
      platform_{console_, printer_, shell_, files, directory} {
  // program_ is optional so that it can be built here in the body, after the platform it is given,
  // where a LoadFailure can still be caught and reworded.
  try {
    program_.emplace(platform_, program::loadCatalog(files, directory, use));
  } catch (const data::LoadFailure& failure) {
    // A failed format check is trouble here: no report can be made from the files.
    throw Failure{kStatusTrouble, data::oneLine(failure)};
  }
}

Session::Session(platform::Files& files, const std::filesystem::path& directory,
                 const program::Program& loaded)
    : shell_(console_, {}, directory, files),
      platform_{console_, printer_, shell_, files, directory} {
  program_.emplace(platform_, loaded.catalog);
}

data::DetailFile openDetailFile(program::Program& program) {
  try {
    return data::DetailFile(program.platform.files, program.platform.directory);
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
}

}  // namespace ona::exports
