// The server's log never holds up the thread that writes a line, whatever the error
// stream does: lines past the queue's room are dropped and counted, and the count is
// written once the stream takes lines again.
#include "web/request_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <sstream>
#include <string>

#include "support/blocked_stream.h"

namespace ona::testing {
namespace {

using namespace std::chrono_literals;

TEST(RequestLog, AStreamThatCannotBeWrittenDropsLinesAndCountsThem) {
  BlockedStream err;
  web::RequestLog log(err, 3);
  log.write("first");
  ASSERT_TRUE(err.waitForWriter(5s)) << "the first line is not being written";
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 1; i <= 1000; ++i) log.write("line " + std::to_string(i));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s) << "writing lines waited for the stream";
  err.open();
  log.stop(5s);
  EXPECT_EQ(err.text(),
            "first\nline 1\nline 2\nline 3\n"
            "ona-tariff: 997 lines of the log dropped: the error stream could not take them\n");
}

TEST(RequestLog, StopWritesWhatIsQueuedAndEndsWhenTheStreamIsHeld) {
  std::ostringstream out;
  {
    web::RequestLog log(out, 8);
    log.write("a");
    log.write("b");
    log.stop(5s);
    log.write("after the end");
  }
  EXPECT_EQ(out.str(), "a\nb\n");

  // A stream the writer is still held by after stop() must last as long as the process,
  // as the server's std::cerr does: once it opens, the writer goes on into it. So it is
  // never destroyed (it would be, at the end of this test, under the writer's feet).
  static auto& kept = *new std::deque<BlockedStream>;
  BlockedStream& held = kept.emplace_back();
  web::RequestLog log(held, 8);
  log.write("never written");
  ASSERT_TRUE(held.waitForWriter(5s));
  const auto begin = std::chrono::steady_clock::now();
  log.stop(100ms);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s) << "stop waited for the held stream";
  held.open();
}

}  // namespace
}  // namespace ona::testing
