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

#include "data/code_number.h"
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
// The columns between the tag and the fields, which the program does not read.
inline constexpr std::array<Field, 4> kGaps{{{5, 1}, {25, 1}, {45, 4}, {58, 1}}};
}  // namespace header_columns

namespace area_columns {
inline constexpr Field kStateCode{6, 2};
inline constexpr Field kAreaName{9, 19};
inline constexpr std::array<Field, 2> kGaps{{{5, 1}, {8, 1}}};  // not read
}  // namespace area_columns

namespace tariff_ref_columns {
inline constexpr Field kServiceCode{6, 4};
inline constexpr std::array<Field, 4> kSlots{{{11, 3}, {15, 3}, {19, 3}, {23, 3}}};
inline constexpr std::array<Field, 5> kGaps{
    {{5, 1}, {10, 1}, {14, 1}, {18, 1}, {22, 1}}};  // not read
// A line that holds every field is this long at least.
inline constexpr std::size_t kLength = kSlots.back().lastColumn();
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

  AreaView area() const;  // kArea
  // kTariffRef. Cut at once from a line that holds every field (most do).
  TariffRefRecord ref() const {
    using namespace tariff_ref_columns;
    if (text.size() < kLength) return refOfShortLine();
    const char* p = text.data();
    const auto slot = [p](std::size_t i) {
      return std::string_view(p + kSlots[i].column - 1, kSlots[i].width);
    };
    return {{p + kServiceCode.column - 1, kServiceCode.width},
            {slot(0), slot(1), slot(2), slot(3)}};
  }
  TariffRefRecord refOfShortLine() const;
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
// skipped, reading stops at the first character that cannot continue the number. Run
// for every slot of every pass: a slot of three digits (most are) is decided here.
bool slotFilledFurther(std::string_view slot);
inline bool slotFilled(std::string_view slot) {
  const int number = codeNumber(slot, 3);
  if (number >= 0) return number != 0;
  return slotFilledFurther(slot);
}

// What a line a pass looks for must begin with, for DetailFile::readUntil: its first
// byte is `first`, or (when `hasWord`) its bytes 6 to 9 (a reference's service code) are
// the four bytes of `word` (as memcpy reads them). A line that meets neither is passed
// over unread.
struct LineHint {
  char first = 0;
  bool hasWord = false;
  std::uint32_t word = 0;
};

// The bytes from `start`, a line start, to pass over before the first line that may meet
// the hint, of the `size` bytes there: the line rules' lines looked at a block of 64 bytes
// at a time, as long as they stay plain (up to a Ctrl-Z, 64 bytes without a line end,
// where a line longer than 255 characters could begin, or the last bytes of the text).
// From there on, LineCursor reads on as it would have.
std::size_t linesToPassOver(const char* start, std::size_t size, const LineHint& hint);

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
    return readUntil(wanted, [](const DetailLine&) {});
  }
  // The same, for a `wanted` that takes no line the hint rules out: those are passed
  // over without being cut into lines at all.
  template <typename Wanted>
  std::optional<DetailLine> readUntil(Wanted wanted, const LineHint& hint) {
    return scan<true>(
        wanted, [](const DetailLine&) {}, hint);
  }
  // The hint of the lines a pass looks for: "AREA" lines, and when `serviceCode` has four
  // characters, "TREF" lines with that code.
  static LineHint areaHint(std::string_view serviceCode = {}) {
    LineHint hint;
    hint.first = kAreaTag[0];
    if (serviceCode.size() == tariff_ref_columns::kServiceCode.width) {
      hint.hasWord = true;
      std::memcpy(&hint.word, serviceCode.data(), sizeof hint.word);
    }
    return hint;
  }
  // The same, and every line passed over is given to `passed` first, in the same loop:
  // the loop of a pass that looks at most lines. `passed` may throw; the lines it was
  // given are then read.
  template <typename Wanted, typename Passed>
  std::optional<DetailLine> readUntil(Wanted wanted, Passed passed) {
    return scan<false>(wanted, passed, {});
  }

  // Reads the next line without looking at it.
  void skipLine() { reader_.nextLine(); }
  void close() { reader_.close(); }

 private:
  // The loop of both: with kSkips, the lines the hint rules out are passed over before
  // each line that is read (and not given to `passed`).
  template <bool kSkips, typename Wanted, typename Passed>
  std::optional<DetailLine> scan(Wanted wanted, Passed passed, const LineHint& hint) {
    for (;;) {
      // A copy of the position that no call outside sees, so it stays in registers; it
      // is taken back however the loop is left.
      struct Position {
        platform::TextFileReader& reader;
        text::LineCursor lines;
        ~Position() { reader.setCursor(lines); }
      } at{reader_, reader_.cursor()};
      const bool allRead = reader_.allRead();
      // A whole line is in hand: the piece holds one at its longest, or is the file's last.
      const auto lineInHand = [&] {
        return !at.lines.atEnd() && (allRead || at.lines.remaining() > text::kMaxFileLine + 2);
      };
      while (lineInHand()) {
        if constexpr (kSkips) {
          at.lines.advance(linesToPassOver(at.lines.restData(), at.lines.remaining(), hint));
          if (!lineInHand()) break;
        }
        const DetailLine line = classifyDetailLine(at.lines.next());
        if (wanted(line)) return line;
        passed(line);
      }
      if (at.lines.atEndMark() || (at.lines.atEnd() && allRead)) return std::nullopt;
      reader_.setCursor(at.lines);
      reader_.readMore(at.lines);
      at.lines = reader_.cursor();
    }
  }

  platform::TextFileReader reader_;
};

}  // namespace ona::data
