/*
 * Sends a report's lines to the screen, the printer or a file, according to `choice_`. open()
 * prepares the destination, write() and endLine() fill it, countLine() keeps the page count for
 * the screen and the printer, and close() finishes. A file error does not end the report:
 * fileFailed() drops the output and keeps the error, later writes do nothing, and close() shows
 * the failure on the console. A print job that never reaches close() is discarded by the
 * destructor.
 */
#include "report/report_device.h"

#include "data/data_files.h"
#include "format/templates.h"
#include "platform/word_wrap.h"

namespace ona::report {
namespace {
// A failure message stands from row 15, indented by three columns, broken between
// words to fit the 80 columns, above the end prompt on row 23.
constexpr int kFailureRow = 15;
constexpr std::size_t kFailureIndent = 3;
constexpr int kEndPromptRow = 23;
}  // namespace

ReportDevice::ReportDevice(program::Program& program, program::OutputChoice choice,
                           const ReportLayout& layout)
    : program_(program), choice_(choice), layout_(layout), fileFailureRow_(kFailureRow) {}

// Keeps plain pointers to `output` and `listener` and owns neither, so both must outlive the
// device.
ReportDevice::ReportDevice(program::Program& program, ReportKind kind,
                           platform::ReportOutput& output, ReferenceListener* listener)
    : program_(program),
      choice_(program::OutputChoice::kFile),
      layout_(layoutOf(kind)),
      givenOutput_(&output),
      listener_(listener),
      fileFailureRow_(kFailureRow) {}

ReportDevice::~ReportDevice() {
  if (choice_ == program::OutputChoice::kPrinter && !closed_) {
    program_.platform.printer.discardJob();
  }
}

void ReportDevice::open() {
  auto& console = program_.console();
  if (choice_ == program::OutputChoice::kScreen) {
    if (layout_.clearsScreen) console.clearScreen();
    if (layout_.firstScreenRow > 0) console.moveCursor(layout_.firstScreenRow);
    return;
  }
  console.clearScreen();
  if (choice_ == program::OutputChoice::kPrinter) {
    console.moveCursor(10, 22);
    console.writeLine("   Output Is Sent to Printer");
    // The report is gathered before it goes to the spooler; the notice shows meanwhile.
    console.showNow();
    return;
  }
  console.moveCursor(10, layout_.fileNoticeColumn);
  console.writeLine(layout_.fileNotice);
  if (layout_.fileNoticeSeconds > 0) console.pause(layout_.fileNoticeSeconds);
  // A FileError here does not stop the report: `output_` is left null, write() and endLine()
  // return at once, and close() tells the user.
  try {
    if (givenOutput_) {
      output_ = givenOutput_;
    } else {
      const auto& directory = program_.platform.directory;
      reportFile_.emplace(program_.platform.files, directory, platform::kReportFileName,
                          data::dataFilePaths(directory));
      output_ = &*reportFile_;
    }
    // Null when the output is of another type; writeFileLine() then goes through the ReportOutput
    // interface instead.
    fileOutput_ = dynamic_cast<platform::FileOutput*>(output_);
  } catch (const platform::FileError& error) {
    fileFailed(error);
  }
}

void ReportDevice::write(std::string_view text) {
  switch (choice_) {
    case program::OutputChoice::kScreen:
      program_.console().writeText(text);
      break;
    case program::OutputChoice::kPrinter:
      program_.platform.printer.writeText(text);
      break;
    case program::OutputChoice::kFile:
      if (!output_) return;
      try {
        output_->write(text);
      } catch (const platform::FileError& error) {
        fileFailed(error);
      }
      break;
  }
}

void ReportDevice::endLine() {
  switch (choice_) {
    case program::OutputChoice::kScreen:
      program_.console().endLine();
      break;
    case program::OutputChoice::kPrinter:
      program_.platform.printer.endLine();
      break;
    case program::OutputChoice::kFile:
      if (!output_) return;
      try {
        output_->endLine();
      } catch (const platform::FileError& error) {
        fileFailed(error);
      }
      break;
  }
}

void ReportDevice::formFeed() {
  if (choice_ == program::OutputChoice::kPrinter) program_.platform.printer.formFeed();
}

void ReportDevice::close() {
  // Set before the job is finished, so that the destructor does not discard a job close() has
  // already handled.
  closed_ = true;
  if (choice_ == program::OutputChoice::kPrinter) {
    auto& printer = program_.platform.printer;
    printer.formFeed();
    printer.endLine();
    // The spooler may take its time; the user sees the notice, not a stale screen.
    program_.console().showNow();
    if (auto failure = printer.finishJob()) showFailure(*failure, kFailureRow);
    return;
  }
  if (choice_ != program::OutputChoice::kFile) return;
  // Null when open() was never called or an earlier error dropped the output: nothing is committed
  // then, but a kept failure is still shown below.
  if (output_) {
    // Putting REPORT.OUT in place waits for the disk.
    program_.console().showNow();
    try {
      output_->commit();
    } catch (const platform::FileError& error) {
      fileFailed(error);
    }
    output_ = nullptr;
    fileOutput_ = nullptr;
    reportFile_.reset();
  }
  if (fileFailure_) {
    showFailure("REPORT.OUT was not written: " + fileFailure_->reason() +
                    "; an earlier REPORT.OUT is left as it was.",
                fileFailureRow_);
  }
}

std::string ReportDevice::rule(std::size_t width) const {
  return std::string(width, toScreen() ? format::kSingleLine : '-');
}

void ReportDevice::startPagedRecord(bool emptyLineFirst) {
  if (emptyLineFirst) endLine();
  switch (choice_) {
    case program::OutputChoice::kScreen:
      // With the count at 10, this makes it 11 untested, and countLine() then tests 12.
      if (emptyLineFirst && layout_.emptyLineCountsTwice) ++lineCount_;
      countLine();
      break;
    case program::OutputChoice::kPrinter:
      if (emptyLineFirst) countLine();
      break;
    case program::OutputChoice::kFile:
      break;
  }
}

// The screen pauses and the printer breaks its page by the report's own rule.
void ReportDevice::countLine() {
  switch (choice_) {
    case program::OutputChoice::kScreen:
      if (layout_.screenPauses(++lineCount_)) lineCount_ += layout_.screenPause(program_, pass_);
      break;
    case program::OutputChoice::kPrinter:
      // The count runs on from sheet to sheet and is not reset here. Started at 8, it reaches 59
      // after 51 counted lines; a break returning 5 would make it 64, so the next would come at
      // 118, after 54 more.
      if (++lineCount_ % kSheetLines == 0) lineCount_ += layout_.sheetBreak(program_, *this);
      break;
    case program::OutputChoice::kFile:
      break;
  }
}

void ReportDevice::fileFailed(const platform::FileError& error) {
  // The half-written report is dropped; an earlier REPORT.OUT stays as it was.
  output_ = nullptr;
  // Cleared together with `output_` before the reset, since both may point into `reportFile_`.
  fileOutput_ = nullptr;
  reportFile_.reset();
  // Keeps the first error, which is the one close() reports.
  if (!fileFailure_) fileFailure_ = error;
}

void ReportDevice::showFailure(const std::string& message, int row) {
  auto& console = program_.console();
  console.moveCursor(row, 1);
  // From row 15 the last argument is 23 - 15 = 8, for the rows 15 to 22 above the prompt.
  platform::writeWrapped(console, message, kFailureIndent, kEndPromptRow - row);
}

}  // namespace ona::report
