#include "report/all_states_report.h"

#include "data/detail_file.h"
#include "report/format_using.h"
#include "report/output_menu.h"
#include "report/paging.h"
#include "report/report_device.h"
#include "select/lookup.h"
#include "select/open_detail.h"

namespace ona::report {
namespace {

constexpr int kProgressRow = 13;
constexpr int kProgressColumn = 30;

// The pass over the detail file and what it has to remember between lines.
class AllStatesPass {
 public:
  AllStatesPass(shell::Program& program, ReportDevice& device)
      : program_(program), state_(program.report), device_(device) {}

  void writeHeading();
  // Reads the whole file; returns when its end is reached. "TREF" lines before the
  // first "AREA" line belong to no state and are passed over.
  void run(data::DetailFile& detail);

 private:
  void area(const data::AreaRecord& record, data::DetailFile& detail);
  void tariffRef(const data::TariffRefRecord& ref);
  void writeCounted(std::string_view line);
  void count();
  void showProgress(const std::string& areaName);

  shell::Program& program_;
  shell::ReportState& state_;
  ReportDevice& device_;
  // Detail lines read since the last "AREA" line; 1 for the line right after it.
  long recordsSinceArea_ = 0;
};

void AllStatesPass::writeHeading() {
  const auto& t = program_.templates;
  const auto& header = program_.data.header;
  device_.endLine();
  device_.writeLine(formatUsing(t.holdingCompany, {header.holdingCompanyName}));
  device_.endLine();
  device_.writeLine(formatUsing(t.companyStatus, {header.companyName, header.statusDate}));
  device_.endLine();
  device_.writeLine("           REFERENCES FOR ALL STATES, ALL PRODUCTS");
  device_.endLine();
  device_.writeLine(t.productTariffHeading);
  if (device_.toScreen()) {
    device_.writeLine(formatUsing(t.productTariffRow, {t.singleRule24, t.singleRule50}));
  } else {
    device_.writeLine(formatUsing(t.productTariffRow, {t.dashRule24, t.dashRule50}));
  }
}

void AllStatesPass::run(data::DetailFile& detail) {
  state_.currentArea.reset();
  while (!detail.atEnd()) {
    const data::DetailLine line = detail.readDetailLine();
    ++recordsSinceArea_;
    if (line.kind == data::DetailLineKind::kArea) {
      area(line.area(), detail);
    } else if (line.kind == data::DetailLineKind::kTariffRef && state_.currentArea) {
      tariffRef(line.ref());
    }
  }
}

void AllStatesPass::area(const data::AreaRecord& record, data::DetailFile& detail) {
  state_.currentArea = record;
  // A new state always opens a new group, so its first record shows its product.
  state_.previousServiceCode.clear();
  if (device_.toFile()) showProgress(record.areaName);
  if (detail.atEnd()) return;  // a state on the file's last line writes nothing
  recordsSinceArea_ = 0;
  writeCounted("");
  writeCounted("  " + record.areaName);
  writeCounted("  -----------------");
}

void AllStatesPass::tariffRef(const data::TariffRefRecord& ref) {
  const auto& slots = ref.tariffCodeSlot;
  if (!data::slotFilled(slots[0])) return;
  const bool newGroup = ref.serviceCode != state_.previousServiceCode;
  if (newGroup && recordsSinceArea_ > 1) {
    device_.endLine();
    // On the screen this line is added without a page check; the check of the next
    // count, which pauses at a remainder of 1 too, catches it.
    if (device_.toScreen()) {
      ++state_.pageLineCount;
    } else if (device_.toPrinter()) {
      countAllStatesPrinterLine(program_, device_);
    }
  }
  // The screen counts every written record once more than its lines.
  if (device_.toScreen()) countAllStatesScreenLine(program_);

  const auto& t = program_.templates;
  const std::string& stateCode = state_.currentArea->stateCode;
  select::NameResolver names(program_.data, program_.lookups);
  const auto tariffName = [&](std::string_view slot) { return names.tariffName(stateCode, slot); };
  if (newGroup) {
    const std::string_view product = names.productName(ref.serviceCode);
    writeCounted(formatUsing(t.productTariffRow, {product, tariffName(slots[0])}));
  } else {
    writeCounted(formatUsing(t.tariffContinuation, {tariffName(slots[0])}));
  }
  for (std::size_t k = 1; k < slots.size() && data::slotFilled(slots[k]); ++k) {
    writeCounted(formatUsing(t.tariffContinuation, {tariffName(slots[k])}));
  }
  state_.previousServiceCode = ref.serviceCode;
}

void AllStatesPass::writeCounted(std::string_view line) {
  device_.writeLine(line);
  count();
}

void AllStatesPass::count() {
  if (device_.toScreen()) {
    countAllStatesScreenLine(program_);
  } else if (device_.toPrinter()) {
    countAllStatesPrinterLine(program_, device_);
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

void runAllStatesReport(shell::Program& program) {
  chooseOutput(program);
  ReportDevice device(program);
  if (device.toScreen()) program.console().clearScreen();
  device.open(ReportKind::kAllStates);
  AllStatesPass pass(program, device);
  pass.writeHeading();
  program.report.pageLineCount = 9;
  data::DetailFile detail = select::openDetailFile(program);
  pass.run(detail);

  detail.close();
  device.close();
  if (device.toFile()) {
    auto& console = program.console();
    console.moveCursor(kProgressRow, kProgressColumn);
    console.writeLine(" PROCESSING  COMPLETE                      ");
  }
  endOfReportPrompt(program);
}

}  // namespace ona::report
