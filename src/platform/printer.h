// The printer: text lines and page breaks, gathered into one print job per report and
// handed to the system's spooler when the job is finished.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ona::platform {

inline constexpr char kFormFeed = '\f';

class Printer {
 public:
  virtual ~Printer() = default;
  // Report text in code page 437. Every byte is printed as its character, control
  // bytes included: text from the data files never moves the paper.
  virtual void writeText(std::string_view text) = 0;
  // Carriage return and line feed.
  virtual void endLine() = 0;
  // The form feed that starts a new sheet; a report follows it with endLine().
  virtual void formFeed() = 0;
  // Hands the job written so far to the spooler. Gives a message for the screen when the
  // job could not be printed, nothing when it went through.
  virtual std::optional<std::string> finishJob() = 0;
  // Throws away what was written since the last finished job: a report that could not
  // be completed is not printed in part.
  virtual void discardJob() = 0;
};

}  // namespace ona::platform
