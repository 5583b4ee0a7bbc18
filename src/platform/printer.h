// The printer: text lines and the form-feed character, gathered into one print job per
// report and handed to the system's spooler when the job is finished.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ona::platform {

inline constexpr char kFormFeed = '\f';

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void writeText(std::string_view text) = 0;
  // Carriage return and line feed.
  virtual void endLine() = 0;
  // Hands the job written so far to the spooler. Gives a message for the screen when the
  // job could not be printed, nothing when it went through.
  virtual std::optional<std::string> finishJob() = 0;
  // Throws away what was written since the last finished job: a report that could not
  // be completed is not printed in part.
  virtual void discardJob() = 0;
};

// A printer that keeps every job's bytes (code page 437, as the program wrote them).
class RecordingPrinter : public Printer {
 public:
  void writeText(std::string_view text) override { current_ += text; }
  void endLine() override { current_ += "\r\n"; }
  std::optional<std::string> finishJob() override;
  void discardJob() override { current_.clear(); }

  // Makes the next finishJob fail with this message.
  void failNextJob(std::string message) { failure_ = std::move(message); }
  const std::vector<std::string>& jobs() const { return jobs_; }
  // What has been written since the last finished job.
  const std::string& pending() const { return current_; }

 private:
  std::string current_;
  std::vector<std::string> jobs_;
  std::optional<std::string> failure_;
};

}  // namespace ona::platform
