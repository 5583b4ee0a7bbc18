// Turning codes into table positions. Positions count from 1 in file order; a miss is
// the table's size + 1. The indexes give exactly the positions of a linear scan:
// the first equal entry, and for tariffs the first entry with the code at or after the
// state's first entry, whichever state it belongs to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/reference_data.h"

namespace ona::select {

struct Lookups {
  std::unordered_map<std::string, std::size_t> firstService;  // code -> first position
  std::unordered_map<std::string, std::size_t> firstOfState;  // state -> first position
  std::unordered_map<std::string, std::vector<std::size_t>> tariffCodePositions;  // ascending
  std::size_t serviceCount = 0;
  std::size_t tariffCount = 0;
};

Lookups buildLookups(const data::ReferenceData& data);

std::size_t findReferencedService(const Lookups& lookups, std::string_view serviceCode);
std::size_t findStateTariff(const Lookups& lookups, std::string_view stateCode,
                            std::string_view tariffCodeSlot);

// The scans the indexes stand for, kept as their reference.
std::size_t findReferencedServiceLinear(const data::ServiceTable& services,
                                        std::string_view serviceCode);
std::size_t findStateTariffLinear(const data::TariffTable& tariffs, std::string_view stateCode,
                                  std::string_view tariffCodeSlot);

// What a report prints for a reference: the found name, or a notice naming the code
// that could not be resolved.
std::string tariffNameFor(const data::ReferenceData& data, const Lookups& lookups,
                          std::string_view stateCode, std::string_view tariffCodeSlot);
std::string productNameFor(const data::ReferenceData& data, const Lookups& lookups,
                           std::string_view serviceCode);

}  // namespace ona::select
