// REPORT.OUT when the file system fails it: at the temporary file's creation, at a write
// (a full disk), at fsync, at close and at the rename into place. Each time the earlier
// REPORT.OUT stays as it was, no temporary file is left behind (nor one a fatal signal
// would still remove), and the screen names the failure under the report's notice (for
// the all-states report, in place of its completion line).
#include <gtest/gtest.h>

#include <cerrno>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

using platform::FileCall;
using platform::FileFault;

const std::string kEndPrompt =
    "      -press Q to quit program, any other key to return to the main menu-";
const std::string kServiceNotice = "                 Output Is Sent to File Named  `REPORT.OUT'";
const std::string kAllStatesNotice =
    "            Output Is Being Written to File Named  `REPORT.OUT'";
const std::string kEarlier = "an earlier report\r\n";

// Menu item 2 for service 1010 to the file: a report of a few hundred bytes, written
// out in one piece when it is complete.
void serviceReport(ScriptedRun& r) {
  r.face.keys("2");
  r.face.line("1010");
  r.face.keys("3");
}

// Menu item 5 to the file over 50 states of 100 references each: a report of several
// pieces, the first written out long before the report ends.
void allStatesReport(ScriptedRun& r) {
  std::vector<std::string> detail = {
      headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91")};
  for (int state = 0; state < 50; ++state) {
    detail.push_back("AREA NY New York");
    for (int ref = 0; ref < 100; ++ref) detail.push_back("TREF 1010 001 002");
  }
  r.dir.writeLines("DETAIL.TR", detail);
  r.face.keys("5");
  r.face.keys("3");
}

TEST(ReportOutFailures, TheEarlierReportStaysAndTheScreenNamesTheFailure) {
  struct Case {
    std::string name;
    void (*report)(ScriptedRun&);
    FileFault fault;
    std::string screen;  // at the end-of-report prompt
  };
  const auto failed = [](const std::string& notice, const std::string& line15,
                         const std::string& line16) {
    return rowsAt({{10, notice}, {15, line15}, {16, line16}, {23, kEndPrompt}});
  };
  const std::vector<Case> cases = {
      {"the temporary file cannot be made", serviceReport,
       FileFault::once(FileCall::kCreate, ENOSPC),
       failed(kServiceNotice,
              "   REPORT.OUT was not written: No space left on device; an earlier REPORT.OUT is",
              "   left as it was.")},
      {"the disk is full at the write", serviceReport, FileFault::once(FileCall::kWrite, ENOSPC),
       failed(kServiceNotice,
              "   REPORT.OUT was not written: No space left on device; an earlier REPORT.OUT is",
              "   left as it was.")},
      // The failure stands where the completion line would, over the last progress line.
      {"the disk fills while the report is written", allStatesReport,
       FileFault::from(FileCall::kWrite, ENOSPC, 2),
       rowsAt({{10, kAllStatesNotice},
               {13,
                "   REPORT.OUT was not written: No space left on device; an earlier REPORT.OUT is"},
               {14, "   left as it was."},
               {23, kEndPrompt}})},
      {"fsync fails", serviceReport, FileFault::once(FileCall::kSync, EIO),
       failed(kServiceNotice,
              "   REPORT.OUT was not written: Input/output error; an earlier REPORT.OUT is left",
              "   as it was.")},
      {"close fails", serviceReport, FileFault::once(FileCall::kClose, EDQUOT),
       failed(kServiceNotice,
              "   REPORT.OUT was not written: Disk quota exceeded; an earlier REPORT.OUT is",
              "   left as it was.")},
      {"the rename fails", serviceReport, FileFault::once(FileCall::kRename, EROFS),
       failed(kServiceNotice,
              "   REPORT.OUT was not written: Read-only file system; an earlier REPORT.OUT is",
              "   left as it was.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun r;
    r.writeDefaultData();
    r.dir.write("REPORT.OUT", kEarlier);
    c.report(r);
    r.face.keys("q");
    r.memory.fail(c.fault);
    // A temporary without a name that cannot be made is tried with one: here both fail.
    if (c.fault.call == FileCall::kCreate) {
      r.memory.fail(FileFault::once(FileCall::kCreateUnnamed, c.fault.error));
    }
    EXPECT_EQ(r.run().status, 0);
    EXPECT_GT(r.memory.calls(c.fault.call), 0);
    EXPECT_EQ(r.face.screens().back(), c.screen);
    EXPECT_EQ(r.dir.read("REPORT.OUT"), kEarlier);
    EXPECT_EQ(r.dir.files(),
              (std::vector<std::string>{"DETAIL.TR", "MASTER.SVC", "MASTER.TR", "REPORT.OUT"}));
    EXPECT_TRUE(r.memory.removalsOnFatalSignal().empty());
  }
}

}  // namespace
}  // namespace ona::testing
