// The page pause of the screen and the page breaks of the printer, as a report's line
// count on its destination calls them, and the prompt that ends every report.
#pragma once

#include "program/program.h"
#include "report/report_device.h"

namespace ona::report {

// "press M" on row 23; "M" leaves for the main menu (open files close as it unwinds).
void screenPagePause(program::Program& program);

// The service, state and service-in-state reports' pages: the screen pauses after every
// 18 lines; the printer's page break writes the area's continuation header.
extern const PageRule kReportPages;
// The all-states report's pages: the screen pauses when the count divided by 25 leaves
// 0 or 1, and writes the area's "(contd.)" line; the printer's page break has a header of
// its own and the area's "(contd.)" line; an empty line between groups counts twice.
extern const PageRule kAllStatesPages;

// "Q" quits, any other key returns to the main menu.
[[noreturn]] void endOfReportPrompt(program::Program& program);

}  // namespace ona::report
