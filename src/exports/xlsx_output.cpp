/*
 * Takes CSV text in pieces, parses it into rows and writes them to a workbook in a scratch file,
 * then copies that file to the next output. write feeds the parser, which hands rows to addRow;
 * addRow writes the cells and keeps the widest text of each column. finish sets what depends on
 * all the rows, closes the workbook and copies it, so nothing reaches the next output before then.
 * write must not follow finish, which releases the workbook that addRow uses.
 */
#include "exports/xlsx_output.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "exports/failure.h"
#include "platform/text_file.h"

namespace ona::exports {
namespace {

constexpr const char* kSheetName = "the spreadsheet";
// Wide enough for the longest names of the data, and no wider.
constexpr double kMaxWidth = 70;
constexpr std::size_t kPiece = std::size_t{1} << 18;
constexpr time_t kMadeAt = 315532800;  // 1980-01-01T00:00:00Z

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so an accented letter stored
// in two bytes adds one to the column's width.
std::size_t characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A count as the CSV writes it: digits, perhaps after a minus.
bool isCount(std::string_view text) {
  const std::string_view digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  // A double holds any whole number of up to 15 digits exactly; a longer one, or a lone minus,
  // fails the test and stays text.
  return !digits.empty() && digits.size() <= 15 &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

[[noreturn]] void failed(lxw_error error) {
  throw platform::FileError(kSheetName, "write", lxw_strerror(error));
}

}  // namespace

// The workbook and its scratch file, removed with it.
struct XlsxOutput::Workbook {
  Workbook() {
    const std::filesystem::path directory = std::filesystem::temp_directory_path();
    std::string pattern = (directory / "ona-tariff-XXXXXX").string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) throw platform::FileError(kSheetName, "create", std::strerror(errno));
    close(descriptor);
    path = pattern;
    scratch = directory.string();
    lxw_workbook_options options{};
    // Rows go to a temporary file as they are written instead of staying in memory, so cells must
    // come in row order, as addRow gives them.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratch.data();
    options.use_zip64 = LXW_TRUE;
    book = workbook_new_opt(path.c_str(), &options);
    if (book == nullptr) {
      std::filesystem::remove(path);
      throw platform::FileError(kSheetName, "create", "libxlsxwriter made no workbook");
    }
    // A fixed time of making, that of the archive's entries, so that the same table
    // always makes the same bytes.
    lxw_doc_properties properties{};
    properties.created = kMadeAt;
    workbook_set_properties(book, &properties);
    sheet = workbook_add_worksheet(book, nullptr);
    bold = workbook_add_format(book);
    format_set_bold(bold);
  }
  ~Workbook() {
    // book is still set only when finish did not get as far as closing it, for instance after an
    // exception; workbook_close is also what frees it.
    if (book != nullptr) workbook_close(book);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  std::filesystem::path path;
  std::string scratch;
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* bold = nullptr;
};

XlsxOutput::XlsxOutput(platform::ReportOutput& next, std::function<bool(std::size_t)> numeric)
    : next_(next),
      numeric_(std::move(numeric)),
      workbook_(std::make_unique<Workbook>()),
      parser_([this](std::vector<format::CsvField>& fields) { addRow(fields); }) {}

XlsxOutput::~XlsxOutput() = default;

void XlsxOutput::write(std::string_view text) { parser_.feed(text); }

void XlsxOutput::addRow(std::vector<format::CsvField>& fields) {
  // row_ counts from 0 and the header takes row 0, so a limit of 1048576 rows leaves room for
  // 1048575 records.
  if (row_ >= LXW_ROW_MAX) {
    throw Failure{kStatusTrouble, "ona-tariff: a spreadsheet holds at most " +
                                      std::to_string(LXW_ROW_MAX) +
                                      " rows: this one needs more (the csv form has no limit)"};
  }
  if (widths_.size() < fields.size()) widths_.resize(fields.size(), 0);
  for (std::size_t column = 0; column < fields.size(); ++column) {
    const std::string& text = fields[column].text;
    widths_[column] = std::max(widths_[column], characters(text));
    const auto col = static_cast<lxw_col_t>(column);
    lxw_error error = LXW_NO_ERROR;
    if (row_ == 0) {
      error = worksheet_write_string(workbook_->sheet, row_, col, text.c_str(), workbook_->bold);
    } else if (text.empty()) {
      continue;
    } else if (numeric_(column) && isCount(text)) {
      error = worksheet_write_number(workbook_->sheet, row_, col,
                                     std::strtod(text.c_str(), nullptr), nullptr);
    } else {
      error = worksheet_write_string(workbook_->sheet, row_, col, text.c_str(), nullptr);
    }
    if (error != LXW_NO_ERROR) failed(error);
  }
  ++row_;
}

void XlsxOutput::finish() {
  if (!workbook_) return;  // finished already
  parser_.end();
  for (std::size_t column = 0; column < widths_.size(); ++column) {
    // Two characters of margin: a longest text of 4 gives a width of 6, one of 68 or more gives
    // 70.
    const double width = std::min(kMaxWidth, static_cast<double>(widths_[column]) + 2);
    const auto col = static_cast<lxw_col_t>(column);
    worksheet_set_column(workbook_->sheet, col, col, width, nullptr);
  }
  worksheet_freeze_panes(workbook_->sheet, 1, 0);
  lxw_workbook* book = workbook_->book;
  // Cleared before closing because workbook_close frees the book even when it fails; the
  // destructor would otherwise close it a second time.
  workbook_->book = nullptr;
  if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR) failed(error);
  std::ifstream in(workbook_->path, std::ios::binary);
  std::string piece(kPiece, '\0');
  while (in) {
    // The last read usually falls short and sets the stream's fail state, so gcount, not the
    // state, tells how many bytes to pass on.
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    next_.write(std::string_view(piece.data(), got));
  }
  if (in.bad()) throw platform::FileError(kSheetName, "read", std::strerror(errno));
  workbook_.reset();
}

}  // namespace ona::exports
