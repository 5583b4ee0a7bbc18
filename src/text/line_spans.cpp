#include "text/line_spans.h"

#include <algorithm>

#include "text/line_cursor.h"
#include "text/line_scanner.h"

namespace ona::text {
namespace {

// The usual lines of `text` from its start, a block of breaks at a time, kept as spans:
// each line ends at its first break, a CR (with the LF after it, if any) or an LF. Up to
// a Ctrl-Z, a line longer than 255 characters or the last short block, where the cursor
// must read on; returns where the line that it reads next starts.
std::size_t keepUsualLines(std::string_view text, std::vector<LineSpan>& spans) {
  constexpr std::size_t kWindow = 16;  // blocks a call of the scanner scans
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::uint64_t window[kWindow];
  std::size_t start = 0;  // of the next line; at most one byte into the next block
  for (std::size_t offset = 0; size - offset >= kScanBlock;) {
    const std::size_t count = std::min(kWindow, (size - offset) / kScanBlock);
    scanLineBreaks(data + offset, count * kScanBlock, window);
    for (std::size_t i = 0; i < count; ++i, offset += kScanBlock) {
      std::uint64_t breaks = window[i];
      if (start > offset) breaks &= ~std::uint64_t{0} << (start - offset);
      while (breaks != 0) {
        const std::size_t end = offset + static_cast<std::size_t>(__builtin_ctzll(breaks));
        if (end - start > kMaxFileLine) return start;
        std::uint64_t crLf = 0;
        if (data[end] == '\r') {
          crLf = end + 1 < size && data[end + 1] == '\n';
        } else if (data[end] != '\n') {
          return start;  // a Ctrl-Z
        }
        spans.push_back(lineSpan(start, end - start));
        start = end + 1 + crLf;
        // Past the line end: its break, and the LF of a CR LF, the next break when it is
        // in this block (else the next block's first byte, passed over above).
        breaks &= breaks - 1;
        breaks &= breaks - crLf;
      }
    }
  }
  return start;
}

}  // namespace

std::vector<LineSpan> lineSpans(std::string_view text) {
  std::vector<LineSpan> spans;
  spans.reserve(spanRoom(text.size()));
  LineCursor cursor(text);
  cursor.advance(keepUsualLines(text, spans));
  cursor.readAll([&](std::string_view line) {
    spans.push_back(lineSpan(static_cast<std::size_t>(line.data() - text.data()), line.size()));
  });
  return spans;
}

}  // namespace ona::text
