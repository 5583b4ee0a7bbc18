#include "exports/table.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace ona::exports {
namespace {

// The array nlohmann::json lays out for the table: one object a row, a member a column.
std::string libraryDump(const Table& table) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const auto& row : table.rows) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < row.size() && i < table.columns.size(); ++i) {
      std::visit([&](const auto& field) { object[table.columns[i]] = field; }, row[i]);
    }
    rows.push_back(std::move(object));
  }
  return rows.dump(2) + "\n";
}

// Tables of no row, of texts that need escapes, numbers and yes/no, and rows shorter
// than the columns: the JSON form as the library writes the same array.
TEST(Table, JsonLaidOutAsTheJsonLibraryLaysItOut) {
  const std::vector<Table> tables = {
      {{"code"}, {}},
      {{"code", "name"}, {{std::string("1010"), std::string("ShoreLine")}}},
      {{"text", "count", "found"},
       {{std::string("say \"hi\"\\\t\x01 Caf\xC3\xA9"), -12L, true},
        {std::string(), 0L, false},
        {std::string("\xE2\x98\xBA")}}},
      {{"a", "b"}, {{}, {std::string("x"), 1L}}},
  };
  for (const Table& table : tables) {
    const std::string wanted = libraryDump(table);
    SCOPED_TRACE(wanted);
    EXPECT_EQ(toJson(table), wanted);
  }
}

}  // namespace
}  // namespace ona::exports
