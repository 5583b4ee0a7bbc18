#include "report/service_report.h"

#include "data/detail_file.h"
#include "report/format_using.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "select/open_detail.h"
#include "select/service_dialog.h"

namespace ona::report {
namespace {

void writeHeader(shell::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  const auto& service = program.selectedService();
  const auto& header = program.data.header;
  device.endLine();
  device.writeLine(formatUsing(t.productReport, {service.productName, service.classification}));
  device.writeLine(formatUsing(t.serviceGeneric, {service.genericName}));
  device.endLine();
  device.writeLine(formatUsing(t.holdingCompany, {header.holdingCompanyName}));
  device.endLine();
  device.writeLine(formatUsing(t.companyStatus, {header.companyName, header.statusDate}));
  device.endLine();
  device.writeLine(t.stateTariffHeading);
  if (device.toScreen()) {
    device.writeLine(formatUsing(t.stateTariffRule, {t.singleRule5, t.singleRule50}));
  } else {
    device.writeLine(formatUsing(t.stateTariffRule, {t.dashRule5, t.dashRule50}));
  }
}

void writeReferences(shell::Program& program, ReportDevice& device,
                     const data::TariffRefRecord& ref) {
  const auto& state = program.report.currentArea->stateCode;
  select::NameResolver names(program.data, program.lookups);
  for (const auto& slot : ref.tariffCodeSlot) {
    if (!data::slotFilled(slot)) return;
    const std::string_view name = names.tariffName(state, slot);
    device.writeLine(formatUsing(program.templates.stateTariffRow, {state, name}));
    program.report.referenceFound = true;
    if (device.toScreen()) {
      countScreenLine(program);
    } else if (device.toPrinter()) {
      countPrinterLine(program, device);
    }
  }
}

void writeNoTariffMessage(shell::Program& program, ReportDevice& device) {
  if (device.toScreen()) {
    program.console().moveCursor(15, 20);
    device.writeLine(" No effective tariff for this service.");
    return;
  }
  for (int i = 0; i < 4; ++i) device.endLine();
  device.writeLine("            No effective tariff for this service.");
}

}  // namespace

void runServiceReport(shell::Program& program) {
  auto& state = program.report;
  const std::string code = select::selectServiceCode(program);
  select::findSelectedService(program, code);
  data::DetailFile detail = select::openDetailFile(program);
  chooseOutput(program);
  ReportDevice device(program);
  device.open(ReportKind::kService);
  writeHeader(program, device);
  state.pageLineCount = 8;

  // Every line of the file: "AREA" lines set the state, "TREF" lines of the selected
  // service give one line per filled slot. "TREF" lines before any "AREA" line belong
  // to no state and are passed over.
  state.currentArea.reset();
  const std::string_view selected = state.selectedServiceCode;
  const auto wanted = [selected](const data::DetailLine& line) {
    return line.kind == data::DetailLineKind::kArea ||
           (line.kind == data::DetailLineKind::kTariffRef &&
            data::sameText(line.serviceCode(), selected));
  };
  while (const auto line = detail.readUntil(wanted)) {
    if (line->kind == data::DetailLineKind::kArea) {
      state.currentArea = line->area();
    } else if (state.currentArea) {
      writeReferences(program, device, line->ref());
    }
  }
  if (!state.referenceFound) writeNoTariffMessage(program, device);
  detail.close();
  finishReport(program, device);
}

}  // namespace ona::report
