/*
 * Counts, for every service and state, the tariff codes that the detail file's reference lines
 * give, and writes the counts as text, CSV, JSON or a spreadsheet. coverageOf makes one pass over
 * the file and fills a flat array with one run of counts per state, indexed by service position.
 * The writers read it through shownCount, which leads services sharing a code to the same counts.
 * A Coverage therefore belongs with the program whose service table it was counted against.
 */
#include "exports/coverage.h"

#include <algorithm>
#include <unordered_map>

#include "data/detail_file.h"
#include "exports/release_diff_forms.h"
#include "exports/session.h"
#include "exports/table.h"
#include "exports/xlsx_output.h"
#include "format/csv_field.h"
#include "format/json_string.h"
#include "lookup/lookup.h"

namespace ona::exports {
namespace {

// The text report breaks its list of states so that a line stays within this many characters;
// kIndent is the blank margin of the lines below each service.
constexpr std::size_t kWidth = 80;
constexpr std::size_t kIndent = 5;

// The position (from 0) whose counts a service row shows: the first service with its
// code; none for a code no reference can name.
std::optional<std::size_t> countedAs(const program::Program& program, std::size_t service) {
  // With the same code at positions 3 and 8, both rows give 2 here, the index where coverageOf
  // adds the counts.
  const std::size_t position =
      lookup::findReferencedService(program.lookups, program.data.services[service].serviceCode);
  if (position > program.data.services.size()) return std::nullopt;
  return position - 1;
}

// A member of a service's "references": its start, `        "NY": `, and the state whose
// count it shows. States whose codes are alike once trimmed (" N" and "N ") share one, at
// the place of the first and with the count of the last, as a JSON object keeps a name
// set twice.
struct ReferenceMember {
  std::string start;
  std::size_t state;
};

std::vector<ReferenceMember> referenceMembers(const Coverage& coverage) {
  std::vector<ReferenceMember> members;
  std::unordered_map<std::string, std::size_t> byName;
  for (std::size_t state = 0; state < coverage.states.size(); ++state) {
    std::string name = dataText(coverage.states[state]);
    // The map holds each name's index in members, so a repeated name finds the member to redirect
    // to the later state.
    const auto [at, added] = byName.try_emplace(std::move(name), members.size());
    if (!added) {
      members[at->second].state = state;
      continue;
    }
    std::string start = "        ";
    // The name is read back from the map because the local string has been moved into it.
    format::appendJsonString(start, at->first);
    start += ": ";
    members.push_back({std::move(start), state});
  }
  return members;
}

}  // namespace

std::uint32_t shownCount(const program::Program& program, const Coverage& coverage,
                         std::size_t service, std::size_t state) {
  const auto counted = countedAs(program, service);
  return counted ? coverage.count(*counted, state) : 0;
}

Coverage coverageOf(program::Program& program) {
  Coverage coverage;
  const std::size_t services = program.data.services.size();
  coverage.services = services;
  data::DetailFile detail = openDetailFile(program);
  if (!detail.atEnd()) detail.skipLine();  // the header line
  // The counts of the block being read, by the position of the first service of the
  // code; none outside a block that counts.
  std::uint32_t* block = nullptr;
  while (!detail.atEnd()) {
    const data::DetailLine line = detail.readDetailLine();
    if (line.kind == data::DetailLineKind::kTariffRef) {
      // References before the first state, or in a block that does not count, are passed over.
      if (block == nullptr) continue;
      const data::TariffRefRecord ref = line.ref();
      const std::size_t position = lookup::findReferencedService(program.lookups, ref.serviceCode);
      // A reference to a code missing from the service table adds to no count.
      if (position > services) continue;
      std::uint32_t filled = 0;
      // Counting stops at the first empty slot: filled, filled, empty, filled adds 2, not 3.
      while (filled < ref.tariffCodeSlot.size() && data::slotFilled(ref.tariffCodeSlot[filled])) {
        ++filled;
      }
      block[position - 1] += filled;
    } else if (line.kind == data::DetailLineKind::kArea) {
      const std::string_view code = line.area().stateCode;
      // A state listed a second time leaves this null, so only the references under its first area
      // line are counted.
      block = nullptr;
      if (std::find(coverage.states.begin(), coverage.states.end(), code) ==
          coverage.states.end()) {
        coverage.states.emplace_back(code);
        // Adds a zeroed run of counts for the new state. Growing can move the array, so the
        // pointer is taken afresh afterwards: with 3 services, the second state makes the size 6
        // and its run starts at index 3.
        coverage.counts.resize(coverage.counts.size() + services);
        block = coverage.counts.data() + coverage.counts.size() - services;
      }
    } else {
      // Any other kind of line ends the block; references after it are skipped until a state not
      // seen before begins.
      block = nullptr;
    }
  }
  detail.close();
  return coverage;
}

void writeCoverageText(const program::Program& program, const Coverage& coverage,
                       platform::ReportOutput& output) {
  const auto& services = program.data.services;
  std::string line;
  for (std::size_t service = 0; service < services.size(); ++service) {
    const data::ServiceEntry entry = services[service];
    line.assign(entry.serviceCode);
    const std::string_view product = entry.productName;
    // Trailing blanks of the fixed-width name are dropped, and a name of blanks alone leaves just
    // the code on the line.
    const std::size_t end = product.find_last_not_of(' ');
    if (end != std::string_view::npos) {
      line += "  ";
      line += product.substr(0, end + 1);
    }
    output.writeLine(line);
    std::vector<std::string_view> missing;
    for (std::size_t state = 0; state < coverage.states.size(); ++state) {
      if (shownCount(program, coverage, service, state) == 0) {
        missing.push_back(coverage.states[state]);
      }
    }
    const std::string indent(kIndent, ' ');
    if (coverage.states.empty()) {
      output.writeLine(indent + "no state is listed in DETAIL.TR");
      continue;
    }
    if (missing.empty()) {
      output.writeLine(indent + "filed in every state");
      continue;
    }
    line = indent + "not filed in " + std::to_string(missing.size()) + " of " +
           std::to_string(coverage.states.size()) + " states:";
    for (const std::string_view code : missing) {
      // The added 1 is the blank put before each code.
      if (line.size() + 1 + code.size() > kWidth) {
        output.writeLine(line);
        // One blank short of the margin, since the next code brings its own. With two-character
        // codes a continuation line takes 25 of them: 4 + 25 * 3 = 79, and another would make 82.
        line = indent.substr(1);
      }
      line += ' ';
      line += code;
    }
    output.writeLine(line);
  }
}

void writeCoverageCsv(const program::Program& program, const Coverage& coverage,
                      platform::ReportOutput& output) {
  std::string row = "service,productName";
  // The state columns follow the order of coverage.states, and the rows below walk the same order,
  // which keeps each count under its heading.
  for (const std::string& state : coverage.states) {
    row += ',';
    format::appendCsvField(row, dataText(state));
  }
  output.write(row);
  output.endLine();
  const auto& services = program.data.services;
  for (std::size_t service = 0; service < services.size(); ++service) {
    const data::ServiceEntry entry = services[service];
    row.clear();
    format::appendCsvField(row, dataText(entry.serviceCode));
    row += ',';
    format::appendCsvField(row, dataText(entry.productName));
    for (std::size_t state = 0; state < coverage.states.size(); ++state) {
      row += ',';
      row += std::to_string(shownCount(program, coverage, service, state));
    }
    output.write(row);
    output.endLine();
  }
}

void writeCoverageJson(const program::Program& program, const Coverage& coverage,
                       platform::ReportOutput& output) {
  std::string text = "{\n";
  appendCompanyJson(text, "company", companyOf(program.data.header));
  text += ",\n  \"states\": ";
  if (coverage.states.empty()) {
    text += "[]";
  } else {
    for (std::size_t state = 0; state < coverage.states.size(); ++state) {
      text += state == 0 ? "[\n    " : ",\n    ";
      format::appendJsonString(text, dataText(coverage.states[state]));
    }
    text += "\n  ]";
  }
  text += ",\n  \"services\": [";
  output.write(text);
  // The escaped names are the same for every service, so they are built once before the loop.
  const std::vector<ReferenceMember> members = referenceMembers(coverage);
  const auto& services = program.data.services;
  for (std::size_t service = 0; service < services.size(); ++service) {
    const data::ServiceEntry entry = services[service];
    // The comma goes before each service but the first, so none is left hanging after the last.
    text = service == 0 ? "\n    {\n      \"service\": " : ",\n    {\n      \"service\": ";
    format::appendJsonString(text, dataText(entry.serviceCode));
    text += ",\n      \"productName\": ";
    format::appendJsonString(text, dataText(entry.productName));
    text += ",\n      \"references\": ";
    if (members.empty()) {
      text += "{}";
    } else {
      for (std::size_t i = 0; i < members.size(); ++i) {
        text += i == 0 ? "{\n" : ",\n";
        text += members[i].start;
        text += std::to_string(shownCount(program, coverage, service, members[i].state));
      }
      text += "\n      }";
    }
    text += "\n    }";
    output.write(text);
  }
  // Without services the bracket closes directly after the opening one, giving an empty array on
  // one line.
  output.write(services.size() == 0 ? "]\n}\n" : "\n  ]\n}\n");
}

void writeCoverageSheet(const program::Program& program, const Coverage& coverage,
                        platform::ReportOutput& output) {
  // Columns 0 and 1 hold the service code and product name; the counts start at column 2.
  XlsxOutput sheet(output, [](std::size_t column) { return column >= 2; });
  writeCoverageCsv(program, coverage, sheet);
  // The CSV writer fills the sheet as it would any other output, so both forms have the same rows;
  // finishing has to wait until the last one is written.
  sheet.finish();
}

}  // namespace ona::exports
