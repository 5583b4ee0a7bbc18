// diff: both releases loaded as start-up loads them, compared (exports/release_diff.h),
// and the changes written on standard output in the form asked for.
#include <memory>
#include <optional>

#include "cli/command.h"
#include "cli/failure.h"
#include "data/reference_data.h"
#include "exports/release_diff.h"
#include "exports/release_diff_forms.h"
#include "platform/report_output.h"
#include "program/catalog.h"

namespace ona::cli {
namespace {

// The release in `directory` loaded by the rules of start-up, as every command loads
// one; when it cannot be, the reason as the other commands give it, then which release
// it is, added to `problems`.
std::shared_ptr<const program::Catalog> loadRelease(platform::Files& files,
                                                    const std::filesystem::path& directory,
                                                    const std::string& named,
                                                    std::string& problems) {
  try {
    return program::loadCatalog(files, directory);
  } catch (const data::LoadFailure& failure) {
    if (!problems.empty()) problems += '\n';
    problems += data::oneLine(failure) + "\nona-tariff: diff: the release in " + named +
                (failure.failedCheck ? " fails the start-up checks" : " cannot be loaded");
    return nullptr;
  }
}

}  // namespace

int runDiff(platform::Files& files, const std::filesystem::path& directory, const Command& command,
            std::ostream& out) {
  const std::string& typed = command.operands.front();
  const std::filesystem::path olderDirectory = directory / typed;
  std::string problems;
  const auto older = loadRelease(files, olderDirectory, typed, problems);
  const auto newer = loadRelease(files, directory, directory.string(), problems);
  if (!older || !newer) throw Failure{kStatusTrouble, problems};

  const exports::ReleaseDiff diff =
      exports::diffReleases({files, olderDirectory, *older}, {files, directory, *newer});
  platform::StreamOutput output(out, "standard output");
  try {
    output.write(exports::diffForm(diff, command.format));
    output.commit();
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
  return diff.changes.empty() ? kStatusFine : kStatusFound;
}

}  // namespace ona::cli
