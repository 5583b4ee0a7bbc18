#include "report/state_report.h"

#include "dialog/open_detail.h"
#include "dialog/state_dialog.h"
#include "format/format_using.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "report/state_block.h"
#include "select/lookup.h"

namespace ona::report {
namespace {

void writeHeader(program::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  const auto& header = program.data.header;
  device.endLine();
  device.writeLine(format::formatUsing(t.holdingCompany, {header.holdingCompanyName}));
  device.endLine();
  device.writeLine(format::formatUsing(t.stateReport, {program.report.currentArea->areaName}));
  device.endLine();
  device.writeLine(format::formatUsing(t.companyStatus, {header.companyName, header.statusDate}));
  device.endLine();
  device.writeLine(t.productTariffHeading);
  device.writeLine(format::formatUsing(t.productTariffRow, {device.rule(24), device.rule(50)}));
}

// One record: nothing when slot 1 is empty; else its tariffs, the first one opening a
// new group (an empty line and the product) when the product differs from the last
// one written. An unresolved service's notice text stands for its product.
void writeRecord(program::Program& program, ReportDevice& device,
                 const data::TariffRefRecord& ref) {
  const auto& slots = ref.tariffCodeSlot;
  if (!data::slotFilled(slots[0])) return;
  auto& state = program.report;
  const auto& t = program.templates;
  select::NameResolver names(program.data, program.lookups);
  const std::string_view product = names.productName(ref.serviceCode);
  const auto tariffName = [&](std::string_view slot) {
    return names.tariffName(state.currentArea->stateCode, slot);
  };
  const bool newGroup = product != state.previousProduct;
  device.startRecord(newGroup);
  if (newGroup) {
    device.writeCountedLine(
        format::formatUsing(t.productTariffRow, {product, tariffName(slots[0])}));
  } else {
    device.writeCountedLine(format::formatUsing(t.tariffContinuation, {tariffName(slots[0])}));
  }
  device.noteReference(ref, 1);
  for (std::size_t k = 1; k < slots.size() && data::slotFilled(slots[k]); ++k) {
    device.writeCountedLine(format::formatUsing(t.tariffContinuation, {tariffName(slots[k])}));
    device.noteReference(ref, k + 1);
  }
  state.previousProduct = product;
}

}  // namespace

void runStateReport(program::Program& program) {
  dialog::selectState(program);
  const program::OutputChoice choice = chooseOutput(program);
  program.console().clearScreen();
  data::DetailFile detail = dialog::openDetailFile(program);
  ReportDevice device(program, choice, ReportKind::kState);
  writeStateReport(program, device, detail);
  endOfReportPrompt(program);
}

void writeStateReport(program::Program& program, ReportDevice& device, data::DetailFile& detail) {
  // A state gone from the file since it was chosen: no destination, no header.
  if (findStateBlock(program, detail)) {
    device.open();
    writeHeader(program, device);
    device.startCounting(8);
    while (const auto ref = readBlockRecord(detail)) writeRecord(program, device, *ref);
  }
  detail.close();
  device.close();
}

}  // namespace ona::report
