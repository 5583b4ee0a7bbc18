#include "fuzz_support.h"

#include <unistd.h>

#include <fstream>

namespace ona::fuzz {

const std::filesystem::path& scratchDirectory() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("ona-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void writeFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(scratchDirectory() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string_view> splitInput(const std::uint8_t* data, std::size_t size, int parts) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> out;
  while (static_cast<int>(out.size()) < parts - 1) {
    const auto at = rest.find("\xff\xfe");
    if (at == std::string_view::npos) break;
    out.push_back(rest.substr(0, at));
    rest.remove_prefix(at + 2);
  }
  out.push_back(rest);
  while (static_cast<int>(out.size()) < parts) out.push_back({});
  return out;
}

}  // namespace ona::fuzz
