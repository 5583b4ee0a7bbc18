// The printer of the tests: it keeps every job instead of spooling it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace ona::platform {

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
