// /coverage: its table on the damaged set, whole, and its .csv, .json and .xlsx forms
// byte for byte what `report coverage` writes.
#include <gtest/gtest.h>

#include "exports/xlsx_output.h"
#include "web/web_fixtures.h"

namespace ona::testing {
namespace {

// The damaged set gives both kinds of cell: service 1010 has 3 references in NY and 2 in PA but
// none in CT, and 2020 has none anywhere, yet 2020 still gets its row.
TEST(CoveragePage, TheTableLinksEveryCellAndMarksTheEmptyOnes) {
  WebData web(DataSet::kDamaged);
  const web::Response page = web.get("/coverage");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  const std::size_t start = page.body.find("<table class=\"coverage\">");
  // The search for the end starts at the coverage table, so a table closed earlier in the page
  // cannot be taken for it. Both asserts must come before substr, which throws when its start is
  // npos.
  const std::size_t end = page.body.find("</table>", start);
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // The link text stops before its closing bracket so that an empty cell can add a title
  // attribute. A count of 0 becomes a dash with the class missing but keeps its link; a count of 3
  // is printed as 3. The address puts the state before the service code, as in NY/1010.
  const auto cell = [](const char* state, const char* code, int count) {
    const std::string link =
        std::string("<a href=\"/report/service-in-state/") + state + "/" + code + "\"";
    return count == 0 ? "<td class=\"count missing\">" + link + " title=\"none\">&ndash;</a></td>"
                      : "<td class=\"count\">" + link + ">" + std::to_string(count) + "</a></td>";
  };
  EXPECT_EQ(page.body.substr(start, end - start),
            "<table class=\"coverage\">\n<thead><tr><th scope=\"col\">Service</th>"
            "<th scope=\"col\">Product name</th><th scope=\"col\">NY</th><th scope=\"col\">PA"
            "</th><th scope=\"col\">CT</th></tr></thead>\n<tbody>\n"
            "<tr><th scope=\"row\" class=\"code\"><a href=\"/report/service/1010\">1010</a></th>"
            "<td>ShoreLine Basic</td>" +
                cell("NY", "1010", 3) + cell("PA", "1010", 2) + cell("CT", "1010", 0) +
                "</tr>\n"
                "<tr><th scope=\"row\" class=\"code\"><a href=\"/report/service/2020\">2020</a>"
                "</th><td>ShoreForward</td>" +
                cell("NY", "2020", 0) + cell("PA", "2020", 0) + cell("CT", "2020", 0) +
                "</tr>\n</tbody>\n");
}

TEST(CoveragePage, EachFormIsTheCommandLinesOutputByteForByte) {
  for (const DataSet data : {DataSet::kSample, DataSet::kDamaged}) {
    WebData web(data);
    // Only the first entry spells out the tuple type; the braced entries after it take theirs from
    // that one.
    for (const auto& [suffix, format, type] : {std::tuple<std::string, std::string, std::string>{
                                                   ".csv", "csv", "text/csv; charset=utf-8"},
                                               {".json", "json", "application/json"},
                                               {".xlsx", "xlsx", exports::kXlsxContentType}}) {
      SCOPED_TRACE(suffix);
      const CommandRun command = web.command({"report", "coverage", "--format", format});
      // An assert, so that the output of a command that failed is never compared with a page.
      ASSERT_EQ(command.status, 0) << command.err;
      const web::Response page = web.get("/coverage" + suffix);
      EXPECT_EQ(page.status, 200);
      EXPECT_EQ(page.contentType, type);
      EXPECT_EQ(page.body, command.out);
    }
  }
}

}  // namespace
}  // namespace ona::testing
