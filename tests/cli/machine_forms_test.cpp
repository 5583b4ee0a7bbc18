// The report's CSV, JSON and UTF-8 forms, and find and list, on the damaged data set.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/cli_fixtures.h"
#include "text/cp437.h"

namespace ona::testing {
namespace {

const std::string kAwkwardUtf8 = "PA Tariff, \"Three\" Caf\u00e9 Sec. 3";

CommandRun onDamagedData(const std::vector<std::string>& args) {
  ScriptedRun r;
  writeDataSet(r.dir, DataSet::kDamaged);
  return runCommandLine(r.files, std::vector<std::string>{"-C", r.dir.path().string()} + args);
}

// A reference's record; the service is found when it has a generic name, the tariff when
// it has a state.
nlohmann::ordered_json reference(const std::string& state, const std::string& stateName,
                                 const std::string& service, const std::string& generic,
                                 const std::string& product, int slot, const std::string& code,
                                 const std::string& tariff, const std::string& tariffState) {
  return {{"stateCode", state},
          {"stateName", stateName},
          {"serviceCode", service},
          {"genericName", generic},
          {"productName", product},
          {"serviceFound", !generic.empty()},
          {"slot", slot},
          {"tariffCode", code},
          {"tariffName", tariff},
          {"tariffState", tariffState},
          {"found", !tariffState.empty()}};
}

// Every reference the all-states report writes, in its order: the unknown tariff and
// service with empty names and found false, nothing before the first AREA line or for an
// empty slot 1, the state listed twice under its second name with a tariff found on
// another state's line, nothing for the state on the last line.
TEST(CommandLineForms, JsonHoldsTheReferencesOfTheReport) {
  const CommandRun run = onDamagedData({"report", "all", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string basic = "Circuit Sw Line BSA";
  const std::string forward = "Call Forwarding BSE";
  const nlohmann::ordered_json wanted = {
      {"company",
       {{"holding", "Meridian Holdings"},
        {"operating", "Lakeshore Bell"},
        {"statusDate", "09/30/91"}}},
      {"references",
       {
           reference("NY", "New York", "1010", basic, "ShoreLine Basic", 1, "001",
                     "NY Tariff One Sec. 1", "NY"),
           reference("NY", "New York", "1010", basic, "ShoreLine Basic", 2, "7X7", "", ""),
           reference("NY", "New York", "1010", basic, "ShoreLine Basic", 3, "002",
                     "NY Tariff Two Sec. 2", "NY"),
           reference("NY", "New York", "9999", "", "", 1, "002", "NY Tariff Two Sec. 2", "NY"),
           reference("PA", "Pennsylvania", "1010", basic, "ShoreLine Basic", 1, "003", kAwkwardUtf8,
                     "PA"),
           reference("PA", "Pennsylvania", "1010", basic, "ShoreLine Basic", 2, "001",
                     "PA Tariff One Sec. 1", "PA"),
           reference("PA", "Pennsylvania", "2020", forward, "ShoreForward", 1, "001",
                     "PA Tariff One Sec. 1", "PA"),
           reference("NY", "New York Again", "2020", forward, "ShoreForward", 1, "002",
                     "NY Tariff Two Sec. 2", "NY"),
           reference("NY", "New York Again", "2020", forward, "ShoreForward", 2, "003",
                     kAwkwardUtf8, "PA"),
       }},
  };
  EXPECT_EQ(nlohmann::ordered_json::parse(run.out), wanted);
}

TEST(CommandLineForms, CsvQuotesWhatItMustAndSaysYesOrNo) {
  const CommandRun state = onDamagedData({"report", "state", "pa", "--format", "csv"});
  EXPECT_EQ(state.status, 0);
  EXPECT_EQ(state.out,
            "stateCode,stateName,serviceCode,genericName,productName,serviceFound,slot,tariffCode,"
            "tariffName,tariffState,found\r\n"
            "PA,Pennsylvania,1010,Circuit Sw Line BSA,ShoreLine Basic,yes,1,003,"
            "\"PA Tariff, \"\"Three\"\" Caf\u00e9 Sec. 3\",PA,yes\r\n"
            "PA,Pennsylvania,1010,Circuit Sw Line BSA,ShoreLine Basic,yes,2,001,"
            "PA Tariff One Sec. 1,PA,yes\r\n");
  const CommandRun unknown =
      onDamagedData({"report", "service-in-state", "NY", "1010", "--format", "csv"});
  EXPECT_EQ(unknown.out.substr(unknown.out.find("\r\n") + 2),
            "NY,New York,1010,Circuit Sw Line BSA,ShoreLine Basic,yes,1,001,"
            "NY Tariff One Sec. 1,NY,yes\r\n"
            "NY,New York,1010,Circuit Sw Line BSA,ShoreLine Basic,yes,2,7X7,,,no\r\n"
            "NY,New York,1010,Circuit Sw Line BSA,ShoreLine Basic,yes,3,002,"
            "NY Tariff Two Sec. 2,NY,yes\r\n");
  // An unknown service: no names, serviceFound no; a tariff of another state's line.
  const CommandRun all = onDamagedData({"report", "all", "--format", "csv"});
  for (const std::string row : {"NY,New York,9999,,,no,1,002,NY Tariff Two Sec. 2,NY,yes\r\n",
                                "NY,New York Again,2020,Call Forwarding BSE,ShoreForward,yes,2,003,"
                                "\"PA Tariff, \"\"Three\"\" Caf\u00e9 Sec. 3\",PA,yes\r\n"}) {
    EXPECT_NE(all.out.find("\r\n" + row), std::string::npos) << row;
  }
}

// --utf8: the lines of the text form, each byte as its glyph, LF line ends.
TEST(CommandLineForms, Utf8IsTheTextFormsLinesInUtf8) {
  const CommandRun text = onDamagedData({"report", "all"});
  const CommandRun utf8 = onDamagedData({"report", "all", "--utf8"});
  ASSERT_NE(text.out.find('\x82'), std::string::npos);
  std::string wanted;
  for (std::size_t at = 0, end; (end = text.out.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    wanted += text::cp437ToUtf8(text.out.substr(at, end - at)) + "\n";
  }
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.out, wanted);
}

const std::string kCodeListHeading =
    "  ONA Svc.     Generic              Classi-    Nat.         Regional\n"
    "   Code       Service Name          fication  or Reg.     Product Name\n"
    "  -------------------------------------------------------------------------\n";
const std::string kLine1010 =
    " 1010     Circuit Sw Line BSA        BSA       N       ShoreLine Basic\n";
const std::string kLine2020 =
    " 2020     Call Forwarding BSE        BSE       R       ShoreForward\n";

TEST(CommandLineListings, OutputAndStatus) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  const std::vector<Case> cases = {
      {{"find", "shore"}, kCodeListHeading + kLine1010 + kLine2020, 0},
      // Every word, each in the code, the generic name or the product name, in any case.
      {{"find", "LINE", "circuit"}, kCodeListHeading + kLine1010, 0},
      {{"find", "20", "Forward"}, kCodeListHeading + kLine2020, 0},
      {{"find", "line", "bse"}, "", 1},
      {{"find", "--format", "csv", "mail"},
       "serviceCode,genericName,classification,nationalOrRegional,productName\r\n",
       1},
      {{"find", "--format", "json", "forward"},
       "[\n  {\n    \"serviceCode\": \"2020\",\n    \"genericName\": \"Call Forwarding BSE\",\n"
       "    \"classification\": \"BSE\",\n    \"nationalOrRegional\": \"R\",\n"
       "    \"productName\": \"ShoreForward\"\n  }\n]\n",
       0},
      {{"list", "services"}, kCodeListHeading + kLine1010 + kLine2020, 0},
      {{"list", "states"},
       "ST -- STATE\n--    -------------------\nNY -- New York\nPA -- Pennsylvania\n"
       "NY -- New York Again\nCT -- Connecticut\n",
       0},
      {{"list", "tariffs", "pa", "--format", "csv"},
       "stateCode,tariffCode,tariffName\r\nPA,001,PA Tariff One Sec. 1\r\n"
       "PA,003,\"PA Tariff, \"\"Three\"\" Caf\u00e9 Sec. 3\"\r\n",
       0},
      {{"list", "tariffs", "ct"},
       "ST  Code  Tariff Name and Section Number\n--  ----  ------------------------------\n"
       "CT  001   CT Tariff One Sec. 1\n",
       0},
      {{"list", "tariffs", "ZZ"}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const CommandRun run = onDamagedData(c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "");
  }
}

// Listings of more than three pieces of standard output's buffer (64 KB): every line in
// its columns, in order, without its trailing blanks, in UTF-8; fields at their full
// width, lines that go on past the last column, short lines and the code page's own
// bytes among them.
TEST(CommandLineListings, LongListingsWholeAndInOrder) {
  ScriptedRun r;
  writeDataSet(r.dir, DataSet::kDamaged);
  std::vector<std::string> services;
  std::vector<std::string> tariffs;
  std::string wantedServices = kCodeListHeading;
  std::string wantedTariffs =
      "ST  Code  Tariff Name and Section Number\n--  ----  ------------------------------\n";
  for (int i = 0; i < 12'000; ++i) {
    const std::string n = std::to_string(i);
    const std::string code = std::to_string(1000 + i % 9000);
    // Every seventh name ends in the code page's box and accented letters.
    const std::string odd = i % 7 == 0 ? "\xb0\x82" : "";
    const std::string generic = pad("Generic " + n + odd, i % 3 == 0 ? 30 : 20);
    const std::string product = i % 5 == 0 ? "" : pad("Product " + n + odd, 24) + " past the end";
    services.push_back(serviceLine(code, generic.substr(0, 24), "BSA", i % 2 ? "N" : "R", product));
    wantedServices +=
        text::cp437ToUtf8(trimmed(" " + code + "     " + pad(generic, 24) + "   BSA       " +
                                  (i % 2 ? "N" : "R") + "       " + product.substr(0, 24))) +
        "\n";
    const std::string state = i < 6'000 ? "NY" : "PA";
    // Names of every length up to past their 65 columns, some with blanks after them.
    const std::string name =
        i % 4 == 0 ? "" : "Tariff " + n + odd + std::string(i % 61, 'x') + std::string(i % 11, ' ');
    tariffs.push_back(state + ":" + pad(std::to_string(i % 1000), 3) + " " + name);
    wantedTariffs += text::cp437ToUtf8(trimmed(state + "  " + pad(std::to_string(i % 1000), 3) +
                                               "   " + name.substr(0, 65))) +
                     "\n";
  }
  r.dir.writeLines("MASTER.SVC", services);
  r.dir.writeLines("MASTER.TR", tariffs);
  const std::vector<std::string> directory = {"-C", r.dir.path().string()};
  const CommandRun listedServices =
      runCommandLine(r.files, directory + std::vector<std::string>{"list", "services"});
  EXPECT_EQ(listedServices.status, 0);
  EXPECT_EQ(listedServices.err, "");
  EXPECT_GT(listedServices.out.size(), std::size_t{3} << 16);
  EXPECT_EQ(listedServices.out, wantedServices);
  const CommandRun listedTariffs =
      runCommandLine(r.files, directory + std::vector<std::string>{"list", "tariffs"});
  EXPECT_EQ(listedTariffs.status, 0);
  EXPECT_EQ(listedTariffs.err, "");
  EXPECT_GT(listedTariffs.out.size(), std::size_t{3} << 16);
  EXPECT_EQ(listedTariffs.out, wantedTariffs);
}

}  // namespace
}  // namespace ona::testing
