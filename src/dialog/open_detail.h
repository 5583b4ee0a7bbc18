// Opening DETAIL.TR for a pass. It was read at start-up but may have gone since; then
// the user is told why and taken back to the main menu.
#pragma once

#include "data/detail_file.h"
#include "program/program.h"

namespace ona::dialog {

data::DetailFile openDetailFile(program::Program& program);

// The notice for a menu item that cannot go on: the first line on row 10, an empty
// line, the returning notice, a four-second pause, then the main menu.
[[noreturn]] void returnToMenuWithNotice(program::Program& program, const std::string& firstLine);

}  // namespace ona::dialog
