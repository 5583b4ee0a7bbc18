#include "data/detail_file.h"

namespace ona::data {

DetailHeader parseDetailHeader(std::string_view line) {
  using namespace header_columns;
  return {cut(line, kHoldingCompanyName), cut(line, kCompanyName), cut(line, kUnused),
          cut(line, kStatusDate)};
}

DetailLine classifyDetailLine(std::string_view line) {
  DetailLine result;
  const std::string_view tag = cutView(line, kTag);
  if (tag == kAreaTag) {
    result.kind = DetailLineKind::kArea;
    result.area = {cut(line, area_columns::kStateCode), cut(line, area_columns::kAreaName)};
  } else if (tag == kTariffRefTag) {
    result.kind = DetailLineKind::kTariffRef;
    result.ref.serviceCode = cut(line, tariff_ref_columns::kServiceCode);
    for (std::size_t i = 0; i < 4; ++i) {
      result.ref.tariffCodeSlot[i] = cut(line, tariff_ref_columns::kSlots[i]);
    }
  } else if (tag == kHeaderTag) {
    result.kind = DetailLineKind::kHeader;
  }
  return result;
}

bool slotFilled(std::string_view slot) {
  std::size_t i = 0;
  while (i < slot.size() && slot[i] == ' ') ++i;
  if (i < slot.size() && (slot[i] == '+' || slot[i] == '-')) ++i;
  bool seenPoint = false;
  for (; i < slot.size(); ++i) {
    const char c = slot[i];
    if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else if (c >= '0' && c <= '9') {
      if (c != '0') return true;
    } else {
      break;
    }
  }
  return false;
}

DetailFile::DetailFile(const std::filesystem::path& directory)
    : reader_(directory / kDetailFileName) {}

DetailLine DetailFile::readDetailLine() {
  reader_.readLine(line_);
  return classifyDetailLine(line_);
}

}  // namespace ona::data
