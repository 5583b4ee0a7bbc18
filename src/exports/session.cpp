#include "exports/session.h"

#include "data/reference_data.h"
#include "exports/failure.h"
#include "format/templates.h"
#include "select/lookup.h"

namespace ona::exports {
namespace {

// The interactive program's title screen strips the company name of its blanks for good,
// before any report can be chosen; the reports of a command show the name the same way.
void stripCompanyName(std::string& name) {
  name.erase(name.find_last_not_of(' ') + 1);
  name.erase(0, name.find_first_not_of(' '));
}

}  // namespace

Session::Session(platform::Files& files, const std::filesystem::path& directory)
    : shell_(console_, {}, directory, files),
      platform_{console_, printer_, shell_, files, directory} {
  try {
    auto data = data::loadReferenceData(platform_);
    stripCompanyName(data.header.companyName);
    auto lookups = select::buildLookups(data);
    program_.emplace(program::Program{
        platform_, std::move(data), std::move(lookups), format::buildTemplates(), {}});
  } catch (const data::LoadFailure& failure) {
    // A failed format check is trouble here: no report can be made from the files. It is
    // told in one line: the file, the line and why.
    throw Failure{kStatusTrouble, data::oneLine(failure)};
  }
}

Session::Session(platform::Files& files, const std::filesystem::path& directory,
                 const program::Program& loaded)
    : shell_(console_, {}, directory, files),
      platform_{console_, printer_, shell_, files, directory} {
  program_.emplace(program::Program{platform_, loaded.data, loaded.lookups, loaded.templates, {}});
}

data::DetailFile openDetailFile(program::Program& program) {
  try {
    return data::DetailFile(program.platform.files, program.platform.directory);
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
}

}  // namespace ona::exports
