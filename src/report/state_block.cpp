/*
 * Moves the detail file just past the selected state's "AREA" line, then hands out the "TREF"
 * records that follow, one per call; findStateBlock() must succeed first.
 */
#include "report/state_block.h"

namespace ona::report {

bool findStateBlock(const program::Program& program, data::DetailFile& detail, PassState& pass) {
  pass.area.reset();
  if (!detail.atEnd()) detail.skipLine();  // the header line
  const std::string& code = program.report.selectedStateCode;
  const auto selected = [&code](const data::DetailLine& line) {
    return line.kind == data::DetailLineKind::kArea && line.area().stateCode == code;
  };
  const auto line = detail.readUntil(selected, data::DetailFile::areaHint());
  if (!line) return false;
  pass.area = line->area();
  return true;
}

std::optional<data::TariffRefRecord> readBlockRecord(data::DetailFile& detail) {
  if (detail.atEnd()) return std::nullopt;
  // The line that ends the block is consumed here, so a further call would read beyond it.
  data::DetailLine line = detail.readDetailLine();
  if (line.kind != data::DetailLineKind::kTariffRef) return std::nullopt;
  return line.ref();
}

}  // namespace ona::report
