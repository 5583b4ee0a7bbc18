// A test's key script must be used up: keys the program never read mean the behaviour
// they were to drive was never reached, so the test fails, naming the keys and showing
// the screen the program ended on.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

using platform::KeyText;
using platform::ScriptedFace;

const std::string kAdvice = " (a test that means to leave them says face.allowUnusedKeys())";

TEST(UnusedKeys, EveryKeyAndActionLeftIsNamedWithTheLastScreenWaitedAt) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedFace face;
        platform::Console console(face);
        face.keys("12");
        face.line("x");
        face.key(ScriptedFace::scanKey(59));
        face.key(ScriptedFace::scanKey(72));
        face.key("\x01");
        face.typeAhead(KeyText(1, platform::kEscapeKey));
        face.then([] {});
        console.writeText("MENU");
        EXPECT_EQ(platform::waitForKey(console), "1");
        console.writeText(" gone before the next wait");
      },
      "the program did not read all of its script; left unread: '2', 'x', Enter, F1, scan code "
      "72, '\\x01', Esc (typed ahead), an action (then)" +
          kAdvice + "; the last screen:\n" + screen({"MENU"}));
}

TEST(UnusedKeys, ARunShowsTheScreenItEndedOnUnlessTheTestMeansToLeaveKeys) {
  const std::string fatal =
      screen({"", "", "", "", " The first few lines of input file `MASTER.TR' has failed a nominal",
              " test for adherence to correct format; please correct.", "",
              "                   PROGRAM TERMINATES"});
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedRun r;
        r.writeDefaultData();
        r.dir.write("MASTER.TR", "bad\r\n");
        r.face.keys("6");
        EXPECT_EQ(r.run().status, 1);
      },
      "left unread: '6'" + kAdvice + "; the last screen:\n" + fatal);

  ScriptedRun r;
  r.writeDefaultData();
  r.dir.write("MASTER.TR", "bad\r\n");
  r.face.keys("6");
  r.face.allowUnusedKeys();  // nothing reported
  EXPECT_EQ(r.run().status, 1);
}

}  // namespace
}  // namespace ona::testing
