// import's usual references.csv row ("NY,1010,001,002,003,004"), whose TREF line is made
// at once, against the way every row is read cell by cell: the same DETAIL.TR byte for
// byte and the same faults, for usual rows, rows one byte away from the usual shape, new
// states, every line end, and tables longer than a piece of the reader.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "exports/import_tables.h"
#include "support/memory_files.h"

namespace ona::testing {
namespace {

constexpr char kStates[] =
    "state,name\r\nAA,First\r\nBB,Second\r\n\xC3\x89"
    "1,Accented\r\nCC,Third\r\n";

struct Imported {
  std::vector<std::string> faults;
  std::string detail;  // DETAIL.TR, when it was written
};

Imported importOf(const std::string& references, exports::ImportWay way) {
  platform::MemoryFiles files;
  files.makeDirectory("/in");
  files.makeDirectory("/out");
  files.writeFile("/in/company.csv",
                  "holding,operating,statusDate\r\nHolding,Company,09/30/91\r\n");
  files.writeFile("/in/states.csv", kStates);
  files.writeFile("/in/tariffs.csv", "state,tariff,name\r\nAA,001,One\r\n");
  files.writeFile("/in/services.csv",
                  "service,genericName,classification,scope,productName\r\n"
                  "1010,Line,BSA,N,Basic\r\n");
  files.writeFile("/in/references.csv", "state,service,slot1,slot2,slot3,slot4\r\n" + references);
  Imported imported;
  imported.faults = exports::importTables(files, "/in", "/out", way).faults;
  if (imported.faults.empty()) imported.detail = files.contents("/out/DETAIL.TR");
  return imported;
}

TEST(ImportUsualRows, MakeTheLinesOfEveryRowReadCellByCell) {
  // Usual rows after LF and CR LF, under one state and the next, among rows of other
  // shapes (an empty slot, quotes, a lone CR, the accented state); then what they give.
  const std::string references =
      "AA,1010,001,002,003,004\r\n"
      "AA,2020,005,006,007,008\n"
      "AA,3030,,006,007,008\r\n"
      "AA,3031,009,010,011,012\r"
      "AA,4040,013,\"014\",015,016\r\n"
      "BB,5050,017,018,019,020\r\n"
      "BB,6060,021,022,023,024\r\n"
      "\xC3\x89"
      "1,7070,025,026,027,028\r\n"
      "\xC3\x89"
      "1,7071,029,030,031,032\r\n"
      "CC,8080,033,034,035,036\r\n"
      "CC,9090,037,038,039,040\r\n";
  const Imported usual = importOf(references, exports::ImportWay::kUsualRowsAtOnce);
  ASSERT_EQ(usual.faults, std::vector<std::string>{});
  // After the header line.
  EXPECT_EQ(usual.detail.substr(usual.detail.find("\r\n") + 2),
            "AREA AA First              \r\n"
            "TREF 1010 001 002 003 004\r\n"
            "TREF 2020 005 006 007 008\r\n"
            "TREF 3030     006 007 008\r\n"
            "TREF 3031 009 010 011 012\r\n"
            "TREF 4040 013 014 015 016\r\n"
            "AREA BB Second             \r\n"
            "TREF 5050 017 018 019 020\r\n"
            "TREF 6060 021 022 023 024\r\n"
            "AREA \x90"
            "1 Accented           \r\n"
            "TREF 7070 025 026 027 028\r\n"
            "TREF 7071 029 030 031 032\r\n"
            "AREA CC Third              \r\n"
            "TREF 8080 033 034 035 036\r\n"
            "TREF 9090 037 038 039 040\r\n");
  EXPECT_EQ(usual.detail, importOf(references, exports::ImportWay::kRowByRow).detail);
}

// A row near the usual shape: the usual row of `state`, one byte of it changed, taken
// away or put in, now and then.
std::string randomRow(std::mt19937& random, const std::string& state) {
  std::string row = state + "," + std::to_string(1000 + random() % 9000);
  for (int slot = 0; slot < 4; ++slot) {
    row += ',';
    if (random() % 30 != 0) row += std::to_string(100 + random() % 900).substr(random() % 2, 3);
  }
  static const std::string kBytes = "0123456789,AZ: \"\t\r\n\x7f\x80\xC3\xFF";
  switch (random() % 8) {
    case 0:
      row[random() % row.size()] = kBytes[random() % kBytes.size()];
      break;
    case 1:
      row.erase(random() % row.size(), 1);
      break;
    case 2:
      row.insert(random() % (row.size() + 1), 1, kBytes[random() % kBytes.size()]);
      break;
    default:
      break;
  }
  const unsigned end = random() % 10;
  return row + (end < 6 ? "\r\n" : end < 9 ? "\n" : "\r");
}

TEST(ImportUsualRows, GiveTheFaultsAndLinesOfEveryRowReadCellByCell) {
  const std::vector<std::string> states = {"AA",
                                           "BB",
                                           "\xC3\x89"
                                           "1",
                                           "CC",
                                           "DD",
                                           "A"};
  std::mt19937 random(21);
  for (int trial = 0; trial < 400; ++trial) {
    // Now and then a table longer than the reader's piece of 64 KiB.
    const int rows = trial % 50 == 0 ? 4000 : static_cast<int>(random() % 80);
    std::size_t state = 0;
    std::string references;
    for (int i = 0; i < rows; ++i) {
      if (random() % 40 == 0) state = std::min(states.size() - 1, state + 1 + random() % 2);
      references += randomRow(random, states[state]);
    }
    const Imported usual = importOf(references, exports::ImportWay::kUsualRowsAtOnce);
    const Imported byRow = importOf(references, exports::ImportWay::kRowByRow);
    ASSERT_EQ(usual.faults, byRow.faults) << "trial " << trial << ":\n" << references;
    ASSERT_EQ(usual.detail, byRow.detail) << "trial " << trial << ":\n" << references;
  }
}

}  // namespace
}  // namespace ona::testing
