// The web view's data store: requests never look at the files; a change is read only
// once every file has settled, or at once when the data directory's link leads to
// another directory; a release that cannot be used (damaged, a file gone, one that is
// not a regular file, one larger than the data can be) leaves the one served, with a
// notice that says so; a FIFO or a link to /dev/zero holds nothing up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "exports/failure.h"
#include "support/memory_files.h"
#include "web/release_read.h"
#include "web/web_fixtures.h"

namespace ona::testing {
namespace {

using platform::FileCall;
using std::chrono::milliseconds;
using Clock = web::DataStore::Clock;

// Looked at only when the test says; a change read once it has stood for 2 s.
constexpr web::DataStore::Watch kSettling{milliseconds(250), std::chrono::seconds(2), false};

std::string page(const web::View& view, const std::string& target) {
  web::Response response = web::respond(view, "GET", target);
  return response.write ? bodyAsSent(std::move(response.write)) : response.body;
}
std::string page(web::DataStore& store, const std::string& target) {
  return page(*store.current(), target);
}

// A release whose every name holds its marker: the company header (DETAIL.TR), the
// service's product name (MASTER.SVC), the tariff's name (MASTER.TR) and INTRO.
std::map<std::string, std::string> release(const std::string& marker, const std::string& date) {
  return {
      {"MASTER.TR", crlf({"NY:001 " + marker + " Tariff Sec. 1"})},
      {"MASTER.SVC",
       crlf({serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", marker + " Basic")})},
      {"DETAIL.TR", crlf({headerLine(marker + " Holdings", " Lakeshore Bell", date),
                          "AREA NY New York", "TREF 1010 001"})},
      {"INTRO", crlf({"About " + marker})},
  };
}
void writeRelease(const DataDir& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) dir.write(name, bytes);
}

// Which markers a page holds.
std::string markersIn(const std::string& body) {
  std::string found;
  for (const char* marker : {"ALPHA", "BRAVO"}) {
    if (body.find(marker) != std::string::npos)
      found += found.empty() ? marker : std::string(" ") + marker;
  }
  return found;
}

TEST(DataStore, RequestsLookAtNoFileAndALookReadsOnlyWhatChanged) {
  ScriptedRun r;
  writeDataSet(r.dir, DataSet::kDamaged);
  web::DataStore store(r.files, r.dir.path(), kManual);
  const auto first = store.current();
  EXPECT_EQ(first->generation, 1u);
  EXPECT_NE(page(store, "/").find("09/30/91"), std::string::npos);

  // Pages are made without a look at the files, even after they have changed.
  const int opens = r.memory.calls(FileCall::kOpen);
  const int looks = r.memory.calls(FileCall::kPathStatus);
  std::string detail = r.dir.read("DETAIL.TR");
  detail.replace(detail.find("09/30/91"), 8, "10/31/91");
  r.dir.write("DETAIL.TR", detail);  // the same size, other bytes: only its times tell
  EXPECT_NE(page(store, "/").find("09/30/91"), std::string::npos);
  EXPECT_EQ(r.memory.calls(FileCall::kPathStatus), looks);
  EXPECT_EQ(r.memory.calls(FileCall::kOpen), opens);

  EXPECT_TRUE(store.look(Clock::now()));
  EXPECT_EQ(store.current()->generation, 2u);
  EXPECT_NE(page(store, "/").find("10/31/91"), std::string::npos);
  // A page begun on the first view goes on with it.
  EXPECT_NE(page(*first, "/report/all").find("09/30/91"), std::string::npos);

  // Unchanged files: looked at, not read.
  const int opened = r.memory.calls(FileCall::kOpen);
  EXPECT_FALSE(store.look(Clock::now()));
  EXPECT_EQ(r.memory.calls(FileCall::kOpen), opened);
  EXPECT_EQ(store.current()->generation, 2u);
}

// Files copied in one at a time, half a second apart, looked at every 250 ms: every
// view is one release whole, and the new one comes 2 s after its last file.
TEST(DataStore, AChangeIsReadOnceEveryFileHasSettled) {
  ScriptedRun r;
  const auto alpha = release("ALPHA", "01/31/92");
  const auto bravo = release("BRAVO", "02/29/92");
  writeRelease(r.dir, alpha);
  web::DataStore store(r.files, r.dir.path(), kSettling);
  const auto old = store.current();

  const Clock::time_point start = Clock::now();
  const std::vector<std::string> order = {"MASTER.TR", "MASTER.SVC", "DETAIL.TR", "INTRO"};
  std::vector<std::string> changes;  // when the view changed, and to what
  for (int tick = 0; tick <= 20; ++tick) {
    const milliseconds at(tick * 250);
    if (tick % 2 == 0 && tick / 2 < static_cast<int>(order.size())) {
      const std::string& name = order[tick / 2];
      r.dir.write(name, bravo.at(name));
    }
    const bool changed = store.look(start + at);
    const std::string markers = markersIn(page(store, "/report/all") + page(store, "/intro"));
    ASSERT_TRUE(markers == "ALPHA" || markers == "BRAVO") << at.count() << " ms: " << markers;
    if (changed) changes.push_back(std::to_string(at.count()) + " ms: " + markers);
  }
  // INTRO, the last, at 1,500 ms: read at 3,500 ms.
  EXPECT_EQ(changes, (std::vector<std::string>{"3500 ms: BRAVO"}));
  EXPECT_EQ(store.current()->generation, 2u);
  EXPECT_EQ(markersIn(page(*old, "/report/all")), "ALPHA");
}

// A data directory that is a link, swapped to another directory: read at the next
// look, without waiting, its files named as in the data directory.
TEST(DataStore, ADirectoryBehindASwappedLinkIsReadAtOnce) {
  ScriptedRun r;
  r.memory.makeDirectory("/srv");
  r.memory.makeDirectory("/srv/releases");
  for (const auto& [directory, marker] : {std::pair{"a", "ALPHA"}, std::pair{"b", "BRAVO"}}) {
    r.memory.makeDirectory(std::string("/srv/releases/") + directory);
    for (const auto& [name, bytes] : release(marker, "03/31/92")) {
      r.memory.writeFile(std::string("/srv/releases/") + directory + "/" + name, bytes);
    }
  }
  r.memory.makeLink("/srv/current", "releases/a");
  web::DataStore store(r.files, "/srv/current", kSettling);
  EXPECT_EQ(markersIn(page(store, "/report/all")), "ALPHA");

  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(store.look(start));
  r.memory.erase("/srv/current");
  r.memory.makeLink("/srv/current", "/srv/releases/../releases/b");
  EXPECT_TRUE(store.look(start + milliseconds(250)));
  EXPECT_EQ(markersIn(page(store, "/report/all") + page(store, "/intro")), "BRAVO");
  EXPECT_EQ(store.current()->snapshot->files.directory(), "/srv/current");

  // Then a file changed in that directory settles as any other.
  r.memory.writeFile("/srv/releases/b/DETAIL.TR", release("ALPHA", "04/30/92").at("DETAIL.TR"));
  EXPECT_FALSE(store.look(start + milliseconds(500)));
  EXPECT_TRUE(store.look(start + milliseconds(2500)));
  EXPECT_NE(page(store, "/").find("04/30/92"), std::string::npos);
}

TEST(DataStore, TheDirectoryIsResolvedLinkByLink) {
  platform::MemoryFiles memory;
  memory.makeDirectory("/srv");
  memory.makeDirectory("/srv/data");
  memory.makeLink("/srv/up", "..");
  memory.makeLink("/srv/here", "data");
  memory.makeLink("/srv/loop", "loop");
  struct Case {
    std::string directory;
    int error;
    std::string resolved;
  };
  for (const Case& c : std::vector<Case>{{"/srv/here", 0, "/srv/data"},
                                         {"/srv/up/srv/here/.", 0, "/srv/data"},
                                         {"/srv/here/../here", 0, "/srv/data"},
                                         {"/srv/loop", ELOOP, ""},
                                         {"/srv/gone/data", ENOENT, ""}}) {
    std::filesystem::path resolved;
    EXPECT_EQ(web::resolveDirectory(memory, c.directory, resolved), c.error) << c.directory;
    if (c.error == 0) {
      EXPECT_EQ(resolved, c.resolved) << c.directory;
    }
  }
}

// Each release that cannot be used: the notice of a running server, which goes on with
// the release it has, and the message of a server started on it.
TEST(DataStore, AReleaseThatCannotBeUsedLeavesTheOneServedWithANotice) {
  struct Case {
    std::string what;
    std::function<void(ScriptedRun&)> change;
    std::string notice;
    std::string atStart;
  };
  const std::string largest(web::kLargestMaster + 1, 'x');
  const std::vector<Case> cases = {
      {"a file gone", [](ScriptedRun& r) { r.dir.remove("MASTER.SVC"); },
       "the new MASTER.SVC cannot be opened: No such file or directory",
       "ona-tariff: cannot open MASTER.SVC: No such file or directory"},
      {"a directory",
       [](ScriptedRun& r) {
         r.dir.remove("DETAIL.TR");
         r.dir.makeDirectory("DETAIL.TR");
       },
       "the new DETAIL.TR cannot be read: Is a directory",
       "ona-tariff: cannot read DETAIL.TR: Is a directory"},
      {"a FIFO", [](ScriptedRun& r) { r.memory.makeSpecial(r.dir.path() / "INTRO"); },
       "the new INTRO is not a regular file", "ona-tariff: INTRO is not a regular file"},
      {"too large",
       [&](ScriptedRun& r) { r.dir.write("MASTER.TR", "NY:001 Tariff\r\n" + largest); },
       "the new MASTER.TR is larger than 8,421,119 bytes, the most that it can hold",
       "ona-tariff: MASTER.TR is larger than 8,421,119 bytes, the most that it can hold"},
      // The finding that stops the program, not the Ctrl-Z before it, which it starts with.
      {"a damaged header",
       [](ScriptedRun& r) {
         r.dir.write("MASTER.TR", r.dir.read("MASTER.TR") + "\x1a" + "CT:002 More\r\n");
         r.dir.write("DETAIL.TR", "AREA PA Pennsylvania\r\n");
       },
       "the new DETAIL.TR cannot be used at line 1, column 1: line 1 begins with \"AREA\", not "
       "\"COMP\"",
       "ona-tariff: DETAIL.TR:1: not the company header: the first line must begin with COMP"},
      {"a separator missing",
       [](ScriptedRun& r) { r.dir.write("MASTER.TR", "NY:001 One\r\nNY 002 Two\r\n"); },
       "the new MASTER.TR cannot be used at line 2, column 3: column 3 holds \" \", not \":\" "
       "(lines 1 to 9 must have it)",
       "ona-tariff: MASTER.TR:2: no ':' in column 3: lines 1 to 9 must have one there"},
  };
  for (const Case& c : cases) {
    ScriptedRun r;
    writeDataSet(r.dir, DataSet::kDamaged);
    web::DataStore store(r.files, r.dir.path(), kManual);
    c.change(r);
    EXPECT_TRUE(store.look(Clock::now())) << c.what;
    const auto view = store.current();
    EXPECT_EQ(view->notice, "Serving the release of 09/30/91; " + c.notice + ".") << c.what;
    EXPECT_NE(page(store, "/report/all").find("09/30/91"), std::string::npos) << c.what;
    // Looked at again unchanged: the same view. Mended, the notice goes.
    EXPECT_FALSE(store.look(Clock::now())) << c.what;
    try {
      web::DataStore started(r.files, r.dir.path(), kManual);
      ADD_FAILURE() << c.what << ": the store took the files";
    } catch (const exports::Failure& failure) {
      EXPECT_EQ(failure.status, 2) << c.what;
      EXPECT_EQ(failure.message, c.atStart) << c.what;
    }
    for (const char* name : web::kWatchedFiles) {
      if (r.memory.statusOf(r.dir.path() / name)) r.memory.erase(r.dir.path() / name);
    }
    writeDataSet(r.dir, DataSet::kDamaged);
    EXPECT_TRUE(store.look(Clock::now())) << c.what;
    EXPECT_EQ(store.current()->notice, "") << c.what;
  }
}

// What the command line gives for the same files, at start.
TEST(DataStore, AtStartTheMessageIsTheCommandLines) {
  WebData web(DataSet::kDamaged);
  web.dir.remove("MASTER.SVC");
  const CommandRun command = web.command({"report", "all"});
  ASSERT_EQ(command.status, 2);
  try {
    web::DataStore store(platform::systemFiles(), web.dir.path(), kManual);
    ADD_FAILURE() << "the store took a release without MASTER.SVC";
  } catch (const exports::Failure& failure) {
    EXPECT_EQ(failure.message + "\n", command.err);
  }
}

// `run` within 10 s, or else the FIFO given is opened for writing to let it go, and the
// test fails.
void withoutWaiting(const std::filesystem::path& fifo, const std::function<void()>& run) {
  auto done = std::async(std::launch::async, run);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    ADD_FAILURE() << "the store waited on " << fifo;
  }
  done.get();
}

// On the real file system: a FIFO is never opened to wait for a writer, a link to
// /dev/zero never read, a sparse file past the largest size never read.
TEST(DataStore, FilesThatAreNotRegularOrTooLargeAreNeverRead) {
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
    std::string notice;
  };
  const std::vector<Case> cases = {
      {"INTRO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "the new INTRO is not a regular file"},
      {"DETAIL.TR", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "the new DETAIL.TR is not a regular file"},
      {"INTRO",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "the new INTRO is not a regular file"},
      {"DETAIL.TR",
       [](const std::filesystem::path& p) {
         ::close(::open(p.c_str(), O_WRONLY | O_CREAT, 0644));
         std::filesystem::resize_file(p, (std::uintmax_t{1} << 30) + 1);
       },
       "the new DETAIL.TR is larger than 1,073,741,824 bytes, the most that it can hold"},
  };
  for (const Case& c : cases) {
    WebData web(DataSet::kDamaged);
    const std::filesystem::path path = web.dir.path() / c.name;
    withoutWaiting(path, [&] {
      web::DataStore& store = web.store();
      web.dir.remove(c.name);
      c.make(path);
      EXPECT_TRUE(store.look(Clock::now())) << c.name;
      EXPECT_EQ(store.current()->notice, "Serving the release of 09/30/91; " + c.notice + ".");
      EXPECT_THROW(web::DataStore(platform::systemFiles(), web.dir.path(), kManual),
                   exports::Failure);
    });
  }
}

}  // namespace
}  // namespace ona::testing
