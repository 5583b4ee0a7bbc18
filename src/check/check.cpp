#include "check/check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>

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

Findings checkFiles(platform::Files& files, const std::filesystem::path& directory,
                    const HeldMasters& held) {
  const std::string wontStart = "the program will not start";
  Findings all;
  FileFindings tariffFindings(all, data::kTariffFileName);
  Masters masters;
  // A master's bytes as held, or as start-up loads them, mapped or read (kept until the
  // check ends).
  const auto masterBytes = [&](const std::optional<std::string_view>& given, const char* name,
                               platform::WholeFile& read,
                               FileFindings& findings) -> std::optional<std::string_view> {
    if (given) return given;
    try {
      read = platform::loadWholeFile(files, directory / name);
      return read.bytes;
    } catch (const platform::FileError& error) {
      reportUnreadable(error, Kind::kUnreadable, wontStart, findings);
      return std::nullopt;
    }
  };
  platform::WholeFile tariffRead;
  const auto tariffBytes =
      masterBytes(held.tariffs, data::kTariffFileName, tariffRead, tariffFindings);
  if (tariffBytes) {
    checkHoldsLines(*tariffBytes, "MASTER.TR holds no lines: " + wontStart, tariffFindings);
    checkTariffMaster(*tariffBytes, masters, tariffFindings);
  }
  // The later runs of MASTER.TR need the lookups, which need MASTER.SVC too: its findings
  // wait apart until those of MASTER.TR are all in.
  GrowingArray<Findings::Held> serviceHeld;
  FileFindings serviceFindings(all, serviceHeld, data::kServiceFileName);
  platform::WholeFile serviceRead;
  const auto serviceBytes =
      masterBytes(held.services, data::kServiceFileName, serviceRead, serviceFindings);
  if (serviceBytes) {
    checkHoldsLines(*serviceBytes, "MASTER.SVC holds no lines: " + wontStart, serviceFindings);
    checkServiceMaster(*serviceBytes, masters, serviceFindings);
  }
  serviceFindings.finish();
  const lookup::Lookups lookups = lookup::buildLookups(masters.data);
  checkTariffTable(masters, lookups, tariffFindings);
  tariffFindings.finish();
  all.held().append(serviceHeld.begin(), serviceHeld.size());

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

std::vector<Finding> checkDataFiles(platform::Files& files,
                                    const std::filesystem::path& directory) {
  return checkFiles(files, directory).list();
}

Findings::TextId Findings::keep(std::string_view text) {
  texts_.emplace_back(bytes_.size(), text.size());
  bytes_.append(text.data(), text.size());
  return static_cast<TextId>(texts_.size() - 1);
}

std::uint8_t Findings::fileIndex(std::string_view file) {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i] == file) return static_cast<std::uint8_t>(i);
  }
  files_.emplace_back(file);
  return static_cast<std::uint8_t>(files_.size() - 1);
}

std::vector<Finding> Findings::list() const {
  std::vector<Finding> all;
  all.reserve(held_.size());
  for (const Held& held : held_) {
    all.push_back({files_[held.file], held.line, held.column, held.kind,
                   std::string(text(held.text)), held.more, held.moreColumn});
  }
  return all;
}

namespace {

// Room enough for a finding's place, or its note, but for the file's name.
constexpr std::size_t kPlaceRoom = 96;

char* copied(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* number(char* at, long n) { return std::to_chars(at, at + 24, n).ptr; }

// "FILE:LINE:COLUMN", the place of a finding; "FILE" for the file as a whole.
char* writePlace(char* at, std::string_view file, long line, int column) {
  at = copied(at, file);
  if (line != 0) {
    *at++ = ':';
    at = number(at, line);
    *at++ = ':';
    at = number(at, column);
  }
  return at;
}

// What comes between a finding's place and its text.
std::string_view severityText(Kind kind) {
  return severityOf(kind) == Severity::kError ? ": error: " : ": warning: ";
}

// "FILE:LINE:COLUMN: note: and 3 more like it on this line".
char* writeNote(char* at, std::string_view file, long line, int column, std::size_t more) {
  at = copied(writePlace(at, file, line, column), ": note: and ");
  at = std::to_chars(at, at + 24, more).ptr;
  return copied(at, " more like it on this line");
}

// What the summary counts: the findings of each kind, and the files not read.
struct Tally {
  std::array<std::size_t, kKinds> byKind{};
  std::array<bool, kCheckedFiles> unread{};
  bool any = false;

  void add(std::string_view file, Kind kind, std::size_t more) {
    any = true;
    byKind[static_cast<std::size_t>(kind)] += 1 + more;
    if (!kindInfo(kind).fileUnread) return;
    const std::array<std::string_view, kCheckedFiles> names = {
        data::kTariffFileName, data::kServiceFileName, data::kDetailFileName, kIntroFileName};
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (file == names[i]) unread[i] = true;
    }
  }
};

std::vector<std::string> summaryOf(const Tally& tally, bool strict) {
  std::vector<std::string> lines;
  std::size_t counts[2] = {0, 0};  // errors, warnings
  for (const Severity severity : {Severity::kError, Severity::kWarning}) {
    const bool error = severity == Severity::kError;
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
      const KindInfo& info = kindInfo(static_cast<Kind>(kind));
      if (tally.byKind[kind] == 0 || info.severity != severity) continue;
      counts[error ? 0 : 1] += tally.byKind[kind];
      lines.push_back((error ? count(tally.byKind[kind], "error", "errors")
                             : count(tally.byKind[kind], "warning", "warnings")) +
                      ": " + info.name);
    }
  }
  const auto read =
      static_cast<std::size_t>(std::count(tally.unread.begin(), tally.unread.end(), false));
  const std::string files = " in " + count(read, "file", "files");
  if (!tally.any) {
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

}  // namespace

std::string findingLine(const Finding& finding) {
  std::string line(finding.file.size() + kPlaceRoom, '\0');
  char* const end = copied(writePlace(line.data(), finding.file, finding.line, finding.column),
                           severityText(finding.kind));
  line.resize(static_cast<std::size_t>(end - line.data()));
  return line + finding.text;
}

std::string noteLine(const Finding& finding) {
  std::string line(finding.file.size() + kPlaceRoom, '\0');
  char* const end =
      writeNote(line.data(), finding.file, finding.line, finding.moreColumn, finding.more);
  line.resize(static_cast<std::size_t>(end - line.data()));
  return line;
}

bool failsCheck(const std::vector<Finding>& findings, bool strict) {
  if (strict) return !findings.empty();
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.severity() == Severity::kError; });
}

bool failsCheck(const Findings& findings, bool strict) {
  if (strict) return !findings.empty();
  return std::any_of(findings.held().begin(), findings.held().end(), [](const Findings::Held& f) {
    return severityOf(f.kind) == Severity::kError;
  });
}

void writeReport(const Findings& findings, bool strict, platform::ReportOutput& output) {
  // Every text and file name in UTF-8 once, however many findings have it.
  std::string utf8;
  utf8.reserve(findings.textBytes());
  std::vector<std::pair<std::size_t, std::size_t>> texts(findings.texts());
  for (std::size_t id = 0; id < texts.size(); ++id) {
    const std::size_t start = utf8.size();
    text::appendCp437AsUtf8(utf8, findings.text(static_cast<Findings::TextId>(id)));
    texts[id] = {start, utf8.size() - start};
  }
  std::vector<std::string> files;
  for (const std::string& file : findings.files()) files.push_back(text::cp437ToUtf8(file));

  // Each finding's line, and its note, rendered straight into the output. What follows
  // the place (the severity, the text and the line end) is made again only when it
  // changes from one finding to the next: the findings of a run mostly share it.
  Tally tally;
  std::string tail;
  std::optional<std::pair<Findings::TextId, Kind>> tailOf;
  for (const Findings::Held& held : findings.held()) {
    const std::string& file = files[held.file];
    if (tailOf != std::pair(held.text, held.kind)) {
      const auto [offset, length] = texts[held.text];
      tail.assign(severityText(held.kind)).append(utf8, offset, length) += '\n';
      tailOf = {held.text, held.kind};
    }
    char* at = output.room(2 * (file.size() + kPlaceRoom) + tail.size());
    at = copied(writePlace(at, file, held.line, held.column), tail);
    if (held.more > 0) {
      at = writeNote(at, file, held.line, held.moreColumn, held.more);
      *at++ = '\n';
    }
    output.wroteTo(at);
    tally.add(findings.files()[held.file], held.kind, held.more);
  }
  std::string summary;
  for (const std::string& line : summaryOf(tally, strict)) {
    text::appendCp437AsUtf8(summary, line);
    summary += '\n';
  }
  output.write(summary);
}

std::vector<std::string> summaryLines(const std::vector<Finding>& findings, bool strict) {
  Tally tally;
  for (const Finding& finding : findings) tally.add(finding.file, finding.kind, finding.more);
  return summaryOf(tally, strict);
}

}  // namespace ona::check
