#include "report/paging.h"

#include "format/format_using.h"
#include "program/transfers.h"

namespace ona::report {
namespace {

std::string currentAreaName(const program::Program& program) {
  return program.report.currentArea ? program.report.currentArea->areaName : "";
}

}  // namespace

void screenPagePause(program::Program& program) {
  auto& console = program.console();
  console.moveCursor(23);
  console.writeLine("         ----press M to return to Menu, any other key to continue----");
  if (platform::answerKey(console) == "M") throw program::ReturnToMainMenu{};
  console.endLine();
}

long screenPagePauseContinued(program::Program& program) {
  screenPagePause(program);
  program.console().writeLine("  " + currentAreaName(program) + "(contd.)");
  return 2;  // the empty line screenPagePause wrote, and this one
}

long printerPageBreak(program::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  device.formFeed();
  device.endLine();
  device.writeLine(t.continued, {currentAreaName(program)});
  device.writeLine(t.productTariffHeading);
  device.writeLine(t.productTariffRow, {device.rule(24), device.rule(50)});
  device.endLine();
  return 4;
}

long allStatesPrinterPageBreak(program::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  device.formFeed();
  device.endLine();
  device.writeLine("    REFERENCES FOR ALL STATES, ALL PRODUCTS  (continued)");
  device.writeLine(t.productTariffHeading);
  device.writeLine(t.productTariffRow, {device.rule(24), device.rule(50)});
  device.endLine();
  device.writeLine("   " + currentAreaName(program) + " (contd.)");
  return 5;
}

void endOfReportPrompt(program::Program& program) {
  auto& console = program.console();
  console.moveCursor(23, 6);
  console.writeLine(" -press Q to quit program, any other key to return to the main menu-");
  if (platform::answerKey(console) == "Q") throw program::QuitRequested{};
  throw program::ReturnToMainMenu{};
}

}  // namespace ona::report
