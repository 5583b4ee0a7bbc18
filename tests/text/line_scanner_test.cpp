// The line scanner's kernels and every reader of lines on top of them, each test run on
// every kernel this processor can run (the plain one always), against a reference read
// a byte at a time.
#include "text/line_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "support/memory_files.h"
#include "support/random_text.h"
#include "support/reference_lines.h"
#include "text/line_cursor.h"
#include "text/line_spans.h"

namespace ona::platform {
namespace {

using testing::cursorLines;
using testing::ReferenceLine;
using testing::referenceLines;
using testing::referenceTexts;

// Runs `test` once with each kernel in use, then puts back the one that was.
template <typename Test>
void onEachKernel(Test test) {
  const text::LineKernel before = text::lineKernel();
  ASSERT_EQ(text::availableLineKernels().front(), text::LineKernel::kPlain);
  for (const text::LineKernel kernel : text::availableLineKernels()) {
    ASSERT_TRUE(text::useLineKernel(kernel));
    ASSERT_EQ(text::lineKernel(), kernel);
    ASSERT_EQ(text::lineKernelNamed(text::lineKernelName(kernel)), kernel);
    SCOPED_TRACE("kernel " + std::string(text::lineKernelName(kernel)));
    test();
  }
  text::useLineKernel(before);
}

std::vector<std::string> bySpans(std::string_view text) {
  std::vector<std::string> lines;
  for (const text::LineSpan span : text::lineSpans(text))
    lines.emplace_back(text::spanText(text.data(), span));
  return lines;
}

std::vector<std::string> byReader(std::string_view text, std::size_t piece) {
  MemoryFiles files;
  files.writeFile("/F", text);
  TextFileReader reader(files, "/F", false, piece);
  std::vector<std::string> lines;
  while (!reader.atEnd()) lines.emplace_back(reader.nextLine());
  return lines;
}

// Every reader against the reference: the cursor (where each line starts and its line
// end too), the master tables' lines, and the file reader in small pieces and whole.
void expectEveryReaderAgrees(std::string_view text, const std::string& name) {
  const std::vector<ReferenceLine> reference = referenceLines(text);
  ASSERT_EQ(cursorLines(text), reference) << name;
  const std::vector<std::string> texts = referenceTexts(text);
  ASSERT_EQ(bySpans(text), texts) << name;
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{300}, TextFileReader::kDefaultPiece}) {
    ASSERT_EQ(byReader(text, piece), texts) << name << ", piece " << piece;
  }
}

// Line ends where the 64-byte blocks meet (a CR LF split by them), lines of 255, 256 and
// 510 characters (pieces of 255), Ctrl-Z, and the empty text: the lines each reader
// gives, written out.
TEST(LineScanner, EdgesOfTheLineRules) {
  const std::string l63(63, 'a');
  const std::string l64(64, 'c');
  const std::string l255(255, 'b');
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"one character", "x", {"x"}},
      {"an empty line", "\r\n", {""}},
      {"every line end", "a\r\nb\rc\nd\n\re", {"a", "b", "c", "d", "", "e"}},
      {"CR at a block's end, LF after it", l63 + "\r\n" + l63 + "\n", {l63, l63}},
      {"lone CR at a block's end", l63 + "\r" + l64 + "\r\n", {l63, l64}},
      {"CR LF across the last whole block and the bytes after it", l63 + "\r\nx", {l63, "x"}},
      {"a block's last line end CR, a Ctrl-Z after it", l63 + "\r\x1a\n", {l63}},
      {"255, 256 and 510 characters",
       l255 + "\r\n" + l255 + "b\r\n" + l255 + l255 + "\r\nz",
       {l255, l255, "b", l255, l255, "z"}},
      {"510 and a character, no line end", l255 + l255 + "b", {l255, l255, "b"}},
      {"255 characters before Ctrl-Z", l255 + "\x1a" + "b\r\n", {l255}},
      {"Ctrl-Z in a line",
       "ab\x1a"
       "cd\r\n",
       {"ab"}},
      {"Ctrl-Z between CR and LF", "ab\r\x1a\nq", {"ab"}},
      {"Ctrl-Z first", "\x1a", {}},
      {"Ctrl-Z after 64 bytes", l64 + "\r\n" + l63 + "\x1a\r\n", {l64, l63}},
  };
  onEachKernel([&] {
    for (const Case& c : cases) {
      ASSERT_EQ(referenceTexts(c.text), c.lines) << c.name;
      expectEveryReaderAgrees(c.text, c.name);
    }
  });
}

TEST(LineScanner, EveryReaderAgreesOnRandomText) {
  onEachKernel([] {
    std::mt19937 random(2412);
    for (int round = 0; round < 300; ++round) {
      expectEveryReaderAgrees(testing::randomLinesText(random), "round " + std::to_string(round));
    }
  });
}

// Bytes of every value, so that a byte that differs from CR, LF or Ctrl-Z in one bit (its
// top one, say) is not taken for it; at every offset from an aligned block, and of every
// length, the last block a short one.
TEST(LineScanner, KernelsMarkExactlyTheirBytes) {
  onEachKernel([] {
    std::mt19937 random(7);
    std::string bytes(1024, '\0');
    for (int round = 0; round < 400; ++round) {
      for (char& c : bytes) {
        const char often[] = {'\r', '\n', '\x1a', '\x8d', '\x8a', '\x9a', '\x0c', '\x0e'};
        c = static_cast<char>(random() % 3 == 0 ? often[random() % 8] : random() % 256);
      }
      const std::size_t from = random() % 64;
      const std::size_t size = random() % 600;
      const char chosen = static_cast<char>(random() % 256);
      const char* p = bytes.data() + from;
      std::vector<text::BlockBytes> blocks((size + 63) / 64 + 1);
      std::vector<std::uint64_t> breaks((size + 63) / 64 + 1);
      text::scanLineBytes(p, size, chosen, blocks.data());
      text::scanLineBreaks(p, size, breaks.data());
      for (std::size_t i = 0; i < (size + 63) / 64 * 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        const text::BlockBytes& block = blocks[i / 64];
        const bool in = i < size;
        const char c = in ? p[i] : 0;
        ASSERT_EQ((block.cr & bit) != 0, in && c == '\r') << "round " << round << ", byte " << i;
        ASSERT_EQ((block.lf & bit) != 0, in && c == '\n') << "round " << round << ", byte " << i;
        ASSERT_EQ((block.endMark & bit) != 0, in && c == '\x1a') << "round " << round;
        ASSERT_EQ((block.chosen & bit) != 0, in && c == chosen) << "round " << round;
        ASSERT_EQ((breaks[i / 64] & bit) != 0, in && (c == '\r' || c == '\n' || c == '\x1a'))
            << "round " << round << ", byte " << i;
      }
    }
  });
}

// Where forEachLineBlock says lines start: the first byte, and after every CR or LF but at the
// LF of a CR LF, in every whole block, a CR LF split by two blocks too.
TEST(LineScanner, BlocksGiveTheLineStarts) {
  onEachKernel([] {
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
      const std::string text = testing::randomLinesText(random);
      std::vector<std::size_t> expected;
      for (std::size_t i = 0; i < text.size() / 64 * 64; ++i) {
        const bool start = i == 0 || ((text[i - 1] == '\r' || text[i - 1] == '\n') &&
                                      !(text[i - 1] == '\r' && text[i] == '\n'));
        if (start) expected.push_back(i);
      }
      std::vector<std::size_t> starts;
      std::size_t offset = 0;
      text::forEachLineBlock(text.data(), text.size(), 'a', [&](const text::LineBlock& block) {
        EXPECT_EQ(block.offset, offset);
        for (std::uint64_t left = block.starts; left != 0; left &= left - 1) {
          starts.push_back(block.offset + static_cast<std::size_t>(__builtin_ctzll(left)));
        }
        offset += 64;
        return true;
      });
      ASSERT_EQ(offset, text.size() / 64 * 64) << "round " << round;
      ASSERT_EQ(starts, expected) << "round " << round;
    }
  });
}

}  // namespace
}  // namespace ona::platform
