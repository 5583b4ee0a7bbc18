// A reference line read many bytes at a time: in the usual form exactly when its tag and
// gaps are there and codeNumber reads every code, with codeNumber's numbers; each field
// broken in each way a code can be.
#include "data/usual_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ona::data {
namespace {

// The fields of a line, which the test puts together and breaks one at a time.
struct Fields {
  std::string tag = "TREF";
  std::string service = "1234";
  std::string codes[4] = {"001", "020", "300", "999"};
  std::string gaps = "     ";  // the five gaps' characters
};

std::string lineOf(const Fields& f) {
  std::string line = f.tag + f.gaps[0] + f.service;
  for (int k = 0; k < 4; ++k) line += f.gaps[static_cast<std::size_t>(k) + 1] + f.codes[k];
  return line;
}

// What the line-by-line reading makes of the line: codeNumber's numbers, when every field
// has one and the tag and gaps are right.
void expectAsReadByField(const Fields& f) {
  const std::string line = lineOf(f);
  ASSERT_EQ(line.size(), tariff_ref_columns::kLength);
  const int service = codeNumber(f.service, 4);
  bool usual = f.tag == "TREF" && f.gaps == "     " && service >= 0;
  int codes[4];
  for (int k = 0; k < 4; ++k) {
    codes[k] = codeNumber(f.codes[k], 3);
    usual = usual && codes[k] >= 0;
  }
  UsualReference numbers;
  EXPECT_EQ(usualReference(line.data(), numbers), usual) << '"' << line << '"';
  if (!usual) return;
  EXPECT_EQ(numbers.service, static_cast<unsigned>(service)) << '"' << line << '"';
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(numbers.codes[k], static_cast<unsigned>(codes[k])) << '"' << line << '"';
  }
}

TEST(UsualReference, IsInTheUsualFormExactlyWhenEachFieldReadsAsCodeNumberReadsIt) {
  // The characters either side of 0-9, blanks, signs, letters, bytes above 127.
  const std::vector<std::string> codes = {"000",
                                          "001",
                                          "042",
                                          "999",
                                          "090",
                                          "/00",
                                          "00/",
                                          "00:",
                                          ":99",
                                          " 42",
                                          "4 2",
                                          "42 ",
                                          "+42",
                                          "-01",
                                          "0.5",
                                          "1a2",
                                          "A00",
                                          "\xb0\xb1\xb2",
                                          "1\xb9"
                                          "0",
                                          std::string("0\0"
                                                      "1",
                                                      3)};
  const std::vector<std::string> services = {"0000",
                                             "1000",
                                             "9999",
                                             "0042",
                                             "/000",
                                             "999:",
                                             "AB  ",
                                             "1 23",
                                             " 123",
                                             "\xb1"
                                             "234",
                                             std::string("12\0"
                                                         "3",
                                                         4)};
  expectAsReadByField(Fields{});
  for (const std::string& code : codes) {
    for (int k = 0; k < 4; ++k) {
      Fields f;
      f.codes[k] = code;
      expectAsReadByField(f);
    }
  }
  for (const std::string& service : services) {
    Fields f;
    f.service = service;
    expectAsReadByField(f);
  }
  for (const char* tag : {"TREf", "tREF", "AREA", "TRE ", " REF", "TRFF"}) {
    Fields f;
    f.tag = tag;
    expectAsReadByField(f);
  }
  for (std::size_t gap = 0; gap < 5; ++gap) {
    for (const char odd : {'0', 'x', '\0', '\t', '\xa0'}) {
      Fields f;
      f.gaps[gap] = odd;
      expectAsReadByField(f);
    }
  }
}

}  // namespace
}  // namespace ona::data
