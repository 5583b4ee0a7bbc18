// Benchmarks at the largest data sizes: start-up and every report to REPORT.OUT, each
// against the floor of merely reading the input files and writing the output bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_data.h"
#include "data/reference_data.h"
#include "lookup/lookup.h"
#include "platform/console.h"
#include "program/program.h"
#include "program/transfers.h"
#include "report/report_entry_points.h"
#include "support/recording_printer.h"
#include "support/recording_shell.h"
#include "support/scripted_face.h"
#include "text/line_cursor.h"

namespace fs = std::filesystem;
using namespace ona;

namespace {

fs::path makeDirectory(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("ona-bench-" + std::to_string(::getpid())) / name;
  fs::create_directories(dir);
  return dir;
}

struct DataDir {
  fs::path path;
  bench::DataShape shape;
};

const DataDir& dataDir(const std::string& name, const bench::DataShape& shape) {
  static std::map<std::string, DataDir> dirs;
  auto it = dirs.find(name);
  if (it == dirs.end()) {
    DataDir d{makeDirectory(name), shape};
    bench::writeDataSet(d.path, shape);
    it = dirs.emplace(name, d).first;
  }
  return it->second;
}

const DataDir& largest() { return dataDir("largest", bench::DataShape{}); }

// The same walk on this data costs what any run costs whatever the data.
const DataDir& tiny() {
  bench::DataShape shape;
  shape.tariffLines = 100;
  shape.states = 2;
  shape.services = 20;
  shape.refsPerState = 10;
  return dataDir("tiny", shape);
}

// Reads a file's bytes (or its first `limit` bytes) into memory of its own, as any
// reader of a whole file must, and does nothing else with them.
// Reads the file (up to `limit` bytes) into fresh memory; with `countLines`, then finds
// every LF in it with memchr, the least a reader of its lines must do, and gives their
// number instead of the bytes.
std::size_t readBytes(const fs::path& path, std::size_t limit = SIZE_MAX, bool countLines = false) {
  const std::size_t size = std::min<std::size_t>(fs::file_size(path), limit);
  auto buffer = std::make_unique_for_overwrite<char[]>(size + 1);
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::size_t total = 0;
  for (ssize_t got; (got = ::read(fd, buffer.get() + total, size + 1 - total)) > 0;) {
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  benchmark::DoNotOptimize(buffer.get());
  if (!countLines) return total;
  std::size_t lines = 0;
  for (const char *p = buffer.get(), *end = p + total;
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
       ++p) {
    ++lines;
  }
  return lines;
}

// Writes this many bytes to a file beside the data, syncs it and renames it, and syncs
// the directory, as REPORT.OUT is written.
void writeBytes(const fs::path& dir, std::size_t count) {
  static const std::string block(1 << 16, 'x');
  const fs::path temp = dir / "FLOOR.tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::size_t left = count; left > 0;) {
    const std::size_t n = std::min(left, block.size());
    if (::write(fd, block.data(), n) < 0) break;
    left -= n;
  }
  ::fsync(fd);
  ::close(fd);
  fs::rename(temp, dir / "FLOOR.OUT");
  // The new name made to last, as REPORT.OUT's is.
  const int directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ::fsync(directory);
  ::close(directory);
}

// A loaded program on the scripted screen, ready to run one report again and again.
struct LoadedProgram {
  platform::ScriptedFace face;
  platform::Console console{face};
  platform::RecordingPrinter printer;
  platform::RecordingShell shell;
  platform::Platform platform;
  std::optional<program::Program> program;

  explicit LoadedProgram(const fs::path& dir)
      : platform{console, printer, shell, platform::systemFiles(), dir} {
    program.emplace(platform, program::loadCatalog(platform.files, platform.directory));
  }

  // Runs one report with the typed answers given; "3" picks the file destination.
  void run(void (*report)(program::Program&), const std::vector<std::string>& lines,
           const std::string& keys) {
    face = platform::ScriptedFace{};
    for (const auto& l : lines) face.line(l);
    face.keys(keys);
    program->report = program::ReportState{};
    try {
      report(*program);
    } catch (const program::ReturnToMainMenu&) {
    }
  }
};

struct ReportCase {
  const char* name;
  void (*run)(program::Program&);
  std::vector<std::string> lines;  // typed answers: state, service code
  // The report reads DETAIL.TR twice by its rules: the state dialog lists every state
  // first, then the pass reads up to the end of the state's block.
  bool stateListFirst;
};

std::vector<ReportCase> reportCases() {
  return {
      {"service", report::runServiceReport, {"1000"}, false},
      {"state", report::runStateReport, {bench::stateCode(0)}, true},
      {"service_in_state", report::runServiceInStateReport, {bench::stateCode(0), "1000"}, true},
      {"all_states", report::runAllStatesReport, {}, false},
  };
}

// The bytes of DETAIL.TR up to the end of the first state's block: up to the second
// "AREA" line.
std::size_t firstBlockBytes(const fs::path& detail) {
  std::ifstream in(detail, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t first = text.find("\nAREA");
  const std::size_t second = first == std::string::npos ? first : text.find("\nAREA", first + 1);
  return second == std::string::npos ? text.size() : second + 1;
}

// What start-up reads: both masters whole, and DETAIL.TR's first line (a line and its
// line end, as start-up reads it).
void BM_StartupFloor(benchmark::State& state) {
  const auto& d = largest();
  for (auto _ : state) {
    std::size_t n = readBytes(d.path / "MASTER.TR") + readBytes(d.path / "MASTER.SVC");
    n += readBytes(d.path / "DETAIL.TR", text::kMaxFileLine + 2);
    benchmark::DoNotOptimize(n);
  }
}

// The same reads, and every line end of the masters found: a floor for loading that
// counts what cutting a text into lines cannot do without.
void BM_StartupLinesFloor(benchmark::State& state) {
  const auto& d = largest();
  for (auto _ : state) {
    std::size_t n = readBytes(d.path / "MASTER.TR", SIZE_MAX, true);
    n += readBytes(d.path / "MASTER.SVC", SIZE_MAX, true);
    n += readBytes(d.path / "DETAIL.TR", text::kMaxFileLine + 2);
    benchmark::DoNotOptimize(n);
  }
}

// Maps a file whole (MAP_PRIVATE | MAP_POPULATE: the page cache's own pages, no copy),
// finds every line end in it with memchr and unmaps it: the least a reader of the lines
// of a file it maps can do. The lines found.
std::size_t mapAndCountLines(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return 0;
  std::size_t lines = 0;
  for (const char *p = static_cast<const char*>(mapped), *end = p + size;
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
       ++p) {
    ++lines;
  }
  ::munmap(mapped, size);
  return lines;
}

// Start-up's reads as the program makes them: both masters mapped, every line end of
// theirs found, and unmapped again (as each repetition of the load maps and unmaps
// them), and DETAIL.TR's first line read.
void BM_StartupMappedFloor(benchmark::State& state) {
  const auto& d = largest();
  for (auto _ : state) {
    std::size_t n =
        mapAndCountLines(d.path / "MASTER.TR") + mapAndCountLines(d.path / "MASTER.SVC");
    n += readBytes(d.path / "DETAIL.TR", text::kMaxFileLine + 2);
    benchmark::DoNotOptimize(n);
  }
}

// Loading the three files, their checks and the tables: loadReferenceData alone. Each
// repetition maps both masters under their leases and lets them go at its end, as a
// process does once.
void BM_Startup(benchmark::State& state) {
  const auto& d = largest();
  for (auto _ : state) {
    const auto data = data::loadReferenceData(platform::systemFiles(), d.path);
    benchmark::DoNotOptimize(data.tariffs.size());
  }
}

// The indexes built after loading, before the first menu: the rest of start-up.
void BM_StartupIndexes(benchmark::State& state) {
  const auto& d = largest();
  LoadedProgram loaded(d.path);
  for (auto _ : state) {
    const auto lookups = lookup::buildLookups(loaded.program->data);
    benchmark::DoNotOptimize(lookups.tariffCount);
  }
}

void BM_ReportFloor(benchmark::State& state, std::size_t which) {
  const auto& d = largest();
  const auto c = reportCases().at(which);
  // The report's own size, written once by the program.
  {
    LoadedProgram loaded(d.path);
    loaded.run(c.run, c.lines, "3 ");
  }
  const std::size_t outBytes = fs::file_size(d.path / "REPORT.OUT");
  const std::size_t blockBytes = firstBlockBytes(d.path / "DETAIL.TR");
  for (auto _ : state) {
    benchmark::DoNotOptimize(readBytes(d.path / "DETAIL.TR"));
    if (c.stateListFirst) benchmark::DoNotOptimize(readBytes(d.path / "DETAIL.TR", blockBytes));
    writeBytes(d.path, outBytes);
  }
  state.counters["out_bytes"] = static_cast<double>(outBytes);
}

void BM_Report(benchmark::State& state, std::size_t which) {
  const auto& d = largest();
  const auto c = reportCases().at(which);
  LoadedProgram loaded(d.path);
  for (auto _ : state) loaded.run(c.run, c.lines, "3 ");
}

// The same report on tiny data: what every run costs whatever the data (the dialogs and
// the output menu drawn, REPORT.OUT made, synced and put in place).
void BM_ReportTiny(benchmark::State& state, std::size_t which) {
  const auto& d = tiny();
  const auto c = reportCases().at(which);
  LoadedProgram loaded(d.path);
  for (auto _ : state) loaded.run(c.run, c.lines, "3 ");
}

void BM_AllStatesByDetailSize(benchmark::State& state) {
  bench::DataShape shape;
  shape.refsPerState = static_cast<std::size_t>(state.range(0)) / shape.states;
  const auto& d = dataDir("detail-" + std::to_string(state.range(0)), shape);
  LoadedProgram loaded(d.path);
  for (auto _ : state) loaded.run(report::runAllStatesReport, {}, "3 ");
  state.SetComplexityN(state.range(0));
}

void BM_AllStatesByTariffSize(benchmark::State& state) {
  bench::DataShape shape;
  shape.tariffLines = static_cast<std::size_t>(state.range(0));
  shape.refsPerState = 200;
  const auto& d = dataDir("tariffs-" + std::to_string(state.range(0)), shape);
  LoadedProgram loaded(d.path);
  for (auto _ : state) loaded.run(report::runAllStatesReport, {}, "3 ");
  state.SetComplexityN(state.range(0));
}

// The peak memory (resident) of a process that loads the data and runs every report to
// the file once, as the program would in one session.
double sessionPeak(const DataDir& d) {
  const pid_t child = ::fork();
  if (child == 0) {
    LoadedProgram loaded(d.path);
    for (const auto& c : reportCases()) loaded.run(c.run, c.lines, "3 ");
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

double dataBytes(const DataDir& d) {
  std::uintmax_t total = 0;
  for (const char* f : {"MASTER.TR", "MASTER.SVC", "DETAIL.TR"}) total += fs::file_size(d.path / f);
  return static_cast<double>(total);
}

// The session's peak on the largest data against the data files' size; and, as the
// whole-process benchmark counts it, what it takes beyond the same session on tiny data
// (the process itself: the program's code, its libraries, the benchmark's own memory)
// against the data it has beyond the tiny data.
void reportPeakMemory() {
  const double peak = sessionPeak(largest());
  const double tinyPeak = sessionPeak(tiny());
  const double data = dataBytes(largest());
  const double tinyData = dataBytes(tiny());
  std::printf("\nPeak memory of a session: %.1f MB for %.1f MB of data files: %.2f times\n",
              peak / 1e6, data / 1e6, peak / data);
  std::printf(
      "  beyond the same session on tiny data (%.1f MB): %.1f MB for %.1f MB more data: "
      "%.2f times (goal 1.5)\n",
      tinyPeak / 1e6, (peak - tinyPeak) / 1e6, (data - tinyData) / 1e6,
      (peak - tinyPeak) / (data - tinyData));
}

// Collects each benchmark's time so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The median of the repetitions where there are several, else the one run.
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration && !times.count(run.run_name.function_name)) {
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> times;
};

// --help: what this benchmark measures, then the options of Google Benchmark, which are
// its options.
void printHelp() {
  std::printf(
      "Times start-up and every report to REPORT.OUT in process, on the largest data set,\n"
      "each against the floor of merely reading the input files and writing the output\n"
      "bytes, and prints the peak memory of a session and the ratios to the floors.\n"
      "Usage: ona_bench [--benchmark_OPTION=VALUE]...\n\n"
      "Options (Google Benchmark's):\n");
  benchmark::PrintDefaultHelp();
}

}  // namespace

int main(int argc, char** argv) {
  // The command line before any work: --help prints the help and ends with 0, an option
  // that is not Google Benchmark's ends with 2 and runs nothing.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0) {
      printHelp();
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv, printHelp);
  if (argc > 1) {
    std::fprintf(stderr,
                 "ona_bench: unknown option %s\n"
                 "Usage: ona_bench [--benchmark_OPTION=VALUE]... (--help lists them)\n",
                 argv[1]);
    return 2;
  }
  reportPeakMemory();
  // Freed memory is kept for the next run, as in one long run of the program, so that
  // page faults of fresh allocations do not swamp the work being measured.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // Timings this short are noisy on a shared machine: each is the median of several runs.
  constexpr int kRepetitions = 7;
  benchmark::RegisterBenchmark("startup/floor", BM_StartupFloor)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("startup/floor_lines", BM_StartupLinesFloor)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("startup/floor_mapped", BM_StartupMappedFloor)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("startup/load", BM_Startup)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("startup/indexes", BM_StartupIndexes)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true);
  const auto cases = reportCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string name = cases[i].name;
    benchmark::RegisterBenchmark(("report/" + name + "/floor").c_str(), BM_ReportFloor, i)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(("report/" + name + "/file").c_str(), BM_Report, i)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(("report/" + name + "/tiny").c_str(), BM_ReportTiny, i)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
  }
  benchmark::RegisterBenchmark("growth/all_states_by_detail_lines", BM_AllStatesByDetailSize)
      ->Arg(10000)
      ->Arg(100000)
      ->Arg(400000)
      ->Arg(1000000)
      ->Complexity()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("growth/all_states_by_tariff_lines", BM_AllStatesByTariffSize)
      ->Arg(4096)
      ->Arg(16384)
      ->Arg(65536)
      ->Arg(131072)
      ->Complexity()
      ->Unit(benchmark::kMillisecond);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nRatios to the floor (goal 1.5):\n");
  auto ratio = [&](const std::string& work, const std::string& floor) {
    if (!reporter.times.count(work) || !reporter.times.count(floor)) return;
    std::printf("  %-28s %6.2f\n", work.c_str(), reporter.times[work] / reporter.times[floor]);
  };
  ratio("startup/load", "startup/floor");
  if (reporter.times.count("startup/indexes") && reporter.times.count("startup/floor")) {
    std::printf("  %-28s %6.2f  (start-up with its indexes, to the first menu)\n",
                "startup/load+indexes",
                (reporter.times["startup/load"] + reporter.times["startup/indexes"]) /
                    reporter.times["startup/floor"]);
  }
  if (reporter.times.count("startup/floor_lines")) {
    const double lines = reporter.times["startup/floor_lines"];
    std::printf(
        "  against the reads with every line end found (%.3f ms): load %.2f, to the "
        "first menu %.2f\n",
        lines, reporter.times["startup/load"] / lines,
        (reporter.times["startup/load"] + reporter.times["startup/indexes"]) / lines);
  }
  if (reporter.times.count("startup/floor_mapped")) {
    const double mapped = reporter.times["startup/floor_mapped"];
    std::printf(
        "  against the masters mapped, every line end found (%.3f ms), as start-up maps "
        "them: load %.2f, to the first menu %.2f\n",
        mapped, reporter.times["startup/load"] / mapped,
        (reporter.times["startup/load"] + reporter.times["startup/indexes"]) / mapped);
  }
  for (const auto& c : cases) {
    const std::string name = c.name;
    ratio("report/" + name + "/file", "report/" + name + "/floor");
  }
  std::error_code ignored;
  fs::remove_all(fs::temp_directory_path() / ("ona-bench-" + std::to_string(::getpid())), ignored);
  benchmark::Shutdown();
  return 0;
}
