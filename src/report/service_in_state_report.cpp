#include "report/service_in_state_report.h"

#include "dialog/open_detail.h"
#include "dialog/service_dialog.h"
#include "dialog/state_dialog.h"
#include "format/format_using.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "report/state_block.h"
#include "select/lookup.h"

namespace ona::report {
namespace {

void writeHeading(program::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  const auto& header = program.data.header;
  const auto& service = program.selectedService();
  device.writeLine(t.holdingCompany, {header.holdingCompanyName});
  device.endLine();
  device.writeLine(t.companyStatus, {header.companyName, header.statusDate});
  device.endLine();
  device.writeLine(std::string(32, ' ') + program.report.currentArea->areaName);
  device.endLine();
  device.writeLine(t.serviceCodeTitle, {program.report.selectedServiceCode});
  device.endLine();
  device.writeLine(t.productName, {service.productName});
  device.writeLine(t.productGeneric, {service.genericName});
  device.writeLine(t.tariffRule, {device.rule(50)});
  device.endLine();
}

// One line per filled slot, up to the first empty one.
void writeTariffs(program::Program& program, ReportDevice& device, select::NameResolver& names,
                  const data::TariffRefRecord& ref) {
  const auto& state = program.report.currentArea->stateCode;
  for (std::size_t k = 0; k < ref.tariffCodeSlot.size(); ++k) {
    const std::string_view slot = ref.tariffCodeSlot[k];
    if (!data::slotFilled(slot)) return;
    const std::string_view name = names.tariffName(state, slot);
    device.writeLine(program.templates.tariffRow, {name});
    device.noteReference(ref, k + 1);
    program.report.referenceFound = true;
  }
}

void writeNoTariffNotice(program::Program& program, ReportDevice& device) {
  if (device.toScreen()) {
    program.console().moveCursor(15, 9);
    device.writeLine("        No effective tariff for this service in this state.");
    return;
  }
  for (int i = 0; i < 4; ++i) device.endLine();
  device.writeLine("         No effective tariff for this service in this state.");
}

}  // namespace

void runServiceInStateReport(program::Program& program) {
  dialog::selectState(program);
  const std::string code = dialog::selectServiceCode(program);
  dialog::findSelectedService(program, code);
  const program::OutputChoice choice = chooseOutput(program);
  data::DetailFile detail = dialog::openDetailFile(program);
  ReportDevice device(program, choice, ReportKind::kServiceInState);
  writeServiceInStateReport(program, device, detail);
  endOfReportPrompt(program);
}

void writeServiceInStateReport(program::Program& program, ReportDevice& device,
                               data::DetailFile& detail) {
  auto& state = program.report;
  // A state gone from the file, or standing on its last line: nothing is written.
  if (findStateBlock(program, detail) && !detail.atEnd()) {
    device.open();
    writeHeading(program, device);
    select::NameResolver names(program.data, program.lookups);
    while (const auto ref = readBlockRecord(detail)) {
      if (ref->serviceCode == state.selectedServiceCode) writeTariffs(program, device, names, *ref);
    }
    if (!state.referenceFound) writeNoTariffNotice(program, device);
  }
  detail.close();
  device.close();
}

}  // namespace ona::report
