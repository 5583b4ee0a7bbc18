// The real printer: each report is gathered in memory as UTF-8 text and, when it is
// finished, piped to a spooler command (ONA_PRINTER, or lp) run through /bin/sh.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace ona::platform {

inline constexpr const char* kDefaultPrinterCommand = "lp -o lpi=7";

// The command a job is piped to: $ONA_PRINTER, or kDefaultPrinterCommand when that is
// unset or empty.
std::string printerCommand();

// What the spooler is sent for a text file in code page 437 (INTRO, printed as it
// stands): UTF-8 text whose tabs, line feeds, carriage returns and form feeds stay
// control characters, with the line end after a final form feed dropped (CUPS would
// print an empty sheet for it).
std::string printJobText(std::string_view cp437Job);

// Runs the command with /bin/sh -c, its standard input fed from `input` and its
// standard output and error captured. Nothing when it ends with status 0; otherwise a
// one-line message for the screen (code page 437, to be broken between its words as it
// is shown) naming the command, how it ended and the whole first line of its error
// output (as much of it as the capture keeps).
// While it runs, a fatal signal that ends the program ends the command's process group.
std::optional<std::string> runPrintCommand(const std::string& command, std::string_view input);

// A report's print job: its text as code page 437 glyphs (a tab or a form feed in a
// tariff name is printed as its character), its own line ends and form feeds as they
// are, and no line end after the final form feed.
class SystemPrinter : public Printer {
 public:
  void writeText(std::string_view text) override;
  void endLine() override { job_ += "\r\n"; }
  void formFeed() override { job_ += kFormFeed; }
  // Sends the job to printerCommand(), even an empty one, and starts a new job.
  std::optional<std::string> finishJob() override;
  void discardJob() override { job_.clear(); }

 private:
  std::string job_;  // UTF-8, as it goes to the spooler
};

}  // namespace ona::platform
