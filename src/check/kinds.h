// The kinds of finding the check gives, and what each is: an error or a warning,
// whether it stops the program at start-up, and its name in the summary. This table is
// the one place that decides a finding's severity.
//
// An error stops the program or a menu item, or makes a report print something wrong
// or leave references out. A warning is what the reports survive unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ona::check {

enum class Severity { kError, kWarning };

enum class Kind : std::uint8_t {
  // Errors that stop the program at start-up.
  kUnreadable,        // a data file that cannot be opened or read
  kNoLines,           // a data file of no lines
  kStartUpSeparator,  // ":" missing on lines 1 to 9 of a master file
  kHeaderTag,         // line 1 of DETAIL.TR not "COMP"
  // Errors that stop a menu item.
  kIntroUnreadable,  // INTRO cannot be opened or read
  kNoStates,         // DETAIL.TR has no AREA line
  kServiceCase,      // a service code the service dialog can never select
  kStateCase,        // a state code the state dialog can never select
  kServiceUntyped,   // a service code no typed line gives
  kStateUntyped,     // a state code no typed line gives
  // Errors that make a report print something wrong or leave references out.
  kUnknownService,
  kUnknownTariff,
  kOtherStateTariff,  // a reference that resolves to another state's tariff
  kUnreadSlot,        // a slot holding a code that reads as 0
  kSlotAfterEnd,      // a filled slot after an empty one
  kBeforeFirstArea,   // a reference before the first AREA line
  kStateAgain,        // a state listed again: items 3 and 4 read only its first block
  kTagCase,           // "tref" or "area": the reports pass over the line
  kEndsBlock,         // a line of no known kind that ends a state's block early
  kEndMark,           // a Ctrl-Z before the end of a file
  // Warnings.
  kLaterSeparator,  // ":" missing after line 9: loaded as it stands
  kEmptyMasterLine,
  kCutCode,        // a code the line end cuts short
  kNotBlank,       // a column that should be blank
  kMissingFields,  // fields the line ends before (shown as blanks)
  kTextAfter,      // text after the last column
  kLongName,       // a tariff name longer than the reports print
  kTariffAgain,
  kUnnamedTariff,     // a tariff code that reads as 0: no reference can name it
  kUnreachedTariffs,  // a state's later tariffs, which the lookup never reaches
  kScopeFlag,         // the national/regional flag neither N nor R
  kServiceAgain,
  kStateWithoutTariffs,
  kNoReference,  // a TREF line whose first slot is blank
  kZeroSlot,     // a slot of zeros, which counts as empty
  kCutSlot,      // a slot the line end cuts short
  kPassedOver,   // a line of no known kind that the reports pass over
  kLongLine,     // a line longer than 255 characters
  kControlByte,
  kMixedLineEnds,
  kEmptyIntro,
};

inline constexpr std::size_t kKinds = static_cast<std::size_t>(Kind::kEmptyIntro) + 1;

struct KindInfo {
  Severity severity;
  bool stopsStartUp;
  // The file was not read (the summary counts the files that were).
  bool fileUnread;
  const char* name;  // in the summary: "3 errors: <name>"
};

const KindInfo& kindInfo(Kind kind);

inline Severity severityOf(Kind kind) { return kindInfo(kind).severity; }

}  // namespace ona::check
