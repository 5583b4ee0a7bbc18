// Conditional requests: an IMF-fixdate written and read back, and which of a request's
// If-None-Match and If-Modified-Since fields give a 304; gzip as clients ask for it and
// as zlib reads it back.
#include "web/validators.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>

#include "web/gzip.h"

namespace ona::testing {
namespace {

// Runs the date, conditional-request and Accept-Encoding functions over literal cases, streaming
// the failing input into the message so that a broken row can be told from its neighbours. The
// compression test compares no compressed bytes: gunzip inflates what gzipWhole and GzipStream
// made, and only the text that comes back is compared. Each test builds its own inputs and shares
// no state with the others, so they can run in any order.
TEST(Validators, HttpDatesAreImfFixdates) {
  EXPECT_EQ(web::httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(web::httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(web::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  // The first two are the older RFC 850 and asctime spellings of the same instant. Most of the
  // others spoil one field of the good date, such as the zone, the month or the hour.
  for (const char* bad : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                          "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 06 Xyz 1994 08:49:37 GMT",
                          "Sun, 6 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT", ""}) {
    EXPECT_EQ(web::parseHttpDate(bad), std::nullopt) << bad;
  }
}

TEST(Validators, NotModifiedFollowsTheConditionalFields) {
  const std::time_t modified = 784111777;
  struct Case {
    const char* ifNoneMatch;
    const char* ifModifiedSince;
    bool notModified;
  };
  // A null pointer stands for an absent field. The resource's tag is "abc" in quotes: a W/ prefix
  // still matches, but "abc-gzip" does not, as the whole tag counts. Dates compare to the second,
  // so 08:49:37 gives a 304 and 08:49:36 does not.
  for (const Case& c : std::initializer_list<Case>{
           {nullptr, nullptr, false},
           {"\"abc\"", nullptr, true},
           {"W/\"abc\"", nullptr, true},
           {"\"x\", \"abc\"", nullptr, true},
           {"*", nullptr, true},
           {"\"abd\"", nullptr, false},
           {"\"abc-gzip\"", nullptr, false},
           // If-None-Match decides alone when it is there.
           {"\"abd\"", "Sun, 06 Nov 1994 08:49:37 GMT", false},
           {nullptr, "Sun, 06 Nov 1994 08:49:37 GMT", true},
           {nullptr, "Mon, 07 Nov 1994 00:00:00 GMT", true},
           {nullptr, "Sun, 06 Nov 1994 08:49:36 GMT", false},
           {nullptr, "yesterday", false},
       }) {
    EXPECT_EQ(web::notModified(c.ifNoneMatch, c.ifModifiedSince, "\"abc\"", modified),
              c.notModified)
        << (c.ifNoneMatch ? c.ifNoneMatch : "-") << " | "
        << (c.ifModifiedSince ? c.ifModifiedSince : "-");
  }
}

TEST(Gzip, AcceptEncodingAsClientsSendIt) {
  // Coding names match in any case, and a zero weight refuses gzip however many decimals it is
  // written with.
  for (const auto& [field, accepts] : std::initializer_list<std::pair<const char*, bool>>{
           {"gzip", true},
           {"gzip, deflate, br", true},
           {"deflate, GZIP", true},
           {"br;q=1.0, gzip;q=0.8", true},
           {"x-gzip", true},
           {"*", true},
           {"gzip;q=0", false},
           {"gzip; q=0.000", false},
           {"deflate, br", false},
           {"identity", false},
           {"", false},
       }) {
    EXPECT_EQ(web::acceptsGzip(field), accepts) << field;
  }
}

// What zlib reads back of a gzip member.
std::string gunzip(const std::string& bytes) {
  // Zeroed so that inflateInit2 finds null allocator hooks and uses zlib's own.
  z_stream z{};
  // 15 is the largest window, 32 KB; adding 16 makes zlib accept a gzip wrapper only.
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  std::string out;
  char piece[4096];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  int result = Z_OK;
  // Input cut short cannot loop for ever: once inflate can make no progress it returns
  // Z_BUF_ERROR, and the check for Z_STREAM_END fails.
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = sizeof piece;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(piece, sizeof piece - z.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the gzip member";
  inflateEnd(&z);
  return out;
}

TEST(Gzip, WholeAndStreamedBodiesReadBackAsTheyWere) {
  std::string text;
  // The lines repeat after 977, giving about 1.39 MB of very compressible text.
  for (int i = 0; i < 100000; ++i) text += "TREF " + std::to_string(i % 977) + " 001\r\n";
  EXPECT_EQ(gunzip(web::gzipWhole(text, 6)), text);
  EXPECT_EQ(gunzip(web::gzipWhole("", 6)), "");
  std::string streamed;
  std::size_t pieces = 0;
  // The callback appends to strings declared before the stream, so they outlive it.
  web::GzipStream stream(1, [&](std::string_view made) {
    streamed += made;
    ++pieces;
  });
  // substr shortens the last piece to what is left.
  for (std::size_t at = 0; at < text.size(); at += 1000) stream.write(text.substr(at, 1000));
  stream.finish();
  EXPECT_EQ(gunzip(streamed), text);
  EXPECT_GT(pieces, 1u) << "the compressed body came out at its end only";
}

}  // namespace
}  // namespace ona::testing
