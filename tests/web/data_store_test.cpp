// The web view's data store on files held in memory: what it looks at and reads goes
// through the Files it is given, a change of the bytes alone is a new release, and a
// release that cannot be used is named by the finding that stops the program.
#include <gtest/gtest.h>

#include "support/memory_files.h"
#include "web/web_fixtures.h"

namespace ona::testing {
namespace {

using platform::FileCall;

std::string page(web::DataStore& store, const std::string& target) {
  return web::respond(*store.current(), "GET", target).body;
}

TEST(DataStore, LooksAndReadsThroughItsFiles) {
  ScriptedRun r;
  writeDataSet(r.dir, DataSet::kDamaged);
  web::DataStore store(r.files, r.dir.path());
  const auto first = store.current();
  EXPECT_EQ(first->generation, 1u);
  EXPECT_NE(page(store, "/").find("09/30/91"), std::string::npos);

  // Unchanged files: the same view, the files looked at but not read again.
  const int opens = r.memory.calls(FileCall::kOpen);
  const int looks = r.memory.calls(FileCall::kPathStatus);
  EXPECT_EQ(store.current(), first);
  EXPECT_EQ(r.memory.calls(FileCall::kOpen), opens);
  EXPECT_EQ(r.memory.calls(FileCall::kPathStatus), looks + 4);

  // The same file, of the same size, with other bytes: only its times tell.
  std::string detail = r.dir.read("DETAIL.TR");
  detail.replace(detail.find("09/30/91"), 8, "10/31/91");
  r.dir.write("DETAIL.TR", detail);
  const auto second = store.current();
  EXPECT_EQ(second->generation, 2u);
  EXPECT_NE(page(store, "/").find("10/31/91"), std::string::npos);

  // A release that fails at start-up keeps the last good one, with the notice naming
  // the finding that stops the program: not the error that comes before it in MASTER.TR
  // (a Ctrl-Z), which the program starts with.
  r.dir.write("MASTER.TR", r.dir.read("MASTER.TR") + "\x1a" + "CT:002 More\r\n");
  r.dir.write("DETAIL.TR", "AREA PA Pennsylvania\r\n");
  const std::string notice = page(store, "/");
  EXPECT_NE(
      notice.find(
          "cannot be used, so these pages show the data as it was before. "
          "DETAIL.TR:1:1: error: line 1 begins with &quot;AREA&quot;, not &quot;COMP&quot;: the "
          "program will not start</p>"),
      std::string::npos)
      << notice;
  EXPECT_NE(notice.find("10/31/91"), std::string::npos);

  // Mended: the notice goes.
  r.dir.write("DETAIL.TR", detail);
  r.dir.write("MASTER.TR", r.dir.read("MASTER.TR").substr(0, r.dir.read("MASTER.TR").find('\x1a')));
  EXPECT_EQ(page(store, "/").find("class=\"notice\""), std::string::npos);
  EXPECT_EQ(store.current()->generation, 4u);
}

}  // namespace
}  // namespace ona::testing
