// Typed lines from arbitrary keys: the line stays within 255 characters and the echo
// within the screen, whatever keys come.
#include <cstdint>

#include "platform/console.h"
#include "support/scripted_face.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ona::platform;
  ScriptedFace face;
  Console console(face);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      face.key(ScriptedFace::scanKey(data[++i]));
    } else {
      face.key(KeyText(1, static_cast<char>(data[i])));
    }
  }
  face.key(KeyText(1, kEnterKey));
  console.moveCursor(data[0 % (size ? size : 1)] % 25 + 1, 59);
  while (!face.scriptDone()) {
    const std::string item = console.readLine(" ", size % 2 == 0);
    if (item.size() > kMaxTypedLine) __builtin_trap();
    const auto& screen = console.screen();
    if (screen.row() < 1 || screen.row() > ona::text::kScreenRows || screen.column() < 1)
      __builtin_trap();
  }
  return 0;
}
