#include "check/master_check.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "check/columns.h"
#include "check/plain_master_lines.h"
#include "check/texts.h"
#include "check/typed_codes.h"
#include "data/detail_file.h"
#include "text/line_spans.h"

namespace ona::check {
namespace {

// The spans of a master's lines as its walk gives them, for its table: each line is read
// once, by the walk.
class TableLines {
 public:
  explicit TableLines(std::string_view bytes) : bytes_(bytes.data()) {
    spans_.reserve(text::spanRoom(bytes.size()));
  }
  std::size_t expected() const { return spans_.capacity(); }
  __attribute__((always_inline)) void add(const char* text, std::size_t length) {
    spans_.push_back(text::lineSpan(static_cast<std::size_t>(text - bytes_), length));
  }
  std::vector<text::LineSpan> take() { return std::move(spans_); }

 private:
  const char* bytes_;
  std::vector<text::LineSpan> spans_;
};

// Start-up tests the separator of lines 1 to 9 and stops the program at the first that
// fails; later lines are loaded whatever they hold.
constexpr std::size_t kCheckedLines = 9;
// The reports print a tariff name through a field this wide (the service report's is 2
// wider).
constexpr std::size_t kShownTariffName = 50;

// The ":" of a master file line. False when it is missing, after the finding: an error on
// lines 1 to 9, else a warning saying how the line is loaded (`asLoaded`).
template <typename AsLoaded>
bool checkSeparator(const Record& record, data::Field separator, AsLoaded asLoaded,
                    FileFindings& findings) {
  const std::string_view held = data::cutView(record.text, separator);
  if (held == ":") return true;
  const std::string number = std::to_string(separator.column);
  const std::string text =
      held.empty() ? joined({"the line ends before column ", number, ", where \":\" belongs"})
                   : joined({"column ", number, " holds ", inQuotes(held), ", not \":\""});
  const int column = held.empty() ? record.endColumn() : record.column(separator.column);
  if (record.number <= kCheckedLines) {
    findings.add(record.line, column, Kind::kStartUpSeparator,
                 joined({text, ": the program will not start (lines 1 to 9 must have it)"}));
  } else {
    findings.add(record.line, column, Kind::kLaterSeparator,
                 joined({text,
                         "; start-up tests only lines 1 to 9, so the line is loaded as it "
                         "stands (",
                         asLoaded(), ")"}));
  }
  return false;
}

std::string lineText(long line) { return joined({"line ", std::to_string(line)}); }

void checkTariffLine(const Record& record, const data::TariffEntry& entry, FileFindings& findings) {
  using namespace data::tariff_columns;
  if (record.text.empty() && record.number > kCheckedLines) {
    findings.add(record.line, record.column(1), Kind::kEmptyMasterLine,
                 "empty line: loaded as a tariff with no state or code, which no reference "
                 "can name");
    return;
  }
  const auto asLoaded = [&] {
    return joined(
        {"state ", inQuotes(entry.stateCode), ", tariff code ", inQuotes(entry.tariffCode)});
  };
  if (checkSeparator(record, kSeparator, asLoaded, findings)) {
    checkWholeCode(record, {kTariffCode, "tariff code"}, "; references name 3-character codes",
                   findings);
    for (const data::Field gap : kGaps) checkGap(record, gap, findings);
    checkMissing(record, {{kTariffName, "tariff name"}}, findings);
    const std::size_t hidden = entry.tariffName.size() > kShownTariffName
                                   ? firstNotBlank(entry.tariffName, kShownTariffName)
                                   : std::string_view::npos;
    if (hidden != std::string_view::npos) {
      findings.add(record.line, record.column(kTariffName.column + hidden), Kind::kLongName,
                   "the tariff name is longer than the reports show: they print its "
                   "first 50 characters (52 in the service report)");
    }
    checkNothingAfter(record, kTariffName.lastColumn(), findings);
  }
  if (entry.tariffCode.empty()) return;

  if (!data::slotFilled(entry.tariffCode)) {
    findings.add(record.line, record.column(kTariffCode.column), Kind::kUnnamedTariff,
                 "tariff code " + inQuotes(entry.tariffCode) +
                     " reads as the number 0, and a reference slot that reads as 0 counts "
                     "as empty: no reference can name this tariff");
  }
}

void checkServiceLine(const Record& record, const data::ServiceEntry& entry, Masters& masters,
                      FileFindings& findings, lookup::CodeMap<4>& firstService) {
  using namespace data::service_columns;
  if (record.text.empty() && record.number > kCheckedLines) {
    findings.add(record.line, record.column(1), Kind::kEmptyMasterLine,
                 "empty line: loaded as a service with no code and no names");
    return;
  }
  const auto asLoaded = [&] { return joined({"service code ", inQuotes(entry.serviceCode)}); };
  if (checkSeparator(record, kSeparator, asLoaded, findings)) {
    for (const data::Field gap : kGaps) checkGap(record, gap, findings);
    if (entry.scope.size() == 1 && entry.scope != "N" && entry.scope != "R") {
      findings.add(record.line, record.column(kScope.column), Kind::kScopeFlag,
                   "the national/regional flag in column " + std::to_string(kScope.column) +
                       " is " +
                       (entry.scope == " " ? std::string("blank") : inQuotes(entry.scope)) +
                       ", not N or R; the code list shows it as it stands");
    }
    checkMissing(record,
                 {{kGenericName, "generic name"},
                  {kClassification, "classification"},
                  {kScope, "national/regional flag"},
                  {kProductName, "product name"}},
                 findings);
    checkNothingAfter(record, kProductName.lastColumn(), findings);
  }
  if (entry.serviceCode.empty()) return;
  if (hasSmallLetters(entry.serviceCode)) {
    findings.add(record.line, record.column(kServiceCode.column), Kind::kServiceCase,
                 joined({"service code ", inQuotes(entry.serviceCode),
                         " has small letters: the service dialog upper-cases what is typed, "
                         "so menu items 2 and 4 can never select it"}));
  }
  checkTypedCode(record, kServiceCode.column, entry.serviceCode, Prompt::kService, findings);
  const auto position = static_cast<std::uint32_t>(record.number);
  const std::uint32_t first = firstService.insertFirst(entry.serviceCode, position);
  if (first != position) {
    findings.add(record.line, record.column(kServiceCode.column), Kind::kServiceAgain,
                 joined({"service ", codeText(entry.serviceCode),
                         " is defined again here; only the first definition, on ",
                         lineText(masters.serviceLines[first - 1]),
                         ", is ever used (the code list shows both)"}));
  }
}

}  // namespace

std::uint16_t stateNumber(std::string_view state) {
  if (state.size() != 2) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(state[0]) << 8 |
                                    static_cast<unsigned char>(state[1]));
}

PairKey pairKey(std::string_view stateCode, std::string_view tariffCode) {
  // A state code shorter than 2 characters comes only with an empty tariff code (the line
  // ends before column 4), so the two side by side are never ambiguous.
  PairKey key{};
  key.size = 0;
  for (const char c : stateCode) key.bytes[key.size++] = c;
  for (const char c : tariffCode) key.bytes[key.size++] = c;
  return key;
}

void checkTariffMaster(std::string_view bytes, Masters& masters, FileFindings& findings) {
  // The table the program loads is made of the lines the walk gives, as start-up reads
  // them.
  TableLines lines(bytes);
  masters.tariffLines.reserve(lines.expected());
  masters.tariffStates.reserve(lines.expected());
  masters.tariffCodes.reserve(lines.expected());
  lookup::ShortKeyMap seenStates;
  bool inLaterRun = false;
  std::string_view previousState;
  LineWalk walk(bytes, findings);
  for (Record record; walk.next(record);) {
    const data::TariffEntry entry = data::parseTariffLine(record.text);
    const auto position = static_cast<std::uint32_t>(record.number);
    if (position == 1 || !data::sameText(entry.stateCode, previousState)) {
      if (inLaterRun) masters.laterRuns.back().last = position - 1;
      inLaterRun = seenStates.insertFirst(entry.stateCode, position) != position;
      if (inLaterRun) masters.laterRuns.push_back({position, position});
    }
    previousState = entry.stateCode;
    lines.add(record.text.data(), record.text.size());
    masters.tariffLines.push_back(static_cast<std::uint32_t>(record.line));
    masters.tariffStates.push_back(stateNumber(entry.stateCode));
    masters.tariffCodes.push_back(static_cast<std::int16_t>(data::codeNumber(entry.tariffCode, 3)));
    checkTariffLine(record, entry, findings);
    // The usual lines after it, of its length and state (so in its run), need nothing
    // more: each is an entry on the next line.
    const std::size_t length = record.text.size();
    if (!plainTariffLength(length)) continue;
    std::uint16_t state;
    std::memcpy(&state, record.text.data(), sizeof state);
    const std::size_t taken = walk.takePlainLines(
        length, [&](const char* text) __attribute__((always_inline)) {
          if (!plainTariffLine(text, length, state)) return false;
          lines.add(text, length);
          using data::tariff_columns::kTariffCode;
          masters.tariffCodes.push_back(static_cast<std::int16_t>(
              data::codeNumber({text + kTariffCode.column - 1, kTariffCode.width}, 3)));
          return true;
        });
    for (std::size_t i = 1; i <= taken; ++i) {
      masters.tariffLines.push_back(static_cast<std::uint32_t>(record.line + static_cast<long>(i)));
      masters.tariffStates.push_back(masters.tariffStates.back());
    }
  }
  auto& table = masters.data.tariffs;
  table = data::TariffTable(bytes, lines.take());
  if (inLaterRun) masters.laterRuns.back().last = static_cast<std::uint32_t>(table.size());
  masters.tariffsLoaded = !table.empty();
}

void checkServiceMaster(std::string_view bytes, Masters& masters, FileFindings& findings) {
  TableLines lines(bytes);
  masters.serviceLines.reserve(lines.expected());
  lookup::CodeMap<4> firstService;  // code -> its first line's number
  LineWalk walk(bytes, findings);
  for (Record record; walk.next(record);) {
    const data::ServiceEntry entry = data::parseServiceLine(record.text);
    lines.add(record.text.data(), record.text.size());
    masters.serviceLines.push_back(static_cast<std::uint32_t>(record.line));
    checkServiceLine(record, entry, masters, findings, firstService);
    // The usual lines after it, of its length, with codes not defined before, need
    // nothing more: each is an entry on the next line.
    const std::size_t length = record.text.size();
    if (!plainServiceLength(length)) continue;
    auto position = static_cast<std::uint32_t>(record.number);
    const std::size_t taken = walk.takePlainLines(length, [&](const char* text) {
      if (!plainServiceLine(text, length)) return false;
      // Put in only when it is the code's first line, and so the line is plain.
      const std::string_view code(text, data::service_columns::kServiceCode.width);
      if (firstService.insertFirst(code, position + 1) != position + 1) return false;
      ++position;
      lines.add(text, length);
      return true;
    });
    for (std::size_t i = 1; i <= taken; ++i) {
      masters.serviceLines.push_back(
          static_cast<std::uint32_t>(record.line + static_cast<long>(i)));
    }
  }
  auto& table = masters.data.services;
  table = data::ServiceTable(bytes, lines.take());
  masters.servicesLoaded = !table.empty();
}

void checkTariffTable(const Masters& masters, const lookup::Lookups& lookups,
                      FileFindings& findings) {
  const auto& table = masters.data.tariffs;
  std::vector<Finding> found;

  // Tariffs defined twice: the entries of each code, in file order, by their state's
  // number (a code is cut only from a line that holds the whole state code, so its 2
  // bytes index). Zeroed by the system as each of its pages is first touched: the states
  // in use touch few of them.
  const std::unique_ptr<std::uint32_t[], decltype(&std::free)> firstOfState(
      static_cast<std::uint32_t*>(std::calloc(std::size_t{1} << 16, sizeof(std::uint32_t))),
      &std::free);
  if (!firstOfState) throw std::bad_alloc();
  const auto stateIndex = [&](std::size_t position) { return masters.tariffStates[position - 1]; };
  for (std::size_t id = 1; id < lookups.codeStart.size(); ++id) {
    const auto begin = lookups.codePositions.begin() + lookups.codeStart[id - 1];
    const auto end = lookups.codePositions.begin() + lookups.codeStart[id];
    if (table[*begin - 1].tariffCode.empty()) continue;
    for (auto at = begin; at != end; ++at) {
      std::uint32_t& first = firstOfState[stateIndex(*at)];
      if (first == 0) {
        first = *at;
        continue;
      }
      const data::TariffEntry& entry = table[*at - 1];
      found.push_back(
          {std::string(findings.file()), masters.tariffLines[*at - 1], 1, Kind::kTariffAgain,
           "tariff " +
               codeText(std::string(entry.stateCode) + ":" + std::string(entry.tariffCode)) +
               " is defined again here; only the first definition, on " +
               lineText(masters.tariffLines[first - 1]) + ", is ever used"});
    }
    for (auto at = begin; at != end; ++at) firstOfState[stateIndex(*at)] = 0;
  }

  for (const Masters::Run& run : masters.laterRuns) {
    const std::string_view state = table[run.first - 1].stateCode;
    std::size_t unreached = 0;
    std::size_t example = 0;  // an entry of another state that the lookup meets first
    std::size_t exampleOf = 0;
    for (std::size_t p = run.first; p <= run.last; ++p) {
      const data::TariffEntry& entry = table[p - 1];
      if (entry.tariffCode.empty()) continue;
      const std::size_t at = lookup::findStateTariff(lookups, state, entry.tariffCode);
      // An earlier entry of the same state with the code is a definition given twice.
      if (at == p || at > table.size() || data::sameText(table[at - 1].stateCode, state)) continue;
      if (unreached++ == 0) {
        example = at;
        exampleOf = p;
      }
    }
    if (unreached == 0) continue;
    const std::size_t size = run.last - run.first + 1;
    const std::string met =
        size == 1           ? "its code under another state first"
        : unreached == size ? "the codes of all " + std::to_string(size) +
                                  " tariffs from here under other states first"
                            : "the codes of " + std::to_string(unreached) + " of the " +
                                  std::to_string(size) + " tariffs from here under " +
                                  (unreached == 1 ? "another state first" : "other states first");
    const std::string shown = size == 1 ? "this tariff" : unreached == 1 ? "that one" : "those";
    const std::uint32_t first = lookups.firstOfState.find(state);
    found.push_back({std::string(findings.file()), masters.tariffLines[run.first - 1], 1,
                     Kind::kUnreachedTariffs,
                     "state " + codeText(state) + " resumes here, apart from its first tariffs (" +
                         lineText(masters.tariffLines[first - 1]) + "); the lookup meets " + met +
                         " (" + codeText(table[exampleOf - 1].tariffCode) + ": " +
                         codeText(table[example - 1].stateCode) + ", " +
                         lineText(masters.tariffLines[example - 1]) +
                         "), so the reports never show " + shown});
  }
  // A run starts at its first line's state code, a definition given again there too: the
  // run first, as on the line the state code comes before its tariff code.
  std::stable_sort(found.begin(), found.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  findings.merge(found);
}

std::size_t firstEntryOf(const Masters& masters, const lookup::Lookups& lookups,
                         std::string_view stateCode, std::string_view tariffCode) {
  const std::uint32_t id = lookups.tariffCodeId.find(tariffCode);
  if (id == 0) return 0;
  for (std::uint32_t i = lookups.codeStart[id - 1]; i < lookups.codeStart[id]; ++i) {
    const std::uint32_t position = lookups.codePositions[i];
    if (data::sameText(masters.data.tariffs[position - 1].stateCode, stateCode)) return position;
  }
  return 0;
}

}  // namespace ona::check
