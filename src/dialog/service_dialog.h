// Selecting one ONA service by its code, with the paged code list behind "CODE" and the
// way back to the main menu behind "MENU".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program/program.h"

namespace ona::dialog {

// Runs the dialog until an entry of at least four characters is typed; sets and
// returns selectedServiceCode. "MENU" goes to the main menu, "Q" after the code list
// quits.
std::string selectServiceCode(program::Program& program);

// The paged list of every service. Returns when the dialog is to start again; "Q" at
// its end quits.
void showServiceCodeList(program::Program& program);

// The code list's headings (two lines and a rule) and the line of one service in its
// columns: code, generic name, classification, national or regional flag, product name.
const std::vector<std::string>& serviceCodeListHeading();
std::string serviceCodeListLine(const data::ServiceEntry& service);
// The same line appended to `out`, for a caller that makes many into one buffer.
void appendServiceCodeListLine(std::string& out, const data::ServiceEntry& service);
// The same line written from `out`, which has room for kServiceCodeListLineSize bytes (the
// line is that long): gives the end of what it wrote.
inline constexpr std::size_t kServiceCodeListLineSize = 79;
char* putServiceCodeListLine(char* out, const data::ServiceEntry& service);

// The dialog's rule, which the command line and the web view follow too: the position
// (from 1) of the first service of MASTER.SVC with the code, or 0 when none has it. The
// dialog takes no entry shorter than four characters, so such a code has none.
std::size_t acceptedService(const program::Program& program, std::string_view code);

// The position of the service the rule accepts, set as the selection; on no match, the
// notice and the main menu.
std::size_t findSelectedService(program::Program& program, const std::string& code);

// The notice for a code no service has, as it stands on the screen without its
// indentation.
std::string noMatchNotice(std::string_view code);

}  // namespace ona::dialog
