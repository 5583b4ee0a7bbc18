// CsvReader splits a plain line where it stands and leaves every other line to the
// parser: whatever the mix of lines, it gives the records, lines, columns and fault that
// the parser gives when fed the text a byte at a time.
#include "format/csv_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/memory_files.h"

namespace ona::format {
namespace {

// A record as its fields' "line:column:text", a fault as "fault line:column: text".
std::vector<std::string> parsed(const std::string& text) {
  std::vector<std::string> out;
  CsvParser parser([&](std::vector<CsvField>& fields) {
    std::string record;
    for (const CsvField& field : fields) {
      record +=
          std::to_string(field.line) + ":" + std::to_string(field.column) + ":" + field.text + "|";
    }
    out.push_back(record);
  });
  for (const char c : text) parser.feed(std::string_view(&c, 1));
  parser.end();
  if (const auto& fault = parser.fault()) {
    out.push_back("fault " + std::to_string(fault->line) + ":" + std::to_string(fault->column) +
                  ": " + fault->text);
  }
  out.push_back("end at line " + std::to_string(parser.line()));
  return out;
}

std::vector<std::string> read(const std::string& text) {
  platform::MemoryFiles files;
  files.writeFile("/t.csv", text);
  std::unique_ptr<platform::ReadableFile> file;
  EXPECT_EQ(files.openForReading("/t.csv", file), 0);
  CsvReader reader(*file, "/t.csv");
  std::vector<std::string> out;
  std::vector<CsvCell> cells;
  while (reader.next(cells)) {
    std::string record;
    for (const CsvCell& cell : cells) {
      record += std::to_string(cell.line) + ":" + std::to_string(cell.column) + ":" +
                std::string(cell.text) + "|";
    }
    out.push_back(record);
  }
  if (const auto& fault = reader.fault()) {
    out.push_back("fault " + std::to_string(fault->line) + ":" + std::to_string(fault->column) +
                  ": " + fault->text);
  }
  out.push_back("end at line " + std::to_string(reader.line()));
  return out;
}

TEST(CsvReader, GivesWhatTheParserGives) {
  const std::vector<std::string> cases = {
      "",
      "a,b\r\n1,2\r\n",
      "\xEF\xBB\xBF"
      "a,b\r\n1,2",
      "a\n\r\nb\rc\r\n,\r\n\r\n",
      // a field after letters of two and three bytes: its column counts characters
      "h\r\nCaf\xC3\xA9,\xE2\x98\x83,x\r\n",
      "h\r\n\"one, \"\"two\"\"\",x\r\n\"line\r\nbreak\",y\r\nplain,z\r\n",
      "h\r\ntab\there,x\r\n",
      "h\r\nab\"c,d\r\nnext,line\r\n",
      "h\r\n\"open,x\r\nmore,y\r\n",
      "h\r\n\"done\"x,y\r\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read(text), parsed(text));
  }
}

// Random mixes of plain and quoted lines of every line end, long enough that lines and
// line ends (a CR here, its LF in the next piece) straddle the pieces the file is read in.
TEST(CsvReader, GivesWhatTheParserGivesOfLongRandomText) {
  std::mt19937 random(20261225);
  const std::vector<std::string> pieces = {"a",    "bc",         ",",       "\r\n",      "\n",
                                           "\r",   "\"q\"",      "\"x,y\"", "\"\"\"\"",  "\xC3\xA9",
                                           "word", "\"a\r\nb\"", " ",       "1234567890"};
  for (int round = 0; round < 6; ++round) {
    std::string text;
    while (text.size() < 200000) {
      // Mostly plain lines, now and then a line of the other pieces.
      if (random() % 4 != 0) {
        text += "NY,1010,001,002,,\r\n";
      } else {
        for (int i = 0; i < 6; ++i) text += pieces[random() % pieces.size()];
      }
    }
    // A quote out of place, now and then: the fault after the records before it.
    if (round % 2 == 1) text.insert(text.size() / 2 + 3, "x\"");
    const std::vector<std::string> expected = parsed(text);
    const std::vector<std::string> got = read(text);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "record " << i;
  }
}

}  // namespace
}  // namespace ona::format
