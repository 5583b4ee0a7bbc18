// DETAIL.TR: a "COMP" header line, then per state an "AREA" line followed by the
// "TREF" lines of that state's tariff references.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/fixed_columns.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace ona::data {

inline constexpr char kDetailFileName[] = "DETAIL.TR";

inline constexpr Field kTag{1, 4};
inline constexpr std::string_view kHeaderTag = "COMP";
inline constexpr std::string_view kAreaTag = "AREA";
inline constexpr std::string_view kTariffRefTag = "TREF";

namespace header_columns {
inline constexpr Field kHoldingCompanyName{6, 19};
inline constexpr Field kCompanyName{26, 19};
inline constexpr Field kUnused{49, 9};
inline constexpr Field kStatusDate{59, 9};
}  // namespace header_columns

namespace area_columns {
inline constexpr Field kStateCode{6, 2};
inline constexpr Field kAreaName{9, 19};
}  // namespace area_columns

namespace tariff_ref_columns {
inline constexpr Field kServiceCode{6, 4};
inline constexpr std::array<Field, 4> kSlots{{{11, 3}, {15, 3}, {19, 3}, {23, 3}}};
}  // namespace tariff_ref_columns

struct DetailHeader {
  std::string holdingCompanyName;
  std::string companyName;
  std::string unused;
  std::string statusDate;
};

// An "AREA" line's fields as views into the line just read.
struct AreaView {
  std::string_view stateCode;
  std::string_view areaName;
};

// An "AREA" record kept beyond the line it was read from (the state of a pass).
struct AreaRecord {
  AreaRecord() = default;
  AreaRecord(const AreaView& view) : stateCode(view.stateCode), areaName(view.areaName) {}
  std::string stateCode;
  std::string areaName;  // as read, trailing blanks included
};

// A "TREF" line's fields as views into the line just read.
struct TariffRefRecord {
  std::string_view serviceCode;
  std::array<std::string_view, 4> tariffCodeSlot;
};

enum class DetailLineKind { kHeader, kArea, kTariffRef, kOther };

// One line of the detail file, valid until the next line is read. Its kind comes from
// the tag; the record's fields are cut when asked for.
struct DetailLine {
  DetailLineKind kind = DetailLineKind::kOther;
  std::string_view text;

  AreaView area() const;        // kArea
  TariffRefRecord ref() const;  // kTariffRef
  std::string_view serviceCode() const { return cutView(text, tariff_ref_columns::kServiceCode); }
};

DetailHeader parseDetailHeader(std::string_view line);

// The kind of a line, from its tag; run once for every line of every pass, so the tag
// is compared as one four-byte word.
inline DetailLine classifyDetailLine(std::string_view line) {
  if (line.size() < kTag.width) return {DetailLineKind::kOther, line};
  const auto word = [](std::string_view text) {
    std::uint32_t value = 0;
    std::memcpy(&value, text.data(), sizeof value);
    return value;
  };
  static_assert(kTag.column == 1 && kTag.width == sizeof(std::uint32_t));
  const std::uint32_t tag = word(line);
  if (tag == word(kTariffRefTag)) return {DetailLineKind::kTariffRef, line};
  if (tag == word(kAreaTag)) return {DetailLineKind::kArea, line};
  if (tag == word(kHeaderTag)) return {DetailLineKind::kHeader, line};
  return {DetailLineKind::kOther, line};
}

// A slot is filled when its text, read as a decimal number, is not 0: leading blanks
// skipped, reading stops at the first character that cannot continue the number.
bool slotFilled(std::string_view slot);

// The detail file open for one pass, from its first line.
class DetailFile {
 public:
  // Opens the file; throws platform::FileError if it cannot. A read that fails later
  // calls `onReadFailure` (if given) before its FileError is thrown.
  DetailFile(platform::Files& files, const std::filesystem::path& directory,
             std::size_t piece = platform::TextFileReader::kDefaultPiece,
             platform::TextFileReader::ReadFailure onReadFailure = {});

  bool atEnd() { return reader_.atEnd(); }
  // Reads the next line and classifies it.
  __attribute__((always_inline)) DetailLine readDetailLine() {
    return classifyDetailLine(reader_.nextLine());
  }
  // Reads lines up to the first that `wanted` accepts and gives it; nothing when the file
  // ends first. Lines passed over cost only their tag: this is the loop of the passes
  // that look at few of the file's lines.
  template <typename Wanted>
  std::optional<DetailLine> readUntil(Wanted wanted) {
    for (;;) {
      // A copy of the position that no call outside sees, so it stays in registers.
      platform::LineCursor lines = reader_.cursor();
      const bool allRead = reader_.allRead();
      std::optional<DetailLine> found;
      while (!lines.atEnd() && (allRead || lines.remaining() > platform::kMaxFileLine + 2)) {
        const DetailLine line = classifyDetailLine(lines.next());
        if (wanted(line)) {
          found = line;
          break;
        }
      }
      reader_.setCursor(lines);
      if (found || lines.atEndMark() || (lines.atEnd() && allRead)) return found;
      reader_.readMore(reader_.cursor());
    }
  }

  // Reads the next line without looking at it.
  void skipLine() { reader_.nextLine(); }
  void close() { reader_.close(); }

 private:
  platform::TextFileReader reader_;
};

}  // namespace ona::data
