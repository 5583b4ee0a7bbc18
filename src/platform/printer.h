// The printer: text lines and page breaks, gathered into one print job per report and
// handed to the system's spooler when the job is finished.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A printer that keeps every job's bytes (code page 437, as the program wrote them; a
// page break is the byte 12).
class RecordingPrinter : public Printer {
 public:
  void writeText(std::string_view text) override { current_ += text; }
  void endLine() override { current_ += "\r\n"; }
  void formFeed() override { current_ += kFormFeed; }
  std::optional<std::string> finishJob() override;
  void discardJob() override { current_.clear(); }

  // Makes the next finishJob fail with this message.
  void failNextJob(std::string message) { failure_ = std::move(message); }
  // Runs the action each time a job is handed over, as it goes to the spooler, so a test
  // can look at what the user sees while it prints.
  void whenJobFinished(std::function<void()> action) { onFinish_ = std::move(action); }
  const std::vector<std::string>& jobs() const { return jobs_; }
  // What has been written since the last finished job.
  const std::string& pending() const { return current_; }

 private:
  std::string current_;
  std::vector<std::string> jobs_;
  std::optional<std::string> failure_;
  std::function<void()> onFinish_;
};

}  // namespace ona::platform
