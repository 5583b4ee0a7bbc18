#include "fuzz_support.h"

namespace ona::fuzz {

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
