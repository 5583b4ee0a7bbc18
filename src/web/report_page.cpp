#include "web/report_page.h"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "dialog/state_dialog.h"
#include "exports/session.h"
#include "exports/table.h"
#include "format/format_using.h"
#include "lookup/lookup.h"
#include "web/http_text.h"

namespace ona::web {
namespace {

using exports::dataText;

// The report's text as it is written, keeping only what the page takes from it: the
// line just ended, and the last line that was not blank.
class LineWatch : public platform::ReportOutput {
 public:
  void write(std::string_view text) override { current_ += text; }
  void endLine() override {
    last_.swap(current_);
    current_.clear();
    if (last_.find_first_not_of(' ') != std::string::npos) lastText_ = last_;
  }
  void commit() override {}

  const std::string& last() const { return last_; }
  const std::string& lastText() const { return lastText_; }

 private:
  std::string current_;
  std::string last_;
  std::string lastText_;
};

void append(std::string& out, std::string_view cp437) { appendEscapedHtml(out, dataText(cp437)); }

// A code for a link's path: as the data has it, blanks included, so that the page it
// names takes it as typed.
std::string linkCode(std::string_view cp437) { return encodeSegment(text::cp437ToUtf8(cp437)); }

bool sameArea(const data::AreaRecord& a, const data::AreaRecord& b) {
  return a.stateCode == b.stateCode && a.areaName == b.areaName;
}

// The table's rows, written as the pass writes the report's lines: a heading row opens
// each state's group of rows (a tbody), and each reference is a row.
class TableWriter : public report::ReferenceListener {
 public:
  TableWriter(const program::Program& program, report::ReportKind kind, const LineWatch& lines,
              std::string& out, platform::ReportOutput& output)
      : program_(program), kind_(kind), lines_(lines), out_(out), output_(output) {}

  // The states to give a heading even when no reference stands under them, in order.
  void headEveryState(std::vector<data::AreaRecord> states) { states_ = std::move(states); }

  void referenceWritten(const report::WrittenReference& reference) override {
    const bool newArea = !area_ || !sameArea(*area_, reference.area);
    if (newArea) {
      // Past the listed states before this one, none of which has a reference.
      while (next_ < states_.size() && !sameArea(states_[next_], reference.area)) {
        heading(states_[next_++]);
      }
      if (next_ < states_.size()) ++next_;
      heading(reference.area);
    }
    writeRow(reference, newArea);
    ++rows_;
    spill();
  }

  // The headings of the states left, and the end of the last group.
  void finish() {
    while (next_ < states_.size()) heading(states_[next_++]);
    closeGroup();
  }

  std::size_t rows() const { return rows_; }

 private:
  void closeGroup() {
    if (area_) out_ += "</tbody>\n";
  }

  // The rows so far written on, once they make a piece.
  void spill() {
    if (out_.size() < kPagePiece) return;
    output_.write(out_);
    out_.clear();
  }

  void heading(const data::AreaRecord& area) {
    closeGroup();
    area_ = area;
    out_ +=
        "<tbody>\n<tr class=\"state\"><th colspan=\"6\" scope=\"rowgroup\">"
        "<a href=\"/report/state/";
    out_ += linkCode(area.stateCode);
    out_ += "\">";
    append(out_, area.stateCode);
    out_ += "</a> ";
    append(out_, area.areaName);
    out_ += "</th></tr>\n";
    spill();
  }

  void writeRow(const report::WrittenReference& reference, bool newArea) {
    const auto& data = program_.data;
    lookup::NameResolver names(data, program_.lookups);
    const std::string_view serviceCode = reference.record.serviceCode;
    const std::string_view tariffCode = reference.record.tariffCodeSlot.at(reference.slot - 1);
    const std::string_view stateCode = reference.area.stateCode;
    const std::string_view tariffName = names.tariffName(stateCode, tariffCode);
    const bool tariffFound =
        lookup::findStateTariff(program_.lookups, stateCode, tariffCode) <= data.tariffs.size();
    // A group opens under each state's heading, and in the state and all-states reports
    // where the line shows the product: where it is not the continuation line of its
    // tariff.
    bool opensGroup = newArea;
    const bool productColumn =
        kind_ == report::ReportKind::kState || kind_ == report::ReportKind::kAllStates;
    if (productColumn && reference.slot == 1 && !newArea) {
      opensGroup =
          lines_.last() != format::formatUsing(program_.templates.tariffContinuation, {tariffName});
    }

    if (!opensGroup) {
      out_ += "<tr><td class=\"code\"></td><td class=\"product\"></td><td class=\"generic\"></td>";
    } else {
      const std::size_t service = lookup::findReferencedService(program_.lookups, serviceCode);
      const bool serviceFound = service <= data.services.size();
      out_ += "<tr class=\"group\"><td class=\"code\">";
      if (serviceFound) {
        out_ += "<a href=\"/report/service-in-state/";
        out_ += linkCode(stateCode);
        out_ += '/';
        out_ += linkCode(serviceCode);
        out_ += "\">";
        append(out_, serviceCode);
        out_ += "</a>";
      } else {
        append(out_, serviceCode);
      }
      out_ += serviceFound ? "</td><td class=\"product\">" : "</td><td class=\"product unknown\">";
      append(out_, names.productName(serviceCode));
      out_ += "</td><td class=\"generic\">";
      if (serviceFound) append(out_, data.services[service - 1].genericName);
      out_ += "</td>";
    }
    out_ += "<td class=\"slot\">";
    out_ += std::to_string(reference.slot);
    out_ += "</td><td class=\"tariff\">";
    append(out_, tariffCode);
    out_ += tariffFound ? "</td><td class=\"name\">" : "</td><td class=\"name unknown\">";
    append(out_, tariffName);
    out_ += "</td></tr>\n";
  }

  const program::Program& program_;
  report::ReportKind kind_;
  const LineWatch& lines_;
  std::string& out_;
  platform::ReportOutput& output_;
  std::vector<data::AreaRecord> states_;
  std::size_t next_ = 0;
  std::optional<data::AreaRecord> area_;  // of the open group
  std::size_t rows_ = 0;
};

struct Definition {
  const char* term;
  std::string_view cp437;
};

// A definition list of data fields, each converted and escaped.
void appendDefinitions(std::string& out, const char* cssClass,
                       std::initializer_list<Definition> definitions) {
  out += "<dl class=\"";
  out += cssClass;
  out += "\">";
  for (const Definition& d : definitions) {
    out += "<dt>";
    out += d.term;
    out += "</dt><dd>";
    append(out, d.cp437);
    out += "</dd>";
  }
  out += "</dl>\n";
}

void appendService(std::string& out, const program::Program& program) {
  const data::ServiceEntry& service = program.selectedService();
  appendDefinitions(out, "service",
                    {{"Service code", service.serviceCode},
                     {"Product name", service.productName},
                     {"Classification", service.classification},
                     {"Generic name", service.genericName}});
}

// The "AREA" lines of DETAIL.TR, in order; with `code`, the first with that code only.
std::vector<data::AreaRecord> listedAreas(program::Program& program,
                                          std::optional<std::string> code = std::nullopt) {
  data::DetailFile detail = exports::openDetailFile(program);
  std::vector<data::AreaRecord> areas;
  for (const dialog::ListedState& state : dialog::listedStates(detail)) {
    if (code && state.code != *code) continue;
    data::AreaRecord area;
    area.stateCode = state.code;
    area.areaName = state.name;
    areas.push_back(std::move(area));
    if (code) break;
  }
  return areas;
}

}  // namespace

std::string reportTitle(const program::Program& program, report::ReportKind kind) {
  const auto& selection = program.report;
  switch (kind) {
    case report::ReportKind::kService:
      return "Service " + dataText(selection.selectedServiceCode) + " in every state";
    case report::ReportKind::kState:
      return "Every service in " + dataText(selection.selectedStateCode);
    case report::ReportKind::kServiceInState:
      return "Service " + dataText(selection.selectedServiceCode) + " in " +
             dataText(selection.selectedStateCode);
    case report::ReportKind::kAllStates:
      break;
  }
  return "All states, all services";
}

void appendCompanyList(std::string& out, const data::DetailHeader& header) {
  appendDefinitions(out, "company",
                    {{"Holding company", header.holdingCompanyName},
                     {"Company", header.companyName},
                     {"Status date", header.statusDate}});
}

void writeReportMain(std::string& out, platform::ReportOutput& output, program::Program& program,
                     report::ReportKind kind, const std::string& variants) {
  const bool oneState =
      kind == report::ReportKind::kState || kind == report::ReportKind::kServiceInState;
  // The chosen state as the reports find it, by its first "AREA" line; every state of
  // the file for the all-states report (whose printed form leaves out the heading of a
  // state on the file's last line, with no room for a reference under it).
  std::vector<data::AreaRecord> headed;
  if (oneState) headed = listedAreas(program, program.report.selectedStateCode);
  if (kind == report::ReportKind::kAllStates) headed = listedAreas(program);

  out += "<h1>";
  appendEscapedHtml(out, reportTitle(program, kind));
  if (oneState && !headed.empty()) {
    out += " <span class=\"state-name\">";
    append(out, headed.front().areaName);
    out += "</span>";
  }
  out += "</h1>\n";
  appendCompanyList(out, program.data.header);
  if (kind == report::ReportKind::kService || kind == report::ReportKind::kServiceInState) {
    appendService(out, program);
  }
  out += "<p class=\"forms\">This report as <a href=\"" + variants + ".txt\">text</a>, <a href=\"" +
         variants + ".csv\">CSV</a> or <a href=\"" + variants + ".json\">JSON</a>.</p>\n";
  out +=
      "<table class=\"report\">\n<thead><tr><th scope=\"col\">Service</th>"
      "<th scope=\"col\">Product name</th><th scope=\"col\">Generic name</th>"
      "<th scope=\"col\">Slot</th><th scope=\"col\">Tariff</th>"
      "<th scope=\"col\">Tariff name and section</th></tr></thead>\n";

  LineWatch lines;
  TableWriter table(program, kind, lines, out, output);
  table.headEveryState(std::move(headed));
  {
    report::ReportDevice device(program, kind, lines, &table);
    exports::runReportPass(program, kind, device);
  }
  table.finish();
  out += "</table>\n";

  if (table.rows() == 0) {
    // The service reports say so in their own words; the others print no line for it.
    const bool ownWords =
        kind == report::ReportKind::kService || kind == report::ReportKind::kServiceInState;
    out += "<p class=\"none\">";
    appendEscapedHtml(out, ownWords && !lines.lastText().empty() ? dataText(lines.lastText())
                                                                 : "No tariff references.");
    out += "</p>\n";
  }
}

}  // namespace ona::web
