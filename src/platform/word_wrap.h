// Breaking a long message into screen lines between its words: the one way every
// message of the program that takes more than a row is laid out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace ona::platform {

// The text in lines of at most `width` characters, broken at blanks: the blanks where a
// line is broken are dropped, as are blanks at the start and the end of the text. A
// word longer than a line is cut at the width. Blank text gives no line.
std::vector<std::string> wordWrap(std::string_view text, std::size_t width);

// Writes the text on the console from the cursor's row down, each line after `indent`
// blanks and broken between words to end within the 80 columns, each row written out to
// its end, so that nothing that stood there before is left beside the line. At most
// `maxRows` rows: the lines after them are left out. The cursor ends at the start of the
// row below the last line.
void writeWrapped(Console& console, std::string_view text, std::size_t indent, int maxRows);

}  // namespace ona::platform
