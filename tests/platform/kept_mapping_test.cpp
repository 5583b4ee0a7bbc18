#include "platform/kept_mapping.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/unique_fd.h"
#include "support/scripted_run.h"

namespace ona::platform {
namespace {

// Bytes of every value, `size` of them.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// What another program does to the file, in a process of its own: its status, 0 when
// every call succeeded.
int inAnotherProcess(const std::function<bool()>& change) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(change() ? 0 : 1);
  int status = -1;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool writeAll(int fd, const std::string& bytes, off_t at) {
  return ::pwrite(fd, bytes.data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size());
}

struct Change {
  std::string name;
  std::function<bool(const std::string& path)> change;
  std::function<std::string(const std::string& before)> after;  // the file's bytes then
};

const std::vector<Change>& changes() {
  static const std::vector<Change> all = {
      {"truncated to nothing",
       [](const std::string& path) { return ::truncate(path.c_str(), 0) == 0; },
       [](const std::string&) { return std::string(); }},
      {"truncated to a page and a half",
       [](const std::string& path) { return ::truncate(path.c_str(), 6144) == 0; },
       [](const std::string& before) { return before.substr(0, 6144); }},
      {"opened with O_TRUNC and written anew",
       [](const std::string& path) {
         const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC));
         return fd.valid() && writeAll(fd.get(), "other bytes", 0);
       },
       [](const std::string&) { return std::string("other bytes"); }},
      {"written over in place",
       [](const std::string& path) {
         const UniqueFd fd(::open(path.c_str(), O_WRONLY));
         return fd.valid() && writeAll(fd.get(), std::string(5000, 'X'), 10);
       },
       [](const std::string& before) {
         return before.substr(0, 10) + std::string(5000, 'X') + before.substr(5010);
       }},
  };
  return all;
}

// A file mapped and then changed by another program keeps, for the program, the bytes it
// had when it was mapped, and the other program's change is made: of every size, pages
// whole or not.
TEST(KeptMapping, KeepsTheBytesAsMappedWhateverAnotherProgramDoes) {
  for (const std::size_t size : {std::size_t{12288}, std::size_t{10001}}) {
    for (const Change& c : changes()) {
      SCOPED_TRACE(c.name + ", " + std::to_string(size) + " bytes");
      testing::TempDir dir;
      const std::string original = patterned(size);
      dir.write("F", original);
      const std::string path = (dir.path() / "F").string();
      WholeFile whole = loadWholeFile(systemFiles(), path);
      ASSERT_EQ(whole.bytes, original);
      const std::string_view seen = whole.bytes;

      ASSERT_EQ(inAnotherProcess([&] { return c.change(path); }), 0);
      EXPECT_EQ(seen, original);
      EXPECT_EQ(dir.read("F"), c.after(original));
    }
  }
}

TEST(KeptMapping, MappedUnderALeaseAndCopiedOnlyWhenTheFileIsChanged) {
  testing::TempDir dir;
  const std::string original = patterned(9000);
  dir.write("F", original);
  const std::string path = (dir.path() / "F").string();
  const UniqueFd fd(::open(path.c_str(), O_RDONLY));
  const std::unique_ptr<KeptMapping> mapping = mapKept(fd.get());
  ASSERT_NE(mapping, nullptr);
  // Another program reading it changes nothing.
  EXPECT_EQ(inAnotherProcess([&] { return UniqueFd(::open(path.c_str(), O_RDONLY)).valid(); }), 0);
  EXPECT_FALSE(mapping->copied());
  EXPECT_EQ(mapping->bytes(), original);

  EXPECT_EQ(inAnotherProcess([&] { return ::truncate(path.c_str(), 0) == 0; }), 0);
  EXPECT_TRUE(mapping->copied());
  EXPECT_EQ(mapping->bytes(), original);
}

// A program about to stop copies its mappings first, and holds no lease while stopped:
// another program's change then neither waits for it nor touches what it reads.
TEST(KeptMapping, CopiedBeforeTheProgramStops) {
  testing::TempDir dir;
  const std::string original = patterned(20000);
  dir.write("F", original);
  const std::string path = (dir.path() / "F").string();
  const UniqueFd fd(::open(path.c_str(), O_RDONLY));
  const std::unique_ptr<KeptMapping> mapping = mapKept(fd.get());
  ASSERT_NE(mapping, nullptr);
  copyKeptMappings();
  EXPECT_TRUE(mapping->copied());
  EXPECT_EQ(mapping->bytes(), original);

  // The lease is gone: a lease of another open of the file may be had again.
  const UniqueFd again(::open(path.c_str(), O_RDONLY));
  EXPECT_EQ(::fcntl(again.get(), F_SETLEASE, F_RDLCK), 0);
  EXPECT_EQ(::fcntl(again.get(), F_SETLEASE, F_UNLCK), 0);
  EXPECT_EQ(inAnotherProcess([&] { return ::truncate(path.c_str(), 0) == 0; }), 0);
  EXPECT_EQ(mapping->bytes(), original);
}

// No lease can be had while a file is open for writing, nor for an empty file: nothing is
// mapped, and the whole file is read instead.
TEST(KeptMapping, ReadWhereNoLeaseCanBeHad) {
  testing::TempDir dir;
  dir.write("F", "some bytes\r\n");
  dir.write("EMPTY", "");
  const std::string path = (dir.path() / "F").string();
  {
    const UniqueFd writer(::open(path.c_str(), O_WRONLY));
    const UniqueFd fd(::open(path.c_str(), O_RDONLY));
    EXPECT_EQ(mapKept(fd.get()), nullptr);
    EXPECT_EQ(loadWholeFile(systemFiles(), path).bytes, "some bytes\r\n");
  }
  const UniqueFd empty(::open((dir.path() / "EMPTY").c_str(), O_RDONLY));
  EXPECT_EQ(mapKept(empty.get()), nullptr);
  EXPECT_EQ(loadWholeFile(systemFiles(), dir.path() / "EMPTY").bytes, "");
}

}  // namespace
}  // namespace ona::platform
