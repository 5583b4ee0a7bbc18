#include "report/state_block.h"

namespace ona::report {

bool findStateBlock(program::Program& program, data::DetailFile& detail) {
  auto& state = program.report;
  state.currentArea.reset();
  if (!detail.atEnd()) detail.skipLine();  // the header line
  const auto selected = [&state](const data::DetailLine& line) {
    return line.kind == data::DetailLineKind::kArea &&
           line.area().stateCode == state.selectedStateCode;
  };
  const auto line = detail.readUntil(selected, data::DetailFile::areaHint());
  if (!line) return false;
  state.currentArea = line->area();
  return true;
}

std::optional<data::TariffRefRecord> readBlockRecord(data::DetailFile& detail) {
  if (detail.atEnd()) return std::nullopt;
  data::DetailLine line = detail.readDetailLine();
  if (line.kind != data::DetailLineKind::kTariffRef) return std::nullopt;
  return line.ref();
}

}  // namespace ona::report
