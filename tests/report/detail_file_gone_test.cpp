// DETAIL.TR read at start-up, then gone or unreadable by the time a menu item's report
// reads it: every report tells the user why and takes them back to the main menu, with
// nothing printed and an earlier REPORT.OUT left as it was.
#include <gtest/gtest.h>

#include <cerrno>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

// When a report opens DETAIL.TR for its pass.
enum class Opens {
  kBeforeTheOutputMenu,       // the service report: as soon as the code is typed
  kOnceTheOutputIsChosen,     // before it opens the destination
  kAfterTheHeadingIsWritten,  // the all-states report: its destination opened
};

// A menu item as far as its report reading DETAIL.TR.
struct Item {
  const char* key;
  std::vector<std::string> typed;  // the lines its dialogs ask for
  Opens opens;
  // Where the notice stands among the screens cleared: when the file cannot be opened,
  // and when a read of it fails in the report's pass, after the destination is opened.
  std::size_t noticeWhenOpenFails, noticeWhenReadFails;
  std::vector<std::string> fileNoticePause;  // the service-in-state report's alone
};

const Item kItems[] = {
    {"2", {"1010"}, Opens::kBeforeTheOutputMenu, 3, 5, {}},
    {"3", {"NY"}, Opens::kOnceTheOutputIsChosen, 4, 5, {}},
    {"4", {"NY", "1010"}, Opens::kOnceTheOutputIsChosen, 5, 6, {"pause 1.5"}},
    {"5", {}, Opens::kAfterTheHeadingIsWritten, 4, 4, {}},
};

enum class Fault { kRemoved, kADirectory, kAReadFailsInThePass };

// The printer and the file, each with REPORT.OUT there before or not.
const std::pair<const char*, bool> kChoices[] = {
    {"2", false}, {"2", true}, {"3", false}, {"3", true}};

std::string noticeScreen(const std::string& firstLine) {
  return screen({"", "", "", "", "", "", "", "", "", firstLine, "",
                 "                  -  -  - RETURNING TO MENU -  -  -"});
}

TEST(DetailFileGone, EveryReportTellsWhyAndReturnsToTheMenuHavingWrittenNothing) {
  struct Case {
    const char* what;
    Fault fault;
    std::string notice;
  };
  const Case cases[] = {
      {"removed", Fault::kRemoved,
       noticeScreen("       CANNOT OPEN DETAIL.TR: No such file or directory")},
      {"replaced by a directory", Fault::kADirectory,
       noticeScreen("       CANNOT OPEN DETAIL.TR: Is a directory")},
      {"a read failing in the pass", Fault::kAReadFailsInThePass,
       noticeScreen("       CANNOT READ DETAIL.TR: Input/output error")},
  };
  std::vector<std::string> detail = {headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
                                     "AREA NY New York"};
  for (int i = 0; i < 40; ++i) detail.push_back("TREF 1010 001 002");

  for (const Item& item : kItems) {
    for (const Case& c : cases) {
      const bool failsAtTheOpen = c.fault != Fault::kAReadFailsInThePass;
      const bool beforeTheMenu = item.opens == Opens::kBeforeTheOutputMenu;
      // Opened before the output menu, a file that cannot be opened ends the item there.
      const bool choosing = !(beforeTheMenu && failsAtTheOpen);
      for (const auto& [choice, earlier] : kChoices) {
        if (!choosing && std::string(choice) == "3") continue;
        SCOPED_TRACE(std::string("item ") + item.key + ", DETAIL.TR " + c.what +
                     (choosing ? std::string(", choice ") + choice : "") +
                     (earlier ? ", an earlier REPORT.OUT" : ""));
        ScriptedRun r;
        r.writeDefaultData();
        r.dir.writeLines("DETAIL.TR", detail);
        if (earlier) r.dir.write("REPORT.OUT", "an earlier report");

        // The file changes while the user is at the last question before the report
        // reads it.
        const auto fault = [&] {
          if (c.fault == Fault::kAReadFailsInThePass) {
            // The report's first read takes the whole file; the one that finds its end
            // fails.
            r.memory.fail(
                platform::FileFault::once(platform::FileCall::kRead, EIO, 2).on("DETAIL.TR"));
            return;
          }
          r.dir.remove("DETAIL.TR");
          if (c.fault == Fault::kADirectory) r.dir.makeDirectory("DETAIL.TR");
        };
        r.face.keys(item.key);
        for (std::size_t i = 0; i < item.typed.size(); ++i) {
          if (beforeTheMenu && i + 1 == item.typed.size()) r.face.then(fault);
          r.face.line(item.typed[i]);
        }
        if (!beforeTheMenu) r.face.then(fault);
        if (choosing) r.face.keys(choice);
        r.face.keys("6");
        EXPECT_EQ(r.run().status, 0);

        // The notice, then the main menu again; 6 quits from it.
        const auto cleared = r.face.clearedScreens();
        const std::size_t at = failsAtTheOpen ? item.noticeWhenOpenFails : item.noticeWhenReadFails;
        ASSERT_EQ(cleared.size(), at + 3);
        EXPECT_EQ(cleared[at], c.notice);
        EXPECT_EQ(cleared[at + 1], cleared[1]);
        const bool destinationOpened =
            !failsAtTheOpen || item.opens == Opens::kAfterTheHeadingIsWritten;
        std::vector<std::string> sounds = {"pause 4", "pause 1"};
        if (destinationOpened && std::string(choice) == "3") {
          sounds.insert(sounds.begin(), item.fileNoticePause.begin(), item.fileNoticePause.end());
        }
        EXPECT_EQ(r.face.sounds(), sounds);

        // Nothing printed, not even the heading already written; no REPORT.OUT made, an
        // earlier one left as it was, and no temporary file left.
        EXPECT_TRUE(r.printer.jobs().empty());
        EXPECT_EQ(r.printer.pending(), "");
        std::vector<std::string> files = {"MASTER.SVC", "MASTER.TR"};
        if (c.fault != Fault::kRemoved) files.insert(files.begin(), "DETAIL.TR");
        if (earlier) {
          EXPECT_EQ(r.dir.read("REPORT.OUT"), "an earlier report");
          files.push_back("REPORT.OUT");
        }
        EXPECT_EQ(r.dir.files(), files);
      }
    }
  }
}

}  // namespace
}  // namespace ona::testing
