// /coverage: the references of each service in each state, counted (exports/coverage.h),
// as a table with a column per state, each cell leading to the service-in-state report;
// /coverage.csv and /coverage.json byte for byte what `report coverage --format csv|json`
// writes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "web/data_store.h"
#include "web/site.h"

namespace ona::web {

// The whole page around a main part, with its title (the site's page()).
using PageMaker = std::function<std::string(std::string_view title, std::string_view main)>;

// The response for a one-segment path, or nothing when the segment is none of the three.
std::optional<Response> coverageResponse(const View& view, std::string_view segment,
                                         const PageMaker& page);

}  // namespace ona::web
