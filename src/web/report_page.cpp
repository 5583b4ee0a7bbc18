#include "web/report_page.h"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dialog/state_dialog.h"
#include "exports/session.h"
#include "exports/table.h"
#include "format/format_using.h"
#include "lookup/lookup.h"
#include "web/code_address.h"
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

// A code for a link's path: the page it names takes it as the data has it, blanks
// included.
std::string linkCode(std::string_view cp437) { return codeSegment(cp437); }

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
  // Only the rows of the state of this code (the states to head being its own).
  void onlyState(std::string code) { only_ = std::move(code); }

  void referenceWritten(const report::WrittenReference& reference) override {
    if (only_ && reference.area.stateCode != *only_) {
      // Another state's references between two blocks of this one part them.
      closeGroup();
      area_.reset();
      return;
    }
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
    out_ += "<tbody>\n<tr class=\"state\"><th colspan=\"6\" scope=\"rowgroup\">";
    // A service report's heading leads to the service in that state, the others' to the
    // state's report.
    if (kind_ == report::ReportKind::kService) {
      out_ += "<a href=\"/report/service-in-state/";
      out_ += linkCode(area.stateCode);
      out_ += '/';
      out_ += linkCode(program_.report.selectedServiceCode);
    } else {
      out_ += "<a href=\"/report/state/";
      out_ += linkCode(area.stateCode);
    }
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
  std::optional<std::string> only_;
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

// Each state code of the areas once, with the first area that has it, in order.
std::vector<data::AreaRecord> distinctStates(const std::vector<data::AreaRecord>& areas) {
  std::vector<data::AreaRecord> states;
  std::unordered_set<std::string> seen;
  for (const data::AreaRecord& area : areas) {
    if (seen.insert(area.stateCode).second) states.push_back(area);
  }
  return states;
}

// A link to a state's part of the all-states report, the code as its text.
void appendPartLink(std::string& out, const data::AreaRecord& state) {
  out += "<a href=\"/report/all/";
  out += linkCode(state.stateCode);
  out += "\">";
  append(out, state.stateCode);
  out += "</a>";
}

// Above a state's part: the way to the index and to the parts before and after it.
void appendPartNavigation(std::string& out, const std::vector<data::AreaRecord>& areas,
                          const std::string& code) {
  const std::vector<data::AreaRecord> states = distinctStates(areas);
  std::size_t at = 0;
  while (at < states.size() && states[at].stateCode != code) ++at;
  out += "<p class=\"parts\"><a href=\"/report/all\">All states</a>";
  if (at > 0 && at < states.size()) {
    out += " &middot; before it: ";
    appendPartLink(out, states[at - 1]);
  }
  if (at + 1 < states.size()) {
    out += " &middot; after it: ";
    appendPartLink(out, states[at + 1]);
  }
  out += "</p>\n";
}

// The whole all-states report in its other forms and on one page.
void appendWholeForms(std::string& out) {
  out += "<p class=\"forms\">The whole report <a href=\"/report/all/";
  out += kWholePage;
  out +=
      "\">on one page</a>, to print or save, or as <a href=\"/report/all.txt\">text</a>, "
      "<a href=\"/report/all.csv\">CSV</a>, <a href=\"/report/all.json\">JSON</a> or <a "
      "href=\"/report/all.xlsx\">a spreadsheet</a>.</p>\n";
}

}  // namespace

std::string reportTitle(const program::Program& program, const ReportPage& page) {
  const auto& selection = program.report;
  switch (page.kind) {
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
  if (page.state) return "All states, all services: " + dataText(*page.state);
  return "All states, all services";
}

void appendCompanyList(std::string& out, const data::DetailHeader& header) {
  appendDefinitions(out, "company",
                    {{"Holding company", header.holdingCompanyName},
                     {"Company", header.companyName},
                     {"Status date", header.statusDate}});
}

void writeReportMain(std::string& out, platform::ReportOutput& output, program::Program& program,
                     const ReportPage& page) {
  const report::ReportKind kind = page.kind;
  const auto& selection = program.report;
  const bool oneState =
      kind == report::ReportKind::kState || kind == report::ReportKind::kServiceInState;
  // The chosen state as the reports find it, by its first "AREA" line; every state of
  // the file for the all-states report (whose printed form leaves out the heading of a
  // state on the file's last line, with no room for a reference under it), or every
  // block of the one state of its part.
  std::vector<data::AreaRecord> headed;
  std::vector<data::AreaRecord> all;
  if (oneState) headed = listedAreas(program, selection.selectedStateCode);
  if (kind == report::ReportKind::kAllStates) {
    all = listedAreas(program);
    for (const data::AreaRecord& area : all) {
      if (!page.state || area.stateCode == *page.state) headed.push_back(area);
    }
  }

  out += "<h1>";
  appendEscapedHtml(out, reportTitle(program, page));
  if ((oneState || page.state) && !headed.empty()) {
    out += " <span class=\"state-name\">";
    append(out, headed.front().areaName);
    out += "</span>";
  }
  out += "</h1>\n";
  appendCompanyList(out, program.data.header);
  if (kind == report::ReportKind::kService || kind == report::ReportKind::kServiceInState) {
    appendService(out, program);
  }
  if (kind == report::ReportKind::kServiceInState) {
    // Each code leads to the report of it alone.
    out += "<p class=\"related\">Service <a href=\"/report/service/";
    out += linkCode(selection.selectedServiceCode);
    out += "\">";
    append(out, selection.selectedServiceCode);
    out += "</a> in every state &middot; every service in <a href=\"/report/state/";
    out += linkCode(selection.selectedStateCode);
    out += "\">";
    append(out, selection.selectedStateCode);
    out += "</a></p>\n";
  }
  if (page.state) {
    appendPartNavigation(out, all, *page.state);
    appendWholeForms(out);
  } else {
    out += "<p class=\"forms\">This report as <a href=\"" + page.variants +
           ".txt\">text</a>, <a href=\"" + page.variants + ".csv\">CSV</a>, <a href=\"" +
           page.variants + ".json\">JSON</a> or <a href=\"" + page.variants +
           ".xlsx\">a spreadsheet</a>.</p>\n";
  }
  out +=
      "<table class=\"report\">\n<thead><tr><th scope=\"col\">Service</th>"
      "<th scope=\"col\">Product name</th><th scope=\"col\">Generic name</th>"
      "<th scope=\"col\">Slot</th><th scope=\"col\">Tariff</th>"
      "<th scope=\"col\">Tariff name and section</th></tr></thead>\n";

  LineWatch lines;
  TableWriter table(program, kind, lines, out, output);
  table.headEveryState(std::move(headed));
  if (page.state) table.onlyState(*page.state);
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

std::string allStatesIndexMain(program::Program& program) {
  const std::vector<data::AreaRecord> states = distinctStates(listedAreas(program));
  std::string out = "<h1>All states, all services</h1>\n";
  appendCompanyList(out, program.data.header);
  appendWholeForms(out);
  if (states.empty()) {
    out += "<p class=\"none\">";
    appendEscapedHtml(out, text::cp437ToUtf8(dialog::kNoStatesListed));
    out += "</p>\n";
    return out;
  }
  out +=
      "<p>The report a state at a time, in the order of DETAIL.TR; a state listed twice has "
      "both its parts on its page.</p>\n<table class=\"states\">\n<thead><tr><th scope=\"col\">"
      "State</th><th scope=\"col\">Name</th></tr></thead>\n<tbody>\n";
  for (const data::AreaRecord& state : states) {
    out += "<tr><td class=\"code\">";
    appendPartLink(out, state);
    out += "</td><td>";
    append(out, state.areaName);
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
  return out;
}

}  // namespace ona::web
