// The page pause of the screen and the page breaks of the printer, as a report's line
// count on its destination calls them, and the prompt that ends every report.
#pragma once

#include "program/program.h"
#include "report/report_device.h"

namespace ona::report {

// "press M" on row 23; "M" leaves for the main menu (open files close as it unwinds).
void screenPagePause(program::Program& program);

// The service and state reports' layout: the screen as it is, the file's notice from
// column 15; the screen pauses after every 18 lines; the printer's page break writes the
// area's continuation header.
extern const ReportLayout kReportLayout;
// The service-in-state report's: the same pages, on a cleared screen from row 2, the
// file's notice standing a second and a half.
extern const ReportLayout kServiceInStateLayout;
// The all-states report's: a cleared screen, the file's notice from column 10; the
// screen pauses when the count divided by 25 leaves 0 or 1, and writes the area's
// "(contd.)" line; the printer's page break has a header of its own and the area's
// "(contd.)" line; an empty line between groups counts twice.
extern const ReportLayout kAllStatesLayout;

// "Q" quits, any other key returns to the main menu.
[[noreturn]] void endOfReportPrompt(program::Program& program);

}  // namespace ona::report
