// Shared pieces of the fuzz targets: a data directory in memory and the splitting of an
// input into parts.
//
// Every target reads lines with the line scanner's kernel named by ONA_LINE_KERNEL
// (plain, avx2), or by default the fastest the processor runs: ONA_LINE_KERNEL=plain
// scripts/fuzz fuzzes the plain kernel on a processor that has AVX2. A name the processor
// cannot run ends the target before its first input, with status 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_files.h"

namespace ona::fuzz {

// In-memory files holding an empty data directory, made afresh for each input.
struct DataFiles {
  DataFiles() { files.makeDirectory(directory); }
  void write(const std::string& name, std::string_view bytes) {
    files.writeFile(directory / name, bytes);
  }

  platform::MemoryFiles files;
  std::filesystem::path directory = "/data";
};

// Splits the input at the first `parts - 1` occurrences of the byte sequence "\xff\xfe".
std::vector<std::string_view> splitInput(const std::uint8_t* data, std::size_t size, int parts);

}  // namespace ona::fuzz
