// The program's context for one run: the platform, the catalog of what the data files
// hold (shared, never changed) and the per-report state. One value of it is passed by
// reference to every procedure.
#pragma once

#include <optional>
#include <string>

#include <memory>

#include "data/reference_data.h"
#include "format/templates.h"
#include "lookup/lookup.h"
#include "platform/platform.h"
#include "program/catalog.h"

namespace ona::program {

// The dialogs' choices for one report; cleared at every return to the main menu. What a
// report's pass remembers between lines lives in the pass (report::PassState).
struct ReportState {
  std::string selectedServiceCode;
  std::size_t selectedServiceIndex = 0;
  std::string selectedStateCode;
};

struct Program {
  Program(platform::Platform& onPlatform, std::shared_ptr<const Catalog> loaded)
      : platform(onPlatform),
        catalog(std::move(loaded)),
        data(catalog->data),
        lookups(catalog->lookups),
        templates(catalog->templates) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  platform::Platform& platform;
  std::shared_ptr<const Catalog> catalog;
  // The catalog's parts, for short.
  const data::ReferenceData& data;
  const lookup::Lookups& lookups;
  const format::Templates& templates;
  ReportState report;

  platform::Console& console() { return platform.console; }
  // The service the user selected; valid once the service lookup has found it.
  data::ServiceEntry selectedService() const {
    return data.services[report.selectedServiceIndex - 1];
  }
};

}  // namespace ona::program
