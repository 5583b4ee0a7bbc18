#include "check/check.h"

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
#include "platform/cp437.h"
#include "platform/text_file.h"

namespace ona::check {
namespace {

constexpr char kIntroFileName[] = "INTRO";

// The file's bytes, or none after an error finding (line 0) saying it cannot be read and
// what that does (`consequence`).
std::shared_ptr<const platform::FileBytes> readData(platform::Files& files,
                                                    const std::filesystem::path& path,
                                                    const std::string& consequence,
                                                    FileFindings& findings) {
  try {
    return platform::readFile(files, path);
  } catch (const platform::FileError& error) {
    findings.error(0, 0, std::string(error.what()) + "; " + consequence);
    return nullptr;
  }
}

// A data file of no lines: start-up cannot make a table of none, nor read a header.
void checkHoldsLines(std::string_view bytes, const std::string& text, FileFindings& findings) {
  if (platform::LineCursor(bytes).atEnd()) findings.error(1, 1, text);
}

// INTRO is never read by the program's line rules: the pager and the printer get it up
// to its Ctrl-Z, tabs, form feeds and line ends kept. Only its bytes are checked.
void checkIntro(std::string_view bytes, FileFindings& findings) {
  long line = 1;
  int column = 0;
  std::size_t placeholder = 0;  // the finding of the line's control bytes
  std::size_t controls = 0;
  std::size_t firstControl = 0;
  const auto endLine = [&] {
    if (controls > 0) {
      const auto byte = static_cast<unsigned char>(bytes[firstControl]);
      std::string text = (byte == 0 ? std::string("NUL byte") : "control byte " + byteName(byte)) +
                         ": menu item 1 shows it as a symbol or \"?\" and sends it to the "
                         "printer as it is";
      if (controls > 1) {
        text += " (" + count(controls - 1, "more control byte", "more control bytes") +
                " on this line)";
      }
      findings.fill(placeholder, std::move(text));
    }
    controls = 0;
  };
  std::size_t i = 0;
  for (; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\r' || byte == '\n') {
      if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      endLine();
      ++line;
      column = 0;
      continue;
    }
    ++column;
    if (byte == platform::kEndOfFileMark) break;
    if (isControlByte(byte) && byte != '\t' && byte != '\f') {
      if (controls++ == 0) {
        firstControl = i;
        placeholder = findings.placeholder(line, column);
      }
    }
  }
  endLine();
  if (i == 0) {
    findings.warning(1, 1, "INTRO is empty: menu item 1 shows and prints nothing");
  }
  if (i < bytes.size()) {
    const std::string_view rest = bytes.substr(i + 1);
    if (rest.find_first_not_of(" \r\n\x1a") != std::string_view::npos) {
      findings.warning(line, column,
                       "Ctrl-Z ends the file here: menu item 1 ignores the " +
                           count(rest.size(), "byte", "bytes") + " after it");
    }
  }
}

}  // namespace

std::vector<Finding> checkDataFiles(const std::filesystem::path& directory) {
  return checkDataFiles(platform::systemFiles(), directory);
}

std::vector<Finding> checkDataFiles(platform::Files& files,
                                    const std::filesystem::path& directory) {
  const std::string wontStart = "the program will not start";
  std::vector<Finding> all;
  FileFindings tariffFindings(all, data::kTariffFileName);
  Masters masters;
  const auto tariffBytes =
      readData(files, directory / data::kTariffFileName, wontStart, tariffFindings);
  if (tariffBytes) {
    checkHoldsLines(tariffBytes->view(), "MASTER.TR holds no lines: " + wontStart, tariffFindings);
    checkTariffMaster(tariffBytes->view(), masters, tariffFindings);
  }
  // The later runs of MASTER.TR need the lookups, which need MASTER.SVC too: its findings
  // wait apart until those of MASTER.TR are all in.
  std::vector<Finding> serviceOut;
  FileFindings serviceFindings(serviceOut, data::kServiceFileName);
  const auto serviceBytes =
      readData(files, directory / data::kServiceFileName, wontStart, serviceFindings);
  if (serviceBytes) {
    checkHoldsLines(serviceBytes->view(), "MASTER.SVC holds no lines: " + wontStart,
                    serviceFindings);
    checkServiceMaster(serviceBytes->view(), masters, serviceFindings);
  }
  const select::Lookups lookups = select::buildLookups(masters.data);
  checkTariffTable(masters, lookups, tariffFindings);
  all.insert(all.end(), std::make_move_iterator(serviceOut.begin()),
             std::make_move_iterator(serviceOut.end()));

  // DETAIL.TR a piece at a time, as the reports read it: none of it need stay in memory.
  // A file that cannot be read is one finding, whenever the read fails.
  FileFindings detailFindings(all, data::kDetailFileName);
  try {
    platform::TextFileReader detail(files, directory / data::kDetailFileName);
    if (detail.atEnd()) {
      detailFindings.error(1, 1, "DETAIL.TR has no first line: " + wontStart);
    }
    checkDetailFile(detail, masters, lookups, detailFindings);
  } catch (const platform::FileError& error) {
    detailFindings.discard();
    detailFindings.error(0, 0, std::string(error.what()) + "; " + wontStart);
  }
  FileFindings introFindings(all, kIntroFileName);
  const auto introBytes = readData(files, directory / kIntroFileName,
                                   "menu item 1 cannot show or print it", introFindings);
  if (introBytes) checkIntro(introBytes->view(), introFindings);
  return all;
}

std::string findingLine(const Finding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) +
         (finding.severity == Severity::kError ? ": error: " : ": warning: ") + finding.text;
}

namespace {

// Code page 437 text as UTF-8: runs of printable ASCII (most of a finding) as they
// stand, every other byte as its glyph.
void appendAsUtf8(std::string& out, std::string_view cp437) {
  const auto printable = [](char c) {
    return static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20) < 0x5f;
  };
  std::size_t from = 0;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    if (printable(cp437[i])) continue;
    out.append(cp437.data() + from, i - from);
    platform::appendCp437AsUtf8(out, cp437.substr(i, 1));
    from = i + 1;
  }
  out.append(cp437.data() + from, cp437.size() - from);
}

}  // namespace

void writeReport(const std::vector<Finding>& findings, platform::ReportOutput& output) {
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::string out;
  out.reserve(kPiece + 1024);
  char number[24];
  const auto appendNumber = [&](long n) {
    out.append(number, std::to_chars(number, number + sizeof number, n).ptr);
  };
  for (const Finding& finding : findings) {
    appendAsUtf8(out, finding.file);
    out += ':';
    appendNumber(finding.line);
    out += ':';
    appendNumber(finding.column);
    out += finding.severity == Severity::kError ? ": error: " : ": warning: ";
    appendAsUtf8(out, finding.text);
    out += '\n';
    if (out.size() >= kPiece) {
      output.write(out);
      out.clear();
    }
  }
  appendAsUtf8(out, summaryLine(findings));
  out += '\n';
  output.write(out);
}

std::string summaryLine(const std::vector<Finding>& findings) {
  std::size_t errors = 0;
  for (const Finding& finding : findings) {
    if (finding.severity == Severity::kError) ++errors;
  }
  const std::size_t warnings = findings.size() - errors;
  const std::string files = " in " + std::to_string(kCheckedFiles) + " files";
  if (findings.empty()) return "no findings" + files;
  std::string line;
  if (errors > 0) line = count(errors, "error", "errors");
  if (warnings > 0) {
    if (!line.empty()) line += ", ";
    line += count(warnings, "warning", "warnings");
  }
  return line + files;
}

}  // namespace ona::check
