// The command line's parser alone, on arguments split from the input at NUL bytes (at
// most kMaxArguments): it ends with a parsed invocation and nothing written, with --help
// or --version answered on standard output (status 0), or with a usage error or a
// directory that cannot be used told on standard error (status 2). No command is run.
// The files hold the data directory /data, so -C /data passes the directory's check.
#include <cstdint>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "support/memory_files.h"

namespace {

constexpr std::size_t kMaxArguments = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ona;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  for (std::size_t at = 0; at <= input.size() && words.size() < kMaxArguments;) {
    const std::size_t end = std::min(input.find('\0', at), input.size());
    words.emplace_back(input.substr(at, end - at));
    at = end + 1;
  }
  std::vector<const char*> arguments;
  for (const std::string& word : words) arguments.push_back(word.c_str());

  platform::MemoryFiles files;
  files.makeDirectory("/data");
  std::ostringstream out;
  std::ostringstream err;
  const auto parsed = cli::parseCommandLine(arguments, files, out, err);
  if (const int* status = std::get_if<int>(&parsed)) {
    if (*status == 0) {
      if (out.str().empty() || !err.str().empty()) __builtin_trap();
    } else if (*status == 2) {
      if (!out.str().empty() || err.str().empty()) __builtin_trap();
      // A usage error is told in lines, each ending with a line feed.
      if (err.str().back() != '\n') __builtin_trap();
    } else {
      __builtin_trap();
    }
  } else if (!out.str().empty() || !err.str().empty()) {
    __builtin_trap();
  }
  return 0;
}
