#include "format/json_string.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ona::format {
namespace {

// Every byte below 0x80 alone and amid text, and UTF-8 of two, three and four bytes: the
// string nlohmann::json's dump() writes for the same text, appended after what was there.
TEST(JsonString, WrittenAsTheJsonLibraryDumpsIt) {
  std::vector<std::string> texts = {"",
                                    "plain text",
                                    "Caf\xC3\xA9",
                                    "\xE2\x98\xBA",
                                    "\xF0\x9F\x93\x9E call",
                                    "\"quoted\" \\ back\\slash"};
  for (int byte = 0; byte < 0x80; ++byte) {
    const std::string c(1, static_cast<char>(byte));
    texts.push_back(c);
    texts.push_back("a" + c + "b" + c);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string out = "x: ";
    appendJsonString(out, text);
    EXPECT_EQ(out, "x: " + nlohmann::json(text).dump());
  }
}

}  // namespace
}  // namespace ona::format
