// Data files no one should write, and report files the program cannot replace: each
// gives its defined result or a clear message, never a crash, a hang or a lost report.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scripted_run.h"

namespace ona::testing {
namespace {

std::string everyByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Runs menu item 5 to the file, then quits; gives the run's status.
int allStatesToFile(ScriptedRun& r) {
  r.face.keys("5");
  r.face.keys("3");
  r.face.keys(" ");
  r.face.keys("6");
  return r.run().status;
}

TEST(HostileFiles, DataFilesOfAnyBytesLoadOrFailClearly) {
  struct Case {
    std::string name;
    std::string file;
    std::string bytes;
    int status;  // 0: the menu comes and "6" quits
  };
  const std::string nul("NY:001 a\0b\r\n", 12);
  const std::string nineGood = crlf(std::vector<std::string>(9, "NY:001 a"));
  const std::string hugeLine = "NY:001 " + std::string(100000, 'x') + "\r\n";
  std::string manyLines;
  for (int i = 0; i < 100000; ++i) manyLines += "NY:" + std::to_string(i % 1000) + " name\r\n";
  const std::vector<Case> cases = {
      {"NUL bytes in a tariff line", "MASTER.TR", nul, 0},
      {"every byte after nine good lines", "MASTER.TR", nineGood + everyByte(), 0},
      {"every byte in the service master", "MASTER.SVC", everyByte(), 1},
      {"every byte after the header", "DETAIL.TR", "COMP\r\n" + everyByte(), 0},
      {"no final line end", "DETAIL.TR", "COMP\r\nAREA NY New York\r\nTREF 1010 001", 0},
      {"a 100,000-character line is read as many", "MASTER.TR", nineGood + hugeLine, 0},
      {"its pieces among the first nine lines fail the check", "MASTER.TR", hugeLine, 1},
      {"100,000 lines", "MASTER.TR", manyLines, 0},
      {"header of NUL bytes", "DETAIL.TR", std::string(10, '\0'), 1},
  };
  for (const auto& c : cases) {
    ScriptedRun r;
    r.writeDefaultData();
    r.dir.write(c.file, c.bytes);
    if (c.status == 0) r.face.keys("6");
    EXPECT_EQ(r.run().status, c.status) << c.name;
  }
}

TEST(HostileFiles, ReportsOverOddDetailFilesFinish) {
  struct Case {
    std::string name;
    std::string detail;
  };
  std::string million = "COMP\r\n";
  million.reserve(16'000'000);
  for (int i = 0; i < 1'000'000; ++i) {
    million += i % 1000 == 0 ? "AREA NY New York\r\n" : "TREF 1010 001 9X9\r\n";
  }
  const std::vector<Case> cases = {
      {"every byte", "COMP\r\n" + everyByte() + "\r\nAREA NY x\r\n" + everyByte()},
      {"duplicate and missing codes",
       crlf({"COMP", "AREA NY New York", "TREF 1010 001 001 001 001", "TREF 9999 777",
             "AREA NY New York", "AREA ZZ Nowhere", "TREF 1010 001", "TREF 1010 002"})},
      {"a million lines", million},
  };
  for (const auto& c : cases) {
    ScriptedRun r;
    r.writeDefaultData();
    r.dir.write("DETAIL.TR", c.detail);
    EXPECT_EQ(allStatesToFile(r), 0) << c.name;
    EXPECT_TRUE(r.dir.exists("REPORT.OUT")) << c.name;
  }
}

TEST(HostileFiles, ReportOutThatCannotBeReplacedStaysAsItWas) {
  // On disk and in memory alike; in memory the user is an ordinary one.
  for (const DataFiles where : {DataFiles::kOnDisk, DataFiles::kInMemory}) {
    SCOPED_TRACE(where == DataFiles::kOnDisk ? "on disk" : "in memory");
    // A symbolic link stays a link; the file it points to gets the new report.
    {
      ScriptedRun r(where);
      r.writeDefaultData();
      r.dir.write("target", "earlier");
      r.dir.makeLink("REPORT.OUT", r.dir.path() / "target");
      EXPECT_EQ(allStatesToFile(r), 0);
      EXPECT_TRUE(r.dir.isLink("REPORT.OUT"));
      EXPECT_NE(r.dir.read("target").find("REFERENCES FOR ALL STATES"), std::string::npos);
    }
    // A directory in its place: the report is not written, the directory is left alone.
    {
      ScriptedRun r(where);
      r.writeDefaultData();
      r.dir.makeDirectory("REPORT.OUT");
      EXPECT_EQ(allStatesToFile(r), 0);
      EXPECT_TRUE(r.dir.isDirectory("REPORT.OUT"));
      EXPECT_EQ(r.dir.files(),
                (std::vector<std::string>{"DETAIL.TR", "MASTER.SVC", "MASTER.TR", "REPORT.OUT"}));
    }
    // A read-only REPORT.OUT is kept unless the user may write it all the same (root may).
    for (const bool superuser : {false, true}) {
      if (where == DataFiles::kOnDisk && superuser != (::geteuid() == 0)) continue;
      ScriptedRun r(where);
      r.memory.setSuperuser(superuser);
      r.writeDefaultData();
      r.dir.write("REPORT.OUT", "earlier");
      r.dir.setPermissions("REPORT.OUT", 0444);
      EXPECT_EQ(allStatesToFile(r), 0);
      if (superuser) {
        EXPECT_NE(r.dir.read("REPORT.OUT"), "earlier");
      } else {
        EXPECT_EQ(r.dir.read("REPORT.OUT"), "earlier");
      }
    }
  }
}

}  // namespace
}  // namespace ona::testing
