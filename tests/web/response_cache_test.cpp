// The response cache counts what its keys cost as well as its bodies, so that many long
// targets are bounded as surely as large bodies; it keeps one generation of the data.
#include "web/response_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ona::testing {
namespace {

using Cache = web::ResponseCache<std::string>;

TEST(ResponseCache, LongKeysWithSmallBodiesStayWithinTheLimit) {
  constexpr std::size_t kLimit = 1 << 20;
  Cache cache(kLimit);
  const auto body = std::make_shared<const std::string>("x");
  // 2,000 targets of 2 KiB each: 4 MiB of keys for bodies of a byte.
  for (int i = 0; i < 2000; ++i) {
    cache.keep(1, std::to_string(i) + std::string(2048, 'a'), body, 1);
    ASSERT_LE(cache.bytes(), kLimit) << "after " << i + 1 << " entries";
  }
  const std::size_t each = 4 + 2048 + 1 + web::kCacheEntryCost;
  EXPECT_EQ(cache.size(), (2000 - 1) % (kLimit / each) + 1);
  EXPECT_EQ(cache.find(1, "1999" + std::string(2048, 'a')), body);
}

TEST(ResponseCache, KeepsOneGenerationAndNothingTooLarge) {
  Cache cache(4000);
  const auto one = std::make_shared<const std::string>("one");
  const auto two = std::make_shared<const std::string>("two");
  cache.keep(1, "/a", one, 3);
  EXPECT_EQ(cache.find(1, "/a"), one);
  EXPECT_EQ(cache.find(2, "/a"), nullptr) << "a newer view finds nothing of an older one";
  cache.keep(2, "/b", two, 3);
  EXPECT_EQ(cache.find(2, "/a"), nullptr);
  EXPECT_EQ(cache.find(2, "/b"), two);
  cache.keep(1, "/c", one, 3);
  EXPECT_EQ(cache.find(1, "/c"), nullptr) << "an older view's answer is not kept";
  // A quarter of the limit, key and bookkeeping counted: 1,000 bytes.
  cache.keep(2, "/d", one, 1000 - 2 - web::kCacheEntryCost);
  EXPECT_EQ(cache.find(2, "/d"), one);
  cache.keep(2, "/e", one, 1000 - 2 - web::kCacheEntryCost + 1);
  EXPECT_EQ(cache.find(2, "/e"), nullptr);
  EXPECT_EQ(cache.bytes(), 2 + 3 + web::kCacheEntryCost + 1000);
}

}  // namespace
}  // namespace ona::testing
