// ona_bench_data DIR: writes the benchmarks' largest data set (bench_data.h) into DIR,
// for the load benchmark of the web view (bench/serve-load).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "bench_data.h"
#include "command_line.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Writes the benchmarks' largest data set (MASTER.TR, MASTER.SVC, DETAIL.TR and INTRO) "
      "into DIR, made if missing, for the web view's load benchmark (bench/serve-load).",
      "ona_bench_data"};
  std::string directory;
  app.add_option("DIR", directory, "The directory to write into")->required();
  if (const auto status = ona::bench::parseCommandLine(app, argc, argv)) return *status;
  try {
    std::filesystem::create_directories(directory);
    ona::bench::writeDataSet(directory, ona::bench::DataShape{});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ona_bench_data: %s\n", error.what());
    return 1;
  }
  return 0;
}
