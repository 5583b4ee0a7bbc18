// Random text of short and long lines (some longer than 255 characters), every kind of
// line end and, now and then, a Ctrl-Z: for comparing ways of reading lines.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace ona::testing {

inline std::string randomLinesText(std::mt19937& random) {
  const std::vector<std::string> ends = {"\r\n", "\r", "\n", "\n\r", ""};
  std::string text;
  const int lines = static_cast<int>(random() % 60);
  for (int i = 0; i < lines; ++i) {
    const std::size_t length = random() % 4 == 0 ? random() % 700 : random() % 40;
    text += std::string(length, static_cast<char>('a' + random() % 26));
    text += ends[random() % ends.size()];
  }
  if (random() % 5 == 0) text.insert(random() % (text.size() + 1), "\x1a");
  return text;
}

}  // namespace ona::testing
