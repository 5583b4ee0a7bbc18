// REPORT.OUT, written safely: the report goes to a temporary file next to it, which
// replaces REPORT.OUT only once it is complete. An abandoned or failed report leaves
// the earlier REPORT.OUT as it was and no temporary file behind.
//
// A new REPORT.OUT is readable and writable by all, less the umask. A REPORT.OUT that is
// there already keeps its permission bits (and its owner and group where the system lets
// us give them), and one the user may not write is not replaced at all. A REPORT.OUT that
// is a symbolic link stays one: the file at the end of its links is what the report
// replaces, and the temporary file is made beside that file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text_file.h"

namespace ona::platform {

inline constexpr const char* kReportFileName = "REPORT.OUT";

class ReportFile {
 public:
  // Creates the temporary file for `directory`'s REPORT.OUT (or the file of that name);
  // throws FileError, naming the file as given, if it cannot, if the file may not be
  // written or if it is a link to a missing file.
  ReportFile(Files& files, const std::filesystem::path& directory,
             const std::string& fileName = kReportFileName);
  // Without commit(), removes the temporary file.
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // The bytes go out exactly as given (code page 437). Throws FileError on a write error.
  void write(std::string_view text);
  // Carriage return and line feed.
  void endLine();
  // Writes out everything, syncs it and puts the file in place of REPORT.OUT, or of the
  // file its links lead to. Throws FileError if that fails or if that file may no longer
  // be written.
  void commit();

  // The temporary file while it exists; empty once committed or removed.
  const std::filesystem::path& temporaryPath() const { return tempPath_; }
  // The file the report replaces: REPORT.OUT, or the file at the end of its links.
  const std::filesystem::path& targetPath() const { return target_; }

 private:
  void flush();
  void removeTemporary();
  [[noreturn]] void fail(const char* verb, int error);
  void checkUsable() const;

  Files& files_;
  std::string name_;
  std::filesystem::path target_;
  std::filesystem::path tempPath_;
  std::unique_ptr<WritableFile> file_;
  std::string buffer_;
  std::optional<FileError> failure_;
  bool committed_ = false;
};

}  // namespace ona::platform
