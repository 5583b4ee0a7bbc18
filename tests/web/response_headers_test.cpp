// The header fields the server sends: the safety headers on every response, in place
// and with their values, around the content type and the response's own.
#include <gtest/gtest.h>

#include "web/response_headers.h"

namespace ona::web {
namespace {

// The tests compare whole lists, so the order of these five fields counts as much as their values.
const HeaderFields kSafety = {
    {"Content-Security-Policy", "default-src 'self'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-cache"},
};

// Appends second, then third, to its own copy of first, so kSafety is only read; an empty list
// adds nothing and a repeated name is not merged.
HeaderFields joined(HeaderFields first, const HeaderFields& second, HeaderFields third) {
  first.insert(first.end(), second.begin(), second.end());
  first.insert(first.end(), third.begin(), third.end());
  return first;
}

TEST(ResponseHeaders, TheTypeTheSafetyHeadersThenTheResponsesOwn) {
  Response page;
  EXPECT_EQ(responseHeaders(page),
            joined({{"Content-Type", "text/html; charset=utf-8"}}, kSafety, {}));
  Response refused{405, "text/plain; charset=utf-8", "", {{"Allow", "GET, HEAD"}}, {}};
  // This value is already quoted and must come out unchanged, after Allow, in the order the
  // response holds them.
  refused.headers.emplace_back("X-Ona-Release", "stale; reason=\"x\"");
  EXPECT_EQ(responseHeaders(refused),
            joined({{"Content-Type", "text/plain; charset=utf-8"}}, kSafety,
                   {{"Allow", "GET, HEAD"}, {"X-Ona-Release", "stale; reason=\"x\""}}));
}

TEST(ResponseHeaders, NotModified) {
  // 784111777 seconds after the Unix epoch is the date expected below; the empty last argument
  // yields no X-Ona-Release.
  EXPECT_EQ(notModifiedHeaders("\"0123456789abcdef\"", 784111777, ""),
            joined({}, kSafety,
                   {{"ETag", "\"0123456789abcdef\""},
                    {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"},
                    {"Vary", "Accept-Encoding"}}));
  // Time 0 still gives a date. In the quoted reason each quote gains a backslash, and CR and LF
  // each become "?", since a raw line break would end the field.
  EXPECT_EQ(notModifiedHeaders("\"a-gzip\"", 0, "The new \"DETAIL.TR\"\r\nis short."),
            joined({}, kSafety,
                   {{"ETag", "\"a-gzip\""},
                    {"Last-Modified", "Thu, 01 Jan 1970 00:00:00 GMT"},
                    {"Vary", "Accept-Encoding"},
                    {"X-Ona-Release", "stale; reason=\"The new \\\"DETAIL.TR\\\"??is short.\""}}));
}

}  // namespace
}  // namespace ona::web
