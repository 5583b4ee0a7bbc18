/*
 * Checks how a file's bytes become lines, and which error a file that cannot be read gives. A
 * table of small files fixes the line rules through readAll, then random texts check that a reader
 * taking small pieces agrees with a text::LineCursor over the same text in memory. The last test
 * covers a missing file and a directory in place of a file.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/random_text.h"
#include "support/scripted_run.h"

namespace ona::platform {
namespace {

std::vector<std::string> readAll(const std::string& bytes) {
  testing::TempDir dir;
  dir.write("F", bytes);
  TextFileReader reader(systemFiles(), dir.path() / "F");
  std::vector<std::string> lines;
  while (!reader.atEnd()) lines.push_back(reader.readLine());
  return lines;
}

TEST(TextFileReader, LineEndsCtrlZAndLongLines) {
  const std::string l255(255, 'a');
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // In the mixed case CR LF ends "a", the lone LF is an empty line, the lone CR ends "b" and the
  // last CR LF is one more empty line. The byte case passes a length of 4 because its text starts
  // with a NUL. With 510 characters the second line is exactly full, and the CR LF after it must
  // not add an empty third line.
  const std::vector<Case> cases = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"lone LF", "one\ntwo\n", {"one", "two"}},
      {"lone CR", "one\rtwo\r", {"one", "two"}},
      {"mixed, with empty lines", "a\r\n\nb\r\r\n", {"a", "", "b", ""}},
      {"last line without line end", "one\r\ntwo", {"one", "two"}},
      {"empty file", "", {}},
      {"Ctrl-Z ends the file", "one\r\n\x1atwo\r\n", {"one"}},
      {"text before Ctrl-Z is a last line", "one\r\ntw\x1ao\r\n", {"one", "tw"}},
      {"bytes kept as read",
       std::string("\x00\xC9\xFF\t", 4) + "\r\n",
       {std::string("\x00\xC9\xFF\t", 4)}},
      {"255 characters are one line", l255 + "\r\nz", {l255, "z"}},
      {"256 characters are two lines", l255 + "b\r\nz", {l255, "b", "z"}},
      {"510 characters are two lines", l255 + l255 + "\r\n", {l255, l255}},
  };
  for (const auto& c : cases) EXPECT_EQ(readAll(c.bytes), c.lines) << c.name;
}

// Random text of short and long lines, every kind of line end and, now and then, a
// Ctrl-Z: read a small piece at a time, it gives the same lines as read whole.
TEST(TextFileReader, PiecesGiveTheLinesOfTheWholeText) {
  // The fixed seed gives the same texts on every run, so a round named in a failure can be
  // repeated.
  std::mt19937 random(1991);
  for (int round = 0; round < 200; ++round) {
    const std::string text = testing::randomLinesText(random);
    testing::TempDir dir;
    dir.write("F", text);
    std::vector<std::string> whole;
    for (text::LineCursor cursor(text); !cursor.atEnd();) whole.emplace_back(cursor.next());
    // Pieces of one byte part every CR from its LF.
    for (std::size_t piece : {std::size_t{1}, std::size_t{300}, std::size_t{1000}}) {
      TextFileReader reader(systemFiles(), dir.path() / "F", false, piece);
      std::vector<std::string> read;
      while (!reader.atEnd()) read.emplace_back(reader.nextLine());
      ASSERT_EQ(read, whole) << "round " << round << ", piece " << piece;
    }
  }
}

TEST(TextFileReader, ReportsWhyAFileCannotBeRead) {
  testing::TempDir dir;
  try {
    // The constructor itself must throw, as nothing is read afterwards; the message names the file
    // without its directory.
    TextFileReader reader(systemFiles(), dir.path() / "MISSING");
    FAIL() << "opened a missing file";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "cannot open MISSING: No such file or directory");
  }
  std::filesystem::create_directory(dir.path() / "SUB");
  try {
    TextFileReader reader(systemFiles(), dir.path() / "SUB");
    FAIL() << "opened a directory";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "cannot read SUB: Is a directory");
  }
}

}  // namespace
}  // namespace ona::platform
