#include "report/service_in_state_report.h"

#include "report/format_using.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "report/state_block.h"
#include "select/lookup.h"
#include "select/open_detail.h"
#include "select/service_dialog.h"
#include "select/state_dialog.h"

namespace ona::report {
namespace {

void writeHeading(shell::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  const auto& header = program.data.header;
  const auto& service = program.selectedService();
  device.writeLine(formatUsing(t.holdingCompany, {header.holdingCompanyName}));
  device.endLine();
  device.writeLine(formatUsing(t.companyStatus, {header.companyName, header.statusDate}));
  device.endLine();
  device.writeLine(std::string(32, ' ') + program.report.currentArea->areaName);
  device.endLine();
  device.writeLine(formatUsing(t.serviceCodeTitle, {program.report.selectedServiceCode}));
  device.endLine();
  device.writeLine(formatUsing(t.productName, {service.productName}));
  device.writeLine(formatUsing(t.productGeneric, {service.genericName}));
  device.writeLine(formatUsing(t.tariffRule, {device.toScreen() ? t.singleRule50 : t.dashRule50}));
  device.endLine();
}

// One line per filled slot, up to the first empty one.
void writeTariffs(shell::Program& program, ReportDevice& device, const data::TariffRefRecord& ref) {
  const auto& state = program.report.currentArea->stateCode;
  select::NameResolver names(program.data, program.lookups);
  for (const auto& slot : ref.tariffCodeSlot) {
    if (!data::slotFilled(slot)) return;
    const std::string_view name = names.tariffName(state, slot);
    device.writeLine(formatUsing(program.templates.tariffRow, {name}));
    program.report.referenceFound = true;
  }
}

void writeNoTariffNotice(shell::Program& program, ReportDevice& device) {
  if (device.toScreen()) {
    program.console().moveCursor(15, 9);
    device.writeLine("        No effective tariff for this service in this state.");
    return;
  }
  for (int i = 0; i < 4; ++i) device.endLine();
  device.writeLine("         No effective tariff for this service in this state.");
}

}  // namespace

void runServiceInStateReport(shell::Program& program) {
  auto& state = program.report;
  select::selectState(program);
  const std::string code = select::selectServiceCode(program);
  select::findSelectedService(program, code);
  chooseOutput(program);
  data::DetailFile detail = select::openDetailFile(program);
  ReportDevice device(program);
  // A state gone from the file, or standing on its last line: nothing is written.
  if (findStateBlock(program, detail) && !detail.atEnd()) {
    if (device.toScreen()) {
      program.console().clearScreen();
      program.console().moveCursor(2);
    }
    device.open(ReportKind::kServiceInState);
    writeHeading(program, device);
    while (const auto ref = readBlockRecord(detail)) {
      if (ref->serviceCode == state.selectedServiceCode) writeTariffs(program, device, *ref);
    }
    if (!state.referenceFound) writeNoTariffNotice(program, device);
  }
  detail.close();
  finishReport(program, device);
}

}  // namespace ona::report
