/*
 * Indexes the service and tariff tables once, so that codes are then resolved without scanning.
 * buildLookups fills the indexes, findReferencedService and findStateTariff turn codes into
 * positions, and the two name functions turn a position into a name or a notice. The two linear
 * functions reach the same positions by walking the tables themselves. A Lookups fits only the
 * tables it was built from, with their order unchanged.
 */
#include "select/lookup.h"

#include <algorithm>

namespace ona::select {

Lookups buildLookups(const data::ReferenceData& data) {
  Lookups l;
  l.serviceCount = data.services.size();
  l.tariffCount = data.tariffs.size();
  for (std::size_t i = 0; i < data.services.size(); ++i) {
    // try_emplace leaves an existing entry alone, so a repeated code keeps its first position.
    l.firstService.try_emplace(data.services[i].serviceCode, i + 1);
  }
  for (std::size_t i = 0; i < data.tariffs.size(); ++i) {
    l.firstOfState.try_emplace(data.tariffs[i].stateCode, i + 1);
    // Appending in file order keeps each code's positions ascending, which the binary search in
    // findStateTariff depends on.
    l.tariffCodePositions[data.tariffs[i].tariffCode].push_back(i + 1);
  }
  return l;
}

namespace {
template <typename Map>
auto findIn(const Map& map, std::string_view key) {
  // Keys are short; a temporary string keeps the lookup simple.
  return map.find(std::string(key));
}
}  // namespace

std::size_t findReferencedService(const Lookups& lookups, std::string_view serviceCode) {
  auto it = findIn(lookups.firstService, serviceCode);
  return it == lookups.firstService.end() ? lookups.serviceCount + 1 : it->second;
}

std::size_t findStateTariff(const Lookups& lookups, std::string_view stateCode,
                            std::string_view tariffCodeSlot) {
  const std::size_t miss = lookups.tariffCount + 1;
  auto state = findIn(lookups.firstOfState, stateCode);
  if (state == lookups.firstOfState.end()) return miss;
  auto code = findIn(lookups.tariffCodePositions, tariffCodeSlot);
  if (code == lookups.tariffCodePositions.end()) return miss;
  const auto& positions = code->second;
  // With the state's first entry at 5 and the code at 2, 7 and 9 this finds 7; with the state
  // starting at 10 no position is left, which is a miss.
  auto at = std::lower_bound(positions.begin(), positions.end(), state->second);
  return at == positions.end() ? miss : *at;
}

std::size_t findReferencedServiceLinear(const data::ServiceTable& services,
                                        std::string_view serviceCode) {
  for (std::size_t i = 0; i < services.size(); ++i) {
    if (services[i].serviceCode == serviceCode) return i + 1;
  }
  return services.size() + 1;
}

std::size_t findStateTariffLinear(const data::TariffTable& tariffs, std::string_view stateCode,
                                  std::string_view tariffCodeSlot) {
  std::size_t s = 0;
  while (s < tariffs.size() && tariffs[s].stateCode != stateCode) ++s;
  // An unknown state leaves s at the table's size, so this loop does not run and the miss is
  // returned.
  for (std::size_t t = s; t < tariffs.size(); ++t) {
    if (tariffs[t].tariffCode == tariffCodeSlot) return t + 1;
  }
  return tariffs.size() + 1;
}

std::string tariffNameFor(const data::ReferenceData& data, const Lookups& lookups,
                          std::string_view stateCode, std::string_view tariffCodeSlot) {
  const std::size_t at = findStateTariff(lookups, stateCode, tariffCodeSlot);
  // A miss is too large for this test and so never becomes an index. Code 123 unresolved in state
  // TX gives "*UNKNOWN TARIFF 123 FOR TX*".
  if (at <= data.tariffs.size()) return data.tariffs[at - 1].tariffName;
  return "*UNKNOWN TARIFF " + std::string(tariffCodeSlot) + " FOR " + std::string(stateCode) + "*";
}

std::string productNameFor(const data::ReferenceData& data, const Lookups& lookups,
                           std::string_view serviceCode) {
  const std::size_t at = findReferencedService(lookups, serviceCode);
  if (at <= data.services.size()) return data.services[at - 1].productName;
  return "*UNKNOWN SERVICE " + std::string(serviceCode) + "*";
}

}  // namespace ona::select
