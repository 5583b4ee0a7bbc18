// The check of DETAIL.TR: its header, its blocks and lines as the reports read them, and
// every reference resolved as the reports resolve it.
#pragma once

#include <string_view>

#include "check/line_walk.h"
#include "check/master_check.h"
#include "lookup/lookup.h"
#include "platform/text_file.h"

namespace ona::check {

// kRuns: a usual reference is decided by one quick test, and those that follow it are
// passed over many at a time; kLineByLine: every line goes through every rule one by
// one. Both give the same findings; the second is what the first is compared with.
enum class Pace { kRuns, kLineByLine };

// Reads the file to its end a piece at a time; a read that fails throws
// platform::FileError.
void checkDetailFile(platform::TextFileReader& detail, const Masters& masters,
                     const lookup::Lookups& lookups, FileFindings& findings,
                     Pace pace = Pace::kRuns);

}  // namespace ona::check
