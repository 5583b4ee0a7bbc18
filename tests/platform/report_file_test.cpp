#include "platform/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/terminal_guard.h"
#include "support/named_temporary_files.h"
#include "support/scripted_run.h"

namespace ona::platform {
namespace {

using Names = std::vector<std::string>;

// The system's files with the temporary file kept under a name of its own, as where the
// file system has no unnamed files: what the report does with that name is then in sight.
NamedTemporaryFiles namedTemporaries;

// Runs `action` and gives the FileError it threw, if it threw one.
std::optional<FileError> errorFrom(const std::function<void()>& action) {
  try {
    action();
  } catch (const FileError& error) {
    return error;
  }
  return std::nullopt;
}

// Report bytes of every kind: box drawing, accents, NUL, Ctrl-Z, form feed.
std::string reportBytes(std::size_t atLeast) {
  std::string bytes;
  for (int line = 0; bytes.size() < atLeast; ++line) {
    bytes += "\xC9\xCD\xBB Line " + std::to_string(line) + std::string("\x00\x1a\f\x82", 4);
    bytes += "\r\n";
  }
  return bytes;
}

bool isTemporaryName(const std::string& name) { return name.starts_with("REPORT.OUT.tmp"); }

mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

// Every name under `root` with where each link points, sorted: what a report must leave as
// it found it, the contents of the file it replaces apart.
Names treeOf(const std::filesystem::path& root) {
  Names names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) name += " -> " + std::filesystem::read_symlink(entry.path()).string();
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Symbolic links to make under a test directory: where the link is, and what it holds. A
// text starting with "/" is taken from the test directory.
using Links = std::vector<std::pair<std::string, std::string>>;

void makeLinks(const testing::TempDir& dir, const Links& links) {
  for (const auto& [name, text] : links) {
    std::filesystem::create_directories((dir.path() / name).parent_path());
    const std::string linkText = text.starts_with("/") ? dir.path().string() + text : text;
    std::filesystem::create_symlink(linkText, dir.path() / name);
  }
}

// While it lives, the test goes without root's right to write any file: it runs as the
// user and group nobody, by effective IDs, which are what permission checks go by. An
// ordinary user stays as they are. What the test must own is handed over first.
class WithoutRoot {
 public:
  WithoutRoot() : wasRoot_(::geteuid() == 0) {
    if (wasRoot_) dropped_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
  }
  ~WithoutRoot() {
    if (wasRoot_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }
  WithoutRoot(const WithoutRoot&) = delete;
  WithoutRoot& operator=(const WithoutRoot&) = delete;

  bool dropped() const { return !wasRoot_ || dropped_; }

  static void handOver(const std::filesystem::path& path) {
    if (::geteuid() == 0 && ::lchown(path.c_str(), kNobody, kNobody) != 0) std::abort();
  }

 private:
  static constexpr uid_t kNobody = 65534;
  bool wasRoot_;
  bool dropped_ = false;
};

TEST(ReportFile, CommitPutsTheExactBytesInPlace) {
  // With an unnamed temporary, nothing is to be seen until the report is in place; with a
  // named one, that one name. The last size is long enough for the thread of its own.
  for (const bool unnamed : {true, false}) {
    Files& files = unnamed ? systemFiles() : namedTemporaries;
    for (std::size_t size :
         {std::size_t{0}, std::size_t{40}, std::size_t{300'000}, std::size_t{5'000'000}}) {
      testing::TempDir dir;
      const std::string bytes = reportBytes(size);
      {
        ReportFile report(files, dir.path());
        // Written in pieces, with the line ends from endLine().
        std::size_t start = 0;
        while (start < bytes.size()) {
          const std::size_t end = bytes.find("\r\n", start);
          report.write(std::string_view(bytes).substr(start, end - start));
          report.endLine();
          start = end + 2;
        }
        const Names during = dir.files();
        if (unnamed) {
          EXPECT_EQ(during, Names{}) << size;
          EXPECT_TRUE(report.temporaryPath().empty());
        } else {
          ASSERT_EQ(during.size(), 1u) << size;
          EXPECT_TRUE(isTemporaryName(during[0])) << during[0];
          EXPECT_EQ(report.temporaryPath(), dir.path() / during[0]);
        }
        report.commit();
        EXPECT_TRUE(report.temporaryPath().empty());
        EXPECT_TRUE(report.committed());
      }
      EXPECT_EQ(dir.files(), Names{"REPORT.OUT"}) << size;
      EXPECT_EQ(dir.read("REPORT.OUT"), bytes) << size;
    }
  }
}

// The three ways a line goes in (write and endLine, writeLine, a line rendered straight
// into the buffer with room to spare) give the same bytes in order, in a report short
// enough for one piece and in one long enough for the thread of its own.
TEST(ReportFile, LinesGoInInOrderWhicheverWayTheyAreWritten) {
  for (std::size_t size : {std::size_t{40}, std::size_t{5'000'000}}) {
    testing::TempDir dir;
    const std::string bytes = reportBytes(size);
    {
      ReportFile report(systemFiles(), dir.path());
      std::size_t start = 0;
      for (int way = 0; start < bytes.size(); way = (way + 1) % 3) {
        const std::size_t end = bytes.find("\r\n", start);
        const std::string_view line = std::string_view(bytes).substr(start, end - start);
        if (way == 0) {
          report.write(line);
          report.endLine();
        } else if (way == 1) {
          report.writeLine(line);
        } else {
          char* room = report.lineRoom(line.size() + 10);
          std::memcpy(room, line.data(), line.size());
          report.endLineAt(room + line.size());
        }
        start = end + 2;
      }
      report.commit();
    }
    EXPECT_EQ(dir.read("REPORT.OUT"), bytes) << size;
  }
}

TEST(ReportFile, ReplacesAnEarlierReportOnlyWhenCommitted) {
  testing::TempDir dir;
  dir.write("REPORT.OUT", "earlier\r\n");
  const std::string bytes = reportBytes(200'000);  // more than is buffered: some is on disk
  {
    ReportFile abandoned(systemFiles(), dir.path());
    abandoned.write(bytes);
  }
  EXPECT_EQ(dir.files(), Names{"REPORT.OUT"});
  EXPECT_EQ(dir.read("REPORT.OUT"), "earlier\r\n");

  {
    ReportFile report(systemFiles(), dir.path());
    report.write("new");
    report.endLine();
    report.commit();
  }
  EXPECT_EQ(dir.files(), Names{"REPORT.OUT"});
  EXPECT_EQ(dir.read("REPORT.OUT"), "new\r\n");
}

TEST(ReportFile, AbandonedWithoutAnEarlierReportLeavesNothing) {
  testing::TempDir dir;
  {
    ReportFile report(systemFiles(), dir.path());
    report.write("half a report");
  }
  EXPECT_EQ(dir.files(), Names{});
}

TEST(ReportFile, NewFileIsReadAndWriteForAllLessTheUmask) {
  for (const auto& [mask, mode] :
       {std::pair{022, 0644}, std::pair{077, 0600}, std::pair{002, 0664}, std::pair{0, 0666}}) {
    testing::TempDir dir;
    {
      const ScopedUmask scoped(static_cast<mode_t>(mask));
      ReportFile report(systemFiles(), dir.path());
      report.commit();
    }
    EXPECT_EQ(modeOf(dir.path() / "REPORT.OUT"), static_cast<mode_t>(mode)) << "umask " << mask;
  }
}

TEST(ReportFile, ReplacedFileKeepsItsPermissionBitsAndOwner) {
  const ScopedUmask scoped(022);
  for (const mode_t mode : {0600, 0640, 0660, 0666, 0604}) {
    testing::TempDir dir;
    const std::filesystem::path path = dir.path() / "REPORT.OUT";
    dir.write("REPORT.OUT", "earlier");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    // Only root may give a file away; an ordinary user's files are theirs already.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    }
    struct stat earlier {};
    ASSERT_EQ(::stat(path.c_str(), &earlier), 0);
    {
      ReportFile report(namedTemporaries, dir.path());
      // Never readable by more than the earlier report, even while it is written.
      EXPECT_EQ(modeOf(report.temporaryPath()), mode) << std::oct << mode;
      report.write("new");
      report.commit();
    }
    struct stat replaced {};
    ASSERT_EQ(::stat(path.c_str(), &replaced), 0);
    EXPECT_EQ(dir.read("REPORT.OUT"), "new");
    EXPECT_EQ(replaced.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(replaced.st_uid, earlier.st_uid) << std::oct << mode;
    EXPECT_EQ(replaced.st_gid, earlier.st_gid) << std::oct << mode;
  }
}

TEST(ReportFile, ReportOutTheUserMayNotWriteIsKept) {
  struct Case {
    std::string name;
    Links links;       // REPORT.OUT and the links from it
    std::string kept;  // the file the user may not write
    bool lockedWhileWriting;
  };
  const std::vector<Case> cases = {
      {"read-only REPORT.OUT", {}, "REPORT.OUT", false},
      {"made read-only while the report is written", {}, "REPORT.OUT", true},
      {"a link to a read-only file", {{"REPORT.OUT", "out/real"}}, "out/real", false},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    makeLinks(dir, c.links);
    std::filesystem::create_directories((dir.path() / c.kept).parent_path());
    dir.write(c.kept, "earlier");
    const std::filesystem::path kept = dir.path() / c.kept;
    if (!c.lockedWhileWriting) {
      ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    }
    // Only the file forbids it: its directory would let the user replace it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      WithoutRoot::handOver(entry.path());
    }
    WithoutRoot::handOver(dir.path());
    const Names before = treeOf(dir.path());

    std::optional<FileError> error;
    {
      WithoutRoot ordinary;
      ASSERT_TRUE(ordinary.dropped()) << c.name;
      if (c.lockedWhileWriting) {
        ReportFile report(systemFiles(), dir.path());
        report.write("new");
        ASSERT_EQ(::chmod(kept.c_str(), 0444), 0) << c.name;
        error = errorFrom([&] { report.commit(); });
        EXPECT_TRUE(report.temporaryPath().empty()) << c.name;
      } else {
        error = errorFrom([&] { ReportFile report(systemFiles(), dir.path()); });
      }
    }
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->file(), "REPORT.OUT") << c.name;
    EXPECT_EQ(error->reason(), std::strerror(EACCES)) << c.name;
    EXPECT_EQ(dir.read(c.kept), "earlier") << c.name;
    EXPECT_EQ(modeOf(kept), 0444u) << c.name;
    EXPECT_EQ(treeOf(dir.path()), before) << c.name;
  }
}

TEST(ReportFile, ReportOutThatIsADirectoryFailsAtOnce) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "REPORT.OUT");
  dir.write("REPORT.OUT/inside", "untouched");
  const auto error = errorFrom([&] { ReportFile report(systemFiles(), dir.path()); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->file(), "REPORT.OUT");
  EXPECT_EQ(error->reason(), std::strerror(EISDIR));
  EXPECT_EQ(dir.files(), Names{"REPORT.OUT"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "REPORT.OUT"));
  EXPECT_EQ(dir.read("REPORT.OUT/inside"), "untouched");
}

TEST(ReportFile, ReportOutThatIsALinkStaysOneAndItsFileIsReplaced) {
  // The report is written for the directory "work"; each case leads its REPORT.OUT to the
  // file `real`. A relative link is read from the directory the link is in.
  struct Case {
    std::string name;
    Links links;
    std::string real;
  };
  const std::vector<Case> cases = {
      {"absolute", {{"work/REPORT.OUT", "/out/real"}}, "out/real"},
      {"relative, beside it", {{"work/REPORT.OUT", "real"}}, "work/real"},
      {"relative, in another directory", {{"work/REPORT.OUT", "../out/real"}}, "out/real"},
      {"a chain",
       {{"work/REPORT.OUT", "../links/first"},
        {"links/first", "second"},
        {"links/second", "../out/real"}},
       "out/real"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    makeLinks(dir, c.links);
    std::filesystem::create_directories((dir.path() / c.real).parent_path());
    dir.write(c.real, "earlier");
    ASSERT_EQ(::chmod((dir.path() / c.real).c_str(), 0640), 0);
    const Names before = treeOf(dir.path());
    {
      ReportFile report(namedTemporaries, dir.path() / "work");
      report.write("new");
      EXPECT_TRUE(std::filesystem::equivalent(report.targetPath(), dir.path() / c.real)) << c.name;
      // Beside the file it replaces, so the rename is atomic.
      EXPECT_TRUE(std::filesystem::equivalent(report.temporaryPath().parent_path(),
                                              (dir.path() / c.real).parent_path()))
          << c.name;
      EXPECT_TRUE(isTemporaryName(report.temporaryPath().filename().string())) << c.name;
      report.commit();
    }
    EXPECT_EQ(dir.read(c.real), "new") << c.name;
    EXPECT_EQ(modeOf(dir.path() / c.real), 0640u) << c.name;
    // Every link is still there, as it was, and nothing else is.
    EXPECT_EQ(treeOf(dir.path()), before) << c.name;
  }
}

TEST(ReportFile, LinkToAMissingFileFailsAtOnceAndMakesNothing) {
  struct Case {
    std::string name;
    Links links;
    std::string reason;
  };
  const std::string missing = "it is a symbolic link to a missing file";
  const std::vector<Case> cases = {
      {"a missing file", {{"REPORT.OUT", "missing"}}, missing},
      {"a missing directory", {{"REPORT.OUT", "nowhere/missing"}}, missing},
      {"the end of a chain", {{"REPORT.OUT", "links/first"}, {"links/first", "missing"}}, missing},
      {"a loop", {{"REPORT.OUT", "REPORT.OUT"}}, std::strerror(ELOOP)},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    makeLinks(dir, c.links);
    const Names before = treeOf(dir.path());
    const auto error = errorFrom([&] { ReportFile report(systemFiles(), dir.path()); });
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->file(), "REPORT.OUT") << c.name;
    EXPECT_EQ(error->reason(), c.reason) << c.name;
    EXPECT_EQ(treeOf(dir.path()), before) << c.name;
  }
}

TEST(ReportFile, DirectoryThatDoesNotExistFailsAtOnce) {
  testing::TempDir dir;
  const auto error = errorFrom([&] { ReportFile report(systemFiles(), dir.path() / "missing"); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->file(), "REPORT.OUT");
  EXPECT_EQ(error->verb(), "create");
  EXPECT_EQ(error->reason(), std::strerror(ENOENT));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// A limit on the size of files the process writes, with SIGXFSZ ignored so a write past
// it fails with EFBIG; lifted by lift() or when the value goes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &oldAction_);
    ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
    rlimit small = oldLimit_;
    small.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~FileSizeLimit() { lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  void lift() {
    if (lifted_) return;
    ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    lifted_ = true;
  }

 private:
  struct sigaction oldAction_ {};
  rlimit oldLimit_{};
  bool lifted_ = false;
};

TEST(ReportFile, WriteErrorRemovesTheTemporaryAndKeepsTheEarlierReport) {
  testing::TempDir dir;
  dir.write("REPORT.OUT", "earlier\r\n");
  // A file size limit makes writes fail like a full disk would, even for root.
  FileSizeLimit limit(100'000);

  const std::string bytes = reportBytes(300'000);
  const auto error = errorFrom([&] {
    ReportFile report(systemFiles(), dir.path());
    for (std::size_t start = 0; start < bytes.size(); start += 1000) {
      report.write(std::string_view(bytes).substr(start, 1000));
    }
    report.commit();
  });
  limit.lift();

  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->file(), "REPORT.OUT");
  EXPECT_EQ(error->reason(), std::strerror(EFBIG));
  EXPECT_EQ(dir.files(), Names{"REPORT.OUT"});
  EXPECT_EQ(dir.read("REPORT.OUT"), "earlier\r\n");
}

// A long report is written by a thread of its own: its write error comes out of a later
// write or the commit, with the same result.
TEST(ReportFile, WriteErrorOfALongReportRemovesTheTemporaryAndKeepsTheEarlierReport) {
  for (const rlim_t limit : {rlim_t{500'000}, rlim_t{3'000'000}}) {
    testing::TempDir dir;
    dir.write("REPORT.OUT", "earlier\r\n");
    FileSizeLimit sizeLimit(limit);

    const std::string bytes = reportBytes(6'000'000);
    std::size_t writesAfter = 0;  // writes that went on after the one that failed
    const auto error = errorFrom([&] {
      ReportFile report(systemFiles(), dir.path());
      for (std::size_t start = 0; start < bytes.size(); start += 1000) {
        report.write(std::string_view(bytes).substr(start, 1000));
        if (start >= limit) ++writesAfter;
      }
      report.commit();
    });
    sizeLimit.lift();

    ASSERT_TRUE(error.has_value()) << limit;
    EXPECT_EQ(error->file(), "REPORT.OUT");
    EXPECT_EQ(error->reason(), std::strerror(EFBIG));
    EXPECT_LT(writesAfter, bytes.size() / 1000) << "the error stops the report";
    EXPECT_EQ(dir.files(), Names{"REPORT.OUT"});
    EXPECT_EQ(dir.read("REPORT.OUT"), "earlier\r\n");
  }
}

TEST(ReportFile, AFatalSignalRemovesTheTemporaryOnlyWhileItExists) {
  enum class When { kWriting, kAfterCommit, kAfterAbandon };
  struct Case {
    When when;
    std::string report;
  };
  const std::vector<Case> cases = {
      {When::kWriting, "earlier"},
      {When::kAfterCommit, "new"},
      {When::kAfterAbandon, "earlier"},
  };
  for (const Case& c : cases) {
    const int index = static_cast<int>(c.when);
    testing::TempDir dir;
    dir.write("REPORT.OUT", "earlier");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      installTerminalGuard();
      std::filesystem::path temporary;
      {
        ReportFile report(namedTemporaries, dir.path());
        report.write("new");
        temporary = report.temporaryPath();
        if (c.when == When::kWriting) {
          if (dir.files().size() != 2) ::_exit(1);
          ::kill(::getpid(), SIGTERM);
        }
        if (c.when == When::kAfterCommit) report.commit();
      }
      // Once the report is done with its temporary, a file that comes to have the same
      // name is someone else's and must survive the signal.
      dir.write(temporary.filename().string(), "someone else's");
      ::kill(::getpid(), SIGTERM);
      ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "case " << index << ", status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM) << "case " << index;
    EXPECT_EQ(dir.read("REPORT.OUT"), c.report) << "case " << index;
    const Names files = dir.files();
    if (c.when == When::kWriting) {
      EXPECT_EQ(files, Names{"REPORT.OUT"}) << "case " << index;
    } else {
      ASSERT_EQ(files.size(), 2u) << "case " << index;
      EXPECT_EQ(dir.read(files[1]), "someone else's") << "case " << index;
    }
  }
}

TEST(ReportFile, AFatalSignalRemovesATemporaryMadeBesideALinksFile) {
  testing::TempDir dir;
  makeLinks(dir, {{"work/REPORT.OUT", "../out/real"}});
  std::filesystem::create_directories(dir.path() / "out");
  dir.write("out/real", "earlier");
  const Names before = treeOf(dir.path());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    installTerminalGuard();
    ReportFile report(namedTemporaries, dir.path() / "work");
    report.write("new");
    if (!dir.exists("out/" + report.temporaryPath().filename().string())) ::_exit(1);
    ::kill(::getpid(), SIGTERM);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(dir.read("out/real"), "earlier");
  EXPECT_EQ(treeOf(dir.path()), before);
}

TEST(ReportFile, ADataFileIsRefusedByEveryNameAndLeftAsItWas) {
  // The report is written for the directory "work", which holds the data files.
  struct Case {
    std::string name;
    std::function<std::string(const testing::TempDir&)> target;  // the name given
    std::string refused;                                         // the data file named
  };
  const std::vector<Case> cases = {
      {"its own name", [](const auto&) { return "DETAIL.TR"; }, "DETAIL.TR"},
      {"through the directory", [](const auto&) { return "./MASTER.TR"; }, "MASTER.TR"},
      {"an absolute name",
       [](const auto& dir) { return (dir.path() / "work/MASTER.SVC").string(); }, "MASTER.SVC"},
      {"INTRO", [](const auto&) { return "INTRO"; }, "INTRO"},
      {"a symbolic link",
       [](const auto& dir) {
         dir.makeLink("work/out.txt", "DETAIL.TR");
         return "out.txt";
       },
       "DETAIL.TR"},
      {"a chain of links from elsewhere",
       [](const auto& dir) {
         dir.makeDirectory("other");
         dir.makeLink("other/first", "second");
         dir.makeLink("other/second", "../work/MASTER.TR");
         return (dir.path() / "other/first").string();
       },
       "MASTER.TR"},
      {"a hard link",
       [](const auto& dir) {
         std::filesystem::create_hard_link(dir.path() / "work/MASTER.SVC",
                                           dir.path() / "work/copy");
         return "copy";
       },
       "MASTER.SVC"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    dir.makeDirectory("work");
    std::vector<std::filesystem::path> kept;
    for (const char* name : {"MASTER.TR", "MASTER.SVC", "DETAIL.TR", "INTRO"}) {
      dir.write(std::string("work/") + name, std::string("data of ") + name);
      kept.push_back(dir.path() / "work" / name);
    }
    const std::string target = c.target(dir);
    const Names before = treeOf(dir.path());
    const auto error =
        errorFrom([&] { ReportFile report(systemFiles(), dir.path() / "work", target, kept); });
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->file(), target) << c.name;
    EXPECT_EQ(error->reason(), "it is " + c.refused + ", a data file the report reads") << c.name;
    EXPECT_EQ(treeOf(dir.path()), before) << c.name;
    EXPECT_EQ(dir.read("work/" + c.refused), "data of " + c.refused) << c.name;
  }
}

// Reads a file (a FIFO, a pipe's end) to its end on a thread of its own.
class Reader {
 public:
  explicit Reader(std::function<int()> open)
      : thread_([this, open] {
          const int fd = open();
          char piece[4096];
          ssize_t got = 0;
          while (fd >= 0 && (got = ::read(fd, piece, sizeof piece)) > 0) {
            bytes_.append(piece, static_cast<std::size_t>(got));
          }
          if (fd >= 0) ::close(fd);
        }) {}
  std::string bytes() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }
  ~Reader() {
    if (thread_.joinable()) thread_.join();
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

 private:
  std::string bytes_;
  std::thread thread_;
};

TEST(ReportFile, WhatIsNotARegularFileIsWrittenStraightIntoAndKept) {
  const std::string bytes = reportBytes(300'000);
  auto writeAll = [&](Files& files, const std::filesystem::path& directory,
                      const std::string& name) {
    ReportFile report(files, directory, name);
    EXPECT_TRUE(report.temporaryPath().empty()) << name;
    report.write(bytes);
    report.commit();
  };
  {
    // A FIFO, and a link to one: its reader gets the report, and the FIFO stays one.
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    dir.makeLink("link", "fifo");
    for (const std::string name : {"fifo", "link"}) {
      Reader reader([&] { return ::open((dir.path() / "fifo").c_str(), O_RDONLY); });
      writeAll(systemFiles(), dir.path(), name);
      EXPECT_EQ(reader.bytes(), bytes) << name;
    }
    struct stat info {};
    ASSERT_EQ(::lstat((dir.path() / "fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(dir.files(), (Names{"fifo", "link"}));
  }
  {
    // A pipe by the name of its descriptor, as `-o >(gzip > x)` gives it, and the same
    // descriptor as standard output.
    for (const bool asStandardOutput : {false, true}) {
      int ends[2];
      ASSERT_EQ(::pipe(ends), 0);
      const int saved = ::dup(STDOUT_FILENO);
      std::string name = "/dev/fd/" + std::to_string(ends[1]);
      if (asStandardOutput) {
        ASSERT_EQ(::dup2(ends[1], STDOUT_FILENO), STDOUT_FILENO);
        name = "/dev/stdout";
      }
      Reader reader([&] { return ends[0]; });
      writeAll(systemFiles(), "/", name);
      ::close(ends[1]);
      ASSERT_EQ(::dup2(saved, STDOUT_FILENO), STDOUT_FILENO);
      ::close(saved);
      EXPECT_EQ(reader.bytes(), bytes) << name;
    }
  }
  if (::geteuid() != 0) GTEST_SKIP() << "device nodes need root";
  {
    // Device nodes made in the test's own directory: the null device takes the report;
    // the full one fails it with the device's error; both stay devices.
    testing::TempDir dir;
    ASSERT_EQ(::mknod((dir.path() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod((dir.path() / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    writeAll(systemFiles(), dir.path(), "null");
    const auto error = errorFrom([&] { writeAll(systemFiles(), dir.path(), "full"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file(), "full");
    EXPECT_EQ(error->reason(), std::strerror(ENOSPC));
    for (const char* name : {"null", "full"}) {
      struct stat info {};
      ASSERT_EQ(::lstat((dir.path() / name).c_str(), &info), 0);
      EXPECT_TRUE(S_ISCHR(info.st_mode)) << name;
    }
    EXPECT_EQ(dir.files(), (Names{"full", "null"}));
  }
}

TEST(ReportFile, KilledWhileWritingLeavesNoTemporaryBehind) {
  // SIGKILL runs no handler: only a temporary without a name leaves nothing behind.
  testing::TempDir dir;
  dir.write("REPORT.OUT", "earlier");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReportFile report(systemFiles(), dir.path());
    report.write(reportBytes(3'000'000));
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(dir.files(), Names{"REPORT.OUT"});
  EXPECT_EQ(dir.read("REPORT.OUT"), "earlier");
}

}  // namespace
}  // namespace ona::platform
