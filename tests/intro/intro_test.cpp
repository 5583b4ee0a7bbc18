// Menu item 1 on the scripted screen: the question, the screen and printer branches, the
// command lines handed to the shell, the common end and the way back to the menu.
#include <gtest/gtest.h>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

using platform::ScriptedFace;

// The shell stand-in that also notes what the user saw while each command ran, and
// whether a key was still waiting then (a key there would reach the pager).
class WatchingShell : public platform::RecordingShell {
 public:
  WatchingShell(const ScriptedFace& face, platform::Console& console)
      : face_(face), console_(console) {}
  void runCommand(const std::string& commandLine) override {
    RecordingShell::runCommand(commandLine);
    screensAtCommand.push_back(face_.lastScreen());
    keyWaitingAtCommand.push_back(console_.keyWaiting());
  }
  std::vector<std::string> screensAtCommand;
  std::vector<bool> keyWaitingAtCommand;

 private:
  const ScriptedFace& face_;
  platform::Console& console_;
};

struct IntroRun {
  ScriptedRun r;
  WatchingShell shell{r.face, r.console};
  platform::Platform platform{r.console, r.printer, shell, r.files, r.dir.path()};

  IntroRun() { r.writeDefaultData(); }
  menu::ProgramResult run() { return menu::runProgram(platform); }
};

const std::string kQuestion = screen({
    "",
    "",
    "",
    "   The  `INTRO'  file is several pages long, and will be displayed",
    "   on the monitor one screen at a time.  You advance to the next",
    "   screen by pressing any key when prompted.",
    "",
    "   If you would rather have it printed on a printer attached to",
    "   the PC, turn on the printer now and enter `P' ; any other",
    "   character continues with displaying INTRO on the screen: ?",
});

const std::string kControlBreak = screen({
    "",
    "",
    "",
    "",
    "   To interrupt listing of the INTRO file, press CONTROL BREAK",
    "   and you will be returned to the program main menu.",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "             - - press any key to continue - -",
});

const std::string kPrinterNotice = screen({
    "",
    "",
    "",
    "",
    "",
    "                         File  INTRO  sent to printer.",
});

// The prompt is written on row 25 from column 20; its line end there scrolls the screen
// up one row, so the user sees it on row 24 with an empty row 25 below.
const std::string kReturnPrompt = [] {
  std::vector<std::string> rows(23, "");
  rows.push_back(std::string(19, ' ') + " -- press any key to return to the menu --");
  return screen(rows);
}();

// Menu item 1 and the answer typed at the question.
void startIntro(IntroRun& run, const std::string& answer) {
  run.r.face.keys("1");
  run.r.face.line(answer);
}

TEST(IntroDisplay, ScreenBranchPagesIntroAfterTheBreakNoticeAndReturnsToTheMenu) {
  IntroRun run;
  startIntro(run, "");
  run.r.face.keys("x");  // at "- - press any key to continue - -"
  run.r.face.keys("y");  // at the return prompt
  run.r.face.keys("6");
  EXPECT_EQ(run.run().status, 0);

  EXPECT_EQ(run.shell.commands(), std::vector<std::string>{"MORE<INTRO"});
  // The pager writes on a cleared screen, and the key that started it is not left for it.
  EXPECT_EQ(run.shell.screensAtCommand, std::vector<std::string>{screen({})});
  EXPECT_EQ(run.shell.keyWaitingAtCommand, std::vector<bool>{false});
  const auto screens = run.r.face.screens();
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[1], kQuestion);
  EXPECT_EQ(screens[2], kControlBreak);
  EXPECT_EQ(screens[3], kReturnPrompt);
  EXPECT_EQ(screens[4], screens[0]);  // the title screen and main menu again
  EXPECT_TRUE(run.r.face.scriptDone());
  EXPECT_TRUE(run.r.printer.jobs().empty());  // the shell prints INTRO, not the program
  EXPECT_EQ(run.r.face.sounds(), std::vector<std::string>{"pause 1"});  // the quit only
}

TEST(IntroDisplay, PrinterBranchCopiesIntroWithTheNoticeShownAndReturnsToTheMenu) {
  IntroRun run;
  startIntro(run, "P");
  run.r.face.keys("y");
  run.r.face.keys("6");
  EXPECT_EQ(run.run().status, 0);

  EXPECT_EQ(run.shell.commands(), std::vector<std::string>{"COPY INTRO PRN"});
  EXPECT_EQ(run.shell.screensAtCommand, std::vector<std::string>{kPrinterNotice});
  const auto screens = run.r.face.screens();
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[1], kQuestion);
  EXPECT_EQ(screens[2], kReturnPrompt);  // the notice is cleared before the prompt
  EXPECT_EQ(screens[3], screens[0]);
  // What the user saw cleared away: the loading message, the menu, the question with its
  // answer, the notice, the return prompt, the menu and the farewell at the quit.
  const auto cleared = run.r.face.clearedScreens();
  ASSERT_EQ(cleared.size(), 7u);
  EXPECT_EQ(cleared[2], kQuestion.substr(0, kQuestion.find("?\n") + 1) + " P" +
                            kQuestion.substr(kQuestion.find("?\n") + 1));
  EXPECT_EQ(cleared[3], kPrinterNotice);
  EXPECT_EQ(cleared[4], kReturnPrompt);
  EXPECT_TRUE(run.r.face.scriptDone());
  EXPECT_TRUE(run.r.printer.jobs().empty());
}

TEST(IntroDisplay, OnlyTheFirstItemPUpperCasedChoosesThePrinter) {
  struct Case {
    std::string typed;
    bool printer;
  };
  const Case cases[] = {
      {"P", true},     {"p", true},   {"   P", true},   {"P,more", true},
      {"\"p\"", true}, {"P ", false}, {"PRINT", false}, {"", false},
      {"x", false},    {",P", false}, {"\tp", true},    {"1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("typed: [" + c.typed + "]");
    IntroRun run;
    startIntro(run, c.typed);
    if (!c.printer) run.r.face.keys(" ");  // at "- - press any key to continue - -"
    run.r.face.keys("y");
    run.r.face.keys("6");
    EXPECT_EQ(run.run().status, 0);
    EXPECT_EQ(run.shell.commands(),
              std::vector<std::string>{c.printer ? "COPY INTRO PRN" : "MORE<INTRO"});
    const auto screens = run.r.face.screens();
    ASSERT_EQ(screens.size(), c.printer ? 4u : 5u);
    EXPECT_EQ(screens[2], c.printer ? kReturnPrompt : kControlBreak);
    EXPECT_TRUE(run.r.face.scriptDone());
  }
}

TEST(IntroDisplay, AKeyPressedWhileTheCommandRanDoesNotAnswerTheReturnPrompt) {
  for (const bool printer : {false, true}) {
    SCOPED_TRACE(printer ? "printer" : "screen");
    IntroRun run;
    startIntro(run, printer ? "P" : "");
    if (!printer) run.r.face.keys("x");
    run.r.face.typeAhead("z");  // waiting when the command has ended
    run.r.face.keys("y");       // answers the return prompt
    run.r.face.keys("6");
    EXPECT_EQ(run.run().status, 0);
    const auto screens = run.r.face.screens();
    // Had "z" answered the prompt, "y" would have met the menu and shown it once more.
    ASSERT_EQ(screens.size(), printer ? 4u : 5u);
    EXPECT_EQ(screens[screens.size() - 2], kReturnPrompt);
    EXPECT_EQ(screens.back(), screens[0]);
    EXPECT_TRUE(run.r.face.scriptDone());
  }
}

TEST(IntroDisplay, AnyKeyAtTheReturnPromptLeadsToTheMenuNeverToTheQuit) {
  const platform::KeyText keys[] = {"q", "Q", "6", "\r", ScriptedFace::scanKey(59)};
  for (const auto& key : keys) {
    SCOPED_TRACE("key code " + std::to_string(static_cast<unsigned char>(key.back())));
    IntroRun run;
    startIntro(run, "P");
    run.r.face.key(key);
    run.r.face.keys("6");
    EXPECT_EQ(run.run().status, 0);
    const auto screens = run.r.face.screens();
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[2], kReturnPrompt);
    EXPECT_EQ(screens[3], screens[0]);
    EXPECT_TRUE(run.r.face.scriptDone());
  }
}

TEST(IntroDisplay, ACursorKeyStartsTheListingAndIsNotPassedOn) {
  IntroRun run;
  startIntro(run, "");
  run.r.face.key(ScriptedFace::scanKey(80));  // Down: two characters, taken as one key
  run.r.face.keys("y");
  run.r.face.keys("6");
  EXPECT_EQ(run.run().status, 0);
  EXPECT_EQ(run.shell.commands(), std::vector<std::string>{"MORE<INTRO"});
  EXPECT_EQ(run.shell.keyWaitingAtCommand, std::vector<bool>{false});
  const auto screens = run.r.face.screens();
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[3], kReturnPrompt);
  EXPECT_TRUE(run.r.face.scriptDone());
}

}  // namespace
}  // namespace ona::testing
