#include "platform/terminal_guard.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace ona::platform {
namespace {

// Every slot taken, one given up and taken again, one name turned away: the signal
// removes the files registered at that moment, and only those.
TEST(TerminalGuard, AFatalSignalRemovesEveryRegisteredFileAndNoOther) {
  testing::TempDir dir;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kTemporaryPathSlots; ++i)
    names.push_back("temporary" + std::to_string(i));
  for (const char* name : {"given-up", "turned-away", "taken-again"}) names.emplace_back(name);
  for (const std::string& name : names) dir.write(name, "x");
  const auto path = [&dir](const std::string& name) { return (dir.path() / name).string(); };

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    installTerminalGuard();
    if (registerTemporary(path("given-up")) != 0) ::_exit(1);
    for (std::size_t i = 1; i < kTemporaryPathSlots; ++i) {
      if (registerTemporary(path(names[i])) != 0) ::_exit(1);
    }
    if (registerTemporary(path("turned-away")) != EMFILE) ::_exit(3);
    unregisterTemporary(path("given-up"));
    unregisterTemporary(path("never-registered"));
    if (registerTemporary(path("taken-again")) != 0) ::_exit(4);
    if (registerTemporary(path(names[0])) != EMFILE) ::_exit(5);
    if (registerTemporary(std::string(kTemporaryPathSize, 'x')) != ENAMETOOLONG) ::_exit(6);
    ::kill(::getpid(), SIGTERM);
    ::_exit(7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"given-up", "temporary0", "turned-away"}));
}

// A temporary directory registered before the file in it: the signal removes the file,
// then the directory it has emptied. A directory that still holds another file stays.
TEST(TerminalGuard, AFatalSignalRemovesARegisteredDirectoryOnceItsFilesAreGone) {
  testing::TempDir dir;
  dir.makeDirectory("private");
  dir.write("private/INTRO", "x");
  dir.makeDirectory("shared");
  dir.write("shared/registered", "x");
  dir.write("shared/other", "x");
  const auto path = [&dir](const std::string& name) { return (dir.path() / name).string(); };

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    installTerminalGuard();
    for (const char* name : {"private", "private/INTRO", "shared", "shared/registered"}) {
      if (registerTemporary(path(name)) != 0) ::_exit(1);
    }
    ::kill(::getpid(), SIGTERM);
    ::_exit(7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"shared"}));
  EXPECT_TRUE(dir.exists("shared/other"));
  EXPECT_FALSE(dir.exists("shared/registered"));
}

}  // namespace
}  // namespace ona::platform
