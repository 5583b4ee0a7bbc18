#include "report/all_states_report.h"

#include "data/detail_file.h"
#include "dialog/open_detail.h"
#include "format/format_using.h"
#include "lookup/lookup.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "report/report_lines.h"
#include "report/tariff_lines.h"

namespace ona::report {
namespace {

constexpr int kProgressRow = 13;
constexpr int kProgressColumn = 30;

// The pass over the detail file and what it has to remember between lines.
class AllStatesPass {
 public:
  AllStatesPass(program::Program& program, ReportDevice& device)
      : program_(program),
        state_(device.pass()),
        device_(device),
        names_(program),
        keepsText_(device.keepsText()) {}

  void writeHeading();
  // Reads the whole file; returns when its end is reached. "TREF" lines before the
  // first "AREA" line belong to no state and are passed over.
  void run(data::DetailFile& detail);

 private:
  void area(const data::AreaRecord& record, data::DetailFile& detail);
  void tariffRef(const data::TariffRefRecord& ref);
  void noteOnly(const data::TariffRefRecord& ref);
  void showProgress(const std::string& areaName);

  program::Program& program_;
  PassState& state_;
  ReportDevice& device_;
  GroupNames names_;
  const bool keepsText_;
  // Detail lines read since the last "AREA" line; 1 for the line right after it.
  long recordsSinceArea_ = 0;
};

void AllStatesPass::writeHeading() {
  const auto& t = program_.templates;
  const auto& header = program_.data.header;
  device_.endLine();
  device_.writeLine(t.holdingCompany, {header.holdingCompanyName});
  device_.endLine();
  device_.writeLine(t.companyStatus, {header.companyName, header.statusDate});
  device_.endLine();
  device_.writeLine("           REFERENCES FOR ALL STATES, ALL PRODUCTS");
  device_.endLine();
  device_.writeLine(t.productTariffHeading);
  device_.writeLine(t.productTariffRow, {device_.rule(24), device_.rule(50)});
}

void AllStatesPass::run(data::DetailFile& detail) {
  state_.area.reset();
  const auto isArea = [](const data::DetailLine& line) {
    return line.kind == data::DetailLineKind::kArea;
  };
  // Every other line in the reader's own loop.
  const auto other = [this](const data::DetailLine& line) {
    ++recordsSinceArea_;
    if (line.kind == data::DetailLineKind::kTariffRef && state_.area) {
      tariffRef(line.ref());
    }
  };
  while (const auto line = detail.readUntil(isArea, other)) {
    ++recordsSinceArea_;
    area(line->area(), detail);
  }
}

void AllStatesPass::area(const data::AreaRecord& record, data::DetailFile& detail) {
  state_.area = record;
  // A new state always opens a new group, so its first record shows its product.
  state_.previousServiceCode.clear();
  if (device_.toFile()) showProgress(record.areaName);
  if (detail.atEnd()) return;  // a state on the file's last line writes nothing
  recordsSinceArea_ = 0;
  device_.writeCountedLine("");
  device_.writeCountedLine("  " + record.areaName);
  device_.writeCountedLine("  -----------------");
}

void AllStatesPass::tariffRef(const data::TariffRefRecord& ref) {
  if (!data::slotFilled(ref.tariffCodeSlot[0])) return;
  if (!keepsText_) return noteOnly(ref);
  const bool newGroup = !data::sameText(ref.serviceCode, state_.previousServiceCode);
  const std::string_view product =
      newGroup ? names_.resolver.productName(ref.serviceCode) : std::string_view();
  // A group right under the state's heading needs no empty line above it.
  writeGroupedRecord(program_, device_, names_, ref, newGroup, newGroup && recordsSinceArea_ > 1,
                     product);
  if (newGroup) state_.previousServiceCode = ref.serviceCode;
}

// The references of a record, for a pass whose text goes nowhere (and whose groups no
// line shows).
void AllStatesPass::noteOnly(const data::TariffRefRecord& ref) {
  const auto& slots = ref.tariffCodeSlot;
  for (std::size_t k = 0; k < slots.size() && data::slotFilled(slots[k]); ++k) {
    device_.noteReference(ref, k + 1);
  }
}

// Only columns 30 to 60 are blanked first, so a longer name before leaves its tail.
void AllStatesPass::showProgress(const std::string& areaName) {
  auto& console = program_.console();
  console.moveCursor(kProgressRow, kProgressColumn);
  console.writeLine(std::string(31, ' '));
  console.moveCursor(kProgressRow, kProgressColumn);
  console.writeLine("Processing:   " + areaName);
}

}  // namespace

void runAllStatesReport(program::Program& program) {
  ReportDevice device(program, chooseOutput(program), kAllStatesLayout);
  writeAllStatesReport(program, device, dialog::openDetailFile);
  endOfReportPrompt(program);
}

void writeAllStatesReport(program::Program& program, ReportDevice& device,
                          OpenDetailFile openDetail) {
  device.open();
  // A file that could not be written says so in place of the completion line.
  device.setFileFailureRow(kProgressRow);
  AllStatesPass pass(program, device);
  pass.writeHeading();
  device.startCounting(9);
  data::DetailFile detail = openDetail(program);
  pass.run(detail);

  detail.close();
  device.close();
  if (device.toFile() && !device.fileFailure()) {
    auto& console = program.console();
    console.moveCursor(kProgressRow, kProgressColumn);
    console.writeLine(" PROCESSING  COMPLETE                      ");
  }
}

}  // namespace ona::report
