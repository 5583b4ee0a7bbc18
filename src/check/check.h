// The full check of a data directory: every line of MASTER.TR, MASTER.SVC and DETAIL.TR
// read as the program reads it (INTRO for its bytes only), and each thing found that
// stops the program or changes what its reports show given as one finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/growing_array.h"
#include "check/kinds.h"
#include "platform/files.h"
#include "platform/report_output.h"

namespace ona::check {

// One finding. `file` is the data file's name (MASTER.TR, ...), as it stands in the
// directory. Lines and columns count from 1 as an editor counts them: a line ends at CR
// LF, a lone CR or a lone LF, and the pieces the program makes of a line longer than 255
// characters keep their columns on that line. Line 0 (with column 0) is the file as a
// whole. The text is code page 437, like the data it quotes, without control characters.
//
// A line has at most one finding of each kind: the first, by column. The others of its
// kind on that line are only counted (`more`), from the column of the first of them.
struct Finding {
  std::string file;
  long line = 0;
  int column = 0;
  Kind kind = Kind::kPassedOver;
  std::string text;
  std::size_t more = 0;
  int moreColumn = 0;

  Severity severity() const { return severityOf(kind); }
};

// The findings of a check as it holds them: one small record each, and each text once in
// one block of bytes, so that many findings of one text (the references of a state to a
// tariff it lacks) cost a record each and no text of their own.
class Findings {
 public:
  using TextId = std::uint32_t;
  struct Held {
    long line = 0;
    std::size_t more = 0;
    int column = 0;
    int moreColumn = 0;
    TextId text = 0;
    Kind kind = Kind::kPassedOver;
    std::uint8_t file = 0;  // index in files()
  };

  // Keeps a text: its id, for as many findings as have it.
  TextId keep(std::string_view text);
  std::string_view text(TextId id) const {
    const auto [offset, size] = texts_[id];
    return {bytes_.begin() + offset, size};
  }
  std::size_t texts() const { return texts_.size(); }
  // The bytes of all the texts kept.
  std::size_t textBytes() const { return bytes_.size(); }
  // The index of a file's name in files(), added if it is new.
  std::uint8_t fileIndex(std::string_view file);
  const std::vector<std::string>& files() const { return files_; }

  GrowingArray<Held>& held() { return held_; }
  const GrowingArray<Held>& held() const { return held_; }
  bool empty() const { return held_.empty(); }

  // Each as a Finding of its own, in order.
  std::vector<Finding> list() const;

 private:
  GrowingArray<Held> held_;
  GrowingArray<char> bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> texts_;  // offset and size in bytes_
  std::vector<std::string> files_;
};

// The data files checked, in the order of their findings.
inline constexpr int kCheckedFiles = 4;

// Checks the data files in the directory, through `files`: the findings of MASTER.TR,
// MASTER.SVC, DETAIL.TR and INTRO, in that order, each file's by line and column. One
// pass over each file; throws nothing for a file that cannot be read (that is a
// finding).
//
// A master the caller holds already (mapped, or in memory) is checked as it is instead
// of read again; one not held is read from the directory.
struct HeldMasters {
  std::optional<std::string_view> tariffs;
  std::optional<std::string_view> services;
};
Findings checkFiles(platform::Files& files, const std::filesystem::path& directory,
                    const HeldMasters& held = {});
// The same, each finding as a record of its own.
std::vector<Finding> checkDataFiles(platform::Files& files, const std::filesystem::path& directory);

// "FILE:LINE:COLUMN: error: text" or "...: warning: text", as compilers write them;
// "FILE: error: text" for the file as a whole.
std::string findingLine(const Finding& finding);
// The note after a finding of more like it: "FILE:LINE:COLUMN: note: and 3 more like it
// on this line", at the column of the first of them. Only for `more` above 0.
std::string noteLine(const Finding& finding);

// With `strict`, warnings count as errors: the status is 1 when there is any finding.
bool failsCheck(const std::vector<Finding>& findings, bool strict);
bool failsCheck(const Findings& findings, bool strict);

// The report of a check as the command line writes it: each finding's line (and note),
// then the summary, in UTF-8 (every code page 437 byte as its glyph), each line ended by
// LF; given to `output` in large pieces, for a check of many findings. Throws
// platform::FileError when the output cannot be written.
void writeReport(const Findings& findings, bool strict, platform::ReportOutput& output);

// The summary: a line for each kind of finding, errors first and then warnings, each
// in the order of the table of kinds, "3 errors: reference to an unknown tariff" (the
// count takes in the findings a note stands for; singular for 1); then the total line,
// over the files that could be read: "no findings in 4 files" when there are none;
// otherwise the errors and then the warnings, each count given only when it is not 0:
// "1 error in 4 files", "3 warnings in 3 files", "2 errors, 1 warning in 4 files". With
// `strict` and warnings, the total line ends "(--strict: warnings count as errors)".
std::vector<std::string> summaryLines(const std::vector<Finding>& findings, bool strict);

}  // namespace ona::check
