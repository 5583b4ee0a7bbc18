// The changes pages: before any other release, none to compare with; after a reload,
// what the new release changed from the one it replaced, its .csv and .json byte for byte
// what `diff` writes for the same two releases; with --previous, always the given one.
#include <gtest/gtest.h>

#include <string>

#include "exports/failure.h"
#include "exports/xlsx_output.h"
#include "web/web_fixtures.h"

namespace ona::testing {
namespace {

// Stands word for word in two places: inside a paragraph on the page, and with a line end after it
// as the whole body of the 404 for the .csv, .json and .xlsx forms.
const std::string kNoEarlier =
    "There is no earlier release to compare this one with: the server has read no other "
    "since it started, and was given none with --previous.";

// Asks a store the test has built itself, past the one in WebData. The current data is fetched
// anew for each request, so a call after look() is answered from what the store then holds.
web::Response get(web::DataStore& store, const std::string& target) {
  return web::respond(*store.current(), "GET", target);
}

// The main part of a page.
std::string mainOf(const std::string& page) {
  // The 7 is the length of the opening tag with its line end, which is left out. For
  // "<main>\nab</main>" the tag is at 0 and the end at 9, so 9 - 0 - 7 = 2 characters are taken
  // from 7 on. The page must hold both tags.
  const std::size_t from = page.find("<main>\n");
  return page.substr(from + 7, page.find("</main>") - from - 7);
}

// The damaged data set's next release: the date, a product name, a tariff added, a
// reference of NY's 1010 changed.
void writeNextRelease(const DataDir& dir) {
  std::string master = dir.read("MASTER.TR");
  dir.write("MASTER.TR", master + "PA:004 PA Tariff Four Sec. 4\r\n");
  std::string services = dir.read("MASTER.SVC");
  // 12 is the length of the name being replaced, as 8 and 21 below are those of the date and the
  // TREF text. If a text is not in the data set, find() gives npos and replace() throws, so the
  // test cannot go on with a release that lacks one of its changes.
  services.replace(services.find("ShoreForward"), 12, "ShoreForward Plus");
  dir.write("MASTER.SVC", services);
  std::string detail = dir.read("DETAIL.TR");
  detail.replace(detail.find("09/30/91"), 8, "10/31/91");
  // The second of the three references goes from 7X7 to 002, which the changes page shows as
  // position 2.
  detail.replace(detail.find("TREF 1010 001 7X7 002"), 21, "TREF 1010 001 002 002");
  dir.write("DETAIL.TR", detail);
}

TEST(ChangesPages, BeforeAndAfterAReload) {
  WebData web(DataSet::kDamaged);
  // A second copy of the same data set: web.dir is overwritten below, and this one stays as the
  // earlier release for `diff` to read.
  TempDir old;
  writeDataSet(old, DataSet::kDamaged);

  EXPECT_EQ(mainOf(web.get("/changes").body),
            "<h1>Changes</h1>\n<p class=\"none\">" + kNoEarlier + "</p>\n");
  for (const std::string target : {"/changes.csv", "/changes.json", "/changes.xlsx"}) {
    const web::Response form = web.get(target);
    EXPECT_EQ(form.status, 404) << target;
    EXPECT_EQ(form.contentType, "text/plain; charset=utf-8") << target;
    EXPECT_EQ(form.body, kNoEarlier + "\n") << target;
  }
  EXPECT_NE(web.get("/").body.find("<p class=\"release\">The release of 09/30/91: <a "
                                   "href=\"/changes\">no earlier release</a> to compare it "
                                   "with.</p>\n"),
            std::string::npos);

  writeNextRelease(web.dir);
  web.reload();
  const CommandRun csv = web.command({"diff", old.path().string(), "--format", "csv"});
  const CommandRun json = web.command({"diff", old.path().string(), "--format", "json"});
  // The status is 1 here, where the two releases differ. Stopping at any other status keeps the
  // pages from being compared with the output of a failed run.
  ASSERT_EQ(csv.status, 1) << csv.err;
  EXPECT_EQ(web.get("/changes.csv").body, csv.out);
  EXPECT_EQ(web.get("/changes.csv").contentType, "text/csv; charset=utf-8");
  EXPECT_EQ(web.get("/changes.json").body, json.out);
  EXPECT_EQ(web.get("/changes.json").contentType, "application/json");
  const CommandRun xlsx = web.command({"diff", old.path().string(), "--format", "xlsx"});
  EXPECT_EQ(web.get("/changes.xlsx").body, xlsx.out);
  EXPECT_EQ(web.get("/changes.xlsx").contentType, exports::kXlsxContentType);
  // One change for each edit of writeNextRelease: the date, the product name, the added tariff and
  // the reference.
  EXPECT_NE(web.get("/").body.find("<p class=\"release\">The release of 10/31/91: <a "
                                   "href=\"/changes\">4 changes</a> from the release of "
                                   "09/30/91 it replaced.</p>\n"),
            std::string::npos);
  // Repeated before the rows of each section, as every section has a table of its own.
  const std::string head =
      "<table class=\"changes\">\n<thead><tr><th scope=\"col\">Change</th><th "
      "scope=\"col\">Service</th><th scope=\"col\">Tariff</th><th scope=\"col\">Position</th>"
      "<th scope=\"col\">Field</th><th scope=\"col\">Before</th><th "
      "scope=\"col\">After</th></tr></thead>\n<tbody>\n";
  EXPECT_EQ(mainOf(web.get("/changes").body),
            "<h1>Changes</h1>\n<p>What the release of 10/31/91 changed from the release of "
            "09/30/91 it replaced: 4 changes.</p>\n<p class=\"forms\">Also as <a "
            "href=\"/changes.csv\">CSV</a>, <a href=\"/changes.json\">JSON</a> and <a "
            "href=\"/changes.xlsx\">a spreadsheet</a>, as <code>ona-tariff diff</code> writes "
            "them.</p>\n"
            "<h2>The company, the services</h2>\n" +
                head +
                "<tr class=\"group\"><td>company</td><td></td><td></td><td></td>"
                "<td>statusDate</td><td>09/30/91</td><td>10/31/91</td></tr>\n"
                "<tr class=\"group\"><td>service-changed</td><td>2020</td><td></td><td></td>"
                "<td>productName</td><td>ShoreForward</td><td>ShoreForward Plus</td></tr>\n"
                "</tbody>\n</table>\n<h2>State PA</h2>\n" +
                head +
                "<tr class=\"group\"><td>tariff-added</td><td></td><td>004</td><td></td><td>"
                "</td><td></td><td>PA Tariff Four Sec. 4</td></tr>\n</tbody>\n</table>\n"
                "<h2>State NY</h2>\n" +
                head +
                "<tr class=\"group\"><td>reference-changed</td><td>1010</td><td></td>"
                "<td>2</td><td></td><td>7X7</td><td>002</td></tr>\n</tbody>\n</table>\n");

  // A release that cannot be used keeps the changes of the one served.
  web.dir.write("DETAIL.TR", "AREA PA Pennsylvania\r\n");
  web.reload();
  // The page carries a notice, while the .csv still equals the output taken before DETAIL.TR was
  // spoiled; running `diff` again here would read the spoiled file.
  EXPECT_NE(web.get("/changes").body.find("class=\"notice\""), std::string::npos);
  EXPECT_EQ(web.get("/changes.csv").body, csv.out);
}

TEST(ChangesPages, WithPreviousEveryReleaseIsComparedWithTheOneGiven) {
  WebData web(DataSet::kDamaged);
  TempDir old;
  writeDataSet(old, DataSet::kDamaged);
  // Written before the store is made, so its very first release already differs from the one
  // given, with no reload needed.
  writeNextRelease(web.dir);
  web::DataStore store(platform::systemFiles(), web.dir.path(), kManual, old.path());
  // Runs `diff` anew at each call, on the files as they are then. The store must have read the
  // same files by that time, so after a change look() comes first.
  const auto sameAsDiff = [&] {
    for (const char* format : {"csv", "json"}) {
      const CommandRun diff = web.command({"diff", old.path().string(), "--format", format});
      EXPECT_EQ(get(store, std::string("/changes.") + format).body, diff.out) << format;
    }
  };
  sameAsDiff();
  EXPECT_NE(get(store, "/")
                .body.find("<a href=\"/changes\">4 changes</a> from the release of "
                           "09/30/91 given with --previous.</p>"),
            std::string::npos);

  std::string detail = web.dir.read("DETAIL.TR");
  // Just the date differs from the release this one replaces, which would make 1 change. Against
  // the one given with --previous it is still 4, so the count below tells which of the two was
  // compared.
  detail.replace(detail.find("10/31/91"), 8, "11/30/91");
  web.dir.write("DETAIL.TR", detail);
  store.look(web::DataStore::Clock::now());
  sameAsDiff();
  EXPECT_NE(get(store, "/changes")
                .body.find("changed from the release of 09/30/91 given with "
                           "--previous: 4 changes."),
            std::string::npos);

  // Nothing changed from it: the page says so.
  web::DataStore same(platform::systemFiles(), old.path(), kManual, old.path());
  // Both paths are the same directory, so the release is compared with itself. That is told apart
  // from having none to compare with: the start page links to 0 changes, not to "no earlier
  // release".
  EXPECT_NE(get(same, "/changes")
                .body.find("<p class=\"none\">Nothing that the reports show "
                           "has changed.</p>"),
            std::string::npos);
  EXPECT_NE(get(same, "/").body.find("<a href=\"/changes\">0 changes</a>"), std::string::npos);

  // A --previous release that cannot be used: the start-up message, naming it.
  old.remove("MASTER.TR");
  // The failure has to come from the constructor, before any request. An exception of another type
  // is not caught here and fails the test too.
  try {
    web::DataStore failed(platform::systemFiles(), web.dir.path(), kManual, old.path());
    ADD_FAILURE() << "the store took a --previous release without MASTER.TR";
  } catch (const exports::Failure& failure) {
    EXPECT_EQ(failure.status, 2);
    EXPECT_EQ(failure.message, "ona-tariff: --previous " + old.path().string() +
                                   ": cannot open MASTER.TR: No such file or directory");
  }
}

}  // namespace
}  // namespace ona::testing
