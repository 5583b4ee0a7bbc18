/*
 * Sets the line kernel once per process, then cuts each input into views that point into the
 * fuzzer's own buffer, so they last only as long as that input.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "text/line_scanner.h"

// Run by libFuzzer once, before the first input: the line kernel named by ONA_LINE_KERNEL.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace ona;
  const char* name = std::getenv("ONA_LINE_KERNEL");
  if (name == nullptr || *name == '\0') return 0;
  const std::optional<text::LineKernel> kernel = text::lineKernelNamed(name);
  // An empty kernel means the name was unknown, a set one that it was known but could not be put
  // in use; the message below tells them apart.
  if (!kernel || !text::useLineKernel(*kernel)) {
    std::fprintf(stderr, "ONA_LINE_KERNEL=%s: %s\n", name,
                 kernel ? "this processor cannot run it" : "no such kernel (plain, avx2)");
    std::exit(2);
  }
  std::fprintf(stderr, "line kernel: %s\n", std::string(text::lineKernelName(*kernel)).c_str());
  return 0;
}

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
  // The remainder goes in whole, later separators included. Input "a\xff\xfe" "b" with parts 3
  // gives "a", "b" and an empty view, so callers may index every part unchecked.
  out.push_back(rest);
  while (static_cast<int>(out.size()) < parts) out.push_back({});
  return out;
}

}  // namespace ona::fuzz
