// `report coverage`: the references of each service in each state, counted as the state
// report counts them, in its three forms; and on the sample, against the state reports'
// own records.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_fixtures.h"
#include "support/memory_files.h"

namespace ona::testing {
namespace {

using platform::MemoryFiles;

// What the state report counts and what it does not: a slot after an empty one, a
// service MASTER.SVC lacks, the lines after a line of no known kind, the block of a state
// listed again; a service listed twice shows the counts of the first.
void writeCoverageSet(const DataDir& dir) {
  dir.writeLines("MASTER.TR", {"NY:001 NY One", "NY:002 NY Two", "PA:001 PA One", "CT:001 CT One"});
  dir.writeLines("MASTER.SVC", {serviceLine("1010", "Line", "BSA", "N", "ShoreLine Basic"),
                                serviceLine("2020", "Forward", "BSE", "R", "ShoreForward"),
                                serviceLine("3030", "Dial", "BSA", "N", "ShoreDial"),
                                serviceLine("1010", "Line again", "BSA", "N", "Again")});
  dir.writeLines("DETAIL.TR", {headerLine("Meridian Holdings", "Lakeshore Bell", "09/30/91"),
                               "AREA NY New York", "TREF 1010 001 002", "TREF 2020 001",
                               "TREF 9999 001", "TREF 1010 001 000 002", "AREA PA Pennsylvania",
                               "TREF 2020 001", "junk line", "TREF 1010 001", "AREA CT Connecticut",
                               "TREF 2020 001 001", "AREA NY New York Again", "TREF 3030 001"});
  dir.write("INTRO", "Welcome\r\n");
}

CommandRun coverage(MemoryFiles& files, const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {"-C", "/data", "report", "coverage"};
  args.insert(args.end(), options.begin(), options.end());
  return runCommandLine(files, args);
}

TEST(CoverageReport, EachForm) {
  MemoryFiles files;
  MemoryDir data(files, "/data");
  writeCoverageSet(data);

  const CommandRun csv = coverage(files, {"--format", "csv"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.err, "");
  EXPECT_EQ(csv.out,
            "service,productName,NY,PA,CT\r\n"
            "1010,ShoreLine Basic,3,0,0\r\n"
            "2020,ShoreForward,1,1,2\r\n"
            "3030,ShoreDial,0,0,0\r\n"
            "1010,Again,3,0,0\r\n");

  const std::vector<std::string> lines = {
      "1010  ShoreLine Basic", "     not filed in 2 of 3 states: PA CT",
      "2020  ShoreForward",    "     filed in every state",
      "3030  ShoreDial",       "     not filed in 3 of 3 states: NY PA CT",
      "1010  Again",           "     not filed in 2 of 3 states: PA CT",
  };
  const CommandRun text = coverage(files);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, crlf(lines));
  std::string utf8;
  for (const std::string& line : lines) utf8 += line + "\n";
  EXPECT_EQ(coverage(files, {"--utf8"}).out, utf8);
  coverage(files, {"-o", "COVERAGE.TXT"});
  EXPECT_EQ(data.read("COVERAGE.TXT"), crlf(lines));

  const nlohmann::ordered_json company = {{"holding", "Meridian Holdings"},
                                          {"operating", "Lakeshore Bell"},
                                          {"statusDate", "09/30/91"}};
  const auto service = [](const char* code, const char* product, int ny, int pa, int ct) {
    return nlohmann::ordered_json{{"service", code},
                                  {"productName", product},
                                  {"references", {{"NY", ny}, {"PA", pa}, {"CT", ct}}}};
  };
  const nlohmann::ordered_json expected = {
      {"company", company},
      {"states", {"NY", "PA", "CT"}},
      {"services",
       {service("1010", "ShoreLine Basic", 3, 0, 0), service("2020", "ShoreForward", 1, 1, 2),
        service("3030", "ShoreDial", 0, 0, 0), service("1010", "Again", 3, 0, 0)}}};
  const CommandRun json = coverage(files, {"--format", "json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, expected.dump(2) + "\n");
}

// Two state codes alike once trimmed, "N " and " N": a column each in the CSV; in the
// JSON one member of "references", at the first one's place with the last one's count,
// as a JSON object keeps a name set twice.
TEST(CoverageReport, StatesAlikeOnceTrimmed) {
  MemoryFiles files;
  MemoryDir data(files, "/data");
  data.writeLines("MASTER.TR", {"NY:001 NY One"});
  data.writeLines("MASTER.SVC", {serviceLine("1010", "Line", "BSA", "N", "ShoreLine Basic")});
  data.writeLines("DETAIL.TR", {headerLine("Meridian Holdings", "Lakeshore Bell", "09/30/91"),
                                "AREA N  Blank after", "TREF 1010 001", "AREA  N Blank before",
                                "TREF 1010 001 001"});
  data.write("INTRO", "Welcome\r\n");
  EXPECT_EQ(coverage(files, {"--format", "csv"}).out,
            "service,productName,N,N\r\n1010,ShoreLine Basic,1,2\r\n");
  const CommandRun json = coverage(files, {"--format", "json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out,
            "{\n"
            "  \"company\": {\n"
            "    \"holding\": \"Meridian Holdings\",\n"
            "    \"operating\": \"Lakeshore Bell\",\n"
            "    \"statusDate\": \"09/30/91\"\n"
            "  },\n"
            "  \"states\": [\n"
            "    \"N\",\n"
            "    \"N\"\n"
            "  ],\n"
            "  \"services\": [\n"
            "    {\n"
            "      \"service\": \"1010\",\n"
            "      \"productName\": \"ShoreLine Basic\",\n"
            "      \"references\": {\n"
            "        \"N\": 2\n"
            "      }\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

// The states without a reference go on in lines of at most 80 columns.
TEST(CoverageReport, LongListsOfStatesAreWrapped) {
  MemoryFiles files;
  MemoryDir data(files, "/data");
  std::vector<std::string> tariffs;
  std::vector<std::string> detail = {headerLine("Holding", "Company", "09/30/91")};
  for (int i = 0; i < 30; ++i) {
    const std::string state = {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
    tariffs.push_back(state + ":001 Tariff");
    detail.push_back("AREA " + state + " State " + state);
  }
  data.writeLines("MASTER.TR", tariffs);
  data.writeLines("MASTER.SVC", {serviceLine("1010", "Line", "BSA", "N", "")});
  data.writeLines("DETAIL.TR", detail);
  data.write("INTRO", "Welcome\r\n");
  const CommandRun run = coverage(files, {"--utf8"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "1010\n"
            "     not filed in 30 of 30 states: AA AB AC AD AE AF AG AH AI AJ AK AL AM AN AO\n"
            "     AP AQ AR AS AT AU AV AW AX AY AZ BA BB BC BD\n");
}

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// Each cell of the sample's coverage is the number of records the state report of its
// state gives for the service (the sample's names hold no comma or quote).
TEST(CoverageReport, TheSampleCountsAsTheStateReports) {
  MemoryFiles files;
  MemoryDir data(files, "/data");
  writeDataSet(data, DataSet::kSample);
  const CommandRun csv = coverage(files, {"--format", "csv"});
  ASSERT_EQ(csv.status, 0);
  const auto rows = csvRows(csv.out);
  ASSERT_GT(rows.size(), 1u);
  const std::vector<std::string>& header = rows.front();
  ASSERT_GT(header.size(), 2u);
  std::size_t references = 0;
  for (std::size_t column = 2; column < header.size(); ++column) {
    SCOPED_TRACE(header[column]);
    const CommandRun report = runCommandLine(
        files, {"-C", "/data", "report", "state", header[column], "--format", "csv"});
    ASSERT_EQ(report.status, 0);
    std::map<std::string, std::size_t> counted;
    const auto records = csvRows(report.out);
    for (std::size_t i = 1; i < records.size(); ++i) ++counted[records[i].at(2)];
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].at(column), std::to_string(counted[rows[i].at(0)])) << rows[i].at(0);
      references += std::stoul(rows[i].at(column));
    }
  }
  EXPECT_GT(references, 0u);
}

}  // namespace
}  // namespace ona::testing
