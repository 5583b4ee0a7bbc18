// serve's --listen texts: each address taken, as it prints back, and the texts refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/listen_address.h"

namespace ona::web {
namespace {

TEST(ListenAddress, TakenAndPrintedBack) {
  struct Case {
    std::string text;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:8080", "127.0.0.1:8080"},
      {"0.0.0.0:0", "0.0.0.0:0"},
      {"255.255.255.255:65535", "255.255.255.255:65535"},
      {"1.2.3.4:00080", "1.2.3.4:80"},
      {"[::1]:8080", "[::1]:8080"},
      {"[0:0::0]:1", "[::]:1"},
      {"[::ffff:127.0.0.1]:80", "[::ffff:127.0.0.1]:80"},
      {"[2001:DB8:0:0:0:0:0:1]:443", "[2001:db8::1]:443"},
  };
  for (const Case& c : cases) {
    const auto address = parseListen(c.text);
    ASSERT_TRUE(address) << c.text;
    EXPECT_EQ(addressText(reinterpret_cast<const sockaddr*>(&address->socket)), c.printed);
  }
}

TEST(ListenAddress, Refused) {
  const std::vector<std::string> texts = {
      "127.0.0.1", "127.0.0.1:", ":80", "localhost:80", "127.0.0.1:65536", "127.0.0.1:123456",
      "127.0.0.1:+80", "127.0.0.1: 80", "[::1", "::1:80", "[]:80", "[1.2.3.4]:80",
      "[fe80::1%eth0]:80", "1.2.3:80",
      // A NUL ends what inet_pton reads; the text is still not an address.
      std::string("1.2.3.4\0x:80", 12)};
  for (const std::string& text : texts) EXPECT_FALSE(parseListen(text)) << text;
}

}  // namespace
}  // namespace ona::web
