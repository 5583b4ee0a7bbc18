// Reading one state's block of the detail file, as the state report and the
// service-in-state report do: the block ends at the first line that is not "TREF".
#pragma once

#include <optional>

#include "data/detail_file.h"
#include "program/program.h"
#include "report/report_device.h"

namespace ona::report {

// The selected state's block, as the state and service-in-state reports read it.
// Skips the header line and passes over every line before the state's first "AREA"
// line, which becomes the pass's area; false when the file ends first.
bool findStateBlock(const program::Program& program, data::DetailFile& detail, PassState& pass);
// The block's next "TREF" record; none at the end of the file or at a line of another
// tag, which ends the block (read no further after that).
std::optional<data::TariffRefRecord> readBlockRecord(data::DetailFile& detail);

}  // namespace ona::report
