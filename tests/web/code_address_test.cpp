// The codes of the data in addresses: the segment a link writes for each, as typed where
// that reads back as the code, else exactly; and every code of one or two bytes read
// back from its link's segment, as the server takes the target apart, with no "." left
// for a form's suffix to be confused with.
#include "web/code_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/http_text.h"

namespace ona::web {
namespace {

TEST(CodeAddress, EachCodesSegment) {
  struct Case {
    std::string code;
    std::string segment;
  };
  const std::vector<Case> cases = {
      {"NY", "NY"},
      {"1010", "1010"},
      {"10 0", "10%200"},
      {"A%", "A%25"},
      {"\x01Y", "%E2%98%BAY"},  // a control byte as its glyph, which reads back as it
      {"ny", "=ny"},
      {"N\x82", "=N%C3%A9"},  // a small letter of the code page
      {"N/", "=N%252F"},
      {"..", "=%252E%252E"},
      {".csv", "=%252Ecsv"},
      {"=A", "=%3DA"},
      {std::string("N\0", 2), "=N%2500"},
      {"", "="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeSegment(c.code), c.segment) << c.code;
  }
}

TEST(CodeAddress, EveryShortCodeReadsBackFromItsLink) {
  std::vector<std::string> codes;
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    codes.push_back(std::string(1, c));
    for (const char other : {'A', 'a', '.', '/', '%', '='}) {
      codes.push_back(std::string{c, other});
      codes.push_back(std::string{other, c});
    }
  }
  for (const std::string& code : codes) {
    const std::string target = "/report/state/" + codeSegment(code);
    const std::optional<Target> parsed = parseTarget(target);
    ASSERT_TRUE(parsed) << target;
    ASSERT_EQ(parsed->segments.size(), 3u) << target;
    EXPECT_EQ(segmentCode(parsed->segments[2]), code) << target;
    // So a form's suffix after it is never taken for a part of the code.
    EXPECT_EQ(parsed->segments[2].find('.'), std::string::npos) << target;
  }
}

// Typed, a code is upper-cased; its exact form malformed, it names none.
TEST(CodeAddress, TypedAndMalformedSegments) {
  EXPECT_EQ(segmentCode("ny"), "NY");
  EXPECT_EQ(segmentCode("\u263aY"), "\x01Y");
  EXPECT_EQ(segmentCode("=ny"), "ny");
  EXPECT_EQ(segmentCode("=N%2F"), "N/");
  for (const std::string malformed : {"=N%", "=N%2", "=N%zz", "=%C3", "=\u20ac"}) {
    EXPECT_EQ(segmentCode(malformed), std::nullopt) << malformed;
  }
}

}  // namespace
}  // namespace ona::web
