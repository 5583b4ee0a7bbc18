// The pages of the web view, made in process from data on disk: every other form of a
// report is what the command line writes for it, byte for byte, as it is streamed; the
// statuses of choices, addresses and methods; data bytes escaped; a release of the files
// taken once the files are looked at, a damaged one left aside with a notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "exports/failure.h"

#include "exports/xlsx_output.h"
#include "web/web_fixtures.h"

namespace ona::testing {
namespace {

const char* name(DataSet data) { return data == DataSet::kSample ? "sample" : "damaged"; }

// The report's address and the command line's operands for it.
struct Choice {
  DataSet data;
  std::string path;
  std::vector<std::string> operands;
};

const std::vector<Choice> kChoices = {
    {DataSet::kSample, "/report/service/1010", {"service", "1010"}},
    {DataSet::kSample, "/report/service/2170", {"service", "2170"}},
    {DataSet::kSample, "/report/state/NY", {"state", "NY"}},
    {DataSet::kSample, "/report/state/pa", {"state", "pa"}},
    {DataSet::kSample, "/report/service-in-state/NY/1010", {"service-in-state", "NY", "1010"}},
    {DataSet::kSample, "/report/all", {"all"}},
    {DataSet::kDamaged, "/report/service/1010", {"service", "1010"}},
    {DataSet::kDamaged, "/report/service/2020", {"service", "2020"}},
    {DataSet::kDamaged, "/report/state/ny", {"state", "ny"}},
    {DataSet::kDamaged, "/report/state/PA", {"state", "PA"}},
    {DataSet::kDamaged, "/report/state/CT", {"state", "CT"}},
    {DataSet::kDamaged, "/report/service-in-state/NY/1010", {"service-in-state", "NY", "1010"}},
    {DataSet::kDamaged, "/report/service-in-state/CT/2020", {"service-in-state", "CT", "2020"}},
    {DataSet::kDamaged, "/report/all", {"all"}},
};

// The page's .txt, .csv and .json forms, read as the server reads them (in pieces, the
// report's pass waiting on the reader), are what the command line writes: the same
// writer, and nothing lost or added on the way.
TEST(WebForms, EachFormIsTheCommandLinesOutputByteForByte) {
  struct Form {
    std::string suffix;
    std::vector<std::string> options;
    std::string type;
  };
  const std::vector<Form> forms = {
      {".txt", {"--utf8"}, "text/plain; charset=utf-8"},
      {".csv", {"--format", "csv"}, "text/csv; charset=utf-8"},
      {".json", {"--format", "json"}, "application/json"},
      {".xlsx", {"--format", "xlsx"}, exports::kXlsxContentType},
  };
  for (const DataSet data : {DataSet::kSample, DataSet::kDamaged}) {
    WebData web(data);
    for (const Choice& choice : kChoices) {
      if (choice.data != data) continue;
      for (const Form& form : forms) {
        SCOPED_TRACE(std::string(name(data)) + " " + choice.path + form.suffix);
        std::vector<std::string> args = {"report"};
        args = args + choice.operands + form.options;
        const CommandRun command = web.command(args);
        ASSERT_EQ(command.status, 0) << command.err;
        const web::Response page = web.get(choice.path + form.suffix);
        EXPECT_EQ(page.status, 200);
        EXPECT_EQ(page.contentType, form.type);
        EXPECT_EQ(page.body, command.out);
      }
    }
  }
}

// A choice the interactive program rejects: 404, with the program's own message, the
// line the command line writes on standard error.
TEST(WebForms, RejectedChoicesAre404WithTheProgramsMessage) {
  const std::vector<Choice> rejected = {
      {DataSet::kSample, "/report/service/101", {"service", "101"}},
      {DataSet::kSample, "/report/service/9999", {"service", "9999"}},
      {DataSet::kSample, "/report/state/ZZ", {"state", "ZZ"}},
      {DataSet::kSample, "/report/service-in-state/ZZ/1010", {"service-in-state", "ZZ", "1010"}},
      {DataSet::kDamaged, "/report/service/9999", {"service", "9999"}},
      {DataSet::kDamaged, "/report/service-in-state/NY/777", {"service-in-state", "NY", "777"}},
  };
  for (const Choice& choice : rejected) {
    SCOPED_TRACE(std::string(name(choice.data)) + " " + choice.path);
    WebData web(choice.data);
    std::vector<std::string> args = {"report"};
    const CommandRun command = web.command(args + choice.operands);
    ASSERT_EQ(command.status, 1);
    const std::string prefix = "ona-tariff: ";
    ASSERT_EQ(command.err.rfind(prefix, 0), 0u) << command.err;
    const std::string message = command.err.substr(prefix.size());  // ends in its LF
    const web::Response page = web.get(choice.path);
    EXPECT_EQ(page.status, 404);
    EXPECT_NE(page.body.find("<p class=\"error\">" + message.substr(0, message.size() - 1)),
              std::string::npos)
        << page.body;
    const web::Response csv = web.get(choice.path + ".csv");
    EXPECT_EQ(csv.status, 404);
    EXPECT_EQ(csv.contentType, "text/plain; charset=utf-8");
    EXPECT_EQ(csv.body, message);
  }
}

TEST(WebPages, StatusOfEachAddress) {
  struct Case {
    std::string method;
    std::string target;
    int status;
  };
  const std::vector<Case> cases = {
      {"GET", "/", 200},
      {"HEAD", "/", 200},
      {"GET", "/services", 200},
      {"GET", "/services?q=call+forward", 200},
      {"GET", "/services?q=no+such+thing", 200},
      {"GET", "/states", 200},
      {"GET", "/intro", 200},
      {"GET", "/style.css", 200},
      {"GET", "/report/state/N%59", 200},
      {"GET", "/nothing", 404},
      {"GET", "/report", 404},
      {"GET", "/report/other/1010", 404},
      {"GET", "/states/", 404},
      {"GET", "/MASTER.TR", 404},
      {"GET", "/report/service", 400},
      {"GET", "/report/service/", 400},
      {"GET", "/report/service/.csv", 400},
      {"GET", "/report/service/1010/1020", 400},
      {"GET", "/report/all/NY", 200},
      {"GET", "/report/all/ny", 200},
      {"GET", "/report/all/whole", 200},
      {"GET", "/report/all/ZZ", 404},
      {"GET", "/report/all/NY.csv", 404},
      {"GET", "/report/all/whole.txt", 404},
      {"GET", "/report/all/NY/1010", 400},
      {"GET", "/report/state/=NY", 200},
      {"GET", "/report/state/=ny", 404},
      {"GET", "/report/state/=N%2559", 200},
      {"GET", "/report/service-in-state/=NY/=1010.json", 200},
      {"GET", "/report/state/=N%25", 400},
      {"GET", "/report/state/=N%25zz", 400},
      {"GET", "/report/state/=%25C3", 400},
      {"GET", "/report/state/=%E2%82%AC", 400},
      {"GET", "/report/service-in-state/NY", 400},
      {"GET", "/report/service/..", 400},
      {"GET", "/report/service/%2e%2e", 400},
      {"GET", "/report/%2E/1010", 400},
      {"GET", "/../MASTER.TR", 400},
      {"GET", "/report/service/10%00", 400},
      {"GET", "/report/service/10%2F10", 400},
      {"GET", "/report/service/10%0a", 400},
      {"GET", "/report/service/%zz", 400},
      {"GET", "/report/service/10%", 400},
      {"GET", "/report/service/%C3", 400},
      {"GET", "/services?q=%ff", 400},
      {"GET", "report/all", 400},
      {"GET", "", 400},
      {"GET", "/" + std::string(web::kMaxTarget - 1, 'a'), 404},
      {"GET", "/" + std::string(web::kMaxTarget, 'a'), 414},
      {"GET", "/" + std::string(10000, 'a'), 414},
      {"POST", "/", 405},
      {"PUT", "/report/all", 405},
      {"DELETE", "/states", 405},
      {"OPTIONS", "/", 405},
  };
  WebData web(DataSet::kSample);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target.substr(0, 60));
    const web::Response response = web::respond(*web.store().current(), c.method, c.target);
    EXPECT_EQ(response.status, c.status);
    const bool allow = !response.headers.empty() && response.headers[0].first == "Allow";
    EXPECT_EQ(allow, c.status == 405);
    if (allow) {
      EXPECT_EQ(response.headers[0].second, "GET, HEAD");
    }
  }
}

// The service list filtered as `find` filters: the same services, each linking to its
// report.
TEST(WebPages, ServicesAreFoundAsFindFindsThem) {
  WebData web(DataSet::kSample);
  for (const std::string words : {"call forward", "SHORE", "bsa line", "nothing at all", ""}) {
    SCOPED_TRACE(words);
    std::vector<std::string> args = {"find", "--format", "csv"};
    std::istringstream split(words);
    for (std::string word; split >> word;) args.push_back(word);
    const CommandRun find =
        words.empty() ? web.command({"list", "services", "--format", "csv"}) : web.command(args);
    std::string query = words;
    for (char& c : query) c = c == ' ' ? '+' : c;
    const web::Response page = web.get("/services?q=" + query);
    ASSERT_EQ(page.status, 200);
    std::size_t rows = 0;
    for (std::size_t at = 0;
         (at = page.body.find("<tr><td class=\"code\">", at)) != std::string::npos; ++at) {
      ++rows;
    }
    std::size_t lines = 0;
    for (std::size_t at = find.out.find("\r\n") + 2, end;
         (end = find.out.find("\r\n", at)) != std::string::npos; at = end + 2) {
      ++lines;
      const std::string code = find.out.substr(at, find.out.find(',', at) - at);
      EXPECT_NE(page.body.find("<a href=\"/report/service/" + code + "\">" + code + "</a>"),
                std::string::npos)
          << code;
    }
    EXPECT_EQ(rows, lines);
    EXPECT_EQ(lines == 0, page.body.find("No service holds every word.") != std::string::npos);
  }
}

// A search's control characters are shown as their code page glyphs, in the heading and
// in the search box, never as the bytes themselves.
TEST(WebPages, ASearchsControlCharactersAreShownAsGlyphs) {
  WebData web(DataSet::kSample);
  const std::string body = web.get("/services?q=%1B%7Fshore%09x").body;
  EXPECT_NE(body.find("<h1>Services holding &ldquo;\u2190\u2302shore\u25cbx&rdquo;</h1>"),
            std::string::npos);
  EXPECT_NE(body.find("value=\"\u2190\u2302shore\u25cbx\">"), std::string::npos);
  for (const char c : body) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7f)) << static_cast<int>(byte);
  }
}

// Data bytes are text on every page: HTML's characters escaped, code page 437 as UTF-8.
TEST(WebPages, DataIsEscaped) {
  WebData web(DataSet::kDamaged);
  web.dir.writeLines("MASTER.TR", {
                                      "NY:001 <script>alert(\"x\")</script> & 'co' \x82",
                                      "NY:002 NY Tariff Two Sec. 2",
                                      "PA:001 PA Tariff One Sec. 1",
                                      "PA:003 PA Tariff Three",
                                      "CT:001 CT Tariff One Sec. 1",
                                  });
  web.dir.writeLines("MASTER.SVC",
                     {serviceLine("1010", "Circuit <b>Line</b>", "BSA", "N", "Shore&Line \"B\""),
                      serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward")});
  const std::string escaped =
      "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;co&#39; \u00e9";
  for (const std::string target :
       {"/report/state/NY", "/report/all/whole", "/report/all/NY", "/report/service/1010",
        "/report/service-in-state/NY/1010", "/services?q=shore"}) {
    SCOPED_TRACE(target);
    const web::Response page = web.get(target);
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("<script"), std::string::npos);
    EXPECT_EQ(page.body.find("<b>"), std::string::npos);
    if (target != "/services?q=shore") {
      EXPECT_NE(page.body.find(escaped), std::string::npos);
    }
    EXPECT_NE(page.body.find("Shore&amp;Line &quot;B&quot;"), std::string::npos);
  }
}

// The report's table: a heading for each state, the service and product on a group's
// first line, a row per slot, the report's own texts for what it does not know.
TEST(WebPages, ReportTableIsGroupedAsThePrintedReport) {
  WebData web(DataSet::kDamaged);
  const web::Response page = web.get("/report/all/whole");
  ASSERT_EQ(page.status, 200);
  const auto row = [](const std::string& code, const std::string& product,
                      const std::string& generic, int slot, const std::string& tariff,
                      const std::string& name) {
    const bool group = !product.empty();
    const bool unknownTariff = name.rfind("*UNKNOWN", 0) == 0;
    const bool unknownService = product.rfind("*UNKNOWN", 0) == 0;
    std::string link = code;
    if (group && !unknownService) {
      link = "<a href=\"/report/service-in-state/NY/" + code + "\">" + code + "</a>";
    }
    return std::string(group ? "<tr class=\"group\">" : "<tr>") + "<td class=\"code\">" +
           (group ? link : "") + "</td><td class=\"product" + (unknownService ? " unknown" : "") +
           "\">" + product + "</td><td class=\"generic\">" + generic + "</td><td class=\"slot\">" +
           std::to_string(slot) + "</td><td class=\"tariff\">" + tariff + "</td><td class=\"name" +
           (unknownTariff ? " unknown" : "") + "\">" + name + "</td></tr>\n";
  };
  const std::string ny =
      "<tbody>\n<tr class=\"state\"><th colspan=\"6\" scope=\"rowgroup\">"
      "<a href=\"/report/state/NY\">NY</a> New York</th></tr>\n" +
      row("1010", "ShoreLine Basic", "Circuit Sw Line BSA", 1, "001", "NY Tariff One Sec. 1") +
      row("", "", "", 2, "7X7", "*UNKNOWN TARIFF 7X7 FOR NY*") +
      row("", "", "", 3, "002", "NY Tariff Two Sec. 2") +
      row("9999", "*UNKNOWN SERVICE 9999*", "", 1, "002", "NY Tariff Two Sec. 2") + "</tbody>\n";
  EXPECT_NE(page.body.find(ny), std::string::npos) << page.body;
  // A state with no references still has its heading, as in the printed report.
  EXPECT_NE(page.body.find("<a href=\"/report/state/CT\">CT</a> Connecticut</th></tr>\n</tbody>"),
            std::string::npos);
  for (const std::string link :
       {"/report/all.txt", "/report/all.csv", "/report/all.json", "/report/all.xlsx"}) {
    EXPECT_NE(page.body.find("href=\"" + link + "\""), std::string::npos) << link;
  }
  const web::Response none = web.get("/report/service-in-state/CT/2020");
  EXPECT_NE(none.body.find("<p class=\"none\">No tariff references.</p>"), std::string::npos);
  const web::Response service = web.get("/report/service/2020");
  EXPECT_EQ(service.body.find("<p class=\"none\">"), std::string::npos);
}

// The main part of a page: between <main> and </main>.
std::string mainOf(const std::string& body) {
  const std::size_t start = body.find("<main>\n") + 7;
  return body.substr(start, body.find("</main>") - start);
}

// The rows of a page's report table, sorted.
std::vector<std::string> reportRows(const std::string& body) {
  std::vector<std::string> rows;
  const std::size_t end = body.find("</table>", body.find("<table class=\"report\">"));
  for (std::size_t at = body.find("</thead>\n"); (at = body.find("<tr", at)) < end; ++at) {
    rows.push_back(body.substr(at, body.find('\n', at) - at));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The all-states report as an index of its states, each leading to its part; the parts
// hold, between them, every row of the whole report on one page, each state's every
// block in its part.
TEST(WebPages, AllStatesReportIsAnIndexOfItsStates) {
  WebData web(DataSet::kDamaged);
  EXPECT_EQ(mainOf(web.get("/report/all").body),
            "<h1>All states, all services</h1>\n"
            "<dl class=\"company\"><dt>Holding company</dt><dd>Meridian Holdings</dd>"
            "<dt>Company</dt><dd>Lakeshore Bell</dd><dt>Status date</dt><dd>09/30/91</dd></dl>\n"
            "<p class=\"forms\">The whole report <a href=\"/report/all/whole\">on one page</a>, to "
            "print or save, or as <a href=\"/report/all.txt\">text</a>, <a "
            "href=\"/report/all.csv\">CSV</a>, <a href=\"/report/all.json\">JSON</a> or <a "
            "href=\"/report/all.xlsx\">a spreadsheet</a>.</p>\n"
            "<p>The report a state at a time, in the order of DETAIL.TR; a state listed twice has "
            "both its parts on its page.</p>\n"
            "<table class=\"states\">\n<thead><tr><th scope=\"col\">State</th><th "
            "scope=\"col\">Name</th></tr></thead>\n<tbody>\n"
            "<tr><td class=\"code\"><a href=\"/report/all/NY\">NY</a></td><td>New York</td></tr>\n"
            "<tr><td class=\"code\"><a href=\"/report/all/PA\">PA</a></td><td>Pennsylvania</td>"
            "</tr>\n"
            "<tr><td class=\"code\"><a href=\"/report/all/CT\">CT</a></td><td>Connecticut</td>"
            "</tr>\n</tbody>\n</table>\n");

  const std::string ny = web.get("/report/all/NY").body;
  EXPECT_NE(ny.find("<h1>All states, all services: NY <span class=\"state-name\">New York</span>"
                    "</h1>\n"),
            std::string::npos);
  EXPECT_NE(ny.find("<p class=\"parts\"><a href=\"/report/all\">All states</a> &middot; after "
                    "it: <a href=\"/report/all/PA\">PA</a></p>\n"),
            std::string::npos);
  EXPECT_NE(ny.find("<a href=\"/report/state/NY\">NY</a> New York Again</th>"), std::string::npos);
  EXPECT_NE(web.get("/report/all/PA")
                .body.find(
                    "<p class=\"parts\"><a href=\"/report/all\">All states</a> &middot; before it: "
                    "<a href=\"/report/all/NY\">NY</a> &middot; after it: <a "
                    "href=\"/report/all/CT\">CT</a></p>\n"),
            std::string::npos);
  EXPECT_NE(web.get("/report/all/CT").body.find("<p class=\"none\">No tariff references.</p>"),
            std::string::npos);

  std::vector<std::string> parts;
  for (const std::string state : {"NY", "PA", "CT"}) {
    const std::vector<std::string> rows = reportRows(web.get("/report/all/" + state).body);
    parts.insert(parts.end(), rows.begin(), rows.end());
  }
  std::sort(parts.begin(), parts.end());
  const std::vector<std::string> whole = reportRows(web.get("/report/all/whole").body);
  EXPECT_EQ(whole.size(), 13u);
  EXPECT_EQ(parts, whole);
}

// A service in a state leads to the service in every state and to the state's every
// service; a service report's state headings each to the service in that state.
TEST(WebPages, ServiceAndStateReportsLeadToEachOther) {
  WebData web(DataSet::kDamaged);
  EXPECT_NE(web.get("/report/service-in-state/NY/1010")
                .body.find("<p class=\"related\">Service <a href=\"/report/service/1010\">1010</a> "
                           "in every state &middot; every service in <a "
                           "href=\"/report/state/NY\">NY</a></p>\n"),
            std::string::npos);
  const std::string service = web.get("/report/service/1010").body;
  for (const std::string heading :
       {"<a href=\"/report/service-in-state/NY/1010\">NY</a> New York</th>",
        "<a href=\"/report/service-in-state/PA/1010\">PA</a> Pennsylvania</th>"}) {
    EXPECT_NE(service.find(heading), std::string::npos) << heading;
  }
  EXPECT_EQ(service.find("/report/state/"), std::string::npos);
}

// A new release of the files is served once they are looked at; one that fails the
// start-up checks leaves the last good data, with a notice naming the finding on every
// page, until the files are mended.
TEST(WebData, ChangedFilesAreReadAgainAndDamagedOnesKeptAside) {
  WebData web(DataSet::kDamaged);
  const std::string before = web.get("/report/state/PA.csv").body;
  const std::string detail = web.dir.read("DETAIL.TR");
  ASSERT_NE(before.find("PA,Pennsylvania,1010"), std::string::npos);

  web.dir.writeLines("DETAIL.TR", {headerLine("Meridian Holdings", " Lakeshore Bell", "10/31/91"),
                                   "AREA PA Pennsylvania", "TREF 2020 001"});
  web.reload();
  const std::string released = web.command({"report", "state", "PA", "--format", "csv"}).out;
  EXPECT_EQ(web.get("/report/state/PA.csv").body, released);
  EXPECT_NE(released, before);
  EXPECT_NE(web.get("/").body.find("10/31/91"), std::string::npos);

  web.dir.write("DETAIL.TR", "AREA PA Pennsylvania\r\nTREF 1010 001\r\n");
  web.reload();
  const std::string notice =
      "<p class=\"notice\" role=\"alert\">Serving the release of 10/31/91; the new DETAIL.TR "
      "cannot be used at line 1, column 1: line 1 begins with &quot;AREA&quot;, not "
      "&quot;COMP&quot;.</p>\n";
  for (const std::string target : {"/", "/states", "/report/state/PA", "/nothing"}) {
    EXPECT_NE(web.get(target).body.find(notice), std::string::npos) << target;
  }
  EXPECT_EQ(web.get("/report/state/PA.csv").body, released);
  EXPECT_NE(web.get("/states").body.find("Pennsylvania"), std::string::npos);

  web.dir.write("DETAIL.TR", detail);
  web.reload();
  EXPECT_EQ(web.get("/").body.find("class=\"notice\""), std::string::npos);
  EXPECT_EQ(web.get("/report/state/PA.csv").body, before);

  // A file gone is a release that cannot be used too.
  web.dir.remove("MASTER.SVC");
  web.reload();
  EXPECT_NE(web.get("/").body.find("class=\"notice\""), std::string::npos);
  EXPECT_EQ(web.get("/report/state/PA.csv").body, before);
}

// Files that cannot be used at start: the program's own message, as the command line
// gives it.
TEST(WebData, UnusableFilesAtStartAreTheCommandLinesFailure) {
  WebData web(DataSet::kDamaged);
  web.dir.write("DETAIL.TR", "AREA PA Pennsylvania\r\n");
  const CommandRun command = web.command({"report", "all"});
  ASSERT_EQ(command.status, 2);
  try {
    web::DataStore store(platform::systemFiles(), web.dir.path());
    ADD_FAILURE() << "the data store took files that fail the start-up check";
  } catch (const ona::exports::Failure& failure) {
    EXPECT_EQ(failure.status, 2);
    EXPECT_EQ(failure.message + "\n", command.err);
  }
}

}  // namespace
}  // namespace ona::testing
