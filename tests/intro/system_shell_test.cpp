// The intro display's command shell over the real one, on the scripted screen: what the
// pager and the printer command are given, when the terminal is handed over, what the
// user is told when something fails, and the signal dispositions around the command.
#include "intro/intro_shell.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

using platform::SystemShell;

// Sets an environment variable for one test and puts back what was there.
class Variable {
 public:
  Variable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    set(value);
  }
  ~Variable() { set(saved_); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> saved_;
};

// The character set the shell converts INTRO to follows the locale.
class Locale {
 public:
  explicit Locale(const char* name) { std::setlocale(LC_ALL, name); }
  ~Locale() { std::setlocale(LC_ALL, "C"); }
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;
};

// The scripted console and a shell whose hand-over of the terminal is logged, with what
// the working directory held at that moment.
struct ShellRun {
  TempDir dir;
  platform::ScriptedFace face;
  platform::Console console{face};
  std::vector<std::string> handovers;
  SystemShell system{console,
                     {[this](bool blank) {
                        handovers.push_back((blank ? "suspend blank " : "suspend ") + listing());
                      },
                      [this] { handovers.push_back("resume " + listing()); }},
                     dir.path()};
  intro::IntroShell shell{system, platform::systemFiles(), dir.path()};

  std::string listing() const {
    std::string names;
    for (const auto& name : dir.files()) names += (names.empty() ? "" : ",") + name;
    return "[" + names + "]";
  }
};

// INTRO with every kind of line end, box characters, a tab, a form feed and a Ctrl-Z
// with text after it that is not part of the file.
const std::string kIntro =
    "Line 1\r\n\xC9\xCD\xBB box\r\nlone CR\rLF only\n\ttab\f\r\n\x82t\xE9 end\x1A after the "
    "mark\r\n";

TEST(IntroSystemShell, PagerGetsIntroInTheTerminalsCharacterSetWhileItHasTheTerminal) {
  struct Case {
    const char* locale;
    std::string paged;
  };
  const Case cases[] = {
      {"C.UTF-8", "Line 1\n╔═╗ box\nlone CR\nLF only\n\ttab\f\nétΘ end"},
      {"C", "Line 1\n??? box\nlone CR\nLF only\n\ttab\f\n?t? end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    Locale locale(c.locale);
    ShellRun run;
    TempDir tmp;
    Variable tmpdir("TMPDIR", tmp.path().string());
    run.dir.write("INTRO", kIntro);
    // The pager is given its copy of INTRO as "$1"; a trailing # leaves that out.
    Variable pager("PAGER",
                   "echo \"$1\" > name; cat \"$1\" > paged; "
                   "stat -c '%a %A' \"$(dirname \"$1\")\" \"$1\" > modes #");
    run.console.clearScreen();  // as the program clears it before paging
    run.shell.runCommand("MORE<INTRO");
    EXPECT_EQ(run.dir.read("paged"), c.paged);
    EXPECT_EQ(run.handovers, (std::vector<std::string>{"suspend blank [INTRO]",
                                                       "resume [INTRO,modes,name,paged]"}));
    EXPECT_EQ(run.face.lastScreen(), screen({}));  // nothing to report
    // The copy is named INTRO, in a directory of its own in $TMPDIR that only the user
    // may enter, and both are gone once the pager has ended.
    const std::string name = run.dir.read("name");
    const std::string prefix = (tmp.path() / "ona-tariff.").string();
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    EXPECT_EQ(name.size(), prefix.size() + std::string("XXXXXX/INTRO\n").size()) << name;
    EXPECT_TRUE(name.ends_with("/INTRO\n")) << name;
    EXPECT_EQ(run.dir.read("modes"), "700 drwx------\n600 -rw-------\n");
    EXPECT_TRUE(tmp.files().empty());
  }
}

// The copy cannot be made at one step or another: the user is told which file and why,
// the pager does not run, and nothing is left in the temporary directory nor kept for a
// fatal signal to remove.
TEST(IntroSystemShell, ACopyThatCannotBeMadeIsReportedAndLeavesNothing) {
  using platform::FileCall;
  using platform::FileFault;
  // The in-memory files name their first temporary "baaaaa".
  const std::string prepared = "INTRO could not be prepared for the pager: ";
  const std::string copy = prepared + "/tmp/ona-tariff.baaaaa/INTRO:";
  struct Case {
    const char* what;
    FileFault fault;
    std::vector<std::string> shown;  // from row 2
  };
  const Case cases[] = {
      {"the directory",
       FileFault::once(FileCall::kCreateTemporaryDirectory, ENOSPC),
       {prepared + "/tmp/ona-tariff.XXXXXX: No space left", "on device"}},
      {"the directory kept for a fatal signal",
       FileFault::once(FileCall::kRemoveOnFatalSignal, EMFILE),
       {prepared + "/tmp/ona-tariff.baaaaa: Too many open", "files"}},
      {"the file", FileFault::once(FileCall::kCreate, EACCES), {copy, "Permission denied"}},
      {"the file kept for a fatal signal",
       FileFault::once(FileCall::kRemoveOnFatalSignal, ENAMETOOLONG, 2),
       {copy + " File", "name too long"}},
      {"the write",
       FileFault::once(FileCall::kWrite, ENOSPC),
       {copy + " No", "space left on device"}},
      {"the close", FileFault::once(FileCall::kClose, EIO), {copy, "Input/output error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Variable tmpdir("TMPDIR", std::nullopt);
    platform::MemoryFiles files;
    const MemoryDir dir(files);
    dir.write("INTRO", kIntro);
    platform::ScriptedFace face;
    platform::Console console{face};
    int handovers = 0;
    SystemShell system{
        console, {[&](bool) { ++handovers; }, [&] { ++handovers; }}, dir.path(), files};
    intro::IntroShell shell{system, files, dir.path()};
    files.fail(c.fault);
    console.clearScreen();
    shell.runCommand("MORE<INTRO");
    EXPECT_EQ(face.lastScreen(), screen(std::vector<std::string>{""} + c.shown));
    EXPECT_EQ(handovers, 0);
    EXPECT_TRUE(files.list("/tmp").empty());
    EXPECT_TRUE(files.removalsOnFatalSignal().empty());
  }
}

TEST(IntroSystemShell, PagerIsMoreUnlessPagerIsSetToSomething) {
  {
    Variable pager("PAGER", std::nullopt);
    EXPECT_EQ(platform::pagerCommand(), "more");
  }
  {
    Variable pager("PAGER", "");
    EXPECT_EQ(platform::pagerCommand(), "more");
  }
  Variable pager("PAGER", "less -R");
  EXPECT_EQ(platform::pagerCommand(), "less -R");
}

TEST(IntroSystemShell, IntroThatCannotBeReadIsReportedOnTheScreenWithoutRunningThePager) {
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory" : "missing");
    ShellRun run;
    if (directory) std::filesystem::create_directory(run.dir.path() / "INTRO");
    Variable pager("PAGER", "cat > paged");
    run.console.clearScreen();
    run.shell.runCommand("MORE<INTRO");
    EXPECT_EQ(run.face.lastScreen(), screen({"", directory ? "INTRO: Is a directory"
                                                           : "INTRO: No such file or directory"}));
    EXPECT_TRUE(run.handovers.empty());
    EXPECT_FALSE(run.dir.exists("paged"));
  }
}

TEST(IntroSystemShell, APagerThatFailsIsReportedOneStoppedByTheBreakKeyIsNot) {
  struct Case {
    std::string pager;
    std::vector<std::string> shown;  // from row 2
  };
  // A trailing # leaves out the copy of INTRO the pager is given as "$1".
  const Case cases[] = {
      {"false #", {"The pager \"false #\" ended with exit status 1."}},
      {"no-such-pager-here 2>/dev/null",
       {"The pager \"no-such-pager-here 2>/dev/null\" ended with exit status 127."}},
      {"kill -TERM $$ #", {"The pager \"kill -TERM $$ #\" was ended by signal 15."}},
      {"kill -INT $$ #", {}},
      {"kill -QUIT $$ #", {}},
      {"exit 130 #", {}},
      // A report longer than a row is broken between words.
      {"exit 4 # a pager command line long enough to take the report past the row's end",
       {"The pager \"exit 4 # a pager command line long enough to take the report past the",
        "row's end\" ended with exit status 4."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pager);
    ShellRun run;
    run.dir.write("INTRO", kIntro);
    Variable pager("PAGER", c.pager);
    run.console.clearScreen();
    run.shell.runCommand("MORE<INTRO");
    EXPECT_EQ(run.face.lastScreen(),
              c.shown.empty() ? screen({}) : screen(std::vector<std::string>{""} + c.shown));
    EXPECT_EQ(run.handovers.size(), 2u);
  }
}

// What the shell reports is the system's text in the locale's character set: a pager
// named in UTF-8 is shown by its characters in a UTF-8 locale, and in the C locale, where
// those bytes are no characters, as a '?' for each.
TEST(IntroSystemShell, AReportReadsTheSystemsTextInTheLocalesCharacterSet) {
  struct Case {
    const char* locale;
    std::string shown;
  };
  const Case cases[] = {
      {"C.UTF-8", "The pager \"false #café\" ended with exit status 1."},
      {"C", "The pager \"false #caf??\" ended with exit status 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    Locale locale(c.locale);
    ShellRun run;
    run.dir.write("INTRO", kIntro);
    Variable pager("PAGER", "false #café");
    run.console.clearScreen();
    run.shell.runCommand("MORE<INTRO");
    EXPECT_EQ(run.face.lastScreen(), screen({"", c.shown}));
  }
}

int interruptsSeen = 0;
void countInterrupt(int) { ++interruptsSeen; }

bool handlerIs(int sig, void (*handler)(int)) {
  struct sigaction current {};
  ::sigaction(sig, nullptr, &current);
  return current.sa_handler == handler;
}

// The break key reaches the whole terminal's process group; here the command sends the
// same signals to the program itself.
TEST(IntroSystemShell, BreakKeysWhileTheCommandRunsAreForTheCommandOnly) {
  struct sigaction counting {};
  counting.sa_handler = countInterrupt;
  sigemptyset(&counting.sa_mask);
  struct sigaction oldInterrupt {};
  struct sigaction oldQuit {};
  ::sigaction(SIGINT, &counting, &oldInterrupt);
  ::sigaction(SIGQUIT, &counting, &oldQuit);
  interruptsSeen = 0;

  ShellRun run;
  run.dir.write("INTRO", kIntro);
  Variable pager("PAGER", "kill -INT $PPID; kill -QUIT $PPID; sleep 0.2; cat > paged");
  run.shell.runCommand("MORE<INTRO");
  const bool paged = run.dir.exists("paged");
  const bool handlersBack = handlerIs(SIGINT, countInterrupt) && handlerIs(SIGQUIT, countInterrupt);
  ::sigaction(SIGINT, &oldInterrupt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);

  EXPECT_EQ(interruptsSeen, 0);
  EXPECT_TRUE(paged);
  EXPECT_TRUE(handlersBack);
}

// Reads one hexadecimal signal mask ("SigIgn:", "SigBlk:") from a /proc status copy.
unsigned long long maskOf(const std::string& status, const std::string& field) {
  std::istringstream lines(status);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(field.size()), nullptr, 16);
  }
  ADD_FAILURE() << field << " not found in:\n" << status;
  return ~0ULL;
}

TEST(IntroSystemShell, TheCommandStartsWithNoSignalIgnoredOrBlocked) {
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &usr1, &before);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction oldPipe {};
  ::sigaction(SIGPIPE, &ignore, &oldPipe);

  ShellRun run;
  run.dir.write("INTRO", kIntro);
  Variable pager("PAGER", "exec grep -h -E '^Sig(Ign|Blk):' /proc/self/status > masks #");
  run.shell.runCommand("MORE<INTRO");
  ::sigaction(SIGPIPE, &oldPipe, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

  const std::string masks = run.dir.read("masks");
  const unsigned long long ignored = maskOf(masks, "SigIgn:");
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE}) {
    EXPECT_EQ(ignored & (1ULL << (sig - 1)), 0u) << "signal " << sig << " ignored: " << masks;
  }
  EXPECT_EQ(maskOf(masks, "SigBlk:"), 0u);
}

TEST(IntroSystemShell, CopyToPrinterSendsIntroAsOneUtf8JobKeepingTheScreen) {
  Locale locale("C");  // the job is UTF-8 whatever the terminal shows
  ShellRun run;
  TempDir spool;
  run.dir.write("INTRO", kIntro);
  Variable printer("ONA_PRINTER", "cat > '" + (spool.path() / "job").string() + "'");
  run.console.moveCursor(6);
  run.console.writeLine("                         File  INTRO  sent to printer.");
  run.shell.runCommand("COPY INTRO PRN");
  EXPECT_EQ(spool.read("job"), "Line 1\r\n╔═╗ box\r\nlone CR\rLF only\n\ttab\f\r\nét\u0398 end");
  EXPECT_TRUE(run.handovers.empty());  // the notice stays on the screen meanwhile
  EXPECT_EQ(run.face.lastScreen(),
            screen({"", "", "", "", "", "                         File  INTRO  sent to printer."}));
}

TEST(IntroSystemShell, AFailedCopyIsShownUnderTheNoticeUntilAKeyIsPressed) {
  struct Case {
    bool introThere;
    std::string printer;
    std::vector<std::string> shown;  // from row 8
  };
  const Case cases[] = {
      {true,
       "echo jammed >&2; exit 3",
       {"   Printing failed: \"echo jammed >&2; exit 3\" exited with status 3: jammed"}},
      {false, "echo jammed >&2; exit 3", {"   INTRO: No such file or directory"}},
      // Broken between words, as the report's failures are.
      {true,
       "echo lp: Error - No default destination. >&2; exit 1",
       {"   Printing failed: \"echo lp: Error - No default destination. >&2; exit 1\"",
        "   exited with status 1: lp: Error - No default destination."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    ShellRun run;
    if (c.introThere) run.dir.write("INTRO", kIntro);
    Variable printer("ONA_PRINTER", c.printer);
    run.console.moveCursor(6);
    run.console.writeLine("                         File  INTRO  sent to printer.");
    run.face.keys("k");
    run.shell.runCommand("COPY INTRO PRN");
    std::vector<std::string> rows = {
        "", "", "", "", "", "                         File  INTRO  sent to printer.", ""};
    rows.insert(rows.end(), c.shown.begin(), c.shown.end());
    rows.resize(23);
    rows.push_back("             - - press any key to continue - -");
    EXPECT_EQ(run.face.screens(), std::vector<std::string>{screen(rows)});
    EXPECT_TRUE(run.face.scriptDone());  // the key is taken
    EXPECT_TRUE(run.handovers.empty());
  }
}

TEST(IntroSystemShell, AnyOtherCommandLineRunsWithShInTheDataDirectory) {
  ShellRun run;
  run.shell.runCommand("echo \"$0\" ran > other");
  EXPECT_EQ(run.dir.read("other"), "sh ran\n");
  // The terminal is cleared for a command only when the program's screen is blank.
  run.console.writeText("on the screen");
  run.shell.runCommand("echo again >> other");
  EXPECT_EQ(run.dir.read("other"), "sh ran\nagain\n");
  EXPECT_EQ(run.handovers, (std::vector<std::string>{"suspend blank []", "resume [other]",
                                                     "suspend [other]", "resume [other]"}));
  EXPECT_EQ(run.face.lastScreen(), screen({"on the screen"}));
}

}  // namespace
}  // namespace ona::testing
