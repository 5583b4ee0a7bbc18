// The in-memory files of the tests answer the calls the program makes as the system's
// files do: the same errors, kinds of file and permission bits, for the same tree. (The
// tests run as root here and there; the checks of permissions are left out, as they do
// not bind root.)
#include "support/memory_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace ona::platform {
namespace {

using Path = std::filesystem::path;

// The same tree in `root`: a file, a directory with a file in it, a link to the file and
// a link to nothing.
void makeTree(const testing::DataDir& dir) {
  dir.write("file", "abc");
  dir.makeDirectory("dir");
  dir.write("dir/inner", "x");
  dir.makeLink("link", "file");
  dir.makeLink("dangling", "missing");
}

// Puts the answer into text, failures included, so that two kinds of Files can be compared as
// strings. It asks about the name itself and does not follow a link. Permissions come out in
// decimal: 0640 reads as 416.
std::string typeOf(Files& files, const Path& path) {
  FileStatus status;
  if (const int error = files.linkStatus(path, status)) return "error " + std::to_string(error);
  switch (status.type) {
    case FileStatus::Type::kRegular:
      return "file " + std::to_string(status.permissions) + " of " + std::to_string(status.size);
    case FileStatus::Type::kDirectory:
      return "directory";
    case FileStatus::Type::kSymbolicLink:
      return "link";
    case FileStatus::Type::kOther:
      break;
  }
  return "other";
}

// An error on opening and one on reading are worded differently, so the two kinds of Files must
// also fail at the same call. Text read before a failure stays in the answer.
std::string readAll(Files& files, const Path& path) {
  std::unique_ptr<ReadableFile> file;
  if (const int error = files.openForReading(path, file)) return "open " + std::to_string(error);
  std::string text;
  // Two bytes make even "abc" need more than one read, so the position kept between reads is
  // tested as well.
  char buffer[2];
  for (;;) {
    std::size_t got = 0;
    if (const int error = file->read(buffer, sizeof buffer, got)) {
      return text + " read " + std::to_string(error);
    }
    // A read that succeeds with no bytes is the end of the file.
    if (got == 0) return text;
    text.append(buffer, got);
  }
}

// The type is asked for after the close, so the size covers what was written. The results of write
// and close are both kept, and a failed write does not skip the close.
std::string created(Files& files, const Path& path) {
  std::unique_ptr<WritableFile> file;
  if (const int error = files.createNew(path, 0666, file)) return "error " + std::to_string(error);
  const int wrote = file->write("new");
  const int closed = file->close();
  return std::to_string(wrote) + " " + std::to_string(closed) + " " + typeOf(files, path);
}

// Sets the umask of the whole process and puts the earlier one back at the end of the scope, also
// when an assertion leaves the test early. It cannot be copied, as each copy would restore the
// mask once more.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

// The expected value is whatever the system answers to the same step, so a new case needs no table
// of results. An answer must not contain the root or a generated name, since these differ between
// the two sides.
TEST(MemoryFiles, AnswerAsTheSystemsFilesDo) {
  struct Case {
    std::string name;
    std::function<std::string(Files&, const Path&)> step;
  };
  // Success is spelled out too, as "error 0".
  const auto error = [](int value) { return "error " + std::to_string(value); };
  const std::vector<Case> cases = {
      {"read a file", [](Files& f, const Path& r) { return readAll(f, r / "file"); }},
      {"read through a link", [](Files& f, const Path& r) { return readAll(f, r / "link"); }},
      {"read a directory", [](Files& f, const Path& r) { return readAll(f, r / "dir"); }},
      {"read by other spellings of a name",
       [](Files& f, const Path& r) {
         // The last path goes through an existing directory to a name that is not there, so
         // tidying up the path must not hide the error.
         return readAll(f, r / "dir/../file") + ", " + readAll(f, r / "./file") + ", " +
                readAll(f, r / "dir//inner") + ", " + readAll(f, r / "dir/./inner") + ", " +
                readAll(f, r / "dir/../missing");
       }},
      {"read nothing", [](Files& f, const Path& r) { return readAll(f, r / "missing"); }},
      {"read a link to nothing",
       [](Files& f, const Path& r) { return readAll(f, r / "dangling"); }},
      {"read below a file", [](Files& f, const Path& r) { return readAll(f, r / "file/x"); }},
      {"kinds",
       [](Files& f, const Path& r) {
         return typeOf(f, r / "dir") + ", " + typeOf(f, r / "link") + ", " +
                typeOf(f, r / "dangling") + ", " + typeOf(f, r / "missing");
       }},
      {"create a new file", [](Files& f, const Path& r) { return created(f, r / "new"); }},
      {"create over a file", [](Files& f, const Path& r) { return created(f, r / "file"); }},
      {"create over a link to nothing",
       [](Files& f, const Path& r) { return created(f, r / "dangling"); }},
      {"create in no directory", [](Files& f, const Path& r) { return created(f, r / "no/new"); }},
      {"create below a file", [](Files& f, const Path& r) { return created(f, r / "file/new"); }},
      {"read links",
       [&](Files& f, const Path& r) {
         Path text;
         // The call has a statement of its own because the operands of + may be evaluated in any
         // order: text could otherwise be read before it is filled in. The steps below that change
         // the tree keep their order in the same way.
         const int ofLink = f.readLink(r / "link", text);
         const std::string read = error(ofLink) + " " + text.string();
         return read + ", " + error(f.readLink(r / "file", text)) + ", " +
                error(f.readLink(r / "none", text));
       }},
      {"may write",
       [&](Files& f, const Path& r) {
         return error(f.mayWrite(r / "file")) + ", " + error(f.mayWrite(r / "missing")) + ", " +
                error(f.mayWrite(r / "dangling"));
       }},
      {"rename a file over a directory",
       [&](Files& f, const Path& r) { return error(f.rename(r / "file", r / "dir")); }},
      {"rename a directory over a file",
       [&](Files& f, const Path& r) { return error(f.rename(r / "dir", r / "file")); }},
      {"rename nothing",
       [&](Files& f, const Path& r) { return error(f.rename(r / "missing", r / "other")); }},
      {"rename a file over a link",
       [&](Files& f, const Path& r) {
         // POSIX rename replaces the link itself, not the file it points to: "link" is then a
         // regular file and "file" is gone.
         const std::string renamed = error(f.rename(r / "file", r / "link"));
         return renamed + ", " + typeOf(f, r / "link") + ", " + typeOf(f, r / "file");
       }},
      {"rename a directory",
       [&](Files& f, const Path& r) {
         // What is in the directory must move with it, so inner is read under the new name.
         const std::string renamed = error(f.rename(r / "dir", r / "moved"));
         return renamed + ", " + readAll(f, r / "moved/inner");
       }},
      {"remove",
       [&](Files& f, const Path& r) {
         std::string removed = error(f.remove(r / "dir"));
         removed += ", " + error(f.remove(r / "missing"));
         removed += ", " + error(f.remove(r / "link"));
         // These two show whether removing the link took the link or the file it points to.
         return removed + ", " + typeOf(f, r / "link") + ", " + typeOf(f, r / "file");
       }},
      {"sync a directory",
       [&](Files& f, const Path& r) {
         return error(f.syncDirectory(r / "dir")) + ", " + error(f.syncDirectory(r / "file")) +
                ", " + error(f.syncDirectory(r / "missing"));
       }},
      {"create a temporary file",
       [&](Files& f, const Path& r) {
         std::string pattern = (r / "T.XXXXXX").string();
         std::unique_ptr<WritableFile> file;
         const int made = f.createTemporary(pattern, file);
         // The made name cannot be compared, so the answer only says whether the X's are still
         // there: 0 once they have been replaced.
         return error(made) + ", " + std::to_string(pattern.ends_with("XXXXXX")) + ", " +
                typeOf(f, pattern);
       }},
      {"create a temporary directory",
       [&](Files& f, const Path& r) {
         std::string pattern = (r / "D.XXXXXX").string();
         const int made = f.createTemporaryDirectory(pattern);
         FileStatus status;
         const int statted = f.linkStatus(pattern, status);
         // One X short of the six that the pattern needs; the next name is well formed but lies in
         // a directory that does not exist.
         std::string wrong = (r / "D.XXXXX").string();
         std::string missing = (r / "no/D.XXXXXX").string();
         return error(made) + ", " + std::to_string(pattern.ends_with("XXXXXX")) + ", " +
                error(statted) + " " + typeOf(f, pattern) + " " +
                std::to_string(status.permissions) + ", " +
                error(f.createTemporaryDirectory(wrong)) + ", " +
                error(f.createTemporaryDirectory(missing));
       }},
      {"remove directories",
       [&](Files& f, const Path& r) {
         // The first try meets a directory that still holds inner. The later one comes after inner
         // is removed, so the order of these calls is the point of the case.
         std::string removed = error(f.removeDirectory(r / "dir"));
         removed += ", " + error(f.removeDirectory(r / "file"));
         removed += ", " + error(f.removeDirectory(r / "link"));
         removed += ", " + error(f.removeDirectory(r / "missing"));
         removed += ", " + error(f.remove(r / "dir/inner"));
         removed += ", " + error(f.removeDirectory(r / "dir"));
         return removed + ", " + typeOf(f, r / "dir");
       }},
  };
  // The disk side takes its mask from the process, the memory side from setUmask below. Both must
  // be 027 and be set before the trees are made, or the permissions would differ: 0666 less 027 is
  // 0640.
  const Umask mask(027);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both trees are made anew for each case, since many steps rename or remove what is in them.
    testing::TempDir disk;
    makeTree(disk);
    MemoryFiles memory;
    memory.setUmask(027);
    const testing::MemoryDir inMemory(memory);
    makeTree(inMemory);
    EXPECT_EQ(c.step(memory, inMemory.path()), c.step(systemFiles(), disk.path()));
  }
}

// A failure given to a call comes once, or from the nth call on, and only for the file
// named.
TEST(MemoryFiles, FailCallsOnceOrFromTheNthOn) {
  struct Case {
    std::string name;
    FileFault fault;
    std::string results;  // of five writes to "a" and one to "b"
  };
  // In the results 28 is ENOSPC and 5 is EIO. Calls are counted over all files: the write to "b"
  // is the sixth, so a fault from the third on reaches it, while a single fault on the third has
  // already passed.
  const std::vector<Case> cases = {
      {"once", FileFault::once(FileCall::kWrite, ENOSPC), "28 0 0 0 0 | 0"},
      {"the third", FileFault::once(FileCall::kWrite, ENOSPC, 3), "0 0 28 0 0 | 0"},
      {"from the third on", FileFault::from(FileCall::kWrite, ENOSPC, 3), "0 0 28 28 28 | 28"},
      {"on b only", FileFault::from(FileCall::kWrite, EIO).on("b"), "0 0 0 0 0 | 5"},
      {"another call", FileFault::from(FileCall::kSync, EIO), "0 0 0 0 0 | 0"},
  };
  for (const Case& c : cases) {
    MemoryFiles files;
    // Set before the files are created, yet both creations must succeed: a fault touches only its
    // own kind of call.
    files.fail(c.fault);
    std::unique_ptr<WritableFile> a;
    std::unique_ptr<WritableFile> b;
    ASSERT_EQ(files.createNew("/tmp/a", 0666, a), 0);
    ASSERT_EQ(files.createNew("/tmp/b", 0666, b), 0);
    std::string results;
    for (int i = 0; i < 5; ++i) results += std::to_string(a->write("x")) + " ";
    results += "| " + std::to_string(b->write("y"));
    EXPECT_EQ(results, c.results) << c.name;
    // Failed writes count as well: five to "a" and one to "b" make six in every case.
    EXPECT_EQ(files.calls(FileCall::kWrite), 6) << c.name;
  }
}

}  // namespace
}  // namespace ona::platform
