// --format xlsx: each form's workbook unpacked with Debian's unzip, its sheet read back
// and compared cell for cell with the csv form of the same command, with each cell's
// type: codes and names text (tariff 001 stays 001, a name that begins with "=" is text,
// never a formula), the slot and the counts numbers; the header row frozen, every column
// as wide as its text, and a terminal refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "cli/cli_fixtures.h"
#include "format/csv_reader.h"
#include "support/memory_files.h"

namespace ona::testing {
namespace {

using platform::MemoryFiles;

// A cell as the sheet holds it.
struct Cell {
  std::string text;
  bool number = false;
  bool operator==(const Cell&) const = default;
};
using Sheet = std::vector<std::vector<Cell>>;

// One member of the workbook, as `unzip -p` gives it.
std::string unzipped(const std::string& workbook, const std::string& member) {
  TempDir scratch;
  scratch.write("book.xlsx", workbook);
  const std::string command =
      "unzip -p '" + (scratch.path() / "book.xlsx").string() + "' '" + member + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run unzip");
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, got);
  }
  if (pclose(pipe) != 0) throw std::runtime_error("unzip failed on " + member);
  return out;
}

std::string unescaped(std::string text) {
  for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += c.size()) {
      text.replace(at, entity.size(), c);
    }
  }
  return text;
}

// The column (from 0) of a cell reference such as "AB12".
std::size_t columnOf(const std::string& reference) {
  std::size_t column = 0;
  for (const char c : reference) {
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
  }
  return column - 1;
}

// The cells of the sheet, row by row; a cell not written is an empty text. Only the
// two kinds of cell the writer makes are read: inline strings and numbers, and a cell of
// any other kind (a formula, a shared string, a boolean) fails the test.
Sheet sheetCells(const std::string& xml) {
  Sheet sheet;
  const std::regex row("<row r=\"([0-9]+)\"[^>]*>(.*?)</row>");
  const std::regex cell("<c r=\"([A-Z]+)[0-9]+\"([^>]*)>(.*?)</c>");
  const std::regex inlineText("^<is><t(?: xml:space=\"preserve\")?>(.*)</t></is>$");
  const std::regex number("^<v>([-0-9.]+)</v>$");
  for (auto r = std::sregex_iterator(xml.begin(), xml.end(), row); r != std::sregex_iterator();
       ++r) {
    const auto index = std::stoul((*r)[1].str());
    sheet.resize(index);
    std::vector<Cell>& cells = sheet[index - 1];
    const std::string content = (*r)[2].str();
    for (auto c = std::sregex_iterator(content.begin(), content.end(), cell);
         c != std::sregex_iterator(); ++c) {
      const std::size_t column = columnOf((*c)[1].str());
      cells.resize(std::max(cells.size(), column + 1));
      const std::string attributes = (*c)[2].str();
      const std::string inner = (*c)[3].str();
      std::smatch found;
      if (attributes.find("t=\"inlineStr\"") != std::string::npos &&
          std::regex_match(inner, found, inlineText)) {
        cells[column] = {unescaped(found[1].str()), false};
      } else if (attributes.find("t=") == std::string::npos &&
                 std::regex_match(inner, found, number)) {
        cells[column] = {found[1].str(), true};
      } else {
        ADD_FAILURE() << "a cell of another kind: " << (*c)[0].str();
      }
    }
  }
  return sheet;
}

// The csv form's cells with the types the sheet is to give them.
Sheet csvCells(const std::string& csv, const std::function<bool(std::size_t)>& numeric) {
  Sheet sheet;
  format::CsvParser parser([&](std::vector<format::CsvField>& fields) {
    std::vector<Cell>& cells = sheet.emplace_back();
    for (std::size_t column = 0; column < fields.size(); ++column) {
      const bool isNumber = sheet.size() > 1 && numeric(column) && !fields[column].text.empty();
      cells.push_back({fields[column].text, isNumber});
    }
    while (!cells.empty() && cells.back().text.empty()) cells.pop_back();
  });
  parser.feed(csv);
  parser.end();
  EXPECT_FALSE(parser.fault());
  return sheet;
}

// The damaged set, and a product name a spreadsheet would take for a formula.
void writeAwkwardSet(const DataDir& dir) {
  writeDataSet(dir, DataSet::kDamaged);
  dir.writeLines("MASTER.SVC",
                 {serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"),
                  serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "=SUM(A1:A9)")});
  dir.write("INTRO", "Welcome\r\n");
}

TEST(XlsxForms, EachSheetHoldsTheCsvFormCellForCell) {
  struct Form {
    std::vector<std::string> command;
    std::function<bool(std::size_t)> numeric;
  };
  const auto slot = [](std::size_t column) { return column == 6; };
  const auto counts = [](std::size_t column) { return column >= 2; };
  const std::vector<Form> forms = {
      {{"report", "service", "1010"}, slot},
      {{"report", "state", "PA"}, slot},
      {{"report", "service-in-state", "NY", "1010"}, slot},
      {{"report", "all"}, slot},
      {{"report", "coverage"}, counts},
  };
  for (const DataSet data : {DataSet::kSample, DataSet::kDamaged}) {
    MemoryFiles files;
    MemoryDir dir(files, "/data");
    if (data == DataSet::kSample) {
      writeDataSet(dir, data);
    } else {
      writeAwkwardSet(dir);
    }
    for (const Form& form : forms) {
      SCOPED_TRACE(form.command[1]);
      std::vector<std::string> args = {"-C", "/data"};
      args.insert(args.end(), form.command.begin(), form.command.end());
      std::vector<std::string> csvArgs = args;
      csvArgs.insert(csvArgs.end(), {"--format", "csv"});
      const CommandRun csv = runCommandLine(files, csvArgs);
      ASSERT_EQ(csv.status, 0) << csv.err;
      args.insert(args.end(), {"--format", "xlsx", "-o", "OUT.xlsx"});
      const CommandRun xlsx = runCommandLine(files, args);
      ASSERT_EQ(xlsx.status, 0) << xlsx.err;
      EXPECT_EQ(xlsx.out + xlsx.err, "");
      const std::string workbook = dir.read("OUT.xlsx");
      const std::string xml = unzipped(workbook, "xl/worksheets/sheet1.xml");
      const Sheet expected = csvCells(csv.out, form.numeric);
      EXPECT_EQ(sheetCells(xml), expected);
      // The header row frozen, in bold; no column narrower than its longest text.
      EXPECT_NE(xml.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                         "state=\"frozen\"/>"),
                std::string::npos);
      EXPECT_NE(xml.find("<c r=\"A1\" s=\"1\" t=\"inlineStr\">"), std::string::npos);
      std::vector<std::size_t> longest;
      for (const auto& row : expected) {
        longest.resize(std::max(longest.size(), row.size()), 0);
        for (std::size_t column = 0; column < row.size(); ++column) {
          const std::string& text = row[column].text;
          const auto characters = static_cast<std::size_t>(
              std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
          longest[column] = std::max(longest[column], characters);
        }
      }
      const std::regex width("<col min=\"([0-9]+)\" max=\"[0-9]+\" width=\"([0-9.]+)\"");
      std::size_t widths = 0;
      for (auto w = std::sregex_iterator(xml.begin(), xml.end(), width);
           w != std::sregex_iterator(); ++w, ++widths) {
        const std::size_t column = std::stoul((*w)[1].str()) - 1;
        ASSERT_LT(column, longest.size());
        EXPECT_GE(std::stod((*w)[2].str()),
                  static_cast<double>(std::min<std::size_t>(longest[column], 68)))
            << "column " << column;
      }
      EXPECT_EQ(widths, longest.size());
    }
  }
}

// The awkward cells themselves: a tariff code with its zeros, a name beginning with "=",
// a name with a comma, double quotes and a code page 437 letter.
TEST(XlsxForms, CodesAndFormulaLikeNamesStayText) {
  MemoryFiles files;
  MemoryDir dir(files, "/data");
  writeAwkwardSet(dir);
  const CommandRun run = runCommandLine(
      files, {"-C", "/data", "report", "state", "PA", "--format", "xlsx", "-o", "PA.xlsx"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Sheet sheet = sheetCells(unzipped(dir.read("PA.xlsx"), "xl/worksheets/sheet1.xml"));
  ASSERT_GE(sheet.size(), 2u);
  EXPECT_EQ(sheet[1], (std::vector<Cell>{{"PA", false},
                                         {"Pennsylvania", false},
                                         {"1010", false},
                                         {"Circuit Sw Line BSA", false},
                                         {"ShoreLine Basic", false},
                                         {"yes", false},
                                         {"1", true},
                                         {"003", false},
                                         {"PA Tariff, \"Three\" Caf\xC3\xA9 Sec. 3", false},
                                         {"PA", false},
                                         {"yes", false}}));
  const CommandRun coverage = runCommandLine(
      files, {"-C", "/data", "report", "coverage", "--format", "xlsx", "-o", "COVERAGE.xlsx"});
  ASSERT_EQ(coverage.status, 0) << coverage.err;
  const Sheet counts = sheetCells(unzipped(dir.read("COVERAGE.xlsx"), "xl/worksheets/sheet1.xml"));
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[2],
            (std::vector<Cell>{
                {"2020", false}, {"=SUM(A1:A9)", false}, {"0", true}, {"0", true}, {"0", true}}));
}

// diff's sheet: the csv form's records, the position a number.
TEST(XlsxForms, TheDiffSheetHoldsItsCsvForm) {
  MemoryFiles files;
  MemoryDir older(files, "/older");
  writeDataSet(older, DataSet::kSample);
  MemoryDir dir(files, "/data");
  writeAwkwardSet(dir);
  const CommandRun csv =
      runCommandLine(files, {"-C", "/data", "diff", "--format", "csv", "/older"});
  ASSERT_EQ(csv.status, 1) << csv.err;
  const CommandRun xlsx =
      runCommandLine(files, {"-C", "/data", "diff", "--format", "xlsx", "/older"});
  ASSERT_EQ(xlsx.status, 1) << xlsx.err;
  const Sheet expected = csvCells(csv.out, [](std::size_t column) { return column == 4; });
  ASSERT_GT(expected.size(), 2u);
  EXPECT_EQ(sheetCells(unzipped(xlsx.out, "xl/worksheets/sheet1.xml")), expected);
}

TEST(XlsxForms, NotWrittenOnATerminal) {
  MemoryFiles files;
  MemoryDir dir(files, "/data");
  writeDataSet(dir, DataSet::kSample);
  const std::vector<const char*> argv = {"-C", "/data", "report", "all", "--format", "xlsx"};
  std::ostringstream out;
  std::ostringstream err;
  const auto parsed = cli::parseCommandLine(argv, files, out, err);
  const auto& invocation = std::get<cli::Invocation>(parsed);
  ASSERT_TRUE(invocation.command);
  const int status =
      cli::runCommand(files, invocation.directory, *invocation.command, out, err, true);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "ona-tariff: --format xlsx is not written on a terminal: send it to a file\n");
}

}  // namespace
}  // namespace ona::testing
