/*
 * Breaks text greedily, each pass skipping blanks and copying out the longest piece that fits; the
 * console writer then pads those copies to full rows.
 */
#include "platform/word_wrap.h"

namespace ona::platform {

std::vector<std::string> wordWrap(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  // With a width of 0 every piece would have length 0 and the loop would never advance.
  if (width == 0) return lines;
  std::size_t pos = 0;
  for (;;) {
    pos = text.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) break;
    std::string_view rest = text.substr(pos);
    std::size_t length = rest.size();
    if (length > width) {
      // The last blank that leaves at most `width` characters before it; a blank right
      // after a full line counts too.
      const std::size_t blank = rest.rfind(' ', width);
      // Never 0, as rest starts with a non-blank: "ab cde" at width 4 finds the blank at 2, giving
      // "ab", then "cde".
      length = blank == std::string_view::npos ? width : blank;
    }
    std::string_view line = rest.substr(0, length);
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    lines.emplace_back(line);
    pos += length;
  }
  return lines;
}

void writeWrapped(Console& console, std::string_view text, std::size_t indent, int maxRows) {
  const auto columns = static_cast<std::size_t>(text::kScreenColumns);
  // Keeps the unsigned subtraction below from wrapping round or leaving no width.
  if (indent >= columns) indent = 0;
  int rows = 0;
  for (const std::string& line : wordWrap(text, columns - indent)) {
    if (rows++ >= maxRows) return;
    std::string shown(indent, ' ');
    shown += line;
    shown.resize(columns, ' ');
    console.writeLine(shown);
  }
}

}  // namespace ona::platform
