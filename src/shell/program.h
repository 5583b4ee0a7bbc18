// The program's context: the platform, the data loaded at start-up, the templates and
// the per-report state. One value of it is passed by reference to every procedure.
#pragma once

#include <string>

#include "data/reference_data.h"
#include "platform/platform.h"
#include "report/templates.h"

namespace ona::shell {

enum class OutputChoice { kNone, kScreen, kPrinter, kFile };

// State that lives for one report; cleared at every return to the main menu.
struct ReportState {
  OutputChoice outputChoice = OutputChoice::kNone;
  std::string previousProduct;
  std::string previousServiceCode;
  bool referenceFound = false;
};

struct Program {
  platform::Platform& platform;
  data::ReferenceData data;
  report::Templates templates;
  ReportState report;

  platform::Console& console() { return platform.console; }
};

}  // namespace ona::shell
