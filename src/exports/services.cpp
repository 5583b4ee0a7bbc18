#include "exports/services.h"

#include <algorithm>

#include "platform/cp437.h"

namespace ona::exports {
namespace {

bool contains(std::string_view field, std::string_view word) {
  return platform::upperCase(field).find(word) != std::string::npos;
}

}  // namespace

std::vector<const data::ServiceEntry*> matchingServices(const data::ReferenceData& data,
                                                        const std::vector<std::string>& words) {
  std::vector<const data::ServiceEntry*> found;
  for (const data::ServiceEntry& service : data.services) {
    const auto inService = [&](const std::string& word) {
      return contains(service.serviceCode, word) || contains(service.genericName, word) ||
             contains(service.productName, word);
    };
    if (std::all_of(words.begin(), words.end(), inService)) found.push_back(&service);
  }
  return found;
}

Table servicesTable(const std::vector<const data::ServiceEntry*>& services) {
  Table table{{"serviceCode", "genericName", "classification", "nationalOrRegional", "productName"},
              {}};
  for (const data::ServiceEntry* s : services) {
    table.rows.push_back({dataText(s->serviceCode), dataText(s->genericName),
                          dataText(s->classification), dataText(s->scope),
                          dataText(s->productName)});
  }
  return table;
}

}  // namespace ona::exports
