#include "shell/menu_items.h"

namespace ona::shell {

std::span<const MenuItem> menuItems() { return {}; }

}  // namespace ona::shell
