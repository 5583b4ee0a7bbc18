#include "format/csv_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ona::format {
namespace {

// Each byte that puts a field in quotes, alone, first, last and doubled, and fields that
// need none: the same bytes appended to a string and written into room of their own,
// with nothing written past the field's end.
TEST(CsvField, QuotedWhereRfc4180WantsQuotes) {
  struct Case {
    std::string text;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plain text", "plain text"},
      {" =SUM(A1) ", " =SUM(A1) "},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a,b", "\"a,b\""},
      {",", "\",\""},
      {"\"", "\"\"\"\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"ends,", "\"ends,\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"\n", "\"\n\""},
      {"\"\"", "\"\"\"\"\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string appended = "x,";
    appendCsvField(appended, c.text);
    EXPECT_EQ(appended, "x," + c.field);
    std::string room(csvFieldRoom(c.text.size()) + 1, '#');
    char* const end = writeCsvField(room.data(), c.text);
    EXPECT_EQ(std::string(room.data(), static_cast<std::size_t>(end - room.data())), c.field);
    EXPECT_EQ(room.substr(c.field.size()), std::string(room.size() - c.field.size(), '#'));
  }
}

// The commas and double quotes of a word, found at once: every byte below 0x80 at every
// place of a word, beside each kind of neighbour.
TEST(CsvField, QuotingBytesOfAWord) {
  for (const char neighbour : {'a', ',', '"', '\0', '\x7f', '+', '-'}) {
    for (int byte = 0; byte < 0x80; ++byte) {
      for (int place = 0; place < 8; ++place) {
        unsigned char bytes[8];
        std::uint64_t wanted = 0;
        for (int i = 0; i < 8; ++i) {
          bytes[i] = static_cast<unsigned char>(i == place ? byte : neighbour);
          if (bytes[i] == ',' || bytes[i] == '"') wanted |= std::uint64_t{0x80} << (8 * i);
        }
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        ASSERT_EQ(csvQuotesIn(word), wanted) << "byte " << byte << " at " << place;
      }
    }
  }
}

}  // namespace
}  // namespace ona::format
