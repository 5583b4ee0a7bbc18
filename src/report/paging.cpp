#include "report/paging.h"

#include "report/format_using.h"
#include "shell/transfers.h"

namespace ona::report {
namespace {

std::string currentAreaName(const shell::Program& program) {
  return program.report.currentArea ? program.report.currentArea->areaName : "";
}

void printerPageBreak(shell::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  device.formFeed();
  device.endLine();
  device.writeLine(formatUsing(t.continued, {currentAreaName(program)}));
  device.writeLine(t.productTariffHeading);
  device.writeLine(formatUsing(t.productTariffRow, {t.dashRule24, t.dashRule50}));
  device.endLine();
  program.report.pageLineCount += 4;
}

void allStatesPrinterPageBreak(shell::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  device.formFeed();
  device.endLine();
  device.writeLine("    REFERENCES FOR ALL STATES, ALL PRODUCTS  (continued)");
  device.writeLine(t.productTariffHeading);
  device.writeLine(formatUsing(t.productTariffRow, {t.dashRule24, t.dashRule50}));
  device.endLine();
  device.writeLine("   " + currentAreaName(program) + " (contd.)");
  program.report.pageLineCount += 5;
}

void screenPagePauseContinued(shell::Program& program) {
  screenPagePause(program);
  auto& console = program.console();
  program.report.pageLineCount += 1;  // the empty line screenPagePause wrote
  console.writeLine("  " + currentAreaName(program) + "(contd.)");
  program.report.pageLineCount += 1;
}

}  // namespace

void screenPagePause(shell::Program& program) {
  auto& console = program.console();
  console.moveCursor(23);
  console.writeLine("         ----press M to return to Menu, any other key to continue----");
  if (platform::answerKey(console) == "M") throw shell::ReturnToMainMenu{};
  console.endLine();
}

void countScreenLine(shell::Program& program) {
  if (++program.report.pageLineCount % 18 == 0) screenPagePause(program);
}

void countPrinterLine(shell::Program& program, ReportDevice& device) {
  if (++program.report.pageLineCount % 59 == 0) printerPageBreak(program, device);
}

void countAllStatesScreenLine(shell::Program& program) {
  const long remainder = ++program.report.pageLineCount % 25;
  if (remainder == 0 || remainder == 1) screenPagePauseContinued(program);
}

void countAllStatesPrinterLine(shell::Program& program, ReportDevice& device) {
  if (++program.report.pageLineCount % 59 == 0) allStatesPrinterPageBreak(program, device);
}

void finishReport(shell::Program& program, ReportDevice& device) {
  device.close();
  endOfReportPrompt(program);
}

void endOfReportPrompt(shell::Program& program) {
  auto& console = program.console();
  console.moveCursor(23, 6);
  console.writeLine(" -press Q to quit program, any other key to return to the main menu-");
  if (platform::answerKey(console) == "Q") throw shell::QuitRequested{};
  throw shell::ReturnToMainMenu{};
}

}  // namespace ona::report
