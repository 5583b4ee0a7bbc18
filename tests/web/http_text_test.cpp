// Request targets taken apart, text escaped and encoded for pages, a target in the absolute
// form, and the release header.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "web/http_text.h"

namespace ona::web {
namespace {

TEST(HttpText, TargetsTakenApart) {
  struct Case {
    std::string target;
    std::optional<std::vector<std::string>> segments;  // none: malformed
    std::vector<std::pair<std::string, std::string>> query;
  };
  const std::vector<Case> cases = {
      {"/", std::vector<std::string>{}, {}},
      {"/states", std::vector<std::string>{"states"}, {}},
      {"/report/state/N%59", std::vector<std::string>{"report", "state", "NY"}, {}},
      {"/a/", std::vector<std::string>{"a", ""}, {}},
      {"//", std::vector<std::string>{"", ""}, {}},
      {"/caf%C3%A9", std::vector<std::string>{"caf\u00e9"}, {}},
      {"/a+b", std::vector<std::string>{"a+b"}, {}},
      {"/services?q=call+forward&x",
       std::vector<std::string>{"services"},
       {{"q", "call forward"}, {"x", ""}}},
      {"/s?q=%26%3D&&r=1", std::vector<std::string>{"s"}, {{"q", "&="}, {"r", "1"}}},
      {"/...", std::vector<std::string>{"..."}, {}},
      {"", std::nullopt, {}},
      {"states", std::nullopt, {}},
      {"*", std::nullopt, {}},
      {"/..", std::nullopt, {}},
      {"/a/./b", std::nullopt, {}},
      {"/%2e%2E/x", std::nullopt, {}},
      {"/a%2fb", std::nullopt, {}},
      {"/a%00b", std::nullopt, {}},
      {"/a%1b", std::nullopt, {}},
      {"/a%7F", std::nullopt, {}},
      {"/a%", std::nullopt, {}},
      {"/a%4", std::nullopt, {}},
      {"/a%g0", std::nullopt, {}},
      {"/%C3", std::nullopt, {}},
      {"/%C0%AF", std::nullopt, {}},
      {"/%ED%A0%80", std::nullopt, {}},
      {"/s?q=%00", std::nullopt, {}},
      {"/s?q=%FF", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::optional<Target> parsed = parseTarget(c.target);
    ASSERT_EQ(parsed.has_value(), c.segments.has_value());
    if (!parsed) continue;
    EXPECT_EQ(parsed->segments, *c.segments);
    EXPECT_EQ(parsed->query, c.query);
  }
}

TEST(HttpText, EscapedAndEncoded) {
  EXPECT_EQ(escapeHtml("<a href=\"x\">Tom & Jerry's</a>"),
            "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;");
  EXPECT_EQ(escapeHtml("caf\u00e9 \u2302"), "caf\u00e9 \u2302");
  EXPECT_EQ(encodeSegment("NY"), "NY");
  EXPECT_EQ(encodeSegment("a b/c?d#e%f.g~h_i-j"), "a%20b%2Fc%3Fd%23e%25f.g~h_i-j");
  EXPECT_EQ(encodeSegment(".."), "%2E%2E");
  EXPECT_EQ(encodeSegment("\u00e9"), "%C3%A9");
  // What is encoded for a link is taken apart into the same text; a code that could
  // only name another path is no address at all.
  for (const std::string text : {"N ", "...", "\u263a\u00e9", "%41", "a?b"}) {
    const auto parsed = parseTarget("/" + encodeSegment(text));
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->segments, std::vector<std::string>{text});
  }
  for (const std::string text : {".", "..", "a/b"}) {
    EXPECT_FALSE(parseTarget("/" + encodeSegment(text))) << text;
  }
}

}  // namespace
}  // namespace ona::web

namespace ona::web {
namespace {

// A target in the absolute form is served as its path and query; any other as it came.
TEST(HttpText, AbsoluteFormTargetsAreTakenAsTheirPath) {
  for (const auto& [target, origin] : std::initializer_list<std::pair<const char*, const char*>>{
           {"http://127.0.0.1:8080/states", "/states"},
           {"HTTP://localhost/report/state/NY.csv?x=1", "/report/state/NY.csv?x=1"},
           {"https://example.org", "/"},
           {"http://example.org?q=a", "/?q=a"},
           {"/states", "/states"},
           {"http:/states", "http:/states"},
           {"ftp://example.org/states", "ftp://example.org/states"},
       }) {
    EXPECT_EQ(originForm(target), origin) << target;
  }
}

// The release header tells of a stale release in printable ASCII, whatever the notice.
TEST(HttpText, TheReleaseHeaderIsPrintableAscii) {
  EXPECT_EQ(releaseHeader("DETAIL.TR:1:1: error: \"x\" \\ caf\u00e9\tend"),
            "stale; reason=\"DETAIL.TR:1:1: error: \\\"x\\\" \\\\ caf??\?end\"");
  EXPECT_EQ(releaseHeader(std::string(301, 'a')),
            "stale; reason=\"" + std::string(300, 'a') + "...\"");
  EXPECT_EQ(releaseHeader(std::string(300, 'a')),
            "stale; reason=\"" + std::string(300, 'a') + "\"");
}

// Well-formed and ill-formed UTF-8: a faulty byte before, at and after a run of eight
// ASCII bytes, and at the very end.
TEST(HttpText, Utf8IsToldFromOtherBytes) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"plain ascii, longer than eight bytes", true},
      {"Caf\xC3\xA9 au lait, et caf\xC3\xA9", true},
      {"12345678\xE2\x98\xBAwxyz5678\xF0\x9F\x93\x9E", true},
      {"1234567\xC3\xA9ghijklmn", true},  // a character across a word's end
      {"\xFFghijklmnopqrst", false},
      {"1234567\xFFghijklmn", false},
      {"12345678\xFFghijklmn", false},
      {"12345678ghijklmn\xC3", false},          // cut short at the end
      {"12345678ghijklm\xC0\xAF", false},       // an overlong form
      {"12345678\xED\xA0\x80ghijklmn", false},  // a surrogate
  };
  for (const auto& [text, utf8] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(isUtf8(text), utf8);
  }
}

}  // namespace
}  // namespace ona::web
