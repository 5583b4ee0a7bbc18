// Where a report goes: the screen, the printer (one print job per report) or
// REPORT.OUT (written aside and put in place only when complete). The destination draws
// the report's rules in its own characters and counts the report's lines by its own
// paging: the screen pauses, the printer breaks its pages, REPORT.OUT is never paged.
// The file form can be pointed at another output (a file the user names, standard
// output), and can tell a listener of every tariff reference it writes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "data/detail_file.h"
#include "format/format_using.h"
#include "platform/report_output.h"
#include "program/output_choice.h"
#include "program/program.h"

namespace ona::report {

enum class ReportKind { kService, kState, kServiceInState, kAllStates };

// A tariff reference as a report writes it: slot `slot` (1 to 4) of a "TREF" record,
// under the state of the "AREA" record it follows.
struct WrittenReference {
  const data::AreaRecord& area;
  const data::TariffRefRecord& record;
  std::size_t slot;
};

// Told of every tariff reference a report writes, in the order of its lines: the
// records behind the report, for the same report in another form.
class ReferenceListener {
 public:
  virtual ~ReferenceListener() = default;
  virtual void referenceWritten(const WrittenReference& reference) = 0;
};

// What a report's pass remembers between the lines it reads. It lives with the pass's
// device, for one report.
struct PassState {
  // The "AREA" record most recently read; none before the first.
  std::optional<data::AreaRecord> area;
  std::string previousProduct;      // the state report's group
  std::string previousServiceCode;  // the all-states report's group
  bool referenceFound = false;      // the service reports: a reference written
};

class ReportDevice;

// The lines of a screen page and of a printer's sheet.
inline constexpr long kScreenPageLines = 18;     // the service and state reports
inline constexpr long kAllStatesPageLines = 25;  // the all-states report's screen
inline constexpr long kSheetLines = 59;          // every report's printer page

// How a report lays itself out on its destinations, which each report hands to its
// device, so that the device never asks which report it serves.
struct ReportLayout {
  // The screen at the start: cleared or as it is, and the row to start on (0: the
  // cursor's).
  bool clearsScreen;
  int firstScreenRow;
  // The file's notice on row 10 from this column, and the seconds it stands alone.
  int fileNoticeColumn;
  const char* fileNotice;
  double fileNoticeSeconds;
  // When the screen pauses and what the pause writes, what a printer's page break
  // writes (each giving the lines it adds to the page's count), and whether an empty
  // line between two records takes a second place on the screen.
  bool (*screenPauses)(long count);
  long (*screenPause)(program::Program& program, const PassState& pass);
  long (*sheetBreak)(program::Program& program, ReportDevice& device);
  bool emptyLineCountsTwice;
};

// The layout of each kind of report (report/paging.cpp).
const ReportLayout& layoutOf(ReportKind kind);

class ReportDevice {
 public:
  ReportDevice(program::Program& program, program::OutputChoice choice, const ReportLayout& layout);
  // The file form, written to `output` instead of REPORT.OUT: the same notices on the
  // console, the same lines, and close() commits the output (unless nothing opened it).
  // A listener, if given, is told of every reference written.
  ReportDevice(program::Program& program, ReportKind kind, platform::ReportOutput& output,
               ReferenceListener* listener = nullptr);
  // A report left before close() (the detail file gone, say) prints nothing.
  ~ReportDevice();
  ReportDevice(const ReportDevice&) = delete;
  ReportDevice& operator=(const ReportDevice&) = delete;

  bool toScreen() const { return choice_ == program::OutputChoice::kScreen; }
  bool toFile() const { return choice_ == program::OutputChoice::kFile; }
  // False when the report's text goes nowhere (a pass run for its listener only): the
  // lines need not be made, only the references told.
  bool keepsText() const { return !givenOutput_ || !givenOutput_->discards(); }

  // Announces the destination and opens it. On the screen the all-states report starts
  // on a cleared screen, the service-in-state report on row 2 of one.
  void open();
  void write(std::string_view text);
  void endLine();
  void writeLine(std::string_view text) {
    if (choice_ == program::OutputChoice::kFile) return writeFileLine(text);
    write(text);
    endLine();
  }
  // A template rendered with the items, as a line: straight into the file form's output,
  // elsewhere into the device's own buffer, so the shared templates are never written.
  void writeLine(const format::Template& templ, std::initializer_list<std::string_view> items) {
    if (choice_ == program::OutputChoice::kFile) return writeFileLine(templ, items);
    writeLine(rendered(templ, items));
  }
  // The form feed of a printer page break; the caller ends the line. Only the printer
  // is paged, so only the printer gets one.
  void formFeed();
  // Finishes the destination: the printer gets its closing form feed and the job goes
  // to the spooler; REPORT.OUT is put in place. The screen is brought up to date first,
  // so the notice stands while the job prints. A failure is shown on the screen.
  void close();

  // A rule `width` units long: the single box line on the screen, hyphens on paper and
  // in REPORT.OUT.
  std::string rule(std::size_t width) const;

  // The page's line count once the report's heading is written: the heading counts as
  // this many lines.
  void startCounting(long lines) { lineCount_ = lines; }
  // A line of the report that counts towards its page; the screen may pause after it
  // and the printer start a new page. The file, never paged, takes it at once.
  void writeCountedLine(std::string_view text) {
    if (choice_ == program::OutputChoice::kFile) return writeFileLine(text);
    writeLine(text);
    countLine();
  }
  void writeCountedLine(const format::Template& templ,
                        std::initializer_list<std::string_view> items) {
    if (choice_ == program::OutputChoice::kFile) return writeFileLine(templ, items);
    writeCountedLine(rendered(templ, items));
  }
  // A record of the state or all-states report starts here; `emptyLineFirst` writes the
  // empty line that separates it from the group before. The screen counts one place
  // for every record whether or not that line is written, and in the all-states report
  // a written one besides, without a page check (the next count catches it); the
  // printer counts only the empty line it gets.
  void startRecord(bool emptyLineFirst) {
    if (choice_ == program::OutputChoice::kFile) {
      if (emptyLineFirst) writeFileLine({});
      return;
    }
    startPagedRecord(emptyLineFirst);
  }

  // The report writes slot `slot` (from 1) of the record, in the pass's area.
  void noteReference(const data::TariffRefRecord& record, std::size_t slot) {
    if (listener_) listener_->referenceWritten({*pass_.area, record, slot});
  }

  // What the pass remembers between lines.
  PassState& pass() { return pass_; }
  const PassState& pass() const { return pass_; }

  // Why the file form could not be written, once it has failed; the output is then left
  // as it was.
  const std::optional<platform::FileError>& fileFailure() const { return fileFailure_; }
  // The row from which close() shows that failure, 15 unless set: the all-states report
  // shows it where its completion line would stand.
  void setFileFailureRow(int row) { fileFailureRow_ = row; }

 private:
  std::string_view rendered(const format::Template& templ,
                            std::initializer_list<std::string_view> items) {
    line_.clear();
    templ.renderInto(line_, items);
    return line_;
  }
  void countLine();
  void startPagedRecord(bool emptyLineFirst);
  void writeFileLine(std::string_view text) {
    if (!output_) return;
    try {
      // A file, the usual output, without a virtual call for every line.
      if (fileOutput_) {
        fileOutput_->writeLine(text);
      } else {
        output_->writeLine(text);
      }
    } catch (const platform::FileError& error) {
      fileFailed(error);
    }
  }
  // The same, rendered straight into the output's buffer.
  void writeFileLine(const format::Template& templ, std::initializer_list<std::string_view> items) {
    if (!output_) return;
    const std::size_t size = templ.renderedSize(items);
    try {
      if (fileOutput_) {
        fileOutput_->endLineAt(templ.renderTo(fileOutput_->lineRoom(size), items));
      } else {
        output_->endLineAt(templ.renderTo(output_->lineRoom(size), items));
      }
    } catch (const platform::FileError& error) {
      fileFailed(error);
    }
  }
  void fileFailed(const platform::FileError& error);
  void showFailure(const std::string& message, int row);

  program::Program& program_;
  program::OutputChoice choice_;
  const ReportLayout& layout_;
  PassState pass_;
  long lineCount_ = 0;
  platform::ReportOutput* givenOutput_ = nullptr;
  ReferenceListener* listener_ = nullptr;
  std::optional<platform::FileOutput> reportFile_;  // REPORT.OUT, when none is given
  platform::ReportOutput* output_ = nullptr;        // the file form's, once open
  platform::FileOutput* fileOutput_ = nullptr;      // the same, when it is a file
  std::optional<platform::FileError> fileFailure_;
  int fileFailureRow_;
  bool closed_ = false;
  std::string line_;  // the last template rendered
};

}  // namespace ona::report
