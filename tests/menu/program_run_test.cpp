// Whole runs of the program on the scripted screen: start-up, title screen, main menu
// and quit.
#include <gtest/gtest.h>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

// Title and menu share one screen, which the tests compare whole. The valid choices are 1 to 6,
// and 6 quits.
const std::string kTitleAndMenu = screen({
    "(ver 1/14/91)",
    "         ╔═════════════════════════════════════════════════════════╗",
    "         ║                     Lakeshore Bell                      ║",
    "         ║                 ONA TARIFF REFERENCE                    ║",
    "         ║               ────────────────────────                  ║",
    "         ║                                                         ║",
    "         ║       1)  -  DISPLAY INTRO FILE                         ║",
    "         ║                                                         ║",
    "         ║       2)  -  TARIFF REFERENCES FOR A SPECIFIC SERVICE   ║",
    "         ║                                                         ║",
    "         ║       3)  -  TARIFF REFERENCES FOR A SPECIFIC STATE     ║",
    "         ║                                                         ║",
    "         ║       4)  -  REFERENCES FOR A SPECIFIC SERVICE          ║",
    "         ║               IN A SPECIFIC STATE                       ║",
    "         ║                                                         ║",
    "         ║       5)  -  REFERENCES FOR ALL STATES & ALL SERVICES   ║",
    "         ║                                                         ║",
    "         ║       6)  -  QUIT PROGRAM                               ║",
    "         ║                                                         ║",
    "         ║   CHOICE:  (select item #)                              ║",
    "         ║                                                         ║",
    "         ║                                                         ║",
    "         ╚═════════════════════════════════════════════════════════╝",
});

// The message stands alone on row 12. No key is awaited here, so the test finds this screen among
// the cleared ones.
const std::string kQuitScreen = screen({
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
    "                          -program terminates-",
});

TEST(ProgramRun, LoadsShowsTheMenuIgnoresInvalidKeysAndQuits) {
  ScriptedRun r;
  r.writeDefaultData();
  // 0 and 7 lie just outside the valid choices on either side; x and the blank are no digits at
  // all.
  r.face.keys("x0 7");
  r.face.key(platform::ScriptedFace::scanKey(59));  // F1
  r.face.key(platform::ScriptedFace::scanKey(72));  // Up
  // Without this last key the menu would go on waiting and the run would end in ScriptExhausted.
  r.face.keys("6");
  const auto result = r.run();

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.message, "");
  const auto cleared = r.face.clearedScreens();
  // These are the screens as they stood when the program cleared them, in order: loading notice,
  // menu, quit message. The loading notice waits for no key, so it can be checked only here.
  ASSERT_EQ(cleared.size(), 3u);
  EXPECT_EQ(cleared[0], screen({"", "", "", "", "", "", "", "", "",
                                "                         LOADING DATA FROM FILES",
                                "                         MASTER.TR and MASTER.SVC"}));
  EXPECT_EQ(cleared[1], kTitleAndMenu);
  EXPECT_EQ(cleared[2], kQuitScreen);
  // Every invalid key leaves the menu exactly as it was.
  const auto screens = r.face.screens();
  // One screen is recorded for each key taken: four typed characters, F1, Up and the final 6 make
  // seven.
  ASSERT_EQ(screens.size(), 7u);
  for (const auto& s : screens) EXPECT_EQ(s, kTitleAndMenu);
  EXPECT_EQ(r.face.sounds(), std::vector<std::string>{"pause 1"});
  // The quit message is itself cleared before the program ends, leaving a blank screen.
  EXPECT_EQ(r.face.lastScreen(), screen({}));
}

TEST(ProgramRun, TakesAKeyTypedAheadAsSoonAsTheMenuIsDrawn) {
  ScriptedRun r;
  r.writeDefaultData();
  // The key is there before the program starts, yet the menu must still be drawn once before 6 is
  // taken. A start-up that threw away waiting keys would leave the script without one.
  r.face.typeAhead("6");
  EXPECT_EQ(r.run().status, 0);
  EXPECT_EQ(r.face.screens(), std::vector<std::string>{kTitleAndMenu});
}

TEST(ProgramRun, ScriptThatRunsOutFailsClearly) {
  ScriptedRun r;
  r.writeDefaultData();
  try {
    // With no keys scripted, the first wait at the menu must throw. A normal return reaches FAIL,
    // and an exception of another type passes the handler and fails the test too.
    r.run();
    FAIL() << "the run ended without keys";
  } catch (const platform::ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("waits for a key"), std::string::npos);
    // The message must also carry the title from the screen, so a failed script shows where the
    // program was waiting.
    EXPECT_NE(std::string(e.what()).find("ONA TARIFF REFERENCE"), std::string::npos);
  }
}

}  // namespace
}  // namespace ona::testing
