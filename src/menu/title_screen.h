// The title screen: version line, double-line box and the company name centred in it.
#pragma once

#include <string>

#include "program/program.h"

namespace ona::menu {

// The catalog strips the company name of its blanks when it is loaded.
using program::stripCompanyName;

// The column at which a name of this length is centred in the box.
int titleColumn(std::size_t length);

void showTitleScreen(program::Program& program);

}  // namespace ona::menu
