// import's reading of the five tables: company.csv, states.csv, tariffs.csv,
// services.csv and references.csv, the input's five parts split at "\xff\xfe"
// (fuzz_support.h), imported into an empty data directory in memory. Either every fault
// is named at a place of a table ("services.csv:LINE:COLUMN: error: ...") and nothing is
// written, or the files written load as start-up loads them, export to tables the export
// takes whole, and those tables import again to the same bytes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exports/failure.h"
#include "exports/import_tables.h"
#include "fuzz_support.h"
#include "program/catalog.h"
#include "support/memory_files.h"

namespace {

using namespace ona;

constexpr std::array<const char*, 3> kWritten = {"MASTER.TR", "MASTER.SVC", "DETAIL.TR"};

// Whether a fault's line names a table, a line and a column of it, from 1.
bool atTablePlace(const std::string& fault) {
  for (const exports::TableForm& form : exports::tableForms()) {
    const std::string name = std::string(form.fileName) + ":";
    if (fault.rfind(name, 0) != 0) continue;
    std::size_t at = name.size();
    for (int number = 0; number < 2; ++number) {
      const std::size_t digits = at;
      while (at < fault.size() && fault[at] >= '0' && fault[at] <= '9') ++at;
      if (at == digits || fault[digits] == '0' || at >= fault.size() || fault[at] != ':') {
        return false;
      }
      ++at;
    }
    return fault.compare(at, 8, " error: ") == 0 && fault.size() > at + 8;
  }
  return false;
}

std::vector<std::string> written(platform::MemoryFiles& files, const std::filesystem::path& dir) {
  std::vector<std::string> bytes;
  for (const char* name : kWritten) bytes.push_back(files.contents(dir / name));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::splitInput(data, size, exports::kDataTables);
  platform::MemoryFiles files;
  const std::filesystem::path in = "/in";
  const std::filesystem::path release = "/data";
  files.makeDirectory(in);
  files.makeDirectory(release);
  for (std::size_t i = 0; i < exports::kDataTables; ++i) {
    files.writeFile(in / exports::tableForms()[i].fileName, parts[i]);
  }

  const exports::ImportOutcome outcome = exports::importTables(files, in, release);
  if (!outcome.faults.empty()) {
    for (const std::string& fault : outcome.faults) {
      if (!atTablePlace(fault)) __builtin_trap();
    }
    if (!files.list(release).empty() || outcome.published) __builtin_trap();
    return 0;
  }
  if (!outcome.published) __builtin_trap();
  try {
    program::loadCatalog(files, release);
  } catch (...) {
    __builtin_trap();  // a release import wrote that the program does not start on
  }
  const std::filesystem::path tables = "/tables";
  const std::filesystem::path again = "/again";
  files.makeDirectory(tables);
  files.makeDirectory(again);
  if (!exports::exportTables(files, release, tables).empty()) __builtin_trap();
  const exports::ImportOutcome second = exports::importTables(files, tables, again);
  if (!second.faults.empty()) __builtin_trap();
  if (written(files, again) != written(files, release)) __builtin_trap();
  return 0;
}
