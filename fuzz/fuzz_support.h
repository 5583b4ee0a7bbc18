// Shared pieces of the fuzz targets: a data directory and a scripted program run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ona::fuzz {

// A directory of its own for this process, emptied for each input.
const std::filesystem::path& scratchDirectory();
void writeFile(const std::string& name, std::string_view bytes);

// Splits the input at the first `parts - 1` occurrences of the byte sequence "\xff\xfe".
std::vector<std::string_view> splitInput(const std::uint8_t* data, std::size_t size, int parts);

}  // namespace ona::fuzz
