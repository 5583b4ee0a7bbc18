/*
 * Pairs each menu choice with its report procedure; the array is static because the span only
 * refers to it.
 */
#include "shell/menu_items.h"

#include "report/all_states_report.h"
#include "report/service_report.h"

namespace ona::shell {

std::span<const MenuItem> menuItems() {
  static const MenuItem items[] = {
      {"2", report::runServiceReport},
      {"5", report::runAllStatesReport},
  };
  return items;
}

}  // namespace ona::shell
