/*
 * Writes the tariffs of one service in one state. The run function takes the state, the service
 * and the destination from the user, then opens the detail file and hands it with a device to the
 * pass. The pass finds the state's block, opens the device, writes the heading and reads the block
 * to its end, writing slot lines for the selected service's records, or a notice when there were
 * none to write.
 */
#include "report/service_in_state_report.h"

#include "dialog/open_detail.h"
#include "dialog/service_dialog.h"
#include "dialog/state_dialog.h"
#include "format/format_using.h"
#include "lookup/lookup.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "report/report_lines.h"
#include "report/state_block.h"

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
  // Needs the area that findStateBlock() stored in the pass, so the heading can be written only
  // after the block is found.
  device.writeLine(std::string(32, ' ') + device.pass().area->areaName);
  device.endLine();
  device.writeLine(t.serviceCodeTitle, {program.report.selectedServiceCode});
  device.endLine();
  device.writeLine(t.productName, {service.productName});
  device.writeLine(t.productGeneric, {service.genericName});
  device.writeLine(t.tariffRule, {device.rule(50)});
  device.endLine();
}

}  // namespace

void runServiceInStateReport(program::Program& program) {
  dialog::selectState(program);
  const std::string code = dialog::selectServiceCode(program);
  dialog::findSelectedService(program, code);
  const program::OutputChoice choice = chooseOutput(program);
  data::DetailFile detail = dialog::openDetailFile(program);
  ReportDevice device(program, choice, kServiceInStateLayout);
  writeServiceInStateReport(program, device, detail);
  endOfReportPrompt(program);
}

void writeServiceInStateReport(program::Program& program, ReportDevice& device,
                               data::DetailFile& detail) {
  const program::ReportState& state = program.report;
  // A state gone from the file, or standing on its last line: nothing is written.
  if (findStateBlock(program, detail, device.pass()) && !detail.atEnd()) {
    device.open();
    writeHeading(program, device);
    lookup::NameResolver names(program.data, program.lookups);
    while (const auto ref = readBlockRecord(detail)) {
      // The loop goes on after a match, so that further records of the service in the same block
      // are written too.
      if (ref->serviceCode == state.selectedServiceCode) {
        // The report's lines never fill a page: they are not counted.
        writeSlotLines(program, device, names, *ref, program.templates.tariffRow, false, false);
      }
    }
    if (!device.pass().referenceFound) {
      writeNoTariffNotice(program, device,
                          {9, "        No effective tariff for this service in this state.",
                           "         No effective tariff for this service in this state."});
    }
  }
  // Reached also when no block was found: open() was then never called, and for the file choice
  // close() has nothing to commit.
  detail.close();
  device.close();
}

}  // namespace ona::report
