// Makes every scripted face that goes with keys of its script unread a failure of the
// test that made it: linked into each test program, it sets the face's reporter before
// any test runs.
#include <gtest/gtest.h>

#include "support/scripted_face.h"

namespace {

void failTheTest(const std::string& message) { ADD_FAILURE() << message; }

[[maybe_unused]] const bool kReporterSet = [] {
  ona::platform::ScriptedFace::reportUnusedKeysWith(&failTheTest);
  return true;
}();

}  // namespace
