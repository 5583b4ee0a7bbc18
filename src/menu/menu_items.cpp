/*
 * Pairs the keys 1 to 5 with their functions in one static table, so the span handed to
 * mainMenuEntry stays valid after the call.
 */
#include "menu/menu_items.h"

#include "intro/intro.h"
#include "report/all_states_report.h"
#include "report/service_in_state_report.h"
#include "report/service_report.h"
#include "report/state_report.h"

namespace ona::menu {

std::span<const MenuItem> menuItems() {
  static const MenuItem items[] = {
      {"1", intro::showIntro},           {"2", report::runServiceReport},
      {"3", report::runStateReport},     {"4", report::runServiceInStateReport},
      {"5", report::runAllStatesReport},
  };
  return items;
}

}  // namespace ona::menu
