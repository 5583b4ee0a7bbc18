// Menu item 1: the free-text file INTRO paged on the screen or printed, by handing one
// of two fixed command lines to the command shell.
#pragma once

#include "program/program.h"

namespace ona::intro {

// Asks whether to page or print INTRO, has the shell do it, then waits for a key and
// returns to the main menu.
[[noreturn]] void showIntro(program::Program& program);

}  // namespace ona::intro
