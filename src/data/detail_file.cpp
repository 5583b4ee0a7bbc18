#include "data/detail_file.h"

namespace ona::data {

DetailHeader parseDetailHeader(std::string_view line) {
  using namespace header_columns;
  return {cut(line, kHoldingCompanyName), cut(line, kCompanyName), cut(line, kUnused),
          cut(line, kStatusDate)};
}

AreaView DetailLine::area() const {
  return {cutView(text, area_columns::kStateCode), cutView(text, area_columns::kAreaName)};
}

TariffRefRecord DetailLine::refOfShortLine() const {
  TariffRefRecord record;
  record.serviceCode = cutView(text, tariff_ref_columns::kServiceCode);
  for (std::size_t i = 0; i < 4; ++i) {
    record.tariffCodeSlot[i] = cutView(text, tariff_ref_columns::kSlots[i]);
  }
  return record;
}

bool slotFilledFurther(std::string_view slot) {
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

DetailFile::DetailFile(platform::Files& files, const std::filesystem::path& directory,
                       std::size_t piece, platform::TextFileReader::ReadFailure onReadFailure)
    : reader_(files, directory / kDetailFileName, false, piece) {
  reader_.onReadFailure(std::move(onReadFailure));
}

}  // namespace ona::data
