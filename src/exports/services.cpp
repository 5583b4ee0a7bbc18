#include "exports/services.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/line_cursor.h"

namespace ona::exports {
namespace {

// Upper-cased into a buffer of its own: a field is at most a line long, and the search
// looks at every service.
bool contains(std::string_view field, std::string_view word) {
  char upper[platform::kMaxFileLine];
  const std::size_t size = std::min(field.size(), sizeof upper);
  for (std::size_t i = 0; i < size; ++i) upper[i] = platform::upperCaseByte(field[i]);
  return std::string_view(upper, size).find(word) != std::string_view::npos;
}

}  // namespace

std::vector<data::ServiceEntry> matchingServices(const data::ReferenceData& data,
                                                 const std::vector<std::string>& words) {
  std::vector<data::ServiceEntry> found;
  for (const data::ServiceEntry service : data.services) {
    const auto inService = [&](const std::string& word) {
      return contains(service.serviceCode, word) || contains(service.genericName, word) ||
             contains(service.productName, word);
    };
    if (std::all_of(words.begin(), words.end(), inService)) found.push_back(service);
  }
  return found;
}

Table servicesTable(const std::vector<data::ServiceEntry>& services) {
  Table table{{"serviceCode", "genericName", "classification", "nationalOrRegional", "productName"},
              {}};
  for (const data::ServiceEntry& s : services) {
    table.rows.push_back({dataText(s.serviceCode), dataText(s.genericName),
                          dataText(s.classification), dataText(s.scope), dataText(s.productName)});
  }
  return table;
}

}  // namespace ona::exports
