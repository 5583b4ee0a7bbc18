// The line rules of the program's text files, over bytes in memory: a line ends at CR
// LF, at a lone CR or at a lone LF; a Ctrl-Z ends the text; a line holds at most 255
// characters, and a longer one is read as several.
#pragma once

#include <cstddef>
#include <string_view>

namespace ona::platform {

inline constexpr std::size_t kMaxFileLine = 255;
inline constexpr char kEndOfFileMark = '\x1a';

class LineCursor {
 public:
  LineCursor() = default;
  explicit LineCursor(std::string_view text) : rest_(text) {}

  // True at the end of the text or at a Ctrl-Z.
  bool atEnd() const { return rest_.empty() || rest_.front() == kEndOfFileMark; }
  // The next line, without its line end; "" at the end. A view into the text.
  std::string_view next();

 private:
  std::string_view rest_;
};

// The offset of the first CR, LF or Ctrl-Z in the text, or its size when there is none.
std::size_t findLineBreak(std::string_view text);

}  // namespace ona::platform
