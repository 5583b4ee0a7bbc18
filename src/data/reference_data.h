// The tables and header loaded at start-up, and their loading with its format checks.
#pragma once

#include <memory>
#include <string>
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

// Start-up loading failed: the program is to end with this exit status (1: a file failed
// its format check; 2: a file is missing, unreadable or empty) and this text for
// standard error once the terminal has been restored: the fatal screen's lines, or one
// line. Thrown by loadReferenceData and caught by the top-level loop.
struct LoadFailure {
  int status;
  std::string message;
  // For a failed format check, what a program without the fatal screen says instead:
  // the file, the line the check failed on (as an editor counts lines) and why.
  std::string file;
  long line = 0;
  std::string reason;
};

// The failure as one line for standard error: "ona-tariff: MASTER.TR:8: no ':' in column 3:
// ..." for a failed format check, the message for any other.
std::string oneLine(const LoadFailure& failure);

// Loads MASTER.TR, MASTER.SVC and the first line of DETAIL.TR from the platform's
// directory. A failed format check shows the fatal screen and throws LoadFailure; so does a
// file that is missing, unreadable or empty, with one line for standard error.
ReferenceData loadReferenceData(platform::Platform& platform);

// Where a format check failed, and why, as LoadFailure gives them.
struct FormatFault {
  long line = 0;
  std::string reason;
};

// The fatal screen for a file that failed its format check; throws LoadFailure.
[[noreturn]] void formatFailure(platform::Console& console, DataFile file, FormatFault fault);

}  // namespace ona::data
