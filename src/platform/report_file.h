// REPORT.OUT, written safely: the report goes to a temporary file next to it, which
// replaces REPORT.OUT only once it is complete. An abandoned or failed report leaves
// the earlier REPORT.OUT as it was and no temporary file behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "platform/unique_fd.h"

namespace ona::platform {

inline constexpr const char* kReportFileName = "REPORT.OUT";

class ReportFile {
 public:
  // Creates the temporary file in `directory`; throws FileError if it cannot.
  explicit ReportFile(const std::filesystem::path& directory);
  // Without commit(), removes the temporary file.
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // The bytes go out exactly as given (code page 437). Throws FileError on a write error.
  void write(std::string_view text);
  // Carriage return and line feed.
  void endLine();
  // Writes out everything, syncs it and puts the file in place of REPORT.OUT.
  // Throws FileError if that fails.
  void commit();

  // The temporary file while it exists; empty once committed or removed.
  const std::filesystem::path& temporaryPath() const { return tempPath_; }

 private:
  void flush();
  void removeTemporary();
  [[noreturn]] void fail(const char* verb, int error);
  void checkUsable() const;

  std::filesystem::path directory_;
  std::filesystem::path tempPath_;
  UniqueFd fd_;
  std::string buffer_;
  std::optional<FileError> failure_;
  bool committed_ = false;
};

}  // namespace ona::platform
