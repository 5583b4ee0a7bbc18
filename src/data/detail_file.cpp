#include "data/detail_file.h"

#include "text/line_scanner.h"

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

namespace {

// linesToPassOver for a hint with a word (kWord) or without, each a loop of its own.
template <bool kWord>
std::size_t passOver(const char* start, std::size_t size, const LineHint& hint) {
  // A block is looked at only when the bytes of a line start's word after it are there too.
  constexpr std::size_t kWordOffset = tariff_ref_columns::kServiceCode.column - 1;
  constexpr std::size_t kWordEnd = kWordOffset + sizeof hint.word;
  if (size < kWordEnd) return 0;
  std::size_t found = 0;
  bool candidate = false;
  // The last block with a line start, and its starts: the last of them is not yet read.
  std::size_t lastOffset = 0;
  std::uint64_t lastStarts = 1;
  text::forEachLineBlock(start, size - kWordEnd, hint.first, [&](const text::LineBlock& block) {
    // Every block must hold a line end, so that no line in it can be longer than 255
    // characters (and be cut into several), and no Ctrl-Z.
    if ((block.bytes.cr | block.bytes.lf) == 0 || block.bytes.endMark != 0) return false;
    if constexpr (!kWord) {
      if (const std::uint64_t first = block.starts & block.bytes.chosen; first != 0) {
        found = block.offset + static_cast<std::size_t>(__builtin_ctzll(first));
        candidate = true;
        return false;
      }
    } else {
      for (std::uint64_t left = block.starts; left != 0; left &= left - 1) {
        const std::size_t p = block.offset + static_cast<std::size_t>(__builtin_ctzll(left));
        std::uint32_t word;
        std::memcpy(&word, start + p + kWordOffset, sizeof word);
        if (start[p] == hint.first || word == hint.word) {
          found = p;
          candidate = true;
          return false;
        }
      }
    }
    if (block.starts != 0) {
      lastOffset = block.offset;
      lastStarts = block.starts;
    }
    return true;
  });
  if (candidate) return found;
  return lastOffset + 63 - static_cast<std::size_t>(__builtin_clzll(lastStarts));
}

}  // namespace

std::size_t linesToPassOver(const char* start, std::size_t size, const LineHint& hint) {
  return hint.hasWord ? passOver<true>(start, size, hint) : passOver<false>(start, size, hint);
}

DetailFile::DetailFile(platform::Files& files, const std::filesystem::path& directory,
                       std::size_t piece, platform::TextFileReader::ReadFailure onReadFailure)
    : reader_(files, directory / kDetailFileName, false, piece) {
  reader_.onReadFailure(std::move(onReadFailure));
}

}  // namespace ona::data
