/*
 * Checks how a report becomes a print job: code page 437 text is turned into UTF-8 and piped to
 * the shell command named by ONA_PRINTER, and finishJob() gives back nothing on success or a
 * message on failure. Real shell commands stand in for the spooler, mostly a cat into a temporary
 * directory whose file is then compared byte for byte. The tests change state of the whole
 * process, such as the environment, the SIGPIPE handling, the alarm and the standard outputs, so
 * that state has to be put back before the next test runs. The object that sets the variable must
 * outlive the finishJob() call that depends on it.
 */
#include "platform/system_printer.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace ona::platform {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ONA_PRINTER set (or unset) for one test.
testing::EnvironmentVariable printerIs(const std::optional<std::string>& command) {
  return {"ONA_PRINTER", command};
}

// A hang (a deadlock between job and output pipes) ends the test run instead of stalling it.
class Deadline {
 public:
  // After 60 seconds SIGALRM arrives, whose default action ends the process. The destructor
  // cancels the alarm, so a test that finishes in time leaves none running for later ones.
  Deadline() { ::alarm(60); }
  ~Deadline() { ::alarm(0); }
  // A copy's destructor would cancel the alarm while the original is still meant to guard the
  // test.
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
};

// A job of these lines (code page 437), each ended by endLine, sent to the command.
std::optional<std::string> printWith(const std::string& command,
                                     const std::vector<std::string>& lines) {
  // Held in a named local until the return, so the variable is still set while finishJob() runs
  // the command.
  const auto variable = printerIs(command);
  SystemPrinter printer;
  for (const std::string& line : lines) {
    printer.writeText(line);
    printer.endLine();
  }
  return printer.finishJob();
}

// Line n of a long report, with its box characters in the given form.
std::string bigJobLine(int n, const std::string& box) {
  return "Line " + std::to_string(n) + " " + box + " of a long report";
}

// About a megabyte of report lines, as written (code page 437) and as sent (UTF-8).
struct BigJob {
  std::vector<std::string> lines;
  std::string sent;
};

BigJob bigJob() {
  BigJob job;
  for (int n = 0; job.sent.size() < (1 << 20); ++n) {
    job.lines.push_back(bigJobLine(n, "\xC9\xCD\xCD\xBB"));
    job.sent += bigJobLine(n, "╔══╗") + "\r\n";
  }
  return job;
}

// A SIGPIPE raised while blocked stays pending and would strike as soon as it is unblocked, so a
// leftover one is as harmful as one delivered at once.
bool sigpipePending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

bool sigpipeBlocked() {
  sigset_t mask;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, SIGPIPE) == 1;
}

TEST(PrinterCommand, ComesFromOnaPrinterOrIsLp) {
  // An empty value counts as unset, so both fall back to the default command.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "lp -o lpi=7"},
      {"", "lp -o lpi=7"},
      {"lpr -P office", "lpr -P office"},
  };
  for (const auto& [value, expected] : cases) {
    const auto variable = printerIs(value);
    EXPECT_EQ(printerCommand(), expected) << (value ? '"' + *value + '"' : "unset");
  }
}

// INTRO is printed as the text file it is: its own tabs and form feeds do their work.
TEST(PrintJobText, ConvertsToUtf8AndDropsTheLineEndAfterTheLastFormFeed) {
  struct Case {
    std::string name;
    std::string job;
    std::string sent;
  };
  // Here the job is raw text, so tab, line feed, carriage return and form feed pass through while
  // bytes such as 0x01 and 0x7F become glyphs. The final line end goes only when the job ends in
  // exactly form feed, carriage return, line feed: "\f\r\n" becomes "\f", but "\f\r\n\r\n" stays
  // whole.
  const std::vector<Case> cases = {
      {"empty job", "", ""},
      {"box characters", "\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n", "╔═╗\r\n╚═╝\r\n"},
      {"accents and low glyphs", "caf\x82 \x01\x7F\r\n", "café ☺⌂\r\n"},
      {"tab stays a tab", "a\tb\r\n", "a\tb\r\n"},
      {"inner form feed keeps its line end, last one loses it", "page 1\r\n\f\r\npage 2\r\n\f\r\n",
       "page 1\r\n\f\r\npage 2\r\n\f"},
      {"only a form feed", "\f\r\n", "\f"},
      {"form feed at the end of text", "total\f\r\n", "total\f"},
      {"form feed not last: nothing dropped", "\f\r\nafter\r\n", "\f\r\nafter\r\n"},
      {"empty line after the form feed is kept", "\f\r\n\r\n", "\f\r\n\r\n"},
      {"form feed without line end", "end\r\n\f", "end\r\n\f"},
  };
  for (const Case& c : cases) EXPECT_EQ(printJobText(c.job), c.sent) << c.name;
}

// One step of writing a report to the printer.
struct Step {
  // Only kText uses the text; write() ignores it for the other two kinds.
  enum class Kind { kText, kEndLine, kFormFeed } kind;
  std::string text;
};
Step text(std::string t) { return {Step::Kind::kText, std::move(t)}; }
const Step kEndLine{Step::Kind::kEndLine, ""};
const Step kFormFeed{Step::Kind::kFormFeed, ""};

// Leaves the job open, so the caller decides when finishJob() sends it.
void write(Printer& printer, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::Kind::kText:
        printer.writeText(step.text);
        break;
      case Step::Kind::kEndLine:
        printer.endLine();
        break;
      case Step::Kind::kFormFeed:
        printer.formFeed();
        break;
    }
  }
}

TEST(SystemPrinter, ReportTextIsPrintedAsGlyphsBetweenItsOwnLineEndsAndFormFeeds) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::string sent;
  };
  // Unlike raw text given to printJobText(), a control byte passed to writeText() is data and
  // prints as its glyph; only endLine() and formFeed() produce real controls. So "total\f"
  // followed by endLine() keeps its line end, where the raw job "total\f\r\n" loses it. The
  // explicit length 10 is needed because the string starts with a zero byte, which would otherwise
  // end it at once.
  const std::vector<Case> cases = {
      {"empty job", {}, ""},
      {"box characters and accents", {text("\xC9\xCD\xBB caf\x82"), kEndLine}, "╔═╗ café\r\n"},
      {"every control byte of the text is its glyph",
       {text(std::string("\x00\x01\t\n\v\f\r\x1a\x1b\x7f", 10)), kEndLine},
       " ☺○◙♂♀♪→←⌂\r\n"},
      {"a form feed in a tariff name does not eject the sheet",
       {text("Tariff\fSec. 4"), kEndLine, kFormFeed, kEndLine},
       "Tariff♀Sec. 4\r\n\f"},
      {"a form feed ending the text is a glyph: its line end stays",
       {text("total\f"), kEndLine},
       "total♀\r\n"},
      {"page breaks keep their line ends but the last",
       {text("page 1"), kEndLine, kFormFeed, kEndLine, text("page 2"), kEndLine, kFormFeed,
        kEndLine},
       "page 1\r\n\f\r\npage 2\r\n\f"},
      {"an empty line after the last form feed is kept",
       {kFormFeed, kEndLine, kEndLine},
       "\f\r\n\r\n"},
  };
  testing::TempDir dir;
  const auto variable = printerIs("cat > '" + (dir.path() / "job").string() + "'");
  // One printer serves all the cases, so text left over from one job would show up in the next.
  // Since cat truncates the file on each run, it holds the latest job alone.
  SystemPrinter printer;
  for (const Case& c : cases) {
    write(printer, c.steps);
    EXPECT_EQ(printer.finishJob(), std::nullopt) << c.name;
    EXPECT_EQ(dir.read("job"), c.sent) << c.name;
  }
}

TEST(SystemPrinter, PipesEachJobToTheCommandAsItsOwnJob) {
  testing::TempDir dir;
  const std::string jobFile = (dir.path() / "job").string();
  // The job file is overwritten while the count file grows by one line per run, so three "sent"
  // lines prove three separate runs, the empty job included.
  const auto variable = printerIs("cat > '" + jobFile + "'; echo sent >> '" + jobFile + ".count'");
  SystemPrinter printer;

  write(printer, {text("first"), kEndLine, kFormFeed, kEndLine});
  EXPECT_EQ(printer.finishJob(), std::nullopt);
  EXPECT_EQ(dir.read("job"), "first\r\n\f");

  printer.writeText("second");
  printer.endLine();
  EXPECT_EQ(printer.finishJob(), std::nullopt);
  EXPECT_EQ(dir.read("job"), "second\r\n");

  // A job with nothing in it still goes out.
  EXPECT_EQ(printer.finishJob(), std::nullopt);
  EXPECT_EQ(dir.read("job"), "");
  EXPECT_EQ(dir.read("job.count"), "sent\nsent\nsent\n");
}

TEST(SystemPrinter, AFailedJobIsNotSentAgain) {
  testing::TempDir dir;
  const std::string jobFile = (dir.path() / "job").string();
  // Created before the variable is set, and used with two commands in turn, so the command has to
  // be looked up for the job and not fixed at construction. Had the failed text been kept, the
  // file would read "lostkept".
  SystemPrinter printer;
  {
    const auto failing = printerIs("exit 1");
    printer.writeText("lost");
    EXPECT_NE(printer.finishJob(), std::nullopt);
  }
  const auto variable = printerIs("cat > '" + jobFile + "'");
  printer.writeText("kept");
  EXPECT_EQ(printer.finishJob(), std::nullopt);
  EXPECT_EQ(dir.read("job"), "kept");
}

TEST(SystemPrinter, CommandKeepsTheEnvironmentAndGetsAPlainSigpipe) {
  testing::TempDir dir;
  const std::string out = (dir.path() / "out").string();
  ::setenv("ONA_TEST_MARK", "marked", 1);
  // A program that ignores and blocks SIGPIPE must not pass that on to the spooler.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  sigset_t pipeOnly, oldMask;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &oldMask);

  // Blocked and ignored signals are inherited through fork and exec, so the grep process reading
  // its own status shows what the command was started with. The status file lists SigBlk before
  // SigIgn, which fixes the order in which the lines are read back below.
  const auto result = printWith("echo \"$ONA_TEST_MARK\" > '" + out +
                                    "'; grep -E '^Sig(Blk|Ign)' /proc/self/status >> '" + out +
                                    "'; [ -t 0 ] || echo stdin-not-a-terminal >> '" + out + "'",
                                {});
  // Has to be checked before the next call restores the old mask. That call comes while SIGPIPE is
  // still ignored, so a pending one is discarded instead of ending the test run.
  EXPECT_TRUE(sigpipeBlocked()) << "the caller's mask is given back";
  ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(SIGPIPE, &old, nullptr);
  ::unsetenv("ONA_TEST_MARK");

  // The fatal assertions start only after the signal state and environment are restored, since
  // they return from the test at once.
  ASSERT_EQ(result, std::nullopt);
  std::istringstream lines(dir.read("out"));
  std::string mark, blocked, ignored, input;
  std::getline(lines, mark);
  std::getline(lines, blocked);
  std::getline(lines, ignored);
  std::getline(lines, input);
  EXPECT_EQ(mark, "marked");
  // The value after the tab is a hexadecimal mask in which signal n is bit n - 1. SIGPIPE is 13,
  // so a mask of 1000 shifted right by 12 gives 1. The prefix assertions come before its use
  // because std::stoull throws on a line without a number.
  const auto sigpipeBit = [](const std::string& line) {
    return (std::stoull(line.substr(line.find('\t') + 1), nullptr, 16) >> (SIGPIPE - 1)) & 1;
  };
  ASSERT_TRUE(blocked.starts_with("SigBlk:")) << blocked;
  ASSERT_TRUE(ignored.starts_with("SigIgn:")) << ignored;
  EXPECT_EQ(sigpipeBit(blocked), 0u) << blocked;
  EXPECT_EQ(sigpipeBit(ignored), 0u) << ignored;
  EXPECT_EQ(input, "stdin-not-a-terminal");
}

TEST(SystemPrinter, FailureNamesTheCommandHowItEndedAndItsFirstErrorLine) {
  // The detail is the first line that isn't blank, trimmed of spaces and carriage returns, and
  // stderr wins over stdout when both have text. With no output the message stops after the
  // status. In the last case $$ is the shell's own process id, so the shell itself dies by the
  // signal instead of reporting a status.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"echo 'no printer here' >&2; exit 3",
       "Printing failed: \"echo 'no printer here' >&2; exit 3\" exited with status 3: "
       "no printer here"},
      {"exit 2", "Printing failed: \"exit 2\" exited with status 2"},
      {"printf '\\n  first line  \\r\\nsecond\\n' >&2; exit 1",
       "Printing failed: \"printf '\\n  first line  \\r\\nsecond\\n' >&2; exit 1\" exited with "
       "status 1: first line"},
      {"echo 'lp: said on stdout'; exit 4",
       "Printing failed: \"echo 'lp: said on stdout'; exit 4\" exited with status 4: "
       "lp: said on stdout"},
      {"echo on stdout; echo on stderr >&2; exit 5",
       "Printing failed: \"echo on stdout; echo on stderr >&2; exit 5\" exited with status 5: "
       "on stderr"},
      {"cat > /dev/null; kill -9 $$",
       "Printing failed: \"cat > /dev/null; kill -9 $$\" was ended by signal 9 (Killed)"},
  };
  for (const auto& [command, message] : cases) {
    EXPECT_EQ(printWith(command, {"a job"}), message) << command;
  }
}

TEST(SystemPrinter, ACommandThatDoesNotExistFails) {
  // The shell does start here, and reports the unknown program with its status 127. Its wording
  // differs between shells, so only the program name and "not found" are looked for.
  const auto message = printWith("ona-no-such-spooler -d office", {"a job"});
  ASSERT_TRUE(message.has_value());
  const std::string start =
      "Printing failed: \"ona-no-such-spooler -d office\" exited with status 127: ";
  EXPECT_TRUE(message->starts_with(start)) << *message;
  // EXPECT_TRUE carries on after a failure, and substr() throws if the start lies past the end, so
  // the offset is capped at the message's length.
  const std::string errorLine = message->substr(std::min(start.size(), message->size()));
  EXPECT_TRUE(contains(errorLine, "ona-no-such-spooler")) << *message;
  EXPECT_TRUE(contains(errorLine, "not found")) << *message;
}

// The message is cut nowhere: it is broken between its words where it is shown.
TEST(SystemPrinter, MessageIsOneLineOfScreenTextWithTheWholeFirstErrorLine) {
  // UTF-8 from the command becomes code page 437; what the code page lacks becomes '?'.
  EXPECT_EQ(printWith("printf 'caf\\303\\251 \\342\\234\\223\\tok\\n' >&2; exit 1", {}),
            "Printing failed: \"printf 'caf\\303\\251 \\342\\234\\223\\tok\\n' >&2; exit 1\" "
            "exited with status 1: caf\x82 ? ok");

  std::string longLine;
  for (int word = 1; longLine.size() < 300; ++word) longLine += "word" + std::to_string(word) + " ";
  // The shell drops the trailing space when it splits the words for echo, so the expected text
  // must not have it either. What remains is word1 to word45, 305 characters.
  longLine.pop_back();
  EXPECT_EQ(printWith("echo " + longLine + " >&2; echo second line >&2; exit 1", {}),
            "Printing failed: \"echo " + longLine +
                " >&2; echo second line >&2; exit 1\" exited with status 1: " + longLine);
}

TEST(SystemPrinter, BytesOfTheCommandsOutputThatAreNoUtf8AreEachAQuestionMark) {
  struct Case {
    std::string name;
    std::string bytes;  // as printf escapes
    std::string shown;
  };
  // The count of question marks matches the count of bad bytes, and the following "b" must survive
  // even after a sequence cut short. The overlong line feed would decode to U+000A and end the
  // error line early if it were accepted; the overlong letter would pass as "A".
  const std::vector<Case> cases = {
      {"a stray continuation byte", "\\200", "?"},
      {"a sequence cut short", "\\303", "?"},
      {"an overlong line feed", "\\340\\200\\212", "???"},
      {"an overlong letter", "\\360\\200\\201\\201", "????"},
      {"a surrogate", "\\355\\240\\200", "???"},
      {"beyond U+10FFFF", "\\364\\220\\200\\200", "????"},
  };
  for (const Case& c : cases) {
    const std::string command = "printf 'a" + c.bytes + "b' >&2; exit 1";
    EXPECT_EQ(printWith(command, {}),
              "Printing failed: \"" + command + "\" exited with status 1: a" + c.shown + "b")
        << c.name;
  }
}

TEST(SystemPrinter, LargeJobToACommandThatDoesNotReadIt) {
  Deadline deadline;
  const BigJob job = bigJob();
  // Success is judged by the exit status alone: a command that ends with 0 without reading the job
  // has still printed it as far as the caller can tell.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"exit 0", std::nullopt},
      {"true", std::nullopt},
      {"head -c 10 > /dev/null", std::nullopt},
      {"exit 5", "Printing failed: \"exit 5\" exited with status 5"},
  };
  for (const auto& [command, expected] : cases) {
    EXPECT_EQ(printWith(command, job.lines), expected) << command;
    // The broken pipe neither killed us nor left a signal waiting or a changed mask.
    EXPECT_FALSE(sigpipePending()) << command;
    EXPECT_FALSE(sigpipeBlocked()) << command;
  }
}

TEST(SystemPrinter, LargeJobWhileTheCommandFloodsItsOutputs) {
  Deadline deadline;
  testing::TempDir dir;
  const BigJob job = bigJob();
  // Both outputs fill up before the command reads a byte of its input.
  const std::string command = "head -c 1000000 /dev/zero; head -c 1000000 /dev/zero >&2; cat > '" +
                              (dir.path() / "job").string() + "'";
  // Sending the whole job before reading the outputs would hang here: the command waits for room
  // in its output pipes while the printer waits for room in the input pipe. The text on stderr
  // doesn't make the job a failure, because the command ends with 0.
  EXPECT_EQ(printWith(command, job.lines), std::nullopt);
  EXPECT_EQ(dir.read("job"), job.sent);
}

TEST(SystemPrinter, NothingTheCommandSaysReachesTheScreen) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const auto ok = printWith("cat > /dev/null; echo request id is office-42 '(1 file(s))'", {"job"});
  const auto failed = printWith("echo lp: Error - no default destination >&2; exit 1", {"job"});
  // The capture works on the file descriptors, so it also catches what a child process writes to
  // an inherited output. Both captures end before the expectations, so that a failure report isn't
  // swallowed itself.
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ok, std::nullopt);
  EXPECT_TRUE(
      contains(failed.value_or(""), "exited with status 1: lp: Error - no default destination"));
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace ona::platform
