// DETAIL.TR: a "COMP" header line, then per state an "AREA" line followed by the
// "TREF" lines of that state's tariff references.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/fixed_columns.h"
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

struct AreaRecord {
  std::string stateCode;
  std::string areaName;  // as read, trailing blanks included
};

struct TariffRefRecord {
  std::string serviceCode;
  std::array<std::string, 4> tariffCodeSlot;
};

enum class DetailLineKind { kHeader, kArea, kTariffRef, kOther };

// One line of the detail file and the fields of its record kind.
struct DetailLine {
  DetailLineKind kind = DetailLineKind::kOther;
  AreaRecord area;      // kArea
  TariffRefRecord ref;  // kTariffRef
};

DetailHeader parseDetailHeader(std::string_view line);
DetailLine classifyDetailLine(std::string_view line);

// A slot is filled when its text, read as a decimal number, is not 0: leading blanks
// skipped, reading stops at the first character that cannot continue the number.
bool slotFilled(std::string_view slot);

// The detail file open for one pass, from its first line.
class DetailFile {
 public:
  explicit DetailFile(const std::filesystem::path& directory);

  bool atEnd() { return reader_.atEnd(); }
  // Reads the next line and classifies it.
  DetailLine readDetailLine();
  // Reads the next line without looking at it.
  void skipLine() { reader_.readLine(line_); }
  void close() { reader_.close(); }

 private:
  platform::TextFileReader reader_;
  std::string line_;
};

}  // namespace ona::data
