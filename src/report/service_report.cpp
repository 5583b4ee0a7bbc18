#include "report/service_report.h"

#include "data/detail_file.h"
#include "dialog/open_detail.h"
#include "dialog/service_dialog.h"
#include "format/format_using.h"
#include "lookup/lookup.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "report/report_lines.h"

namespace ona::report {
namespace {

void writeHeader(program::Program& program, ReportDevice& device) {
  const auto& t = program.templates;
  const auto& service = program.selectedService();
  const auto& header = program.data.header;
  device.endLine();
  device.writeLine(t.productReport, {service.productName, service.classification});
  device.writeLine(t.serviceGeneric, {service.genericName});
  device.endLine();
  device.writeLine(t.holdingCompany, {header.holdingCompanyName});
  device.endLine();
  device.writeLine(t.companyStatus, {header.companyName, header.statusDate});
  device.endLine();
  device.writeLine(t.stateTariffHeading);
  device.writeLine(t.stateTariffRule, {device.rule(5), device.rule(50)});
}

}  // namespace

void runServiceReport(program::Program& program) {
  const std::string code = dialog::selectServiceCode(program);
  dialog::findSelectedService(program, code);
  data::DetailFile detail = dialog::openDetailFile(program);
  ReportDevice device(program, chooseOutput(program), kReportLayout);
  writeServiceReport(program, device, detail);
  endOfReportPrompt(program);
}

void writeServiceReport(program::Program& program, ReportDevice& device, data::DetailFile& detail) {
  PassState& pass = device.pass();
  device.open();
  writeHeader(program, device);
  device.startCounting(8);

  // Every line of the file: "AREA" lines set the state, "TREF" lines of the selected
  // service give one line per filled slot. "TREF" lines before any "AREA" line belong
  // to no state and are passed over.
  pass.area.reset();
  const std::string_view selected = program.report.selectedServiceCode;
  const auto wanted = [selected](const data::DetailLine& line) {
    return line.kind == data::DetailLineKind::kArea ||
           (line.kind == data::DetailLineKind::kTariffRef &&
            data::sameText(line.serviceCode(), selected));
  };
  // Only "AREA" lines and "TREF" lines of the code are wanted: the others are passed over
  // a block at a time when the code has four characters, as the dialog's codes have.
  const auto next = [&] {
    return selected.size() >= data::tariff_ref_columns::kServiceCode.width
               ? detail.readUntil(wanted, data::DetailFile::areaHint(selected))
               : detail.readUntil(wanted);
  };
  lookup::NameResolver names(program.data, program.lookups);
  while (const auto line = next()) {
    if (line->kind == data::DetailLineKind::kArea) {
      pass.area = line->area();
    } else if (pass.area) {
      writeSlotLines(program, device, names, line->ref(), program.templates.stateTariffRow, true,
                     true);
    }
  }
  if (!pass.referenceFound) {
    writeNoTariffNotice(program, device,
                        {20, " No effective tariff for this service.",
                         "            No effective tariff for this service."});
  }
  detail.close();
  device.close();
}

}  // namespace ona::report
