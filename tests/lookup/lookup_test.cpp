/*
 * Checks that the lookups made by buildLookups give the same tariff positions as plain linear
 * scans. Each test writes master-file text from state and code pairs, parses it into a Tables
 * object, builds the lookups from its data and puts the same queries to both sides. Positions
 * count from 1, and one past the last line means not found. The first test also fixes the answers
 * by hand, so a mistake shared by index and scan would still show.
 */
#include "lookup/lookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "support/linear_lookup.h"

namespace ona::lookup {
namespace {

// Tables over master files made of the given codes. A tariff code of fewer than three
// characters, or a service code of fewer than four, is cut short by its line's end.
struct Tables {
  // The texts are declared before the data parsed from them, so they are destroyed after it.
  std::string tariffText;
  std::string serviceText;
  data::ReferenceData data;
};

std::unique_ptr<Tables> tables(const std::vector<std::pair<std::string, std::string>>& tariffs,
                               const std::vector<std::string>& services) {
  auto t = std::make_unique<Tables>();
  for (const auto& [state, code] : tariffs) {
    t->tariffText += state + ":" + code;
    // NY and 001 become "NY:001 NY/001", whose name tells which line a lookup found; NY and 01
    // become just "NY:01".
    if (code.size() == 3) t->tariffText += " " + state + "/" + code;
    t->tariffText += "\r\n";
  }
  for (const auto& code : services) {
    t->serviceText += code;
    if (code.size() == 4) t->serviceText += ":" + std::string(31, ' ') + "P" + code;
    t->serviceText += "\r\n";
  }
  // Parsing waits until both texts are complete, since appending may move a string's characters.
  t->data.tariffs = data::TariffTable(t->tariffText);
  t->data.services = data::ServiceTable(t->serviceText);
  return t;
}

TEST(Lookup, ResolvesAsTheLinearScansDo) {
  const auto t = tables({{"NY", "001"},
                         {"NY", "002"},
                         {"PA", "001"},
                         {"PA", "003"},
                         {"OH", "004"},
                         {"NY", "005"},
                         {"ny", "006"}},
                        {"1010", "2020", "1010", "303 "});
  const auto& d = t->data;
  const auto l = buildLookups(d);
  struct Case {
    std::string name, state, code;
    std::size_t position;
  };
  const std::vector<Case> cases = {
      {"the state's own entry first", "PA", "001", 3},
      {"code of a later state is found", "PA", "004", 5},
      {"code only before the state's first entry", "PA", "002", 8},
      {"state without tariffs", "KY", "001", 8},
      {"second run of a split state", "NY", "005", 6},
      {"case differs", "NY", "00A", 8},
      {"lower-case state is another state", "ny", "001", 8},
      {"lower-case state of its own", "ny", "006", 7},
      {"code cut short by the line end", "NY", "00", 8},
      {"code with a blank", "NY", "001 ", 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findStateTariff(l, c.state, c.code), c.position) << c.name;
    EXPECT_EQ(findStateTariffLinear(d.tariffs, c.state, c.code), c.position) << c.name;
  }
  EXPECT_EQ(findReferencedService(l, "1010"), 1u) << "first of two equal codes";
  EXPECT_EQ(findReferencedService(l, "303"), 5u) << "no trimming";
  EXPECT_EQ(findReferencedService(l, "303 "), 4u);
  NameResolver names(d, l);
  EXPECT_EQ(names.tariffName("NY", "9X7"), "*UNKNOWN TARIFF 9X7 FOR NY*");
  // The name comes from the line found, here OH's, not from the state asked for.
  EXPECT_EQ(names.tariffName("PA", "004"), "OH/004");
  EXPECT_EQ(names.productName("4040"), "*UNKNOWN SERVICE 4040*");
  EXPECT_EQ(names.productName("2020"), "P2020");
  EXPECT_EQ(findStateTariff(l, "NY", "12345678"), 8u) << "longer than any code";
}

TEST(Lookup, IndexAgreesWithTheScansOnRandomTables) {
  // With a fixed seed each run of the test draws the same tables, so the round in a failure
  // message can be reproduced.
  std::mt19937 random(20261222);
  const std::vector<std::string> states = {"NY", "PA", "OH", "ny", "KY"};
  const std::vector<std::string> codes = {"001", "002", "003", "01", "A01", "001 "};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::pair<std::string, std::string>> tariffs;
    std::vector<std::string> services;
    // States in runs, some split into several runs, codes repeated across states.
    const int runs = 1 + static_cast<int>(random() % 8);
    // Every run may have length 0, so the whole table can be empty; not found is then position 1.
    for (int r = 0; r < runs; ++r) {
      const auto& state = states[random() % states.size()];
      const int length = static_cast<int>(random() % 5);
      for (int i = 0; i < length; ++i) tariffs.push_back({state, codes[random() % codes.size()]});
    }
    for (int i = 0; i < static_cast<int>(random() % 6); ++i) {
      // The added 0 makes 001 a full code, 0010, but leaves 01 cut short as 010.
      services.push_back(codes[random() % codes.size()] + "0");
    }
    const auto t = tables(tariffs, services);
    const auto& d = t->data;
    const auto l = buildLookups(d);
    for (const auto& state : states) {
      for (const auto& code : codes) {
        ASSERT_EQ(findStateTariff(l, state, code), findStateTariffLinear(d.tariffs, state, code))
            << "round " << round << " " << state << "/" << code;
      }
    }
    for (const auto& code : codes) {
      ASSERT_EQ(findReferencedService(l, code + "0"),
                findReferencedServiceLinear(d.services, code + "0"));
    }
  }
}

// Tables about as long as two bytes count, on either side of it, where the index keeps
// its codes' numbers in two bytes or in four: tens of thousands of codes, most of them
// not digits, each in several states.
TEST(Lookup, IndexAgreesWithTheScansAroundSixtyFiveThousandLines) {
  const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Three base-36 digits, distinct below 46656: 37 gives "011" and 39999 gives "UV3".
  const auto code = [&](std::size_t n) {
    return std::string{digits[n / 1296 % 36], digits[n / 36 % 36], digits[n % 36]};
  };
  // The state changes every 200 lines and does not come back within these lengths: line index 0
  // gives AA, 5000 gives BZ, 5200 gives BA.
  const auto state = [&](std::size_t i) {
    return std::string{digits[10 + i / 5000 % 26], digits[10 + i / 200 % 26]};
  };
  std::mt19937 random(65535);
  for (const std::size_t lines : {std::size_t{65534}, std::size_t{65535}, std::size_t{70001}}) {
    std::vector<std::pair<std::string, std::string>> tariffs;
    // 7 and 40000 share no factor, so a code first repeats after 40000 lines and never within one
    // state's 200.
    for (std::size_t i = 0; i < lines; ++i) tariffs.push_back({state(i), code(i * 7 % 40000)});
    const auto t = tables(tariffs, {});
    const auto& d = t->data;
    ASSERT_EQ(d.tariffs.size(), lines);
    const auto l = buildLookups(d);
    for (int query = 0; query < 60; ++query) {
      const std::size_t i = random() % lines;
      // State and code come from separate lines, so the code may stand only before the state's
      // first line and be not found.
      const std::string s = state(random() % lines);
      const std::string c = code(i * 7 % 40000);
      ASSERT_EQ(findStateTariff(l, s, c), findStateTariffLinear(d.tariffs, s, c))
          << lines << " lines, " << s << "/" << c;
    }
    // No other line of that state has this code, so the answer must be the table's last position,
    // 65535 in the second round.
    ASSERT_EQ(findStateTariff(l, state(lines - 1), code((lines - 1) * 7 % 40000)), lines)
        << "the last line's own code, in its state";
  }
}

}  // namespace
}  // namespace ona::lookup
