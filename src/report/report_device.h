// Where a report goes: the screen, the printer (one print job per report) or
// REPORT.OUT (written aside and put in place only when complete).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/report_file.h"
#include "shell/program.h"

namespace ona::report {

enum class ReportKind { kService, kState, kServiceInState, kAllStates };

class ReportDevice {
 public:
  explicit ReportDevice(shell::Program& program);
  // A report left before close() (the detail file gone, say) prints nothing.
  ~ReportDevice();
  ReportDevice(const ReportDevice&) = delete;
  ReportDevice& operator=(const ReportDevice&) = delete;

  bool toScreen() const { return choice_ == Choice::kScreen; }
  bool toPrinter() const { return choice_ == Choice::kPrinter; }
  bool toFile() const { return choice_ == Choice::kFile; }

  // Announces the destination and opens it.
  void open(ReportKind kind);
  void write(std::string_view text);
  void endLine();
  void writeLine(std::string_view text) {
    write(text);
    endLine();
  }
  // The form feed of a printer page break; the caller ends the line. Only the printer
  // is paged, so only the printer gets one.
  void formFeed();
  // Finishes the destination: the printer gets its closing form feed and the job goes
  // to the spooler; REPORT.OUT is put in place. The screen is brought up to date first,
  // so the notice stands while the job prints. A failure is shown on the screen.
  void close();

 private:
  enum class Choice { kScreen, kPrinter, kFile };

  void fileFailed(const platform::FileError& error);
  void showFailure(const std::string& message);

  shell::Program& program_;
  Choice choice_;
  std::optional<platform::ReportFile> file_;
  std::optional<std::string> fileError_;
  bool closed_ = false;
};

}  // namespace ona::report
