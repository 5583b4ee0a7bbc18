// Every link the pages write reaches the page it names: from /, /states, /services and
// /report/all, and on through every report page so reached (and /coverage, whose counts
// lead to the service of their row in the state of their column), each link answers 200 and
// the page's heading names the code the link shows, on the sample and on data whose
// codes are in small letters or hold "/", ".", "%", "=", a control byte or a NUL.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "exports/table.h"
#include "web/http_text.h"
#include "web/web_fixtures.h"

namespace ona::testing {
namespace {

struct Link {
  std::string href;
  std::string text;  // as the page holds it: escaped HTML
  bool heading;      // in a state's heading row of a report
};

// The page's <a> elements in document order.
std::vector<Link> linksOf(const std::string& body) {
  std::vector<Link> links;
  const std::string open = "<a href=\"";
  for (std::size_t at = 0; (at = body.find(open, at)) != std::string::npos;) {
    const std::string row = "scope=\"rowgroup\">";
    const bool heading = at >= row.size() && body.compare(at - row.size(), row.size(), row) == 0;
    at += open.size();
    const std::size_t quote = body.find('"', at);
    const std::size_t textStart = body.find('>', quote) + 1;
    const std::size_t end = body.find("</a>", textStart);
    links.push_back(
        {body.substr(at, quote - at), body.substr(textStart, end - textStart), heading});
    at = end;
  }
  return links;
}

std::string heading(const std::string& body) {
  const std::size_t start = body.find("<h1>");
  if (start == std::string::npos) return "";
  return body.substr(start + 4, body.find("</h1>", start) - start - 4);
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The state codes of the coverage table's column headings, after the service and product.
std::vector<std::string> coverageStates(const std::string& body) {
  std::vector<std::string> states;
  const std::string open = "<th scope=\"col\">";
  const std::size_t head = body.find("<table class=\"coverage\">");
  const std::size_t end = body.find("</thead>", head);
  for (std::size_t at = body.find(open, head); at < end; at = body.find(open, at)) {
    at += open.size();
    states.push_back(body.substr(at, body.find("</th>", at) - at));
  }
  return states.size() > 2 ? std::vector<std::string>(states.begin() + 2, states.end())
                           : std::vector<std::string>{};
}

// Follows every link from the four pages; returns the text of each state and service
// link followed to its report, by the kind of report.
std::map<std::string, std::set<std::string>> followEveryLink(WebData& web) {
  std::map<std::string, std::set<std::string>> reached;
  std::map<std::string, web::Response> got;
  const auto get = [&](const std::string& target) -> const web::Response& {
    auto it = got.find(target);
    if (it == got.end()) it = got.emplace(target, web.get(target)).first;
    return it->second;
  };
  std::set<std::string> seen;
  std::deque<std::string> pages;
  for (const std::string start : {"/", "/states", "/services", "/report/all"}) {
    seen.insert(start);
    pages.push_back(start);
  }
  while (!pages.empty()) {
    const std::string from = pages.front();
    pages.pop_front();
    SCOPED_TRACE("on " + from);
    const web::Response& page = get(from);
    EXPECT_EQ(page.status, 200);
    if (page.contentType != "text/html; charset=utf-8") continue;
    const std::string title = heading(page.body);
    // The state of the heading row above a link, in the order of the page.
    std::string state;
    // On /coverage, a count leads to the service of its row in the state of its column.
    const std::vector<std::string> columns =
        from == "/coverage" ? coverageStates(page.body) : std::vector<std::string>{};
    std::string rowService;
    std::size_t column = 0;
    for (const Link& link : linksOf(page.body)) {
      SCOPED_TRACE(link.href + " \"" + link.text + "\"");
      EXPECT_TRUE(startsWith(link.href, "/"));
      const bool report = startsWith(link.href, "/report/");
      const bool form = link.href.ends_with(".txt") || link.href.ends_with(".csv") ||
                        link.href.ends_with(".json") || link.href.ends_with(".xlsx");
      if (report && !form) {
        const web::Response& target = get(link.href);
        EXPECT_EQ(target.status, 200);
        const std::string named = heading(target.body);
        std::string kind;
        if (startsWith(link.href, "/report/state/")) {
          kind = "state";
          state = link.text;
          EXPECT_TRUE(startsWith(named, "Every service in " + link.text + " <span")) << named;
        } else if (startsWith(link.href, "/report/service/")) {
          kind = "service";
          EXPECT_EQ(named, "Service " + link.text + " in every state");
          rowService = link.text;
          column = 0;
        } else if (startsWith(link.href, "/report/service-in-state/")) {
          kind = "service-in-state";
          if (!columns.empty()) {
            kind = "coverage";  // a count, not a code
            EXPECT_LT(column, columns.size());
            const std::string columnState = column < columns.size() ? columns[column] : "";
            ++column;
            EXPECT_TRUE(
                startsWith(named, "Service " + rowService + " in " + columnState + " <span"))
                << named;
          } else if (link.heading) {
            // A service report's state heading.
            const std::string ofService = " in every state";
            EXPECT_TRUE(title.ends_with(ofService)) << title;
            state = link.text;
            EXPECT_TRUE(startsWith(named, title.substr(0, title.size() - ofService.size()) +
                                              " in " + state + " <span"))
                << named;
          } else {
            EXPECT_TRUE(startsWith(named, "Service " + link.text + " in " + state + " <span"))
                << named;
          }
        } else if (startsWith(link.href, "/report/all/") && link.href != "/report/all/whole") {
          kind = "part";
          EXPECT_TRUE(startsWith(named, "All states, all services: " + link.text + " <span"))
              << named;
        }
        if (!kind.empty()) reached[kind].insert(link.text);
      }
      if (seen.insert(link.href).second) pages.push_back(link.href);
    }
  }
  return reached;
}

TEST(WebLinks, EveryLinkOfTheSampleReachesThePageItNames) {
  WebData web(DataSet::kSample);
  const auto reached = followEveryLink(web);
  const CommandRun states = web.command({"list", "states", "--format", "csv"});
  const CommandRun services = web.command({"list", "services", "--format", "csv"});
  std::size_t stateLines = 0;
  std::size_t serviceLines = 0;
  for (char c : states.out) stateLines += c == '\n';
  for (char c : services.out) serviceLines += c == '\n';
  EXPECT_EQ(reached.at("state").size(), stateLines - 1);
  EXPECT_EQ(reached.at("part").size(), stateLines - 1);
  EXPECT_EQ(reached.at("service").size(), serviceLines - 1);
  EXPECT_FALSE(reached.at("service-in-state").empty());
  EXPECT_FALSE(reached.at("coverage").empty());
}

TEST(WebLinks, EveryLinkReachesTheCodeItShowsHoweverOdd) {
  WebData web(DataSet::kSample);
  const std::string nul("N\0", 2);
  web.dir.writeLines("MASTER.TR", {"NY:001 Capitals One", "ny:001 Small One", "N/:001 Slash One",
                                   "..:001 Dots One", "=A:001 Equals One", "A%:001 Percent One",
                                   "\x01Y:001 Control One", nul + ":001 Nul One"});
  web.dir.writeLines("MASTER.SVC", {serviceLine("1010", "Generic", "BSA", "N", "Capitals"),
                                    serviceLine("abcd", "Generic", "BSA", "N", "Small"),
                                    serviceLine("ABCD", "Generic", "BSA", "N", "Capital letters"),
                                    serviceLine("10/0", "Generic", "BSA", "N", "Slash"),
                                    serviceLine(".csv", "Generic", "BSA", "N", "Suffix"),
                                    serviceLine("=100", "Generic", "BSA", "N", "Equals"),
                                    serviceLine("10%2", "Generic", "BSA", "N", "Percent"),
                                    serviceLine("10 0", "Generic", "BSA", "N", "Blank"),
                                    serviceLine("\x7f"
                                                "100",
                                                "Generic", "BSA", "N", "Delete")});
  std::vector<std::string> detail = {
      headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91")};
  const std::vector<std::string> states = {"NY", "ny", "N/", "..", "=A", "A%", "\x01Y", nul};
  const std::vector<std::string> services = {"1010",
                                             "abcd",
                                             "ABCD",
                                             "10/0",
                                             ".csv",
                                             "=100",
                                             "10%2",
                                             "10 0",
                                             "\x7f"
                                             "100"};
  for (std::size_t i = 0; i < states.size(); ++i) {
    detail.push_back("AREA " + states[i] + " State " + std::to_string(i));
    detail.push_back("TREF " + services[i] + " 001");
    detail.push_back("TREF " + services[i + 1] + " 001");
  }
  detail.push_back("AREA NY Again");  // a state listed twice: its part holds both blocks
  detail.push_back("TREF 1010 001");
  web.dir.writeLines("DETAIL.TR", detail);

  const auto reached = followEveryLink(web);
  std::set<std::string> stateTexts;
  std::set<std::string> serviceTexts;
  for (const std::string& code : states)
    stateTexts.insert(web::escapeHtml(exports::dataText(code)));
  for (const std::string& code : services) {
    serviceTexts.insert(web::escapeHtml(exports::dataText(code)));
  }
  EXPECT_EQ(reached.at("state"), stateTexts);
  EXPECT_EQ(reached.at("part"), stateTexts);
  EXPECT_EQ(reached.at("service"), serviceTexts);
  EXPECT_EQ(reached.at("service-in-state").size(), serviceTexts.size() + stateTexts.size());

  // Typed, a code is upper-cased as the dialogs do; exactly, it is the data's.
  EXPECT_TRUE(startsWith(heading(web.get("/report/state/ny").body), "Every service in NY "));
  EXPECT_TRUE(startsWith(heading(web.get("/report/state/=ny").body), "Every service in ny "));
  EXPECT_EQ(web.get("/report/service/abcd").body.find("<h1>Service abcd"), std::string::npos);
  const std::string csv = web.get("/report/service/=abcd.csv").body;
  EXPECT_NE(csv.find("\nNY,State 0,abcd,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nny,State 1,abcd,"), std::string::npos) << csv;
  const std::string part = web.get("/report/all/NY").body;
  EXPECT_NE(part.find("<a href=\"/report/state/NY\">NY</a> State 0</th>"), std::string::npos);
  EXPECT_NE(part.find("<a href=\"/report/state/NY\">NY</a> Again</th>"), std::string::npos);
  EXPECT_EQ(part.find("State 1</th>"), std::string::npos);
}

}  // namespace
}  // namespace ona::testing
