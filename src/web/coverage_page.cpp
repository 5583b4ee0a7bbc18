/*
 * Serves the coverage table as a page, or its counts as CSV, JSON or a spreadsheet, from the
 * release held by the view. coverageResponse() first decides from the path segment which form is
 * wanted, then opens a session on that release, counts once, and hands the same program and
 * coverage either to coverageMain() or to an export writer. A download is written into memory in
 * full before its response is made, so an exception on the way leaves no partial body.
 */
#include "web/coverage_page.h"

#include <sstream>

#include "exports/coverage.h"
#include "exports/session.h"
#include "exports/table.h"
#include "exports/xlsx_output.h"
#include "text/cp437.h"
#include "web/code_address.h"
#include "web/http_text.h"

namespace ona::web {
namespace {

std::string coverageMain(const program::Program& program, const exports::Coverage& coverage) {
  std::string main =
      "<h1>Coverage</h1>\n<p>The tariff references of each service in each state, as the "
      "state report counts them. A number leads to the service&rsquo;s references in that "
      "state; a dash marks a state where it has none. Also as <a href=\"/coverage.csv\">CSV"
      "</a>, <a href=\"/coverage.json\">JSON</a> and <a href=\"/coverage.xlsx\">a spreadsheet"
      "</a>.</p>\n";
  main +=
      "<table class=\"coverage\">\n<thead><tr><th scope=\"col\">Service</th>"
      "<th scope=\"col\">Product name</th>";
  // One address segment for each entry of coverage.states, at the same index, made once here and
  // used again in every service's row: 50 states and 200 services take 50 calls for the states
  // rather than 10000.
  std::vector<std::string> stateSegments;
  for (const std::string& state : coverage.states) {
    main += "<th scope=\"col\">";
    appendEscapedHtml(main, exports::dataText(state));
    main += "</th>";
    stateSegments.push_back(codeSegment(state));
  }
  main += "</tr></thead>\n<tbody>\n";
  const auto& services = program.data.services;
  for (std::size_t service = 0; service < services.size(); ++service) {
    const data::ServiceEntry entry = services[service];
    const std::string code = codeSegment(entry.serviceCode);
    main += "<tr><th scope=\"row\" class=\"code\"><a href=\"/report/service/" + code + "\">";
    appendEscapedHtml(main, exports::dataText(entry.serviceCode));
    main += "</a></th><td>";
    appendEscapedHtml(main, exports::dataText(entry.productName));
    main += "</td>";
    for (std::size_t state = 0; state < coverage.states.size(); ++state) {
      const std::uint32_t count = exports::shownCount(program, coverage, service, state);
      main += count == 0 ? "<td class=\"count missing\">" : "<td class=\"count\">";
      // A zero is a link too. The opening tag is left unfinished here and both branches below
      // close it: a count of 12 closes it at once and adds 12, a zero adds the title first and
      // then the dash.
      main += "<a href=\"/report/service-in-state/" + stateSegments[state] + "/" + code + "\"";
      main += count == 0 ? " title=\"none\">&ndash;" : ">" + std::to_string(count);
      main += "</a></td>";
    }
    main += "</tr>\n";
  }
  main += "</tbody>\n</table>\n";
  return main;
}

}  // namespace

std::optional<Response> coverageResponse(const View& view, std::string_view segment,
                                         const PageMaker& page) {
  enum class Form { kPage, kCsv, kJson, kXlsx };
  Form form = Form::kPage;
  if (segment == "coverage.csv") {
    form = Form::kCsv;
  } else if (segment == "coverage.xlsx") {
    form = Form::kXlsx;
  } else if (segment == "coverage.json") {
    form = Form::kJson;
  } else if (segment != "coverage") {
    return std::nullopt;
  }
  // The program used below is a reference got from the session, so the session has to stay in
  // scope until the last writer is done.
  exports::Session session(view.snapshot->files, view.snapshot->files.directory(),
                           view.snapshot->loaded->program());
  program::Program& program = session.program();
  const exports::Coverage coverage = exports::coverageOf(program);
  if (form == Form::kPage) {
    return Response{
        200, "text/html; charset=utf-8", page("Coverage", coverageMain(program, coverage)), {}, {}};
  }
  // The page form has returned above, so in the choices from here on the last branch stands for
  // JSON alone.
  std::ostringstream body;
  platform::StreamOutput output(body, "the page");
  if (form == Form::kCsv) {
    exports::writeCoverageCsv(program, coverage, output);
  } else if (form == Form::kXlsx) {
    exports::writeCoverageSheet(program, coverage, output);
  } else {
    exports::writeCoverageJson(program, coverage, output);
  }
  output.commit();
  const char* type = form == Form::kCsv    ? "text/csv; charset=utf-8"
                     : form == Form::kXlsx ? exports::kXlsxContentType
                                           : "application/json";
  return Response{200, type, body.str(), {}, {}};
}

}  // namespace ona::web
