// A body made while it is sent: whole when it fits the buffer, else read as it is made
// with the maker held to the buffer's size; a reader that pauses on an empty buffer is
// woken exactly when there is something for it; a cancel ends the maker; stop() ends
// every maker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "web/body_stream.h"
#include "web/web_fixtures.h"

namespace ona::testing {
namespace {

using web::BodyStream;

// `size` bytes that show where each of them stands.
std::string numbered(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) text += std::to_string(i) + ",";
  text.resize(size);
  return text;
}

std::string readAll(BodyStream& stream, std::size_t piece) {
  std::string body;
  std::vector<char> buffer(piece);
  for (;;) {
    const BodyStream::Read read = stream.read(buffer.data(), buffer.size());
    if (read.kind == BodyStream::Read::kEnd) return body;
    if (read.kind == BodyStream::Read::kBytes) {
      body.append(buffer.data(), read.bytes);
    } else if (read.kind == BodyStream::Read::kWait) {
      std::this_thread::yield();
    } else {
      ADD_FAILURE() << "the read failed";
      return body;
    }
  }
}

TEST(BodyStream, WholeWhenItFitsTheBufferElseReadAsItIsMade) {
  struct Case {
    std::size_t size;
    std::size_t write;  // the size of each of the maker's writes
    bool whole;
  };
  const std::vector<Case> cases = {
      {0, 1, true},    {1, 1, true},   {63, 7, true},    {64, 64, true},      {64, 5, true},
      {65, 65, false}, {65, 1, false}, {1000, 3, false}, {1000, 1000, false}, {100000, 17, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("body " + std::to_string(c.size) + ", writes of " + std::to_string(c.write));
    const std::string body = numbered(c.size);
    BodyStream stream(64);
    std::thread maker([&] {
      for (std::size_t at = 0; at < body.size(); at += c.write) {
        stream.write(std::string_view(body).substr(at, c.write));
      }
      stream.end();
    });
    const BodyStream::Start start = stream.waitForStart();
    EXPECT_EQ(start, c.whole ? BodyStream::Start::kWhole : BodyStream::Start::kStreaming);
    const std::string got =
        start == BodyStream::Start::kWhole ? stream.takeWhole() : readAll(stream, 10);
    maker.join();
    EXPECT_EQ(got, body);
    EXPECT_EQ(stream.sent(), c.whole ? 0 : body.size());
  }
}

// However slowly the body is read, the maker is held to the buffer: it has written
// just as much as the buffer holds.
TEST(BodyStream, TheMakerWaitsWhileTheBufferIsFull) {
  BodyStream stream(64);
  std::atomic<std::size_t> written = 0;
  std::thread maker([&] {
    for (int i = 0; i < 100; ++i) {
      stream.write("0123456789");
      written += 10;
    }
    stream.end();
  });
  ASSERT_EQ(stream.waitForStart(), BodyStream::Start::kStreaming);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(written, 60u);  // the seventh write has put 4 of its bytes in and waits
  std::vector<char> buffer(20);
  const BodyStream::Read read = stream.read(buffer.data(), buffer.size());
  ASSERT_EQ(read.kind, BodyStream::Read::kBytes);
  EXPECT_EQ(std::string(buffer.data(), read.bytes), "01234567890123456789");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(written, 80u);
  EXPECT_EQ(readAll(stream, 7).size(), 1000u - 20u);
  maker.join();
}

// The reader pauses on an empty buffer, and is woken once for what comes next: at once
// (paused() says so) when it came while the reader was pausing, by the wake function
// when it came after.
TEST(BodyStream, APausedReaderIsWokenOnceForWhatComesNext) {
  BodyStream stream(64);
  int wakes = 0;
  stream.setWake([&] { ++wakes; });
  char buffer[64];
  const auto read = [&] { return stream.read(buffer, sizeof buffer); };

  EXPECT_EQ(read().kind, BodyStream::Read::kWait);
  EXPECT_FALSE(stream.paused());
  stream.write("ab");
  EXPECT_EQ(wakes, 1);
  stream.write("cd");  // the reader is no longer paused: no second wake
  EXPECT_EQ(wakes, 1);
  BodyStream::Read got = read();
  ASSERT_EQ(got.kind, BodyStream::Read::kBytes);
  EXPECT_EQ(std::string(buffer, got.bytes), "abcd");

  EXPECT_EQ(read().kind, BodyStream::Read::kWait);
  stream.write("e");  // before the reader has paused
  EXPECT_TRUE(stream.paused());
  EXPECT_EQ(wakes, 1);
  got = read();
  ASSERT_EQ(got.kind, BodyStream::Read::kBytes);
  EXPECT_EQ(std::string(buffer, got.bytes), "e");

  for (const auto& finish :
       {+[](BodyStream& s) { s.end(); },
        +[](BodyStream& s) { s.fail(std::make_exception_ptr(std::runtime_error("no"))); },
        +[](BodyStream& s) { s.cancel(); }}) {
    BodyStream other(64);
    int woken = 0;
    other.setWake([&] { ++woken; });
    EXPECT_EQ(other.read(buffer, sizeof buffer).kind, BodyStream::Read::kWait);
    EXPECT_FALSE(other.paused());
    finish(other);
    EXPECT_EQ(woken, 1);
    EXPECT_NE(other.read(buffer, sizeof buffer).kind, BodyStream::Read::kWait);
  }
}

// A server waiting for the start (whole or streaming) without blocking its thread is
// woken once, when the start is known, not by the writes before it.
TEST(BodyStream, AReaderWaitingForTheStartIsWokenOnceWhenItIsKnown) {
  BodyStream stream(8);
  int wakes = 0;
  stream.setWake([&] { ++wakes; });
  EXPECT_EQ(stream.pollStart(), std::nullopt);
  EXPECT_FALSE(stream.paused());
  stream.write("abc");
  stream.write("def");
  EXPECT_EQ(wakes, 0) << "woken before the start is known";
  std::thread maker([&] { stream.write("ghijk"); });  // fills the buffer, then waits
  while (stream.pollStart() == std::nullopt) {
    // Not known yet: it pauses as before, and a wake may come meanwhile.
    if (!stream.paused()) std::this_thread::yield();
  }
  EXPECT_EQ(stream.pollStart(), BodyStream::Start::kStreaming);
  EXPECT_EQ(wakes, 1);
  char buffer[16];
  const BodyStream::Read got = stream.read(buffer, sizeof buffer);
  ASSERT_EQ(got.kind, BodyStream::Read::kBytes);
  EXPECT_EQ(std::string(buffer, got.bytes), "abcdefgh");
  maker.join();

  for (const auto& [finish, start] :
       {std::pair{+[](BodyStream& s) { s.end(); }, BodyStream::Start::kWhole},
        std::pair{+[](BodyStream& s) { s.fail(std::make_exception_ptr(std::runtime_error("no"))); },
                  BodyStream::Start::kFailed},
        std::pair{+[](BodyStream& s) { s.cancel(); }, BodyStream::Start::kCancelled}}) {
    BodyStream other(64);
    int woken = 0;
    other.setWake([&] { ++woken; });
    EXPECT_EQ(other.pollStart(), std::nullopt);
    EXPECT_FALSE(other.paused());
    other.write("x");
    finish(other);
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(other.pollStart(), start);
  }
}

TEST(BodyStream, ACancelEndsTheMakerAndAFailureEndsTheBody) {
  {
    BodyStream stream(64);
    std::atomic<bool> cancelled = false;
    std::thread maker([&] {
      try {
        for (;;) stream.write("0123456789");
      } catch (const web::BodyCancelled&) {
        cancelled = true;
      }
    });
    ASSERT_EQ(stream.waitForStart(), BodyStream::Start::kStreaming);
    stream.cancel();
    maker.join();
    EXPECT_TRUE(cancelled);
    char buffer[8];
    EXPECT_EQ(stream.read(buffer, sizeof buffer).kind, BodyStream::Read::kCancelled);
  }
  const auto message = [](const std::exception_ptr& error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  };
  {
    BodyStream stream(64);
    stream.write("a few bytes");
    stream.fail(std::make_exception_ptr(std::runtime_error("before the start")));
    ASSERT_EQ(stream.waitForStart(), BodyStream::Start::kFailed);
    EXPECT_EQ(message(stream.failure()), "before the start");
  }
  {
    BodyStream stream(4);
    std::thread maker([&] {
      stream.write("abcdefgh");
      stream.fail(std::make_exception_ptr(std::runtime_error("half way")));
    });
    ASSERT_EQ(stream.waitForStart(), BodyStream::Start::kStreaming);
    char buffer[3];
    std::string got;
    BodyStream::Read read{BodyStream::Read::kWait};
    while ((read = stream.read(buffer, sizeof buffer)).kind != BodyStream::Read::kFailed) {
      if (read.kind == BodyStream::Read::kBytes) got.append(buffer, read.bytes);
    }
    maker.join();
    EXPECT_EQ(got, "abcdefgh");  // what was made is sent before the failure is told
    EXPECT_EQ(message(stream.failure()), "half way");
  }
}

// stop() cancels the bodies being made, wakes their paused readers and waits for their
// makers, which have let go of what their writers held; after it, none is made.
TEST(BodyMakers, StopEndsEveryMakerAndMakesNoMore) {
  auto held = std::make_shared<int>(0);
  web::BodyMakers makers;
  std::vector<std::shared_ptr<BodyStream>> streams;
  for (int i = 0; i < 3; ++i) {
    // A line a millisecond, each given on at once.
    streams.push_back(makers.start(
        [held](platform::ReportOutput& output) {
          for (;;) {
            output.writeLine("a line of the report");
            output.commit();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        },
        1000));
    ASSERT_EQ(streams.back()->waitForStart(), BodyStream::Start::kStreaming);
  }
  EXPECT_EQ(held.use_count(), 4);
  // The last one's reader takes everything and pauses.
  int wakes = 0;
  streams.back()->setWake([&] { ++wakes; });
  std::vector<char> buffer(2000);
  for (;;) {
    const BodyStream::Read read = streams.back()->read(buffer.data(), buffer.size());
    ASSERT_NE(read.kind, BodyStream::Read::kCancelled);
    if (read.kind == BodyStream::Read::kWait && !streams.back()->paused()) break;
  }

  makers.stop();
  EXPECT_EQ(wakes, 1);  // by the maker's next line, or by the stop
  EXPECT_EQ(held.use_count(), 1);
  for (const auto& stream : streams) {
    EXPECT_EQ(stream->read(buffer.data(), buffer.size()).kind, BodyStream::Read::kCancelled);
  }
  bool ran = false;
  const auto late = makers.start([&](platform::ReportOutput&) { ran = true; }, 1000);
  EXPECT_EQ(late->waitForStart(), BodyStream::Start::kCancelled);
  EXPECT_FALSE(ran);
}

// The maker's output: the bytes as written, lines ended by CR LF, in any sizes of write.
TEST(BodyMakers, TheOutputKeepsEveryByteInOrder) {
  const std::string big = numbered(3 * web::kBodyPiece + 5);
  const std::string body = bodyAsSent(
      [&](platform::ReportOutput& output) {
        output.write("first");
        output.endLine();
        output.write(big);
        output.writeLine("");
        for (int i = 0; i < 5000; ++i) output.writeLine(std::to_string(i));
        output.commit();
        output.write("after the commit");
      },
      4096, 1500);
  std::string wanted = "first\r\n" + big + "\r\n";
  for (int i = 0; i < 5000; ++i) wanted += std::to_string(i) + "\r\n";
  wanted += "after the commit";
  EXPECT_EQ(body, wanted);
}

}  // namespace
}  // namespace ona::testing
