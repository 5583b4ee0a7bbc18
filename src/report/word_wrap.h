// Breaking a long message into screen lines between its words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ona::report {

// The text in lines of at most `width` characters, broken at blanks: the blanks where a
// line is broken are dropped, as are blanks at the start and the end of the text. A
// word longer than a line is cut at the width. Blank text gives no line.
std::vector<std::string> wordWrap(std::string_view text, std::size_t width);

}  // namespace ona::report
