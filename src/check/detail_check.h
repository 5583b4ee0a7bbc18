// The check of DETAIL.TR: its header, its blocks and lines as the reports read them, and
// every reference resolved as the reports resolve it.
#pragma once

#include <string_view>

#include "check/line_walk.h"
#include "check/master_check.h"
#include "select/lookup.h"

namespace ona::check {

void checkDetailFile(std::string_view bytes, const Masters& masters, const select::Lookups& lookups,
                     FileFindings& findings);

}  // namespace ona::check
