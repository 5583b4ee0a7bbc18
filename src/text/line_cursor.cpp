/*
 * Finds the line breaks of one window from `base`, which must not exceed size_, counting a partial
 * last block as whole.
 */
#include "text/line_cursor.h"

namespace ona::text {

void LineCursor::scanWindow(std::size_t base) {
  const std::size_t size = std::min(kWindow * kBlock, size_ - base);
  scanLineBreaks(data_ + base, size, breaks_);
  windowBase_ = base;
  windowBlocks_ = (size + kBlock - 1) / kBlock;
}

}  // namespace ona::text
