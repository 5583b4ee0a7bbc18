// The linear scans that the lookup indexes stand for, kept as their reference: the tests
// and the benchmarks compare the indexes with them.
#pragma once

#include <cstddef>
#include <string_view>

#include "data/service_table.h"
#include "data/tariff_table.h"

namespace ona::lookup {

std::size_t findReferencedServiceLinear(const data::ServiceTable& services,
                                        std::string_view serviceCode);
std::size_t findStateTariffLinear(const data::TariffTable& tariffs, std::string_view stateCode,
                                  std::string_view tariffCodeSlot);

}  // namespace ona::lookup
