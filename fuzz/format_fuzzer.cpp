// Rendering arbitrary templates with arbitrary items: a defined result, no crash, no
// endless loop, and the output never longer than the template and items can make it.
#include <cstdint>

#include "format/format_using.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ona;
  const auto parts = fuzz::splitInput(data, size, 4);
  const std::string out = format::formatUsing(parts[0], {parts[1], parts[2], parts[3]});
  const std::size_t bound =
      3 * parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 3;
  if (out.size() > bound) __builtin_trap();
  return 0;
}
