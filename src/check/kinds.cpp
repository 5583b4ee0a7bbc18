/*
 * Tells what a kind of finding is by one read of a constant table, with the enum's value as the
 * row number, so nothing is searched at run time. That works only while rows and enum keep the
 * same order, which the compiler proves on each build. A kind added or moved in the enum therefore
 * needs the same change in the table. A new kind goes before kEmptyIntro, because kKinds is
 * counted from that one.
 */
#include "check/kinds.h"

#include <array>

namespace ona::check {
namespace {

struct Row {
  // Read only by inOrder(); the lookup goes by position and never compares it.
  Kind kind;
  // Filled by position: the two bools stand side by side, so swapping them in a row still
  // compiles.
  KindInfo info;
};

// One-letter names keep each row of the table on one line.
constexpr Severity E = Severity::kError;
constexpr Severity W = Severity::kWarning;

// Kind, severity, stops start-up, file unread, name.
constexpr std::array<Row, kKinds> kTable = {{
    {Kind::kUnreadable, {E, true, true, "data file that cannot be read"}},
    {Kind::kNoLines, {E, true, false, "data file with no lines"}},
    {Kind::kStartUpSeparator, {E, true, false, "\":\" missing on lines 1 to 9"}},
    {Kind::kHeaderTag, {E, true, false, "DETAIL.TR not beginning with \"COMP\""}},
    {Kind::kIntroUnreadable, {E, false, true, "INTRO that cannot be read"}},
    {Kind::kNoStates, {E, false, false, "DETAIL.TR with no AREA line"}},
    {Kind::kServiceCase, {E, false, false, "service code in small letters"}},
    {Kind::kStateCase, {E, false, false, "state code in small letters"}},
    {Kind::kServiceUntyped, {E, false, false, "service code that cannot be typed"}},
    {Kind::kStateUntyped, {E, false, false, "state code that cannot be typed"}},
    {Kind::kUnknownService, {E, false, false, "reference to an unknown service"}},
    {Kind::kUnknownTariff, {E, false, false, "reference to an unknown tariff"}},
    {Kind::kOtherStateTariff, {E, false, false, "reference resolved to another state's tariff"}},
    {Kind::kUnreadSlot, {E, false, false, "tariff code that reads as 0"}},
    {Kind::kSlotAfterEnd, {E, false, false, "tariff after an empty slot"}},
    {Kind::kBeforeFirstArea, {E, false, false, "reference before the first AREA line"}},
    {Kind::kStateAgain, {E, false, false, "state listed again"}},
    {Kind::kTagCase, {E, false, false, "tag in small letters"}},
    {Kind::kEndsBlock, {E, false, false, "line that ends a state's references early"}},
    {Kind::kEndMark, {E, false, false, "Ctrl-Z before the end of a file"}},
    {Kind::kLaterSeparator, {W, false, false, "\":\" missing after line 9"}},
    {Kind::kEmptyMasterLine, {W, false, false, "empty line in a master file"}},
    {Kind::kCutCode, {W, false, false, "code cut short by the line end"}},
    {Kind::kNotBlank, {W, false, false, "column that should be blank"}},
    {Kind::kMissingFields, {W, false, false, "fields missing at the line end"}},
    {Kind::kTextAfter, {W, false, false, "text after the last column"}},
    {Kind::kLongName, {W, false, false, "tariff name longer than the reports print"}},
    {Kind::kTariffAgain, {W, false, false, "tariff defined again"}},
    {Kind::kUnnamedTariff, {W, false, false, "tariff no reference can name"}},
    {Kind::kUnreachedTariffs, {W, false, false, "tariffs the lookup never reaches"}},
    {Kind::kScopeFlag, {W, false, false, "national/regional flag not N or R"}},
    {Kind::kServiceAgain, {W, false, false, "service defined again"}},
    {Kind::kStateWithoutTariffs, {W, false, false, "state with no tariffs"}},
    {Kind::kNoReference, {W, false, false, "TREF line with no tariff"}},
    {Kind::kZeroSlot, {W, false, false, "tariff slot of zeros"}},
    {Kind::kCutSlot, {W, false, false, "tariff slot cut short by the line end"}},
    {Kind::kPassedOver, {W, false, false, "line of no known kind"}},
    {Kind::kLongLine, {W, false, false, "line longer than 255 characters"}},
    {Kind::kControlByte, {W, false, false, "control byte"}},
    {Kind::kMixedLineEnds, {W, false, false, "mixed line ends"}},
    {Kind::kEmptyIntro, {W, false, false, "empty INTRO"}},
}};

// Row 3, for example, must hold kHeaderTag, whose value is 3. A table short of a row fails too:
// the rows left out at the end are zeroed, so their kind reads as kUnreadable, which is right only
// at row 0.
constexpr bool inOrder() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (static_cast<std::size_t>(kTable[i].kind) != i) return false;
  }
  return true;
}
static_assert(inOrder(), "the table has one row per kind, in the order of the enum");

}  // namespace

// The index is not checked, so `kind` must be one of the enum's named values: kNoStates, 5, gives
// the sixth row. The reference is to a constant that lasts as long as the program, so callers may
// keep it.
const KindInfo& kindInfo(Kind kind) { return kTable[static_cast<std::size_t>(kind)].info; }

}  // namespace ona::check
