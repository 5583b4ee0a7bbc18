#include "data/reference_data.h"

#include <string>
#include <utility>

#include "text/line_cursor.h"

namespace ona::data {
namespace {

constexpr std::size_t kCheckedLines = 9;
constexpr const char* kTerminates = "                   PROGRAM TERMINATES";

// Where a format check failed, and why.
struct FormatFault {
  long line = 0;
  std::string reason;
};

[[noreturn]] void cannotLoad(const std::string& what) {
  throw LoadFailure{2, "ona-tariff: " + what, {}, 0, {}, std::nullopt};
}

// Record i of the table (from 0) lacks its separator: where that is as an editor counts
// lines and columns. A line longer than 255 characters is read as several records, so
// a record that goes on straight from a full one of 255 is the same line, further on.
template <typename Table>
FormatFault separatorFault(const Table& table, std::size_t i, Field separator) {
  long line = 1;
  std::size_t before = 0;  // the line's columns before the record
  for (std::size_t j = 0; j < i; ++j) {
    const std::string_view record = table.line(j);
    if (record.size() == text::kMaxFileLine &&
        table.line(j + 1).data() == record.data() + record.size()) {
      before += record.size();
    } else {
      ++line;
      before = 0;
    }
  }
  std::string reason = "no ':' in column " + std::to_string(before + separator.column) + ": ";
  if (before == 0) {
    reason += "lines 1 to 9 must have one there";
  } else {
    reason +=
        "past 255 characters a line is read as a new one, and lines 1 to 9 as read "
        "must have one in column " +
        std::to_string(separator.column);
  }
  return {line, std::move(reason)};
}

// Reads a master file: one entry for every line, in file order, and the separator of
// lines 1 to 9 checked.
// A file that failed its format check: the fatal screen's text for standard error, and
// the one line a command gives.
[[noreturn]] void formatFailure(DataFile file, const char* name, FormatFault fault) {
  const FatalNotice notice = fatalNotice(file);
  throw LoadFailure{1,
                    notice.first + "\n" + notice.second + "\n\n" + notice.terminates,
                    name,
                    fault.line,
                    std::move(fault.reason),
                    file};
}

// The bytes that hold the first kCheckedLines lines of any text and all they depend on:
// each line takes at most 255 characters and a line end of two bytes, and whether a CR
// is a CR LF shows in the byte after it.
constexpr std::size_t kCheckedBytes = kCheckedLines * (text::kMaxFileLine + 2) + 1;

// `keep`: the table of every line; else only the lines the check reads are cut, and an
// empty table is given back once they pass.
template <typename Table>
Table loadMaster(platform::Files& files, const std::filesystem::path& directory,
                 ReferenceData& data, const char* fileName, Field separator, DataFile which,
                 bool keep) {
  platform::WholeFile file;
  try {
    file = platform::loadWholeFile(files, directory / fileName);
  } catch (const platform::FileError& error) {
    cannotLoad(error.what());
  }
  data.fileBytes.push_back(file);

  Table table(keep ? file.bytes : file.bytes.substr(0, kCheckedBytes));
  for (std::size_t i = 0; i < table.size() && i < kCheckedLines; ++i) {
    if (cutView(table.line(i), separator) != ":") {
      formatFailure(which, fileName, separatorFault(table, i, separator));
    }
  }
  if (table.empty()) cannotLoad(std::string(fileName) + " holds no lines");
  if (!keep) return Table();
  return table;
}

DetailHeader loadDetailHeader(platform::Files& files, const std::filesystem::path& directory) {
  try {
    platform::TextFileReader reader(files, directory / kDetailFileName, true);
    if (reader.atEnd()) cannotLoad(std::string(kDetailFileName) + " has no first line");
    const std::string line = reader.readLine();
    if (cutView(line, kTag) != kHeaderTag) {
      formatFailure(DataFile::kDetail, kDetailFileName,
                    {1, "not the company header: the first line must begin with COMP"});
    }
    return parseDetailHeader(line);
  } catch (const platform::FileError& error) {
    cannotLoad(error.what());
  }
}

}  // namespace

ReferenceData loadReferenceData(platform::Files& files, const std::filesystem::path& directory,
                                KeptTables kept) {
  ReferenceData data;
  data.tariffs =
      loadMaster<TariffTable>(files, directory, data, kTariffFileName, tariff_columns::kSeparator,
                              DataFile::kTariffMaster, kept.tariffs);
  data.services = loadMaster<ServiceTable>(files, directory, data, kServiceFileName,
                                           service_columns::kSeparator, DataFile::kServiceMaster,
                                           kept.services);
  data.header = loadDetailHeader(files, directory);
  return data;
}

std::string oneLine(const LoadFailure& failure) {
  if (failure.file.empty()) return failure.message;
  return "ona-tariff: " + failure.file + ":" + std::to_string(failure.line) + ": " + failure.reason;
}

FatalNotice fatalNotice(DataFile file) {
  switch (file) {
    case DataFile::kTariffMaster:
      return {" The first few lines of input file `MASTER.TR' has failed a nominal",
              " test for adherence to correct format; please correct.", kTerminates};
    case DataFile::kServiceMaster:
      return {" The first few lines of input file `MASTER.SVC' has failed a nominal",
              " test for adherence to correct format; please correct.", kTerminates};
    case DataFile::kDetail:
      break;
  }
  return {"     First line ofinput file `DETAIL.TR' has failed a nominal ",
          "     test for adherence to correct format; please correct.", kTerminates};
}

}  // namespace ona::data
