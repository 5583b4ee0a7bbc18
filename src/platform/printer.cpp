/*
 * Adds current_ to jobs_, even when empty, and gives back failure_ just once.
 */
#include "platform/printer.h"

#include <utility>

namespace ona::platform {

std::optional<std::string> RecordingPrinter::finishJob() {
  jobs_.push_back(std::move(current_));
  current_.clear();
  return std::exchange(failure_, std::nullopt);
}

}  // namespace ona::platform
