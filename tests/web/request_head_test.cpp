// The heads the server refuses before it routes a request: each with its status and the
// site's error page saying why; and the heads it takes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "web/request_head.h"
#include "web/web_fixtures.h"

namespace ona::web {
namespace {

using Fields = std::vector<std::pair<std::string_view, std::string_view>>;

// The one valid Host field, shared by the rows whose fault, if they have one, lies in the target.
// The views point at string literals, which last as long as the program.
const Fields kHost = {{"Host", "localhost"}};

// One head and the outcome expected of it. There is no status here because each fault in the table
// is a 400; a fault with another status would need a field of its own and a change to the checks
// in the loop.
struct Case {
  const char* what;
  RequestHead head;
  const char* message;  // null: taken
};

// The table also fixes the order of the checks, through rows that hold two faults. A target with a
// space and no Host field is reported for its target, and two Hosts are reported ahead of
// differing Content-Lengths even when the lengths come first in the head. Reordering the checks in
// headFault would change which message these rows get.
const std::vector<Case>& cases() {
  static const char* const kMalformed =
      "The request line is malformed: its target holds a space, a NUL or another control "
      "character.";
  // Field names match whole and in any case, so hOsT counts as Host while Hosts, X-Host and Host
  // with a trailing space do not. Content-Length values are compared as text: 2 and 2 agree, but 1
  // and 01 differ though the number is the same. HTTP/1.0 may leave Host out but may not give it
  // twice. In the targets, the letter t ends the escapes \x01 and \x7f; a letter from a to f there
  // would be read as part of the escape.
  static const std::vector<Case> all = {
      {"plain", {"/states", true, "HTTP/1.1", kHost}, nullptr},
      {"HTTP/1.0 needs no Host", {"/states", true, "HTTP/1.0", {}}, nullptr},
      {"Host in any case", {"/", true, "HTTP/1.1", {{"hOsT", "x"}}}, nullptr},
      {"an empty Host", {"/", true, "HTTP/1.1", {{"Host", ""}}}, nullptr},
      {"Content-Lengths alike",
       {"/", true, "HTTP/1.1", {{"Host", "a"}, {"Content-Length", "2"}, {"content-length", "2"}}},
       nullptr},
      {"names that only start as Host does",
       {"/", true, "HTTP/1.1", {{"Host", "a"}, {"Hosts", "b"}, {"Host ", "c"}, {"X-Host", "d"}}},
       nullptr},
      {"a byte past ASCII in the target", {"/caf\xc3\xa9", true, "HTTP/1.1", kHost}, nullptr},
      {"a space", {"/sta tes", true, "HTTP/1.1", kHost}, kMalformed},
      {"a tab", {"/sta\ttes", true, "HTTP/1.1", kHost}, kMalformed},
      {"a NUL, which ends the target", {"/sta", false, "HTTP/1.1", kHost}, kMalformed},
      {"a control byte", {"/sta\x01tes", true, "HTTP/1.1", kHost}, kMalformed},
      {"DEL", {"/sta\x7ftes", true, "HTTP/1.1", kHost}, kMalformed},
      {"the target before the Host fields", {"/a b", true, "HTTP/1.1", {}}, kMalformed},
      {"two Hosts",
       {"/", true, "HTTP/1.1", {{"Host", "localhost"}, {"HOST", "localhost"}}},
       "The request has more than one Host header field."},
      {"two Hosts in HTTP/1.0",
       {"/", true, "HTTP/1.0", {{"Host", "a"}, {"host", "b"}}},
       "The request has more than one Host header field."},
      {"no Host",
       {"/", true, "HTTP/1.1", {{"Connection", "close"}}},
       "An HTTP/1.1 request must have a Host header field."},
      {"Content-Lengths that differ",
       {"/", true, "HTTP/1.1", {{"Host", "a"}, {"Content-Length", "1"}, {"Content-Length", "2"}}},
       "The request has Content-Length header fields that differ."},
      {"a Content-Length that differs after two alike",
       {"/",
        true,
        "HTTP/1.1",
        {{"Content-Length", "1"},
         {"Host", "a"},
         {"Content-Length", "1"},
         {"Content-Length", "01"}}},
       "The request has Content-Length header fields that differ."},
      {"two Hosts before Content-Lengths that differ",
       {"/",
        true,
        "HTTP/1.1",
        {{"Content-Length", "1"}, {"Content-Length", "2"}, {"Host", "a"}, {"Host", "a"}}},
       "The request has more than one Host header field."},
  };
  return all;
}

// The main part of a page: between <main> and </main>.
std::string mainOf(const std::string& body) {
  // The 7 is the length of the opening tag with its line break, so the text returned begins at the
  // heading and keeps the line break before the closing tag. The body must hold both tags.
  const std::size_t start = body.find("<main>\n") + 7;
  return body.substr(start, body.find("</main>") - start);
}

// Each refused head is followed from headFault, which finds the fault, to headFaultResponse, which
// makes the page from it.
TEST(RequestHead, EachFaultItsStatusAndPage) {
  testing::WebData web(testing::DataSet::kSample);
  for (const Case& c : cases()) {
    const std::optional<HeadFault> fault = headFault(c.head);
    if (c.message == nullptr) {
      // The streamed text is evaluated only when the expectation fails, that is when there is a
      // fault, so an empty optional is not dereferenced here.
      EXPECT_FALSE(fault) << c.what << ": " << fault->message;
      continue;
    }
    // An assert, because the lines below dereference the fault.
    ASSERT_TRUE(fault) << c.what;
    EXPECT_EQ(fault->status, 400) << c.what;
    EXPECT_EQ(fault->message, c.message) << c.what;
    const Response response = headFaultResponse(*web.store().current(), *fault);
    EXPECT_EQ(response.status, 400) << c.what;
    // The message is put into the expected page as it stands, which works because none of these
    // texts holds a character that HTML escaping would change.
    EXPECT_EQ(mainOf(response.body), std::string("<h1>Bad request</h1>\n<p class=\"error\">") +
                                         c.message +
                                         "</p>\n<p><a href=\"/\">The first page</a></p>\n")
        << c.what;
  }
}

// The answer is the site's page for a bad request, whole.
TEST(RequestHead, TheFaultsWholePage) {
  // The fault is written by hand, so this test depends on the making of the page and not on
  // headFault. Unlike the loop above, it also breaks when the shared header, navigation, search
  // form or footer changes.
  testing::WebData web(testing::DataSet::kSample);
  const Response response = headFaultResponse(
      *web.store().current(), {400, "The request has more than one Host header field."});
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.contentType, "text/html; charset=utf-8");
  EXPECT_TRUE(response.headers.empty());
  EXPECT_EQ(response.body,
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>Bad request - ONA tariff references</title>\n"
            "<link rel=\"stylesheet\" href=\"/style.css\">\n</head>\n<body>\n"
            "<header class=\"site\">\n<a class=\"home\" href=\"/\">ONA tariff references</a>\n"
            "<nav><a href=\"/services\">Services</a> <a href=\"/states\">States</a> "
            "<a href=\"/report/all\">All states</a> <a href=\"/intro\">Introduction</a></nav>\n"
            "<form class=\"search\" action=\"/services\" method=\"get\" role=\"search\">"
            "<label for=\"q\">Find services</label> <input id=\"q\" name=\"q\" type=\"search\" "
            "value=\"\"> <button type=\"submit\">Find</button></form>\n</header>\n<main>\n"
            "<h1>Bad request</h1>\n"
            "<p class=\"error\">The request has more than one Host header field.</p>\n"
            "<p><a href=\"/\">The first page</a></p>\n</main>\n"
            "<footer>Meridian Holdings &middot; Lakeshore Bell &middot; status date "
            "09/30/91</footer>\n</body>\n</html>\n");
}

}  // namespace
}  // namespace ona::web
