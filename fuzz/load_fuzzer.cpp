// Start-up loading of MASTER.TR, MASTER.SVC and DETAIL.TR from arbitrary bytes: it either
// loads, shows a fatal screen, or ends with a clear message; it never crashes or hangs. The
// lines of each file, as the line cursor and the master tables read them with the kernel
// in use, are those a reader a byte at a time finds.
#include <cstdint>
#include <string>
#include <vector>

#include "data/reference_data.h"
#include "fuzz_support.h"
#include "lookup/lookup.h"
#include "support/reference_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ona;
  const auto parts = fuzz::splitInput(data, size, 3);
  for (const std::string_view part : parts) {
    if (testing::cursorLines(part) != testing::referenceLines(part)) __builtin_trap();
  }
  fuzz::DataFiles files;
  files.write("MASTER.TR", parts[0]);
  files.write("MASTER.SVC", parts[1]);
  files.write("DETAIL.TR", parts[2]);
  try {
    const auto loaded = data::loadReferenceData(files.files, files.directory);
    // Each table holds the lines the line rules give for its file, one for one.
    const auto sameLines = [](const auto& table, std::string_view bytes) {
      const std::vector<std::string> lines = testing::referenceTexts(bytes);
      if (lines.size() != table.size()) return false;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (table.line(i) != lines[i]) return false;
      }
      return true;
    };
    if (!sameLines(loaded.tariffs, loaded.fileBytes[0].bytes) ||
        !sameLines(loaded.services, loaded.fileBytes[1].bytes)) {
      __builtin_trap();
    }
    const auto lookups = lookup::buildLookups(loaded);
    if (!loaded.tariffs.empty()) {
      const data::TariffEntry first = loaded.tariffs[0];
      lookup::findStateTariff(lookups, first.stateCode, first.tariffCode);
    }
  } catch (const data::LoadFailure& failure) {
    if (failure.status != 1 && failure.status != 2) __builtin_trap();
  }
  return 0;
}
