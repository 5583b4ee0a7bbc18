#include "report/state_report.h"

#include "report/format_using.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "report/state_block.h"
#include "select/lookup.h"
#include "select/open_detail.h"
#include "select/state_dialog.h"

namespace ona::report {
namespace {

void writeHeader(shell::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  const auto& header = program.data.header;
  device.endLine();
  device.writeLine(formatUsing(t.holdingCompany, {header.holdingCompanyName}));
  device.endLine();
  device.writeLine(formatUsing(t.stateReport, {program.report.currentArea->areaName}));
  device.endLine();
  device.writeLine(formatUsing(t.companyStatus, {header.companyName, header.statusDate}));
  device.endLine();
  device.writeLine(t.productTariffHeading);
  if (device.toScreen()) {
    device.writeLine(formatUsing(t.productTariffRow, {t.singleRule24, t.singleRule50}));
  } else {
    device.writeLine(formatUsing(t.productTariffRow, {t.dashRule24, t.dashRule50}));
  }
}

void countLine(shell::Program& program, ReportDevice& device) {
  if (device.toScreen()) {
    countScreenLine(program);
  } else if (device.toPrinter()) {
    countPrinterLine(program, device);
  }
}

// One record: nothing when slot 1 is empty; else its tariffs, the first one opening a
// new group (an empty line and the product) when the product differs from the last
// one written. An unresolved service's notice text stands for its product.
void writeRecord(shell::Program& program, ReportDevice& device, const data::TariffRefRecord& ref) {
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
  if (newGroup) device.endLine();
  // The screen counts the separator's place for every record, the printer only the
  // empty line it really got.
  if (device.toScreen()) {
    countScreenLine(program);
  } else if (device.toPrinter() && newGroup) {
    countPrinterLine(program, device);
  }
  if (newGroup) {
    device.writeLine(formatUsing(t.productTariffRow, {product, tariffName(slots[0])}));
  } else {
    device.writeLine(formatUsing(t.tariffContinuation, {tariffName(slots[0])}));
  }
  countLine(program, device);
  for (std::size_t k = 1; k < slots.size() && data::slotFilled(slots[k]); ++k) {
    device.writeLine(formatUsing(t.tariffContinuation, {tariffName(slots[k])}));
    countLine(program, device);
  }
  state.previousProduct = product;
}

}  // namespace

void runStateReport(shell::Program& program) {
  select::selectState(program);
  chooseOutput(program);
  program.console().clearScreen();
  data::DetailFile detail = select::openDetailFile(program);
  ReportDevice device(program);
  // A state gone from the file since it was chosen: no destination, no header.
  if (findStateBlock(program, detail)) {
    device.open(ReportKind::kState);
    writeHeader(program, device);
    if (!device.toFile()) program.report.pageLineCount = 8;
    while (const auto ref = readBlockRecord(detail)) writeRecord(program, device, *ref);
  }
  detail.close();
  finishReport(program, device);
}

}  // namespace ona::report
