// Opening DETAIL.TR for a pass. It was read at start-up but may have gone since; then
// the user is told why and taken back to the main menu.
#pragma once

#include "data/detail_file.h"
#include "shell/program.h"

namespace ona::select {

data::DetailFile openDetailFile(shell::Program& program);

// The notice for a menu item that cannot go on: the first line on row 10, an empty
// line, the returning notice, a four-second pause, then the main menu.
[[noreturn]] void returnToMenuWithNotice(shell::Program& program, const std::string& firstLine);

}  // namespace ona::select
