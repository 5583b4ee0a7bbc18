/*
 * Scans the tables from the front and gives the one-based place of the first match, or size() + 1
 * for none.
 */
#include "support/linear_lookup.h"

namespace ona::lookup {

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
  // The state only sets where the scan starts; a match in a row after its own counts too.
  for (std::size_t t = s; t < tariffs.size(); ++t) {
    if (tariffs[t].tariffCode == tariffCodeSlot) return t + 1;
  }
  return tariffs.size() + 1;
}

}  // namespace ona::lookup
