// The full check of a data directory: every line of MASTER.TR, MASTER.SVC and DETAIL.TR
// read as the program reads it (INTRO for its bytes only), and each thing found that
// stops the program or changes what its reports show given as one finding.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/report_output.h"

namespace ona::check {

// kError: the program will not start, or a menu item cannot do its work. kWarning: the
// program runs, and the text says what the finding does to its screens and reports.
enum class Severity { kError, kWarning };

// One finding. `file` is the data file's name (MASTER.TR, ...), as it stands in the
// directory. Lines and columns count from 1 as an editor counts them: a line ends at CR
// LF, a lone CR or a lone LF, and the pieces the program makes of a line longer than 255
// characters keep their columns on that line. Line 0 (with column 0) is the file as a
// whole. The text is code page 437, like the data it quotes, without control characters.
struct Finding {
  std::string file;
  long line = 0;
  int column = 0;
  Severity severity = Severity::kWarning;
  std::string text;
};

// The data files checked, in the order of their findings.
inline constexpr int kCheckedFiles = 4;

// Checks the data files in the directory: the findings of MASTER.TR, MASTER.SVC,
// DETAIL.TR and INTRO, in that order, each file's by line and column. One pass over each
// file; throws nothing for a file that cannot be read (that is a finding).
std::vector<Finding> checkDataFiles(const std::filesystem::path& directory);
// The same through these files (the system's above).
std::vector<Finding> checkDataFiles(platform::Files& files, const std::filesystem::path& directory);

// "FILE:LINE:COLUMN: error: text" or "...: warning: text", as compilers write them.
std::string findingLine(const Finding& finding);

// The report of a check as the command line writes it: each finding's line, then the
// summary line, in UTF-8 (every code page 437 byte as its glyph), each ended by LF;
// given to `output` in large pieces, for a check of many findings. Throws
// platform::FileError when the output cannot be written.
void writeReport(const std::vector<Finding>& findings, platform::ReportOutput& output);

// The last line of a check, over the kCheckedFiles files: "no findings in 4 files" when
// there are none; otherwise the errors and then the warnings, each count given only when
// it is not 0, singular for 1: "1 error in 4 files", "3 warnings in 4 files",
// "2 errors, 1 warning in 4 files".
std::string summaryLine(const std::vector<Finding>& findings);

}  // namespace ona::check
