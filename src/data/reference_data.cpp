#include "data/reference_data.h"

namespace ona::data {
namespace {

constexpr std::size_t kCheckedLines = 9;

[[noreturn]] void cannotLoad(const std::string& what) {
  throw LoadFailure{2, "ona-tariff: " + what};
}

// Reads a master file: one entry for every line, in file order, and the separator of
// lines 1 to 9 checked.
template <typename Table>
Table loadMaster(platform::Platform& platform, ReferenceData& data, const char* fileName,
                 Field separator, DataFile which) {
  std::shared_ptr<const platform::FileBytes> bytes;
  try {
    bytes = platform::readFile(platform.files, platform.directory / fileName);
  } catch (const platform::FileError& error) {
    cannotLoad(error.what());
  }
  data.fileBytes.push_back(bytes);

  Table table(bytes->view());
  for (std::size_t i = 0; i < table.size() && i < kCheckedLines; ++i) {
    if (cutView(table.line(i), separator) != ":") formatFailure(platform.console, which);
  }
  if (table.empty()) cannotLoad(std::string(fileName) + " holds no lines");
  return table;
}

DetailHeader loadDetailHeader(platform::Platform& platform) {
  try {
    platform::TextFileReader reader(platform.files, platform.directory / kDetailFileName, true);
    if (reader.atEnd()) cannotLoad(std::string(kDetailFileName) + " has no first line");
    const std::string line = reader.readLine();
    if (cutView(line, kTag) != kHeaderTag) formatFailure(platform.console, DataFile::kDetail);
    return parseDetailHeader(line);
  } catch (const platform::FileError& error) {
    cannotLoad(error.what());
  }
}

}  // namespace

ReferenceData loadReferenceData(platform::Platform& platform) {
  ReferenceData data;
  data.tariffs = loadMaster<TariffTable>(platform, data, kTariffFileName,
                                         tariff_columns::kSeparator, DataFile::kTariffMaster);
  data.services = loadMaster<ServiceTable>(platform, data, kServiceFileName,
                                           service_columns::kSeparator, DataFile::kServiceMaster);
  data.header = loadDetailHeader(platform);
  return data;
}

void formatFailure(platform::Console& console, DataFile file) {
  std::string first;
  std::string second = " test for adherence to correct format; please correct.";
  switch (file) {
    case DataFile::kTariffMaster:
      first = " The first few lines of input file `MASTER.TR' has failed a nominal";
      break;
    case DataFile::kServiceMaster:
      first = " The first few lines of input file `MASTER.SVC' has failed a nominal";
      break;
    case DataFile::kDetail:
      first = "     First line ofinput file `DETAIL.TR' has failed a nominal ";
      second = "     test for adherence to correct format; please correct.";
      break;
  }
  const std::string terminates = "                   PROGRAM TERMINATES";
  console.clearScreen();
  console.moveCursor(5);
  for (int i = 0; i < 3; ++i) console.beep();
  console.writeLine(first);
  console.writeLine(second);
  console.endLine();
  console.writeLine(terminates);
  console.pause(10);
  // The screen is left as it is; the message is written again to standard error so it
  // can still be read once the terminal has been restored.
  throw LoadFailure{1, first + "\n" + second + "\n\n" + terminates};
}

}  // namespace ona::data
