/*
 * Defines the report layouts, each a set of settings together with the functions that tell when a
 * screen page is full, pause the screen and head a new printer sheet. The functions take the
 * current area from the pass's state, so a continuation line names the state being written. The
 * two prompts leave by throwing a transfer, which unwinds through the report that called them.
 */
#include "report/paging.h"

#include "format/format_using.h"
#include "program/transfers.h"

namespace ona::report {
namespace {

// The area is unset until the pass reads its first "AREA" line; the name is then empty text, as
// reading through the unset optional would be undefined.
std::string areaName(const PassState& pass) { return pass.area ? pass.area->areaName : ""; }

// The pass's state goes unused, but the signature must match pauseContinued, which fills the same
// place in a layout.
long pauseOnly(program::Program& program, const PassState&) {
  screenPagePause(program);
  return 0;
}

long pauseContinued(program::Program& program, const PassState& pass) {
  screenPagePause(program);
  program.console().writeLine("  " + areaName(pass) + "(contd.)");
  return 2;  // the empty line screenPagePause wrote, and this one
}

long reportSheetBreak(program::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  device.formFeed();
  device.endLine();
  device.writeLine(t.continued, {areaName(device.pass())});
  device.writeLine(t.productTariffHeading);
  device.writeLine(t.productTariffRow, {device.rule(24), device.rule(50)});
  device.endLine();
  return 4;
}

long allStatesSheetBreak(program::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  device.formFeed();
  device.endLine();
  device.writeLine("    REFERENCES FOR ALL STATES, ALL PRODUCTS  (continued)");
  device.writeLine(t.productTariffHeading);
  device.writeLine(t.productTariffRow, {device.rule(24), device.rule(50)});
  device.endLine();
  device.writeLine("   " + areaName(device.pass()) + " (contd.)");
  return 5;
}

// True at 18, 36, 54 and so on, and also at 0.
bool everyScreenPage(long count) { return count % kScreenPageLines == 0; }

// An empty line between groups counts twice, so the count can go from 24 straight to 26 and never
// equal 25; accepting remainder 1 as well still catches that page end.
bool allStatesScreenPage(long count) {
  const long remainder = count % kAllStatesPageLines;
  return remainder == 0 || remainder == 1;
}

constexpr const char* kFileNotice = "   Output Is Sent to File Named  `REPORT.OUT'";

}  // namespace

// The values here and in the next two layouts are matched to ReportLayout's members by position,
// so a member added or moved there means changing all three.
const ReportLayout kReportLayout = {
    false, 0, 15, kFileNotice, 0, everyScreenPage, pauseOnly, reportSheetBreak, false};
const ReportLayout kServiceInStateLayout = {
    true, 2, 15, kFileNotice, 1.5, everyScreenPage, pauseOnly, reportSheetBreak, false};
const ReportLayout kAllStatesLayout = {true,
                                       0,
                                       10,
                                       "   Output Is Being Written to File Named  `REPORT.OUT'",
                                       0,
                                       allStatesScreenPage,
                                       pauseContinued,
                                       allStatesSheetBreak,
                                       true};

// Service and state reports leave the switch by break and share the layout returned below it.
const ReportLayout& layoutOf(ReportKind kind) {
  switch (kind) {
    case ReportKind::kServiceInState:
      return kServiceInStateLayout;
    case ReportKind::kAllStates:
      return kAllStatesLayout;
    case ReportKind::kService:
    case ReportKind::kState:
      break;
  }
  return kReportLayout;
}

void screenPagePause(program::Program& program) {
  auto& console = program.console();
  console.moveCursor(23);
  console.writeLine("         ----press M to return to Menu, any other key to continue----");
  // Throwing here skips the empty line below, which is written only when the report goes on and is
  // one of the two lines pauseContinued returns.
  if (platform::answerKey(console) == "M") throw program::ReturnToMainMenu{};
  console.endLine();
}

// Both answers end in a throw, which keeps the promise of [[noreturn]]: nothing placed after a
// call to this would run.
void endOfReportPrompt(program::Program& program) {
  auto& console = program.console();
  console.moveCursor(23, 6);
  console.writeLine(" -press Q to quit program, any other key to return to the main menu-");
  if (platform::answerKey(console) == "Q") throw program::QuitRequested{};
  throw program::ReturnToMainMenu{};
}

}  // namespace ona::report
