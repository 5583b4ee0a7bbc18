// The tables export writes, byte for byte, for the shapes of line that take different
// ways into a row: a reference line with every field full, with blank slots and blanks
// around a field, with other bytes in the gaps and after the last slot, a short line, a
// field that needs quotes or UTF-8, a state whose code does; every byte at every column
// of a reference line and of a tariff name; the same lines over the pieces DETAIL.TR is
// read in.
#include "exports/data_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_files.h"
#include "support/scripted_run.h"
#include "text/cp437.h"

namespace ona::testing {
namespace {

constexpr char kStatesHeader[] = "state,name\r\n";
constexpr char kReferencesHeader[] = "state,service,slot1,slot2,slot3,slot4\r\n";

struct Tables {
  std::string states;
  std::string tariffs;
  std::string references;
};

// Exports a release of these DETAIL.TR lines after the header, and `tariffLines` as
// MASTER.TR; nothing must be refused.
Tables exportOf(const std::vector<std::string>& detailLines,
                const std::vector<std::string>& tariffLines = {"NY:001 One"}) {
  platform::MemoryFiles files;
  MemoryDir data(files, "/data");
  data.writeLines("MASTER.TR", tariffLines);
  data.writeLines("MASTER.SVC", {serviceLine("1010", "Line", "BSA", "N", "Basic")});
  std::vector<std::string> detail = {headerLine("Holding", "Company", "09/30/91")};
  detail.insert(detail.end(), detailLines.begin(), detailLines.end());
  data.writeLines("DETAIL.TR", detail);
  files.makeDirectory("/out");
  const std::vector<std::string> refused = exports::exportTables(files, "/data", "/out");
  EXPECT_EQ(refused, std::vector<std::string>{});
  return {files.contents("/out/states.csv"), files.contents("/out/tariffs.csv"),
          files.contents("/out/references.csv")};
}

// Where two long tables part, for a test to show in place of the whole of either: the
// first line that differs (from 1) and both forms of it; "" when they are the same.
std::string firstDifference(const std::string& got, const std::string& wanted) {
  if (got == wanted) return "";
  std::size_t line = 1;
  std::size_t start = 0;
  for (std::size_t at = 0; at < got.size() && at < wanted.size() && got[at] == wanted[at]; ++at) {
    if (got[at] == '\n') {
      ++line;
      start = at + 1;
    }
  }
  const auto lineOf = [start](const std::string& text) {
    const std::size_t end = text.find('\n', start);
    return start >= text.size() ? std::string("(the end)") : text.substr(start, end - start);
  };
  return "line " + std::to_string(line) + ": \"" + lineOf(got) + "\", not \"" + lineOf(wanted) +
         "\"";
}

// A reference line: the service code in columns 6 to 9, the slots in 11 to 13, 15 to 17,
// 19 to 21 and 23 to 25, `gap` in the columns between.
std::string referenceLine(const std::string& service, const std::string& slot1,
                          const std::string& slot2, const std::string& slot3,
                          const std::string& slot4, char gap = ' ') {
  return "TREF" + std::string(1, gap) + service + gap + slot1 + gap + slot2 + gap + slot3 + gap +
         slot4;
}

struct ReferenceCase {
  std::string name;
  std::string line;
  std::string row;  // after the state's code
};

const std::vector<ReferenceCase> kReferenceCases = {
    {"every field full", referenceLine("1010", "001", "002", "003", "004"), "1010,001,002,003,004"},
    {"bytes after the last slot", referenceLine("1010", "001", "002", "003", "004") + " 005 x",
     "1010,001,002,003,004"},
    {"other bytes in the gaps", "TREFx1010y001~002!003@004", "1010,001,002,003,004"},
    {"a comma and a quote in the gaps", "TREF,1010\"001,002\"003,004", "1010,001,002,003,004"},
    {"blank slots", referenceLine("1010", "001", "   ", "   ", "   "), "1010,001,,,"},
    {"a blank slot between full ones", referenceLine("1010", "001", "   ", "003", "004"),
     "1010,001,,003,004"},
    {"blanks after and before a field's text", referenceLine("101 ", "01 ", " 02", "0 3", "  4"),
     "101,01, 02,0 3,  4"},
    {"a short line", "TREF 1010 001", "1010,001,,,"},
    {"a short line ending in a slot", "TREF 1010 001 0", "1010,001,0,,"},
    {"a short line with a code page 437 letter", "TREF 1010 0\x82", "1010,0\u00e9,,,"},
    {"a short line with a comma", "TREF 1010 0,1", "1010,\"0,1\",,,"},
    {"one column short", "TREF 1010 001 002 003 00", "1010,001,002,003,00"},
    {"the tag alone", "TREF", ",,,,"},
    {"a comma in a slot", referenceLine("1010", "0,1", "002", "003", "004"),
     "1010,\"0,1\",002,003,004"},
    {"a double quote in a slot", referenceLine("1010", "001", "0\"2", "003", "004"),
     "1010,001,\"0\"\"2\",003,004"},
    {"code page 437 bytes in a slot", referenceLine("1010", "001", "002", "\x82\x01\x7f", "004"),
     "1010,001,002,\u00e9\u263a\u2302,004"},
    {"a tab in the service code", referenceLine("10\t0", "001", "002", "003", "004"),
     "10\u25cb0,001,002,003,004"},
};

TEST(ExportTables, EachShapeOfReferenceLine) {
  std::vector<std::string> detail = {"AREA NY New York"};
  std::string wanted = kReferencesHeader;
  for (const ReferenceCase& c : kReferenceCases) {
    detail.push_back(c.line);
    wanted += "NY," + c.row + "\r\n";
  }
  const Tables tables = exportOf(detail);
  EXPECT_EQ(tables.states, std::string(kStatesHeader) + "NY,New York\r\n");
  EXPECT_EQ(tables.references, wanted);
  // Row by row, to name the case of a row that differs.
  for (const ReferenceCase& c : kReferenceCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exportOf({"AREA NY New York", c.line}).references,
              kReferencesHeader + ("NY," + c.row + "\r\n"));
  }
}

// The state's code is in every row of its references: one with a code page 437 letter,
// one that needs quotes, one of one character on a short AREA line and one with a blank.
TEST(ExportTables, TheStateOfEachReference) {
  const std::string line = referenceLine("1010", "001", "002", "003", "004");
  const Tables tables = exportOf({"AREA \x82Y Caf\x82", line, "AREA \"Y Quote", line, "AREA N",
                                  line, "AREA P  Blank", line, "AREA NY New York", line});
  EXPECT_EQ(tables.states, std::string(kStatesHeader) +
                               "\u00e9Y,Caf\u00e9\r\n\"\"\"Y\",Quote\r\nN,\r\nP,Blank\r\n"
                               "NY,New York\r\n");
  const std::string row = ",1010,001,002,003,004\r\n";
  EXPECT_EQ(tables.references, kReferencesHeader + ("\u00e9Y" + row) + ("\"\"\"Y\"" + row) +
                                   ("N" + row) + ("P" + row) + ("NY" + row));
}

// A cell as RFC 4180 writes it, from code page 437 text without its trailing blanks.
std::string cellOf(std::string cp437) {
  while (!cp437.empty() && cp437.back() == ' ') cp437.pop_back();
  const std::string utf8 = text::cp437ToUtf8(cp437);
  if (utf8.find_first_of(",\"") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (const char c : utf8) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The bytes a data line can hold: all but the line ends and the Ctrl-Z that ends a file.
std::vector<char> lineBytes() {
  std::vector<char> bytes;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n' && byte != 0x1a) bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

// Fields are looked at many bytes at a time: every byte, in every column of a reference
// line from the service code's to the last slot's, gives the cells its columns make.
TEST(ExportTables, EveryByteInEveryColumnOfAReferenceLine) {
  const std::string full = referenceLine("1010", "001", "002", "003", "004");
  std::vector<std::string> detail = {"AREA NY New York"};
  std::string wanted = kReferencesHeader;
  for (const char byte : lineBytes()) {
    for (std::size_t at = 5; at < full.size(); ++at) {
      std::string line = full;
      line[at] = byte;
      detail.push_back(line);
      wanted += "NY";
      for (const std::size_t start : {5, 10, 14, 18, 22}) {
        wanted += "," + cellOf(line.substr(start, start == 5 ? 4 : 3));
      }
      wanted += "\r\n";
    }
  }
  EXPECT_EQ(firstDifference(exportOf(detail).references, wanted), "");
}

// The same for every place in a tariff's name, which is longer than the bytes looked at
// in one go.
TEST(ExportTables, EveryByteAtEveryPlaceOfAName) {
  std::vector<std::string> tariffLines;
  std::string wanted = "state,tariff,name\r\n";
  for (const char byte : lineBytes()) {
    for (std::size_t at = 0; at <= 17; ++at) {
      const std::string name = std::string(at, 'a') + byte + std::string(17 - at, 'z');
      tariffLines.push_back("NY:001 " + name);
      wanted += "NY,001," + cellOf(name) + "\r\n";
    }
  }
  EXPECT_EQ(firstDifference(exportOf({"AREA NY New York"}, tariffLines).tariffs, wanted), "");
}

// DETAIL.TR is read a piece at a time: lines of every shape, many times over under several
// states, whatever piece their bytes fall in.
TEST(ExportTables, LinesOverManyPieces) {
  std::vector<std::string> detail;
  std::string states = kStatesHeader;
  std::string references = kReferencesHeader;
  for (int state = 0; state < 8; ++state) {
    const std::string code = {'A', static_cast<char>('A' + state)};
    detail.push_back("AREA " + code + " State");
    states += code + ",State\r\n";
    for (int round = 0; round < 500; ++round) {
      for (const ReferenceCase& c : kReferenceCases) {
        detail.push_back(c.line);
        references += code + "," + c.row + "\r\n";
      }
    }
  }
  const Tables tables = exportOf(detail);
  EXPECT_EQ(tables.states, states);
  EXPECT_EQ(firstDifference(tables.references, references), "");
}

}  // namespace
}  // namespace ona::testing
