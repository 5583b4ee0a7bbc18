// Selecting one state from the "AREA" lines of the detail file, for the state report
// and the service-in-state report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/detail_file.h"
#include "program/program.h"

namespace ona::dialog {

// The notices of a state the dialog does not take, as they stand on the screen without
// their indentation.
inline constexpr std::string_view kImproperSelection = "* * * Improper Selection * * *";
inline constexpr std::string_view kNoStatesListed = "* * * No States Listed in DETAIL.TR * * *";

// One "AREA" line of the detail file, fields as cut.
struct ListedState {
  std::string code;
  std::string name;
};

// The states the dialog lists: every "AREA" line after the header line, in file order,
// duplicates kept. Reads the file from its first line.
std::vector<ListedState> listedStates(data::DetailFile& detail);

// The dialog's rule, which the command line and the web view follow too: an
// abbreviation is taken when an "AREA" line lists it.
bool stateListed(const std::vector<ListedState>& states, std::string_view code);

// Lists every state of DETAIL.TR (one a line up to 21, else in three columns, a page of
// 57 at a time, where a letter typed at a page's pause begins the abbreviation) and
// reads an abbreviation until it matches a listed one; sets and returns
// selectedStateCode. With no state listed it tells the user and goes to the main menu.
std::string selectState(program::Program& program);

}  // namespace ona::dialog
