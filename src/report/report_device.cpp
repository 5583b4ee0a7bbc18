#include "report/report_device.h"

#include "report/word_wrap.h"

namespace ona::report {
namespace {
// A failure message stands from row 15, indented by three columns, broken between
// words to fit the 80 columns.
constexpr int kFailureRow = 15;
constexpr int kFailureIndent = 3;
constexpr std::size_t kScreenColumns = 80;
}  // namespace

ReportDevice::ReportDevice(shell::Program& program) : program_(program) {
  switch (program.report.outputChoice) {
    case shell::OutputChoice::kPrinter:
      choice_ = Choice::kPrinter;
      break;
    case shell::OutputChoice::kFile:
      choice_ = Choice::kFile;
      break;
    default:
      choice_ = Choice::kScreen;
      break;
  }
}

ReportDevice::~ReportDevice() {
  if (choice_ == Choice::kPrinter && !closed_) program_.platform.printer.discardJob();
}

void ReportDevice::open(ReportKind kind) {
  auto& console = program_.console();
  if (choice_ == Choice::kScreen) return;
  console.clearScreen();
  if (choice_ == Choice::kPrinter) {
    console.moveCursor(10, 22);
    console.writeLine("   Output Is Sent to Printer");
    // The report is gathered before it goes to the spooler; the notice shows meanwhile.
    console.showNow();
    return;
  }
  if (kind == ReportKind::kAllStates) {
    console.moveCursor(10, 10);
    console.writeLine("   Output Is Being Written to File Named  `REPORT.OUT'");
  } else {
    console.moveCursor(10, 15);
    console.writeLine("   Output Is Sent to File Named  `REPORT.OUT'");
    if (kind == ReportKind::kServiceInState) console.pause(1.5);
  }
  try {
    file_.emplace(program_.platform.directory);
  } catch (const platform::FileError& error) {
    fileFailed(error);
  }
}

void ReportDevice::write(std::string_view text) {
  switch (choice_) {
    case Choice::kScreen:
      program_.console().writeText(text);
      break;
    case Choice::kPrinter:
      program_.platform.printer.writeText(text);
      break;
    case Choice::kFile:
      if (!file_) return;
      try {
        file_->write(text);
      } catch (const platform::FileError& error) {
        fileFailed(error);
      }
      break;
  }
}

void ReportDevice::endLine() {
  switch (choice_) {
    case Choice::kScreen:
      program_.console().endLine();
      break;
    case Choice::kPrinter:
      program_.platform.printer.endLine();
      break;
    case Choice::kFile:
      if (!file_) return;
      try {
        file_->endLine();
      } catch (const platform::FileError& error) {
        fileFailed(error);
      }
      break;
  }
}

void ReportDevice::formFeed() {
  if (choice_ == Choice::kPrinter) program_.platform.printer.formFeed();
}

void ReportDevice::close() {
  closed_ = true;
  if (choice_ == Choice::kPrinter) {
    auto& printer = program_.platform.printer;
    printer.formFeed();
    printer.endLine();
    // The spooler may take its time; the user sees the notice, not a stale screen.
    program_.console().showNow();
    if (auto failure = printer.finishJob()) showFailure(*failure);
    return;
  }
  if (choice_ != Choice::kFile) return;
  if (file_) {
    // Putting REPORT.OUT in place waits for the disk.
    program_.console().showNow();
    try {
      file_->commit();
    } catch (const platform::FileError& error) {
      fileFailed(error);
    }
    file_.reset();
  }
  if (fileError_) showFailure(*fileError_);
}

void ReportDevice::fileFailed(const platform::FileError& error) {
  // The half-written report is dropped; an earlier REPORT.OUT stays as it was.
  file_.reset();
  if (!fileError_) {
    fileError_ = "REPORT.OUT was not written: " + error.reason() +
                 "; an earlier REPORT.OUT is left as it was.";
  }
}

void ReportDevice::showFailure(const std::string& message) {
  auto& console = program_.console();
  const std::string indent(kFailureIndent, ' ');
  int row = kFailureRow;
  for (const std::string& line : wordWrap(message, kScreenColumns - indent.size())) {
    console.moveCursor(row++, 1);
    console.writeLine(indent + line);
  }
}

}  // namespace ona::report
