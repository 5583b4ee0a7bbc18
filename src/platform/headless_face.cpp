/*
 * Makes a blocking wait for a key throw; the class answers the rest inline.
 */
#include "platform/headless_face.h"

#include <stdexcept>

namespace ona::platform {

void HeadlessFace::waitForKey(const text::ScreenModel&, Wait) {
  throw std::logic_error("a key was asked for where there is no terminal");
}

}  // namespace ona::platform
