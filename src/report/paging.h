// Line counting of the reports: the page pause on the screen, the page break on the
// printer, and the prompt that ends every report. REPORT.OUT is never paged.
#pragma once

#include "report/report_device.h"
#include "shell/program.h"

namespace ona::report {

// Service and state reports: a pause at every multiple of 18 on the screen, a page
// break with the area continuation header at every multiple of 59 on the printer.
void countScreenLine(shell::Program& program);
void countPrinterLine(shell::Program& program, ReportDevice& device);

// The all-states report: a pause when the count divided by 25 leaves 0 or 1, with the
// area's "(contd.)" line after it; a page break with its own header at multiples of 59.
void countAllStatesScreenLine(shell::Program& program);
void countAllStatesPrinterLine(shell::Program& program, ReportDevice& device);

// "press M" on row 23; "M" leaves for the main menu (open files close as it unwinds).
void screenPagePause(shell::Program& program);

// Closes the destination and runs the end-of-report prompt. The caller has closed the
// detail file.
[[noreturn]] void finishReport(shell::Program& program, ReportDevice& device);

// "Q" quits, any other key returns to the main menu.
[[noreturn]] void endOfReportPrompt(shell::Program& program);

}  // namespace ona::report
