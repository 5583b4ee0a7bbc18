#include "report/state_report.h"

#include "dialog/open_detail.h"
#include "dialog/state_dialog.h"
#include "format/format_using.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "report/state_block.h"
#include "report/tariff_lines.h"
#include "select/lookup.h"

namespace ona::report {
namespace {

void writeHeader(program::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  const auto& header = program.data.header;
  device.endLine();
  device.writeLine(t.holdingCompany, {header.holdingCompanyName});
  device.endLine();
  device.writeLine(t.stateReport, {program.report.currentArea->areaName});
  device.endLine();
  device.writeLine(t.companyStatus, {header.companyName, header.statusDate});
  device.endLine();
  device.writeLine(t.productTariffHeading);
  device.writeLine(t.productTariffRow, {device.rule(24), device.rule(50)});
}

// One record: nothing when slot 1 is empty; else its tariffs, the first one opening a
// new group (an empty line and the product) when the product differs from the last
// one written. An unresolved service's notice text stands for its product.
// The names, and the continuation lines made once per tariff, of the pass.
struct Names {
  select::NameResolver resolver;
  TariffLines continuations;
};

void writeRecord(program::Program& program, ReportDevice& device, Names& names,
                 const data::TariffRefRecord& ref) {
  const auto& slots = ref.tariffCodeSlot;
  if (!data::slotFilled(slots[0])) return;
  auto& state = program.report;
  const auto& t = program.templates;
  const std::string_view product = names.resolver.productName(ref.serviceCode);
  const std::string& stateCode = state.currentArea->stateCode;
  const auto continuation = [&](std::string_view slot) {
    const std::size_t at = names.resolver.tariffAt(stateCode, slot);
    return names.continuations.line(at, at <= program.data.tariffs.size(),
                                    names.resolver.nameAt(at, stateCode, slot));
  };
  const bool newGroup = product != state.previousProduct;
  device.startRecord(newGroup);
  if (newGroup) {
    device.writeCountedLine(t.productTariffRow,
                            {product, names.resolver.tariffName(stateCode, slots[0])});
  } else {
    device.writeCountedLine(continuation(slots[0]));
  }
  device.noteReference(ref, 1);
  for (std::size_t k = 1; k < slots.size() && data::slotFilled(slots[k]); ++k) {
    device.writeCountedLine(continuation(slots[k]));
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
    Names names{{program.data, program.lookups}, TariffLines(program.templates.tariffContinuation)};
    while (const auto ref = readBlockRecord(detail)) writeRecord(program, device, names, *ref);
  }
  detail.close();
  device.close();
}

}  // namespace ona::report
