// The CSV form of a table made into a spreadsheet file (.xlsx, written with libxlsxwriter)
// as the form is written: one sheet, the same header row and rows as the CSV, every cell
// a text cell (so that tariff 001 stays 001 and a name that begins with "=" is never a
// formula) but those of the columns that hold counts, which are numbers; each column as
// wide as its longest text, the header row in bold and frozen. The sheet's rows go to a
// private scratch file as they come (libxlsxwriter's constant-memory mode), and the
// finished workbook is written on to the next output, in pieces.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "format/csv_reader.h"
#include "platform/report_output.h"

namespace ona::exports {

inline constexpr char kXlsxContentType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

class XlsxOutput final : public platform::ReportOutput {
 public:
  // `numeric(column)`: the column (from 0) holds counts.
  XlsxOutput(platform::ReportOutput& next, std::function<bool(std::size_t)> numeric);
  ~XlsxOutput() override;

  // The CSV's bytes. Throws Failure (status 2) past the rows a sheet can hold.
  void write(std::string_view text) override;
  void endLine() override { write("\r\n"); }
  // The workbook finished and written on the next output. Throws platform::FileError.
  void finish();
  // finish(), and the next output committed.
  void commit() override {
    finish();
    next_.commit();
  }

 private:
  struct Workbook;
  void addRow(std::vector<format::CsvField>& fields);

  platform::ReportOutput& next_;
  std::function<bool(std::size_t)> numeric_;
  std::unique_ptr<Workbook> workbook_;
  format::CsvParser parser_;
  std::vector<std::size_t> widths_;  // characters, of each column's longest text
  std::uint32_t row_ = 0;
};

}  // namespace ona::exports
