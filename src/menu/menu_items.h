// The functions behind the main menu's keys "1" to "5".
#pragma once

#include <span>
#include <string_view>

#include "program/program.h"

namespace ona::menu {

struct MenuItem {
  std::string_view key;
  // Runs to its end and leaves by ReturnToMainMenu or QuitRequested.
  void (*run)(program::Program& program);
};

std::span<const MenuItem> menuItems();

}  // namespace ona::menu
