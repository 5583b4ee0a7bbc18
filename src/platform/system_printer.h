// The real printer: each report is gathered in memory and, when it is finished, piped
// as UTF-8 text to a spooler command (ONA_PRINTER, or lp) run through /bin/sh.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace ona::platform {

inline constexpr const char* kDefaultPrinterCommand = "lp -o lpi=7";
inline constexpr std::size_t kMaxPrinterMessage = 200;

// The command a job is piped to: $ONA_PRINTER, or kDefaultPrinterCommand when that is
// unset or empty.
std::string printerCommand();

// What the spooler is sent for a job written in code page 437: UTF-8 text, with the
// line end after a final form feed dropped (CUPS would print an empty sheet for it).
std::string printJobText(std::string_view cp437Job);

// Runs the command with /bin/sh -c, its standard input fed from `input` and its
// standard output and error captured. Nothing when it ends with status 0; otherwise a
// one-line message for the screen (code page 437, at most kMaxPrinterMessage
// characters) naming the command, how it ended and the first line of its error output.
std::optional<std::string> runPrintCommand(const std::string& command, std::string_view input);

class SystemPrinter : public Printer {
 public:
  void writeText(std::string_view text) override { job_ += text; }
  void endLine() override { job_ += "\r\n"; }
  // Sends the job to printerCommand(), even an empty one, and starts a new job.
  std::optional<std::string> finishJob() override;
  void discardJob() override { job_.clear(); }

 private:
  std::string job_;
};

}  // namespace ona::platform
