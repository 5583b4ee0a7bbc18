#include "platform/report_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal_guard.h"
#include "support/scripted_run.h"

namespace ona::platform {
namespace {

using Names = std::vector<std::string>;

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

TEST(ReportFile, CommitPutsTheExactBytesInPlace) {
  for (std::size_t size : {std::size_t{0}, std::size_t{40}, std::size_t{300'000}}) {
    testing::TempDir dir;
    const std::string bytes = reportBytes(size);
    {
      ReportFile report(dir.path());
      // Written in pieces, with the line ends from endLine().
      std::size_t start = 0;
      while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        report.write(std::string_view(bytes).substr(start, end - start));
        report.endLine();
        start = end + 2;
      }
      const Names during = dir.files();
      ASSERT_EQ(during.size(), 1u) << size;
      EXPECT_TRUE(isTemporaryName(during[0])) << during[0];
      EXPECT_EQ(report.temporaryPath(), dir.path() / during[0]);
      report.commit();
      EXPECT_TRUE(report.temporaryPath().empty());
    }
    EXPECT_EQ(dir.files(), Names{"REPORT.OUT"}) << size;
    EXPECT_EQ(dir.read("REPORT.OUT"), bytes) << size;
  }
}

TEST(ReportFile, ReplacesAnEarlierReportOnlyWhenCommitted) {
  testing::TempDir dir;
  dir.write("REPORT.OUT", "earlier\r\n");
  const std::string bytes = reportBytes(200'000);  // more than is buffered: some is on disk
  {
    ReportFile abandoned(dir.path());
    abandoned.write(bytes);
  }
  EXPECT_EQ(dir.files(), Names{"REPORT.OUT"});
  EXPECT_EQ(dir.read("REPORT.OUT"), "earlier\r\n");

  {
    ReportFile report(dir.path());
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
    ReportFile report(dir.path());
    report.write("half a report");
  }
  EXPECT_EQ(dir.files(), Names{});
}

TEST(ReportFile, FileModeIsReadableByAllLessTheUmask) {
  for (const auto& [mask, mode] :
       {std::pair{022, 0644}, std::pair{077, 0600}, std::pair{0, 0644}}) {
    testing::TempDir dir;
    const mode_t old = ::umask(static_cast<mode_t>(mask));
    {
      ReportFile report(dir.path());
      report.commit();
    }
    ::umask(old);
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "REPORT.OUT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(mode)) << "umask " << mask;
  }
}

TEST(ReportFile, ReportOutThatIsADirectoryFailsTheCommit) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "REPORT.OUT");
  dir.write("REPORT.OUT/inside", "untouched");
  ReportFile report(dir.path());
  report.write("text");
  const auto error = errorFrom([&] { report.commit(); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->file(), "REPORT.OUT");
  EXPECT_EQ(error->reason(), std::strerror(EISDIR));
  EXPECT_EQ(dir.files(), Names{"REPORT.OUT"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "REPORT.OUT"));
  EXPECT_EQ(dir.read("REPORT.OUT/inside"), "untouched");
  EXPECT_TRUE(report.temporaryPath().empty());
  // The report stays failed rather than writing into a removed file.
  EXPECT_TRUE(errorFrom([&] { report.write("more"); }).has_value());
  EXPECT_TRUE(errorFrom([&] { report.commit(); }).has_value());
}

TEST(ReportFile, ReportOutThatIsALinkIsReplacedNotWrittenThrough) {
  testing::TempDir dir;
  dir.write("target", "someone else's file");
  std::filesystem::create_symlink(dir.path() / "target", dir.path() / "REPORT.OUT");
  {
    ReportFile report(dir.path());
    report.write("report");
    report.commit();
  }
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "REPORT.OUT"));
  EXPECT_EQ(dir.read("REPORT.OUT"), "report");
  EXPECT_EQ(dir.read("target"), "someone else's file");
}

TEST(ReportFile, DirectoryThatDoesNotExistFailsAtOnce) {
  testing::TempDir dir;
  const auto error = errorFrom([&] { ReportFile report(dir.path() / "missing"); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->file(), "REPORT.OUT");
  EXPECT_EQ(error->verb(), "create");
  EXPECT_EQ(error->reason(), std::strerror(ENOENT));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST(ReportFile, WriteErrorRemovesTheTemporaryAndKeepsTheEarlierReport) {
  testing::TempDir dir;
  dir.write("REPORT.OUT", "earlier\r\n");
  // A file size limit makes writes fail like a full disk would, even for root.
  struct sigaction ignore {
  }, oldAction{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &oldAction);
  rlimit oldLimit{};
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  rlimit small = oldLimit;
  small.rlim_cur = 100'000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  const std::string bytes = reportBytes(300'000);
  const auto error = errorFrom([&] {
    ReportFile report(dir.path());
    for (std::size_t start = 0; start < bytes.size(); start += 1000) {
      report.write(std::string_view(bytes).substr(start, 1000));
    }
    report.commit();
  });
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  ::sigaction(SIGXFSZ, &oldAction, nullptr);

  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->file(), "REPORT.OUT");
  EXPECT_EQ(error->reason(), std::strerror(EFBIG));
  EXPECT_EQ(dir.files(), Names{"REPORT.OUT"});
  EXPECT_EQ(dir.read("REPORT.OUT"), "earlier\r\n");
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
        ReportFile report(dir.path());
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

}  // namespace
}  // namespace ona::platform
