// `import`: the five CSV tables of a directory (data_tables.h) checked cell by cell and
// written as the three data files of a release, in fixed columns.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "exports/data_tables.h"
#include "exports/release_files.h"
#include "platform/files.h"

namespace ona::exports {

// The fault of one cell, as its message's text ("service \"10A0\" is not 4 digits"), or
// nothing; `cp437` gets the cell as the data file holds it.
std::optional<std::string> cellFault(const TableColumn& column, std::string_view utf8,
                                     std::string& cp437);

struct ImportOutcome {
  // "services.csv:LINE:COLUMN: error: text" for each fault, in the order of the files
  // and, in each, of the cells. When there is any, nothing was written.
  std::vector<std::string> faults;
  // Once the release is in place: how to put the earlier one back.
  std::optional<Published> published;
};

// How references.csv's rows are read: a row of the usual shape recognised whole where it
// stands and its line made at once, every other row cell by cell (as import does); or
// every row cell by cell, the way a test compares the first with.
enum class ImportWay { kUsualRowsAtOnce, kRowByRow };

// Reads the five tables of `inDirectory`, checks every cell and, when all are right,
// publishes MASTER.TR, MASTER.SVC and DETAIL.TR in `directory` as one release
// (release_files.h), the earlier files kept as NAME.bak. INTRO is left alone. Throws
// Failure (status 2) for a table that cannot be read and files that cannot be written.
ImportOutcome importTables(platform::Files& files, const std::filesystem::path& inDirectory,
                           const std::filesystem::path& directory,
                           ImportWay way = ImportWay::kUsualRowsAtOnce);

// The check of the release just published in `directory`, as `check` makes it: the
// masters mapped as they stand in place (start-up's way of reading them, without a copy
// into fresh memory), DETAIL.TR and INTRO read as the check reads them.
check::Findings checkImported(platform::Files& files, const std::filesystem::path& directory);

}  // namespace ona::exports
