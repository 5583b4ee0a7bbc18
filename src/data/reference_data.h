// The tables and header loaded at start-up, and their loading with its format checks.
#pragma once

#include <memory>
#include <vector>
#include "data/detail_file.h"
#include "data/service_table.h"
#include "data/tariff_table.h"

#include "platform/platform.h"
#include "platform/text_file.h"

namespace ona::data {

struct ReferenceData {
  TariffTable tariffs;
  ServiceTable services;
  DetailHeader header;
  // The master files' bytes, which the tables' fields are views into.
  std::vector<std::shared_ptr<const platform::FileBytes>> fileBytes;
};

enum class DataFile { kTariffMaster, kServiceMaster, kDetail };

// Loads MASTER.TR, MASTER.SVC and the first line of DETAIL.TR from the platform's
// directory. A failed format check shows the fatal screen and ends the program; a file
// that is missing, unreadable or empty ends it with one line on standard error.
ReferenceData loadReferenceData(platform::Platform& platform);

// The fatal screen for a file that failed its format check; ends the program.
[[noreturn]] void formatFailure(platform::Console& console, DataFile file);

}  // namespace ona::data
