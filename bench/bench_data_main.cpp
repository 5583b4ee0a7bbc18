// ona_bench_data DIR: writes the benchmarks' largest data set (bench_data.h) into DIR,
// for the load benchmark of the web view (bench/serve-load).
#include <cstdio>
#include <exception>
#include <filesystem>

#include "bench_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ona_bench_data DIR\n");
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    ona::bench::writeDataSet(argv[1], ona::bench::DataShape{});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ona_bench_data: %s\n", error.what());
    return 1;
  }
  return 0;
}
