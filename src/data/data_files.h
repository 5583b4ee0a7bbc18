// The files the program reads from its data directory. A report is never written over
// one of them, by whatever name or link the report's file leads to it.
#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "data/detail_file.h"
#include "data/service_table.h"
#include "data/tariff_table.h"

namespace ona::data {

inline constexpr char kIntroFileName[] = "INTRO";

inline constexpr std::array<const char*, 4> kDataFileNames = {kTariffFileName, kServiceFileName,
                                                              kDetailFileName, kIntroFileName};

// The data files of `directory`, by their names in it.
inline std::vector<std::filesystem::path> dataFilePaths(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> paths;
  for (const char* name : kDataFileNames) paths.push_back(directory / name);
  return paths;
}

}  // namespace ona::data
