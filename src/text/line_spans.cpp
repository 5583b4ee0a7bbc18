#include "text/line_spans.h"

#include "text/line_cursor.h"

namespace ona::text {

std::vector<LineSpan> lineSpans(std::string_view text) {
  std::vector<LineSpan> spans;
  spans.reserve(text.size() / 48 + 16);
  LineCursor(text).readAll([&](std::string_view line) {
    spans.push_back(static_cast<std::size_t>(line.data() - text.data()) << 8 | line.size());
  });
  return spans;
}

}  // namespace ona::text
