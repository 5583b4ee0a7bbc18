#include "exports/services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ona::exports {
namespace {

// A MASTER.SVC line: code, generic name (columns 6-29), classification (31-33), flag
// (35) and product name (37-60).
std::string serviceLine(const std::string& code, const std::string& generic,
                        const std::string& classification, const std::string& product) {
  std::string line = code + ":" + generic;
  line.resize(30, ' ');
  line += classification;
  line.resize(34, ' ');
  line += "N " + product;
  return line;
}

std::vector<std::string> codesOf(const std::vector<data::ServiceEntry>& services) {
  std::vector<std::string> codes;
  for (const data::ServiceEntry& s : services) codes.emplace_back(s.serviceCode);
  return codes;
}

// Every word in the code, the generic name or the product name, the fields upper-cased as
// typed text is (code page 437 letters too); a word is never found across two fields,
// nor in the classification.
TEST(MatchingServices, EveryWordInOneOfThreeFields) {
  const std::string text = serviceLine("1010", "Caf\x82 Line", "BSA", "ShoreLine") + "\r\n" +
                           serviceLine("2020", "Call Forwarding", "XYZ", "M\x81nster") + "\r\n" +
                           serviceLine("3030", std::string(24, 'a'), "BSE", "Tail") + "\r\n" +
                           "4040:Cut sh" + "\r\n" +
                           serviceLine("5050", "`az{~\x7f", "BSA", "@yz[") + "\r\n";
  data::ReferenceData reference;
  reference.services = data::ServiceTable(text);
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> codes;
  };
  const std::vector<Case> cases = {
      {{}, {"1010", "2020", "3030", "4040", "5050"}},
      {{"LINE"}, {"1010"}},
      {{"CAF\x90"}, {"1010"}},
      {{"M\x9aNSTER", "20"}, {"2020"}},
      {{"LINE", "FORWARDING"}, {}},
      {{"XYZ"}, {}},
      {{"AAAA B"}, {}},
      {{"CUT SH"}, {"4040"}},
      {{"CUT SHORT"}, {}},
      // Only a to z become capitals: the bytes just before and after them stay.
      {{"`AZ{~\x7f", "@YZ["}, {"5050"}},
      {{"@AZ"}, {}},
      {{"AZ["}, {}},
      {{"`az"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codesOf(matchingServices(reference, c.words)), c.codes)
        << testing::PrintToString(c.words);
  }
}

}  // namespace
}  // namespace ona::exports
