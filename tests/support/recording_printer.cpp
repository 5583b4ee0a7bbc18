/*
 * Ends a print job: callback first, then the text is stored, even when failure returns.
 */
#include "support/recording_printer.h"

#include <utility>

namespace ona::platform {

std::optional<std::string> RecordingPrinter::finishJob() {
  if (onFinish_) onFinish_();
  jobs_.push_back(std::move(current_));
  current_.clear();
  return std::exchange(failure_, std::nullopt);
}

}  // namespace ona::platform
