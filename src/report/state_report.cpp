#include "report/state_report.h"

#include "dialog/open_detail.h"
#include "dialog/state_dialog.h"
#include "format/format_using.h"
#include "lookup/lookup.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "report/report_lines.h"
#include "report/state_block.h"
#include "report/tariff_lines.h"

namespace ona::report {
namespace {

void writeHeader(const program::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  const auto& header = program.data.header;
  device.endLine();
  device.writeLine(t.holdingCompany, {header.holdingCompanyName});
  device.endLine();
  device.writeLine(t.stateReport, {device.pass().area->areaName});
  device.endLine();
  device.writeLine(t.companyStatus, {header.companyName, header.statusDate});
  device.endLine();
  device.writeLine(t.productTariffHeading);
  device.writeLine(t.productTariffRow, {device.rule(24), device.rule(50)});
}

// One record: nothing when slot 1 is empty; else its tariffs, the first one opening a
// new group (an empty line and the product) when the product differs from the last
// one written. An unresolved service's notice text stands for its product.
void writeRecord(const program::Program& program, ReportDevice& device, GroupNames& names,
                 const data::TariffRefRecord& ref) {
  if (!data::slotFilled(ref.tariffCodeSlot[0])) return;
  PassState& pass = device.pass();
  const std::string_view product = names.resolver.productName(ref.serviceCode);
  const bool newGroup = product != pass.previousProduct;
  writeGroupedRecord(program, device, names, ref, newGroup, newGroup, product);
  pass.previousProduct = product;
}

}  // namespace

void runStateReport(program::Program& program) {
  dialog::selectState(program);
  const program::OutputChoice choice = chooseOutput(program);
  program.console().clearScreen();
  data::DetailFile detail = dialog::openDetailFile(program);
  ReportDevice device(program, choice, kReportLayout);
  writeStateReport(program, device, detail);
  endOfReportPrompt(program);
}

void writeStateReport(program::Program& program, ReportDevice& device, data::DetailFile& detail) {
  // A state gone from the file since it was chosen: no destination, no header.
  if (findStateBlock(program, detail, device.pass())) {
    device.open();
    writeHeader(program, device);
    device.startCounting(8);
    GroupNames names(program);
    while (const auto ref = readBlockRecord(detail)) writeRecord(program, device, names, *ref);
  }
  detail.close();
  device.close();
}

}  // namespace ona::report
