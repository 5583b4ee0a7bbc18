// The lines of a text by the data files' line rules, read a byte at a time in the plainest
// way: what the program's line readers are checked against. A line ends at CR LF, a
// lone CR or a lone LF; a Ctrl-Z ends the text; a line holds at most 255 characters, and
// the 256th begins the next one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_cursor.h"

namespace ona::testing {

struct ReferenceLine {
  std::size_t start = 0;  // of its first character in the text
  std::string text;
  std::string lineEnd;  // "\r\n", "\r", "\n", or "" (cut at 255, or the text ends)
  bool operator==(const ReferenceLine&) const = default;
};

inline std::vector<ReferenceLine> referenceLines(std::string_view text) {
  std::vector<ReferenceLine> lines;
  ReferenceLine line;
  bool open = false;  // characters read since the last line end
  for (std::size_t i = 0; i < text.size() && text[i] != '\x1a'; ++i) {
    const char c = text[i];
    if (!open) {
      line = {i, "", ""};
      open = true;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\n') {
        line.lineEnd = "\n";
      } else if (i + 1 < text.size() && text[i + 1] == '\n') {
        line.lineEnd = "\r\n";
        ++i;
      } else {
        line.lineEnd = "\r";
      }
      lines.push_back(line);
      open = false;
      continue;
    }
    if (line.text.size() == 255) {
      lines.push_back(line);
      line = {i, "", ""};
    }
    line.text += c;
  }
  if (open) lines.push_back(line);
  return lines;
}

// The same of the program's LineCursor, from where `cursor` stands in `text` on: for
// comparing.
inline std::vector<ReferenceLine> cursorLines(std::string_view text, text::LineCursor cursor) {
  std::vector<ReferenceLine> lines;
  while (!cursor.atEnd()) {
    const auto start = static_cast<std::size_t>(cursor.restData() - text.data());
    const std::string_view line = cursor.next();
    const auto end = start + line.size();
    const auto after = static_cast<std::size_t>(cursor.restData() - text.data());
    lines.push_back({start, std::string(line), std::string(text.substr(end, after - end))});
  }
  return lines;
}
inline std::vector<ReferenceLine> cursorLines(std::string_view text) {
  return cursorLines(text, text::LineCursor(text));
}

inline std::vector<std::string> referenceTexts(std::string_view text) {
  std::vector<std::string> texts;
  for (const ReferenceLine& line : referenceLines(text)) texts.push_back(line.text);
  return texts;
}

}  // namespace ona::testing
