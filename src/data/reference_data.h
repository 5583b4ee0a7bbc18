// The tables and header loaded at start-up, and their loading with its format checks.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "data/detail_file.h"
#include "data/service_table.h"
#include "data/tariff_table.h"

#include "platform/files.h"
#include "platform/text_file.h"

namespace ona::data {

struct ReferenceData {
  TariffTable tariffs;
  ServiceTable services;
  DetailHeader header;
  // The master files' bytes (mapped or read), which the tables' fields are views into.
  std::vector<platform::WholeFile> fileBytes;
};

enum class DataFile { kTariffMaster, kServiceMaster, kDetail };

// Start-up loading failed. `status` is the interactive program's exit status (1: a file
// failed its format check; 2: a file is missing, unreadable or empty) and `message` its
// text for standard error once the terminal has been restored: the fatal screen's lines,
// or one line. A failed format check names its file (`failedCheck`) for the fatal
// screen, and says what a program without that screen says instead: the file, the line
// the check failed on (as an editor counts lines) and why. Thrown by loadReferenceData.
struct LoadFailure {
  int status;
  std::string message;
  std::string file;
  long line = 0;
  std::string reason;
  std::optional<DataFile> failedCheck;
};

// The failure as one line for standard error: "ona-tariff: MASTER.TR:8: no ':' in column 3:
// ..." for a failed format check, the message for any other.
std::string oneLine(const LoadFailure& failure);

// The master tables a load keeps. Both files are loaded and checked whichever are kept,
// so that a damaged one fails as at start-up; a table not kept is left empty, and of its
// file only the lines the check reads are cut into lines.
struct KeptTables {
  bool tariffs = true;
  bool services = true;
};

// Loads MASTER.TR, MASTER.SVC and the first line of DETAIL.TR from `directory`, checking
// their format as start-up does; draws nothing. What fails throws LoadFailure.
ReferenceData loadReferenceData(platform::Files& files, const std::filesystem::path& directory,
                                KeptTables kept = {});

// The lines of the fatal screen of a file that failed its format check: the two lines of
// the notice, then "PROGRAM TERMINATES".
struct FatalNotice {
  std::string first;
  std::string second;
  std::string terminates;
};
FatalNotice fatalNotice(DataFile file);

}  // namespace ona::data
