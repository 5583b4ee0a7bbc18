// The page pause of the screen and the page breaks of the printer, as a report's line
// count on its destination calls them, and the prompt that ends every report.
#pragma once

#include "program/program.h"
#include "report/report_device.h"

namespace ona::report {

// "press M" on row 23; "M" leaves for the main menu (open files close as it unwinds).
void screenPagePause(program::Program& program);

// The all-states report's pause: screenPagePause, then the area's "(contd.)" line.
// Returns the lines it adds to the page's count.
long screenPagePauseContinued(program::Program& program);

// The printer's page break of the service and state reports, with the area continuation
// header; returns the lines it adds to the page's count.
long printerPageBreak(program::Program& program, ReportDevice& device);

// The all-states report's page break, with its own header and the area's "(contd.)"
// line; returns the lines it adds to the page's count.
long allStatesPrinterPageBreak(program::Program& program, ReportDevice& device);

// "Q" quits, any other key returns to the main menu.
[[noreturn]] void endOfReportPrompt(program::Program& program);

}  // namespace ona::report
