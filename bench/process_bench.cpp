// The whole program timed as its users run it: the real binary in a pseudo-terminal
// driven by a scripted key sequence (start-up to the first menu; the all-states report
// to REPORT.OUT), and the commands of the command line, each as a process of its own.
// Every figure is the median of several runs less the median of the same walk on tiny
// data, which takes off what every start costs whatever the data (loading the program
// and its libraries, the terminal library, the screens drawn). The floor is measured in
// the same run and the same way: a process that reads what the work must read into
// fresh memory and writes as many bytes as the work writes (synced and renamed into
// place where the work writes a file so), less the same on the tiny data. Beside it, for
// the work that loads the masters as start-up does, the mapped floor: the same with both
// masters mapped (the page cache's own pages, no fresh memory) and their line ends found.
//
//   ona_process_bench [--runs N] [--program PATH] [--only NAME] [--growth]
//   ona_process_bench data DIR [--detail-lines N] [--tariff-lines N] [--clean]
//   ona_process_bench --help
//
// The program is build/ona-tariff beside this benchmark unless --program names one.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_data.h"
#include "command_line.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "ona_process_bench: %s\n", message.c_str());
  std::exit(2);
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What one run of a process cost: its wall time (of the part measured), and from the
// kernel its CPU time, minor page faults and peak resident memory, all of the process
// as a whole.
struct Sample {
  double seconds = 0;
  double cpuSeconds = 0;
  double faults = 0;
  double peakBytes = 0;
};

Sample withUsage(double seconds, const rusage& usage) {
  const auto time = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {seconds, time(usage.ru_utime) + time(usage.ru_stime),
          static_cast<double>(usage.ru_minflt), static_cast<double>(usage.ru_maxrss) * 1024.0};
}

std::vector<std::string> environmentFor() {
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  return env;
}

[[noreturn]] void execute(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env = environmentFor();
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  ::execve(args[0], args.data(), envp.data());
  std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
  ::_exit(127);
}

// A command run to its end, standard output into `stdoutFile`: from the fork to the end
// of the process.
Sample runCommand(const std::vector<std::string>& argv, const fs::path& stdoutFile) {
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child < 0) die("fork failed");
  if (child == 0) {
    const int out = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    if (out < 0 || null < 0) ::_exit(126);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    execute(argv);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double seconds = secondsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    die("command failed (status " + std::to_string(status) + "): " + argv[0] + " " +
        (argv.size() > 3 ? argv[3] : ""));
  }
  return withUsage(seconds, usage);
}

// A command run to its end, standard output into a pipe that this process drains as it
// comes, as `| cat` would: from the fork to the end of the process. `bytes`: what came.
Sample runCommandIntoPipe(const std::vector<std::string>& argv, std::uint64_t& bytes) {
  int ends[2];
  if (::pipe(ends) != 0) die("pipe failed");
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child < 0) die("fork failed");
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) ::_exit(126);
    ::dup2(null, STDIN_FILENO);
    ::dup2(ends[1], STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    execute(argv);
  }
  ::close(ends[1]);
  bytes = 0;
  static char piece[1 << 16];
  for (;;) {
    const ssize_t got = ::read(ends[0], piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes += static_cast<std::uint64_t>(got);
  }
  ::close(ends[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    die("command failed (status " + std::to_string(status) + "): " + argv[0]);
  }
  return withUsage(secondsSince(start), usage);
}

// The interactive program in a pseudo-terminal of 80x25, its screen output read as it
// comes so that it never waits on the terminal.
class TerminalRun {
 public:
  TerminalRun(const fs::path& program, const fs::path& directory) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    start_ = Clock::now();
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) die("forkpty failed");
    if (pid_ == 0) execute({program.string(), "-C", directory.string()});
  }
  ~TerminalRun() {
    if (master_ >= 0) ::close(master_);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  Clock::time_point started() const { return start_; }

  // Reads the screen output until `text` stands in what came since the last wait.
  void waitFor(const std::string& text) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (const auto at = seen_.find(text); at != std::string::npos) {
        seen_.erase(0, at + text.size());
        return;
      }
      if (Clock::now() > deadline) die("timed out waiting for \"" + text + "\"");
      if (!readSome(100)) die("the program ended before \"" + text + "\"");
    }
  }

  void send(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      die("cannot type into the terminal");
    }
  }

  // Reads until the program ends; its usage, with `seconds` as the time measured.
  Sample finish(double seconds) {
    while (readSome(100)) {
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid_, &status, 0, &usage);
    reaped_ = true;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      die("the program ended with status " + std::to_string(status));
    }
    return withUsage(seconds, usage);
  }

 private:
  // False once the terminal has nothing more to give (the program has ended).
  bool readSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready == 0) return true;
    char buffer[1 << 14];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return errno == EINTR || errno == EAGAIN;
    seen_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  Clock::time_point start_;
  std::string seen_;
};

// Texts of the program's screens that the walks wait for.
const std::string kMainMenu = "(select item #)";
const std::string kEndPrompt = "press Q to quit program";

// From the start of the process to the first menu drawn; then 6 quits.
Sample startupWalk(const fs::path& program, const fs::path& dir) {
  TerminalRun run(program, dir);
  run.waitFor(kMainMenu);
  const double seconds = secondsSince(run.started());
  run.send("6");
  return run.finish(seconds);
}

// The all-states report to REPORT.OUT: from the keys 5 (the item) and 3 (to the file)
// to the end-of-report prompt; then Q quits.
Sample allStatesWalk(const fs::path& program, const fs::path& dir) {
  TerminalRun run(program, dir);
  run.waitFor(kMainMenu);
  const auto start = Clock::now();
  run.send("53");
  run.waitFor(kEndPrompt);
  const double seconds = secondsSince(start);
  run.send("Q");
  return run.finish(seconds);
}

// --- the floor, a process of its own --------------------------------------------------------

// `floor [map FILE...] read FILE[:LIMIT]... [write COUNT FILE [sync]]`: maps each file
// after `map` (MAP_PRIVATE | MAP_POPULATE: the page cache's own pages, no copy) and finds
// every line end in it with memchr, the least a reader of a whole file's lines can do;
// reads each file after `read` (or its first LIMIT bytes) into memory of its own, as a
// reader that keeps a copy of a whole file must; a FILE written ~FILE is read 256 KB at
// a time into one buffer, as a reader that needs only a piece at a time does (dd, or the
// program's passes over DETAIL.TR). Then writes COUNT bytes to FILE; with sync, aside and
// synced, then renamed into place and the directory synced, as REPORT.OUT is.
constexpr const char* kFloorUsage =
    "ona_process_bench floor [map FILE...] read FILE[:LIMIT]... [write COUNT FILE [sync]]";

// Maps a file and counts its line ends; 0 when it cannot be mapped.
std::size_t mapAndFindLineEnds(const char* name) {
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) return 0;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
    ::close(fd);
    return 0;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return 0;
  const char* at = static_cast<const char*>(mapped);
  const char* const end = at + size;
  std::size_t lines = 1;
  while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr) {
    ++at;
    ++lines;
  }
  return lines;
}

int floorMain(int argc, char** argv) {
  // The benchmark names every file by its whole path: a word with a leading "-" is an
  // option, of which the floor has only --help.
  for (int j = 2; j < argc; ++j) {
    if (argv[j][0] != '-') continue;
    if (std::strcmp(argv[j], "--help") == 0 || std::strcmp(argv[j], "-h") == 0) {
      std::printf("The floor's own process, which the benchmark starts.\nUsage: %s\n", kFloorUsage);
      return 0;
    }
    std::fprintf(stderr, "ona_process_bench: floor has no option %s\nUsage: %s\n", argv[j],
                 kFloorUsage);
    return 2;
  }
  std::size_t total = 0;
  int i = 2;
  if (i < argc && std::strcmp(argv[i], "map") == 0) {
    for (++i; i < argc && std::strcmp(argv[i], "read") != 0; ++i) {
      const std::size_t lines = mapAndFindLineEnds(argv[i]);
      if (lines == 0) return 2;
      total += lines;
    }
  }
  if (i < argc && std::strcmp(argv[i], "read") == 0) ++i;
  std::unique_ptr<char[]> piece;
  constexpr std::size_t kPiece = std::size_t{1} << 18;
  for (; i < argc && std::strcmp(argv[i], "write") != 0; ++i) {
    std::string name = argv[i];
    if (name.front() == '~') {
      name.erase(0, 1);
      const int fd = ::open(name.c_str(), O_RDONLY);
      if (fd < 0) return 2;
      if (!piece) piece = std::make_unique_for_overwrite<char[]>(kPiece);
      for (ssize_t got; (got = ::read(fd, piece.get(), kPiece)) > 0;) {
        total += static_cast<std::size_t>(got) + static_cast<unsigned char>(piece[0]);
      }
      ::close(fd);
      continue;
    }
    std::size_t limit = SIZE_MAX;
    if (const auto colon = name.rfind(':'); colon != std::string::npos) {
      limit = std::stoul(name.substr(colon + 1));
      name.erase(colon);
    }
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) return 2;
    const std::size_t size = std::min<std::size_t>(fs::file_size(name) + 1, limit);
    auto buffer = std::make_unique_for_overwrite<char[]>(size);
    std::size_t used = 0;
    for (ssize_t got; used < size && (got = ::read(fd, buffer.get() + used, size - used)) > 0;) {
      used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    total += used + static_cast<unsigned char>(buffer[used / 2]);
  }
  if (i + 2 < argc) {
    const std::size_t count = std::stoul(argv[i + 1]);
    const fs::path target = argv[i + 2];
    const bool sync = i + 3 < argc && std::strcmp(argv[i + 3], "sync") == 0;
    const fs::path written = sync ? fs::path(target.string() + ".tmp") : target;
    const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 2;
    static const std::string block(1 << 16, 'x');
    for (std::size_t left = count; left > 0;) {
      const std::size_t n = std::min(left, block.size());
      if (::write(fd, block.data(), n) < 0) return 2;
      left -= n;
    }
    if (sync) {
      ::fsync(fd);
      ::close(fd);
      fs::rename(written, target);
      const int directory = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
      ::fsync(directory);
      ::close(directory);
    } else {
      ::close(fd);
    }
  }
  return total == 0 ? 1 : 0;
}

// --- the cases ------------------------------------------------------------------------------

struct DataSets {
  fs::path large;
  fs::path tiny;
};

// What one side of a case runs on a data directory: the work, or its floor.
using Step = std::function<Sample(const fs::path& dir)>;

struct Case {
  std::string name;
  std::string work;  // as the tables name it
  Step run;
  Step floor;
  std::string floorText;  // what the floor reads and writes
  // The same floor with both masters mapped instead of copied, their line ends found;
  // none for a work that does not load the masters as start-up does.
  Step mappedFloor = {};
  bool onClean = false;  // measured on the clean data set, which import can publish
};

struct Stats {
  std::vector<Sample> samples;
  Sample median() const {
    Sample m;
    const auto med = [&](auto field) {
      std::vector<double> v;
      for (const auto& s : samples) v.push_back(s.*field);
      std::sort(v.begin(), v.end());
      return v.empty() ? 0.0 : v[v.size() / 2];
    };
    m.seconds = med(&Sample::seconds);
    m.cpuSeconds = med(&Sample::cpuSeconds);
    m.faults = med(&Sample::faults);
    m.peakBytes = med(&Sample::peakBytes);
    return m;
  }
};

std::string path(const fs::path& dir, const char* name) { return (dir / name).string(); }

std::uintmax_t dataBytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  for (const char* f : {"MASTER.TR", "MASTER.SVC", "DETAIL.TR"}) total += fs::file_size(dir / f);
  return total;
}

// The floor of a step that loads the data as start-up does (both masters whole, the first
// line of DETAIL.TR) and then reads `more` and writes the output of the work: the size
// of `output` in the directory, where the work wrote it.
// Load `kMapped`: the masters mapped and their line ends found, the mapped floor.
enum class Load { kNone, kCopied, kMapped };

Step floorStep(const fs::path& self, std::vector<std::string> more, std::string output, bool sync,
               Load load = Load::kCopied) {
  return [=](const fs::path& dir) {
    std::vector<std::string> argv = {self.string(), "floor"};
    if (load == Load::kMapped) {
      argv.insert(argv.end(), {"map", path(dir, "MASTER.TR"), path(dir, "MASTER.SVC")});
    }
    argv.push_back("read");
    if (load == Load::kCopied) {
      argv.push_back(path(dir, "MASTER.TR"));
      argv.push_back(path(dir, "MASTER.SVC"));
    }
    if (load != Load::kNone) argv.push_back(path(dir, "DETAIL.TR") + ":257");
    for (const auto& m : more) {
      argv.push_back(m.front() == '~' ? "~" + (dir / m.substr(1)).string() : (dir / m).string());
    }
    if (!output.empty()) {
      argv.push_back("write");
      argv.push_back(std::to_string(fs::file_size(dir / output)));
      argv.push_back((dir / "FLOOR.OUT").string());
      if (sync) argv.push_back("sync");
    }
    return runCommand(argv, dir / "floor.stdout");
  };
}

// The copy of a data set with changes scattered over it, beside it, for diff.
fs::path changedCopy(const fs::path& dir) {
  return dir.parent_path() / (dir.filename().string() + "-changed");
}

// The floor of diff: both releases' three files read whole, as the comparison reads them,
// and the output's bytes written.
Step diffFloor(const fs::path& self) {
  return [=](const fs::path& dir) {
    std::vector<std::string> argv = {self.string(), "floor", "read"};
    for (const fs::path& release : {dir, changedCopy(dir)}) {
      for (const char* name : {"MASTER.TR", "MASTER.SVC", "DETAIL.TR"}) {
        argv.push_back(path(release, name));
      }
    }
    argv.push_back("write");
    argv.push_back(std::to_string(fs::file_size(dir / "diff.out")));
    argv.push_back((dir / "FLOOR.OUT").string());
    return runCommand(argv, dir / "floor.stdout");
  };
}

std::vector<Case> makeCases(const fs::path& program, const fs::path& self) {
  std::vector<Case> cases;
  const auto command = [program](std::vector<std::string> words, std::string out) -> Step {
    return [=](const fs::path& dir) {
      std::vector<std::string> argv = {program.string(), "-C", dir.string()};
      argv.insert(argv.end(), words.begin(), words.end());
      return runCommand(argv, dir / out);
    };
  };
  cases.push_back({"startup", "start-up to the first menu, indexes built",
                   [program](const fs::path& d) { return startupWalk(program, d); },
                   floorStep(self, {}, "", false), "both masters and DETAIL.TR's first line read",
                   floorStep(self, {}, "", false, Load::kMapped)});
  cases.push_back({"all_states", "all-states report to REPORT.OUT",
                   [program](const fs::path& d) { return allStatesWalk(program, d); },
                   floorStep(self, {"~DETAIL.TR"}, "REPORT.OUT", true, Load::kNone),
                   "DETAIL.TR read in pieces, REPORT.OUT's bytes written, synced, renamed"});
  cases.push_back({"check", "check", command({"check"}, "check.out"),
                   floorStep(self, {"MASTER.TR", "MASTER.SVC", "~DETAIL.TR", "~INTRO"}, "check.out",
                             false, Load::kNone),
                   "the masters read whole, DETAIL.TR and INTRO in pieces, the output written",
                   floorStep(self, {"~DETAIL.TR", "~INTRO"}, "check.out", false, Load::kMapped)});
  for (const char* format : {"text", "csv", "json"}) {
    const std::string file = std::string("all.") + format;
    cases.push_back({std::string("report_") + format,
                     std::string("report all --format ") + format + " -o FILE",
                     command({"report", "all", "--format", format, "-o", file}, "report.stdout"),
                     floorStep(self, {"~DETAIL.TR"}, file, true),
                     "start-up's reads, DETAIL.TR in pieces, the output written, synced, renamed",
                     floorStep(self, {"~DETAIL.TR"}, file, true, Load::kMapped)});
  }
  cases.push_back({"diff", "diff OLD, 1,000 changes scattered over OLD",
                   [program](const fs::path& d) {
                     return runCommand(
                         {program.string(), "-C", d.string(), "diff", changedCopy(d).string()},
                         d / "diff.out");
                   },
                   diffFloor(self), "both releases' files read whole, the output's bytes written"});
  cases.push_back({"find", "find product 12", command({"find", "product", "12"}, "find.out"),
                   floorStep(self, {}, "find.out", false),
                   "start-up's reads, the output's bytes written",
                   floorStep(self, {}, "find.out", false, Load::kMapped)});
  cases.push_back({"find_nothing", "find zzqqxx (loads, finds nothing)",
                   command({"find", "zzqqxx"}, "find-nothing.out"), floorStep(self, {}, "", false),
                   "start-up's reads", floorStep(self, {}, "", false, Load::kMapped)});
  cases.push_back({"list", "list services", command({"list", "services"}, "list.out"),
                   floorStep(self, {}, "list.out", false),
                   "start-up's reads, the output's bytes written",
                   floorStep(self, {}, "list.out", false, Load::kMapped)});
  cases.push_back(
      {"coverage", "report coverage --format csv -o FILE",
       command({"report", "coverage", "--format", "csv", "-o", "coverage.csv"}, "coverage.stdout"),
       floorStep(self, {"~DETAIL.TR"}, "coverage.csv", true),
       "start-up's reads, DETAIL.TR in pieces, the output written, synced, renamed"});

  // The five tables of `dir`, exported once (untimed) for the import, and their bytes.
  const auto tables = [program](const fs::path& dir) {
    const fs::path out = dir / "tables";
    if (!fs::exists(out / "references.csv")) {
      fs::create_directories(out);
      runCommand({program.string(), "-C", dir.string(), "export", out.string()},
                 dir / "export.stdout");
    }
    std::uintmax_t bytes = 0;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(out)) {
      bytes += entry.file_size();
      files.push_back("~" + entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return std::pair(bytes, files);
  };
  // The floor's process on whole paths: `read` of each, then COUNT bytes written, synced
  // and renamed into place.
  const auto floorOf = [self](const fs::path& dir, std::vector<std::string> reads,
                              std::uintmax_t count) {
    std::vector<std::string> argv = {self.string(), "floor", "read"};
    argv.insert(argv.end(), reads.begin(), reads.end());
    argv.insert(argv.end(), {"write", std::to_string(count), (dir / "FLOOR.OUT").string(), "sync"});
    return runCommand(argv, dir / "floor.stdout");
  };
  cases.push_back(
      {"export",
       "export OUTDIR",
       [program](const fs::path& dir) {
         fs::create_directories(dir / "exported");
         return runCommand(
             {program.string(), "-C", dir.string(), "export", (dir / "exported").string()},
             dir / "export.stdout");
       },
       [tables, floorOf](const fs::path& dir) {
         return floorOf(
             dir, {path(dir, "MASTER.TR"), path(dir, "MASTER.SVC"), "~" + path(dir, "DETAIL.TR")},
             tables(dir).first);
       },
       "the masters read whole, DETAIL.TR in pieces, the tables' bytes written, synced, renamed",
       {},
       true});
  cases.push_back(
      {"import",
       "import INDIR (into a directory of its own)",
       [program, tables](const fs::path& dir) {
         tables(dir);
         const fs::path into = dir / "imported";
         fs::create_directories(into);
         fs::copy_file(dir / "INTRO", into / "INTRO", fs::copy_options::overwrite_existing);
         return runCommand(
             {program.string(), "-C", into.string(), "import", (dir / "tables").string()},
             dir / "import.stdout");
       },
       [tables, floorOf](const fs::path& dir) {
         return floorOf(dir, tables(dir).second, dataBytes(dir));
       },
       "the five tables read in pieces, the data files' bytes written, synced, renamed",
       {},
       true});
  return cases;
}

struct Result {
  Sample work;         // large less tiny
  Sample floor;        // large less tiny
  Sample mappedFloor;  // large less tiny; 0 where the case has none
};

Sample less(const Sample& a, const Sample& b) {
  return {a.seconds - b.seconds, a.cpuSeconds - b.cpuSeconds, a.faults - b.faults,
          a.peakBytes - b.peakBytes};
}

Result measure(const Case& c, const DataSets& data, int runs) {
  Stats work[2];
  Stats floor[2];
  Stats mapped[2];
  // One untimed run of each first: the page cache holds the files, and the work's own
  // outputs (whose size the floor writes) are there.
  for (const fs::path* dir : {&data.large, &data.tiny}) c.run(*dir);
  for (int i = 0; i < runs; ++i) {
    int side = 0;
    for (const fs::path* dir : {&data.large, &data.tiny}) {
      work[side].samples.push_back(c.run(*dir));
      floor[side].samples.push_back(c.floor(*dir));
      if (c.mappedFloor) mapped[side].samples.push_back(c.mappedFloor(*dir));
      ++side;
    }
  }
  return {less(work[0].median(), work[1].median()), less(floor[0].median(), floor[1].median()),
          less(mapped[0].median(), mapped[1].median())};
}

void writeData(const fs::path& dir, const ona::bench::DataShape& shape) {
  fs::create_directories(dir);
  ona::bench::writeDataSet(dir, shape);
}

ona::bench::DataShape tinyShape() {
  ona::bench::DataShape tiny;
  tiny.tariffLines = 100;
  tiny.states = 2;
  tiny.services = 20;
  tiny.refsPerState = 10;
  return tiny;
}

// A DETAIL.TR of about 32 MB in which every reference resolves and every line is as the
// program wants it: the check's own pass, with no finding to build.
ona::bench::DataShape cleanShape() {
  ona::bench::DataShape clean;
  clean.services = 9000;
  clean.refsPerState = 24000;
  clean.unresolvedEvery = 0;
  return clean;
}

void printRow(const std::string& work, const Result& r, const std::string& floorText, bool mapped) {
  std::printf("  %-44s %9.2f ms %9.2f ms %6.2f   cpu %7.2f ms / %6.2f ms   faults %6.0f / %6.0f\n",
              work.c_str(), r.work.seconds * 1e3, r.floor.seconds * 1e3,
              r.work.seconds / r.floor.seconds, r.work.cpuSeconds * 1e3, r.floor.cpuSeconds * 1e3,
              r.work.faults, r.floor.faults);
  std::printf("  %-44s   floor: %s\n", "", floorText.c_str());
  if (!mapped) return;
  std::printf("  %-44s %12s %9.2f ms %6.2f   cpu %7.2f ms / %6.2f ms   faults %6.0f / %6.0f\n",
              "  against the mapped floor", "", r.mappedFloor.seconds * 1e3,
              r.work.seconds / r.mappedFloor.seconds, r.work.cpuSeconds * 1e3,
              r.mappedFloor.cpuSeconds * 1e3, r.work.faults, r.mappedFloor.faults);
  std::printf("  %-44s   mapped floor: the same with both masters mapped, their line ends found\n",
              "");
}

// `data DIR`: the largest data set, or the one its options describe, written into DIR.
struct DataOptions {
  std::string directory;
  std::size_t detailLines = 0;  // 0: the shape's own
  std::size_t tariffLines = 0;
  bool clean = false;
};

int dataMain(const DataOptions& options) {
  ona::bench::DataShape shape = options.clean ? cleanShape() : ona::bench::DataShape{};
  if (options.detailLines > 0) shape.refsPerState = options.detailLines / shape.states;
  if (options.tariffLines > 0) shape.tariffLines = options.tariffLines;
  writeData(options.directory, shape);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The floor's own process, which the benchmark starts: nothing but its reads and writes.
  if (argc >= 2 && std::strcmp(argv[1], "floor") == 0) return floorMain(argc, argv);

  CLI::App app{
      "Times the real program as its users run it, each run a process of its own: start-up "
      "and the all-states report in a pseudo-terminal, and the commands check, report, find "
      "and diff, on the largest data set, less the same on tiny data, beside the floor of each.",
      "ona_process_bench"};
  // Counts from 1 up; the cap only keeps CLI11's message about a bad one short.
  constexpr int kMostCount = std::numeric_limits<int>::max();
  int runs = 7;
  std::string programOption;
  std::string only;
  bool growth = false;
  app.add_option("--runs", runs, "The runs of each measurement, of which the median is kept")
      ->check(CLI::Range(1, kMostCount));
  app.add_option("--program", programOption,
                 "The program to time (default: ona-tariff beside this benchmark)");
  app.add_option("--only", only, "Only the measurements whose name contains NAME");
  app.add_flag("--growth", growth, "Also the all-states report on larger and larger data");
  DataOptions dataOptions;
  CLI::App* dataCommand =
      app.add_subcommand("data", "Write a data set into DIR (made if missing), for a profiler");
  dataCommand->add_option("DIR", dataOptions.directory, "The directory to write into")->required();
  // The data set's states share the lines of both files: each needs one of each at least.
  const std::size_t states = ona::bench::DataShape{}.states;
  dataCommand
      ->add_option("--detail-lines", dataOptions.detailLines,
                   "About this many reference lines in DETAIL.TR, shared by its " +
                       std::to_string(states) + " states")
      ->check(CLI::Range(states, std::size_t{kMostCount}));
  dataCommand
      ->add_option(
          "--tariff-lines", dataOptions.tariffLines,
          "This many lines in MASTER.TR, shared by its " + std::to_string(states) + " states")
      ->check(CLI::Range(states, std::size_t{kMostCount}));
  dataCommand->add_flag("--clean", dataOptions.clean,
                        "A DETAIL.TR of about 32 MB in which every reference resolves");
  app.footer(std::string("The floor of each measurement is a process of its own, started as ") +
             kFloorUsage + ".");
  if (const auto status = ona::bench::parseCommandLine(app, argc, argv)) return *status;
  if (dataCommand->parsed()) return dataMain(dataOptions);

  const fs::path self = fs::canonical("/proc/self/exe");
  const fs::path program =
      programOption.empty() ? self.parent_path() / "ona-tariff" : fs::absolute(programOption);
  if (!fs::exists(program)) die("no program at " + program.string());

  const fs::path root =
      fs::temp_directory_path() / ("ona-process-bench-" + std::to_string(::getpid()));
  DataSets largest{root / "largest", root / "tiny"};
  writeData(largest.large, ona::bench::DataShape{});
  writeData(largest.tiny, tinyShape());
  DataSets clean{root / "clean", root / "tiny"};
  ona::bench::writeChangedCopy(largest.large, changedCopy(largest.large), 1000);
  ona::bench::writeChangedCopy(largest.tiny, changedCopy(largest.tiny), 10);

  std::printf("Whole processes, medians of %d runs, less the same on tiny data (%s):\n", runs,
              program.c_str());
  std::printf("  %-44s %12s %12s %6s\n", "work", "time", "floor", "ratio");
  const auto cases = makeCases(program, self);
  Result allStates{};
  Result coverage{};
  const auto cleanSet = [&]() -> const DataSets& {
    if (!fs::exists(clean.large)) writeData(clean.large, cleanShape());
    return clean;
  };
  const auto cleanName = [&](const std::string& work) {
    return work + ", clean DETAIL.TR of " +
           std::to_string(fs::file_size(clean.large / "DETAIL.TR") / 1000000) + " MB";
  };
  for (const Case& c : cases) {
    if (!only.empty() && c.name.find(only) == std::string::npos) continue;
    if (c.onClean) {
      const Result r = measure(c, cleanSet(), runs);
      printRow(cleanName(c.work), r, c.floorText, false);
      continue;
    }
    const Result r = measure(c, largest, runs);
    if (c.name == "all_states") allStates = r;
    if (c.name == "coverage") coverage = r;
    printRow(c.work, r, c.floorText, static_cast<bool>(c.mappedFloor));
    if (c.name == "check") {
      const Result rc = measure(c, cleanSet(), runs);
      printRow(cleanName("check"), rc, c.floorText, true);
    }
  }
  std::error_code gone;
  fs::remove_all(clean.large, gone);
  if (coverage.work.seconds > 0 && allStates.work.seconds > 0) {
    std::printf("\n  report coverage against the all-states walk: %.2f\n",
                coverage.work.seconds / allStates.work.seconds);
  }
  if (allStates.work.peakBytes > 0) {
    const double data = static_cast<double>(dataBytes(largest.large) - dataBytes(largest.tiny));
    std::printf(
        "\n  peak memory of the all-states walk: %.1f MB more than on tiny data, for %.1f MB"
        " more of data files: %.2f\n",
        allStates.work.peakBytes / 1e6, data / 1e6, allStates.work.peakBytes / data);
  }

  if (only.empty() || std::string("memory").find(only) != std::string::npos) {
    // Each form of the all-states export to a pipe and to a file: the peak stays the
    // same whatever the output's size, as every form streams.
    std::printf("\nPeak memory of report all, the whole process, median of %d runs:\n", runs);
    std::printf("  %-8s %12s %14s %14s\n", "form", "output", "to a pipe", "to a file");
    for (const char* format : {"text", "csv", "json"}) {
      std::vector<double> pipePeaks;
      std::vector<double> filePeaks;
      std::uint64_t bytes = 0;
      const std::vector<std::string> words = {
          program.string(), "-C", largest.large.string(), "report", "all", "--format", format};
      for (int i = 0; i < runs; ++i) {
        pipePeaks.push_back(runCommandIntoPipe(words, bytes).peakBytes);
        std::vector<std::string> toFile = words;
        toFile.insert(toFile.end(), {"-o", "memory.out"});
        filePeaks.push_back(runCommand(toFile, largest.large / "memory.stdout").peakBytes);
      }
      const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
      };
      std::printf("  %-8s %9.1f MB %11.1f MB %11.1f MB\n", format, static_cast<double>(bytes) / 1e6,
                  median(pipePeaks) / 1e6, median(filePeaks) / 1e6);
    }
    fs::remove(largest.large / "memory.out");
  }

  if (growth) {
    std::printf("\nGrowth, the all-states report as a whole process (less the tiny walk):\n");
    const Case& walk = cases[1];
    for (const long lines : {10000L, 100000L, 400000L, 1000000L}) {
      ona::bench::DataShape shape;
      shape.refsPerState = static_cast<std::size_t>(lines) / shape.states;
      const DataSets d{root / ("detail-" + std::to_string(lines)), largest.tiny};
      writeData(d.large, shape);
      const Result r = measure(walk, d, runs);
      std::printf("  %8ld detail lines: %8.2f ms (floor %8.2f ms)\n", lines, r.work.seconds * 1e3,
                  r.floor.seconds * 1e3);
      fs::remove_all(d.large);
    }
    for (const long lines : {4096L, 16384L, 65536L, 131072L}) {
      ona::bench::DataShape shape;
      shape.tariffLines = static_cast<std::size_t>(lines);
      shape.refsPerState = 200;
      const DataSets d{root / ("tariffs-" + std::to_string(lines)), largest.tiny};
      writeData(d.large, shape);
      const Result r = measure(walk, d, runs);
      std::printf("  %8ld tariff lines: %8.2f ms (floor %8.2f ms)\n", lines, r.work.seconds * 1e3,
                  r.floor.seconds * 1e3);
      fs::remove_all(d.large);
    }
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
