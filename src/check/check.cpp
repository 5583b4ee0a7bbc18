#include "check/check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <memory>

#include "check/detail_check.h"
#include "check/line_walk.h"
#include "check/master_check.h"
#include "check/texts.h"
#include "data/detail_file.h"
#include "data/service_table.h"
#include "data/tariff_table.h"
#include "platform/text_file.h"
#include "text/cp437.h"

namespace ona::check {
namespace {

constexpr char kIntroFileName[] = "INTRO";

// "cannot open: No such file or directory; <consequence>", for the file as a whole.
void reportUnreadable(const platform::FileError& error, Kind kind, const std::string& consequence,
                      FileFindings& findings) {
  findings.add(0, 0, kind, "cannot " + error.verb() + ": " + error.reason() + "; " + consequence);
}

// The file's bytes, or none after a finding of `kind` saying it cannot be read and what
// that does (`consequence`).
std::shared_ptr<const platform::FileBytes> readData(platform::Files& files,
                                                    const std::filesystem::path& path, Kind kind,
                                                    const std::string& consequence,
                                                    FileFindings& findings) {
  try {
    return platform::readFile(files, path);
  } catch (const platform::FileError& error) {
    reportUnreadable(error, kind, consequence, findings);
    return nullptr;
  }
}

// A data file of no lines: start-up cannot make a table of none, nor read a header.
void checkHoldsLines(std::string_view bytes, const std::string& text, FileFindings& findings) {
  if (text::LineCursor(bytes).atEnd()) findings.add(1, 1, Kind::kNoLines, text);
}

// INTRO is never read by the program's line rules: the pager and the printer get it up
// to its Ctrl-Z, tabs, form feeds and line ends kept. Only its bytes are checked.
void checkIntro(std::string_view bytes, FileFindings& findings) {
  long line = 1;
  int column = 0;
  bool lineHasControl = false;
  std::size_t lineFinding = 0;  // the finding of the line's control bytes
  std::size_t i = 0;
  for (; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\r' || byte == '\n') {
      if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++line;
      column = 0;
      lineHasControl = false;
      continue;
    }
    ++column;
    if (byte == text::kEndOfFileMark) break;
    if (isControlByte(byte) && byte != '\t' && byte != '\f') {
      if (lineHasControl) {
        findings.addMore(lineFinding, column);
        continue;
      }
      lineHasControl = true;
      lineFinding = findings.add(
          line, column, Kind::kControlByte,
          (byte == 0 ? std::string("NUL byte") : "control byte " + byteName(byte)) +
              ": menu item 1 shows it as a symbol or \"?\" and sends it to the printer as it is");
    }
  }
  if (i == 0) {
    findings.add(1, 1, Kind::kEmptyIntro, "INTRO is empty: menu item 1 shows and prints nothing");
  }
  if (i < bytes.size()) {
    const std::string_view rest = bytes.substr(i + 1);
    if (rest.find_first_not_of(" \r\n\x1a") != std::string_view::npos) {
      findings.add(line, column, Kind::kEndMark,
                   "Ctrl-Z ends the file here: menu item 1 ignores the " +
                       count(rest.size(), "byte", "bytes") + " after it");
    }
  }
}

}  // namespace

std::vector<Finding> checkDataFiles(platform::Files& files,
                                    const std::filesystem::path& directory) {
  const std::string wontStart = "the program will not start";
  std::vector<Finding> all;
  FileFindings tariffFindings(all, data::kTariffFileName);
  Masters masters;
  const auto tariffBytes = readData(files, directory / data::kTariffFileName, Kind::kUnreadable,
                                    wontStart, tariffFindings);
  if (tariffBytes) {
    checkHoldsLines(tariffBytes->view(), "MASTER.TR holds no lines: " + wontStart, tariffFindings);
    checkTariffMaster(tariffBytes->view(), masters, tariffFindings);
  }
  // The later runs of MASTER.TR need the lookups, which need MASTER.SVC too: its findings
  // wait apart until those of MASTER.TR are all in.
  std::vector<Finding> serviceOut;
  FileFindings serviceFindings(serviceOut, data::kServiceFileName);
  const auto serviceBytes = readData(files, directory / data::kServiceFileName, Kind::kUnreadable,
                                     wontStart, serviceFindings);
  if (serviceBytes) {
    checkHoldsLines(serviceBytes->view(), "MASTER.SVC holds no lines: " + wontStart,
                    serviceFindings);
    checkServiceMaster(serviceBytes->view(), masters, serviceFindings);
  }
  serviceFindings.finish();
  const lookup::Lookups lookups = lookup::buildLookups(masters.data);
  checkTariffTable(masters, lookups, tariffFindings);
  tariffFindings.finish();
  all.insert(all.end(), std::make_move_iterator(serviceOut.begin()),
             std::make_move_iterator(serviceOut.end()));

  // DETAIL.TR a piece at a time, as the reports read it: none of it need stay in memory.
  // A file that cannot be read is one finding, whenever the read fails.
  FileFindings detailFindings(all, data::kDetailFileName);
  try {
    platform::TextFileReader detail(files, directory / data::kDetailFileName);
    if (detail.atEnd()) {
      detailFindings.add(1, 1, Kind::kNoLines, "DETAIL.TR has no first line: " + wontStart);
    }
    checkDetailFile(detail, masters, lookups, detailFindings);
  } catch (const platform::FileError& error) {
    detailFindings.discard();
    reportUnreadable(error, Kind::kUnreadable, wontStart, detailFindings);
  }
  detailFindings.finish();
  FileFindings introFindings(all, kIntroFileName);
  const auto introBytes = readData(files, directory / kIntroFileName, Kind::kIntroUnreadable,
                                   "menu item 1 cannot show or print it", introFindings);
  if (introBytes) checkIntro(introBytes->view(), introFindings);
  introFindings.finish();
  return all;
}

std::string findingLine(const Finding& finding) {
  const std::string place = finding.line == 0 ? finding.file
                                              : finding.file + ":" + std::to_string(finding.line) +
                                                    ":" + std::to_string(finding.column);
  return place + (finding.severity() == Severity::kError ? ": error: " : ": warning: ") +
         finding.text;
}

std::string noteLine(const Finding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ":" +
         std::to_string(finding.moreColumn) + ": note: and " + std::to_string(finding.more) +
         " more like it on this line";
}

bool failsCheck(const std::vector<Finding>& findings, bool strict) {
  if (strict) return !findings.empty();
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.severity() == Severity::kError; });
}

namespace {}  // namespace

void writeReport(const std::vector<Finding>& findings, bool strict,
                 platform::ReportOutput& output) {
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::string out;
  out.reserve(kPiece + 1024);
  char number[24];
  const auto appendNumber = [&](std::size_t n) {
    out.append(number, std::to_chars(number, number + sizeof number, n).ptr);
  };
  for (const Finding& finding : findings) {
    text::appendCp437AsUtf8(out, finding.file);
    if (finding.line != 0) {
      out += ':';
      appendNumber(static_cast<std::size_t>(finding.line));
      out += ':';
      appendNumber(static_cast<std::size_t>(finding.column));
    }
    out += finding.severity() == Severity::kError ? ": error: " : ": warning: ";
    text::appendCp437AsUtf8(out, finding.text);
    out += '\n';
    if (finding.more > 0) {
      text::appendCp437AsUtf8(out, noteLine(finding));
      out += '\n';
    }
    if (out.size() >= kPiece) {
      output.write(out);
      out.clear();
    }
  }
  for (const std::string& line : summaryLines(findings, strict)) {
    text::appendCp437AsUtf8(out, line);
    out += '\n';
  }
  output.write(out);
}

std::vector<std::string> summaryLines(const std::vector<Finding>& findings, bool strict) {
  std::array<std::size_t, kKinds> byKind{};
  std::array<bool, kCheckedFiles> unread{};
  const std::array<std::string_view, kCheckedFiles> names = {
      data::kTariffFileName, data::kServiceFileName, data::kDetailFileName, kIntroFileName};
  for (const Finding& finding : findings) {
    byKind[static_cast<std::size_t>(finding.kind)] += 1 + finding.more;
    if (!kindInfo(finding.kind).fileUnread) continue;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (finding.file == names[i]) unread[i] = true;
    }
  }
  std::vector<std::string> lines;
  std::size_t counts[2] = {0, 0};  // errors, warnings
  for (const Severity severity : {Severity::kError, Severity::kWarning}) {
    const bool error = severity == Severity::kError;
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
      const KindInfo& info = kindInfo(static_cast<Kind>(kind));
      if (byKind[kind] == 0 || info.severity != severity) continue;
      counts[error ? 0 : 1] += byKind[kind];
      lines.push_back((error ? count(byKind[kind], "error", "errors")
                             : count(byKind[kind], "warning", "warnings")) +
                      ": " + info.name);
    }
  }
  const auto read = static_cast<std::size_t>(std::count(unread.begin(), unread.end(), false));
  const std::string files = " in " + count(read, "file", "files");
  if (findings.empty()) {
    lines.push_back("no findings" + files);
    return lines;
  }
  std::string total;
  if (counts[0] > 0) total = count(counts[0], "error", "errors");
  if (counts[1] > 0) {
    if (!total.empty()) total += ", ";
    total += count(counts[1], "warning", "warnings");
  }
  total += files;
  if (strict && counts[1] > 0) total += " (--strict: warnings count as errors)";
  lines.push_back(total);
  return lines;
}

}  // namespace ona::check
