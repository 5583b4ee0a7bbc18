#include "check/detail_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "check/columns.h"
#include "check/texts.h"
#include "check/typed_codes.h"
#include "data/code_number.h"
#include "data/detail_file.h"
#include "data/usual_reference.h"
#include "text/cp437.h"

namespace ona::check {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::string masterLine(const std::vector<std::uint32_t>& lines, std::size_t position) {
  return "MASTER.TR line " + std::to_string(lines[position - 1]);
}

std::string pairText(std::string_view state, std::string_view code) {
  return codeText(std::string(state) + ":" + std::string(code));
}

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// What the lookups give for a (state, code) pair, kept for the next lines that name the
// same pair: a block names few codes many times. Codes of three digits have a place of
// their own for the block's state; others share a direct-mapped table of pairs, where a
// pair whose place another took is looked up again.
class SlotMemo {
 public:
  // The stored result of the pair (1 + the index of its finding's text; 0 when the
  // tariff is the state's own), and whether it is there.
  __attribute__((always_inline)) std::pair<std::uint32_t*, bool> find(std::string_view state,
                                                                      std::string_view slot) {
    if (const int number = data::codeNumber(slot, 3); number >= 0) {
      Digits& entry = digits_[static_cast<std::size_t>(number)];
      if (entry.block == block_) return {&entry.text, true};
      entry.block = block_;
      return {&entry.text, false};
    }
    std::uint64_t key = std::uint64_t{1} << 63 | std::uint64_t{state.size()} << 56 |
                        std::uint64_t{slot.size()} << 48;
    for (std::size_t i = 0; i < state.size(); ++i) {
      key |= std::uint64_t{static_cast<unsigned char>(state[i])} << (8 * i);
    }
    for (std::size_t i = 0; i < slot.size(); ++i) {
      key |= std::uint64_t{static_cast<unsigned char>(slot[i])} << (16 + 8 * i);
    }
    Pair& entry = pairs_[(key * 0x9e3779b97f4a7c15ULL) >> (64 - kPairBits)];
    if (entry.key == key) return {&entry.text, true};
    entry.key = key;
    return {&entry.text, false};
  }
  // Whether the code of three digits of this number (not 0) has been looked up in this
  // block, and then what was stored for it.
  bool known(unsigned number, std::uint32_t& text) const {
    const Digits& entry = digits_[number];
    text = entry.text;
    return entry.block == block_;
  }
  // A new block, perhaps of another state: the codes of three digits are looked up anew.
  void newBlock() { ++block_; }
  // What the lookup of a code of three digits (its number, not 0) in this block gives,
  // known beforehand: the state's own tariff.
  void knownOwn(std::size_t number) { digits_[number] = {block_, 0}; }
  struct Digits {
    std::uint32_t block = 0;
    std::uint32_t text = 0;
  };
  // Which codes of three digits (by their number) have been looked up in this block and
  // are the state's own: found with no finding to give. Looks only, while nothing is
  // looked up; a copy of a pointer and a word, which a loop keeps in registers.
  class KnownGood {
   public:
    KnownGood(const Digits* digits, std::uint32_t block)
        : digits_(digits), good_(word({block, 0})) {}
    // All of them; never one that reads as 0, which ends a line's tariffs and is not looked
    // up.
    __attribute__((always_inline)) bool all(const std::array<unsigned, 4>& numbers) const {
      // Without a branch a number: a word that differs leaves a bit of its own.
      return ((word(digits_[numbers[0]]) ^ good_) | (word(digits_[numbers[1]]) ^ good_) |
              (word(digits_[numbers[2]]) ^ good_) | (word(digits_[numbers[3]]) ^ good_)) == 0;
    }

   private:
    // An entry as one word, compared with the entry of a good one.
    static std::uint64_t word(const Digits& entry) {
      std::uint64_t value;
      std::memcpy(&value, &entry, sizeof value);
      return value;
    }
    const Digits* digits_;
    std::uint64_t good_;
  };
  KnownGood knownGood() const { return {digits_.data(), block_}; }

 private:
  static constexpr int kPairBits = 12;
  static_assert(sizeof(Digits) == sizeof(std::uint64_t));
  struct Pair {
    std::uint64_t key = 0;  // 0: empty (a real key has its top bit set)
    std::uint32_t text = 0;
  };
  std::array<Digits, 1000> digits_{};
  std::array<Pair, std::size_t{1} << kPairBits> pairs_{};
  std::uint32_t block_ = 1;
};

class DetailCheck {
 public:
  DetailCheck(const Masters& masters, const lookup::Lookups& lookups, FileFindings& findings,
              Pace pace)
      : masters_(masters), lookups_(lookups), findings_(findings), pace_(pace) {}

  // True when the line was a reference in the usual form (below), which line by line is
  // not looked for: every line goes through every rule.
  bool line(const Record& record) {
    if (pace_ == Pace::kRuns && record.text.size() == kPlainLength && record.number != 1 &&
        inArea_ && usualLine(record)) {
      return true;
    }
    anyLine(record);
    return false;
  }
  void finish();

  // A "TREF" line as most are: 25 characters, its fields in their columns, a service
  // code of four digits that MASTER.SVC has (or no MASTER.SVC), four tariff codes of three
  // digits none of which reads as 0. Of all the checks below, only the lookups of its
  // codes can find anything on it. It is plain when each of them is one the state's
  // block has already resolved to the state's own tariff: then nothing is left to do.
  // When each has been looked up in the block but some not to the state's own, their
  // findings (known since) are all that is left, and it is done too.
  // The test of such lines (their 25 characters at `t`, not the file's first, in a
  // state), over a copy of what it needs for as long as lines pass it, which the loop
  // over them keeps in registers. Run for nearly every line, so all of it is inlined
  // there, and it takes no branch that depends on the line but to fail the test.
  static constexpr std::size_t kPlainLength = data::tariff_ref_columns::kLength;
  class PlainTest {
   public:
    explicit PlainTest(const DetailCheck& check)
        : services_(check.lookups_.firstService),
          knownGood_(check.memo_.knownGood()),
          anyService_(!check.masters_.servicesLoaded),
          tariffsLoaded_(check.masters_.tariffsLoaded) {}

    // Whether the line is plain.
    __attribute__((always_inline)) bool operator()(const char* t) const {
      data::UsualReference numbers;
      return usualForm(t, numbers) && good(numbers);
    }
    // Whether a line in the usual form, of these numbers, is plain.
    __attribute__((always_inline)) bool good(const data::UsualReference& numbers) const {
      if (tariffsLoaded_) return knownGood_.all(numbers.codes);
      const auto& codes = numbers.codes;
      return codes[0] != 0 && codes[1] != 0 && codes[2] != 0 && codes[3] != 0;
    }
    // Whether the line is in the usual form but perhaps for codes that read as 0 (which
    // no code the block has resolved does); their numbers in `numbers`.
    __attribute__((always_inline)) bool usualForm(const char* t,
                                                  data::UsualReference& numbers) const {
      return data::usualReference(t, numbers) &&
             (anyService_ | (services_.findNumber(numbers.service) != 0));
    }

   private:
    const lookup::CodeMap<4>& services_;
    const SlotMemo::KnownGood knownGood_;
    const bool anyService_;  // no MASTER.SVC: every service is taken
    const bool tariffsLoaded_;
  };
  // True when the line (of kPlainLength characters, not the first, in a state) is in the
  // usual form, and then it is done: its codes looked up as the rules below look them up.
  bool usualLine(const Record& record) {
    data::UsualReference numbers;
    const auto& codes = numbers.codes;
    if (!PlainTest(*this).usualForm(record.text.data(), numbers) ||
        (codes[0] == 0 || codes[1] == 0 || codes[2] == 0 || codes[3] == 0)) {
      return false;
    }
    passedPlain(1);
    if (masters_.tariffsLoaded) {
      const data::TariffRefRecord ref =
          data::DetailLine{data::DetailLineKind::kTariffRef, record.text}.ref();
      for (std::size_t k = 0; k < ref.tariffCodeSlot.size(); ++k) {
        resolve(record, k, ref.tariffCodeSlot[k]);
      }
    }
    return true;
  }
  // A line that is not plain (the editor's line `line`, not the file's first, in a
  // state) but in the usual form, of these numbers, with codes the block has all looked
  // up, whose findings are known since: they are added, and it is done (true). False,
  // with no finding, for any other line.
  bool knownLine(const data::UsualReference& numbers, long line);
  // After `lines` plain references: done, but for those that items 3 and 4 miss.
  void passedPlain(std::size_t lines) {
    if (pending_ != kNone) missedRefs_ += lines;
  }
  void anyLine(const Record& record);
  void header(const Record& record);
  void area(const Record& record);
  void tariffRef(const Record& record);
  void otherLine(const Record& record, data::DetailLineKind kind);
  void slots(const Record& record, const data::TariffRefRecord& ref);
  void slotsAfterEnd(const Record& record, const data::TariffRefRecord& ref, std::size_t end);
  // Run for every filled slot: the usual case, a code of the block's state already
  // looked up, is decided here.
  __attribute__((always_inline)) void resolve(const Record& record, std::size_t slot,
                                              std::string_view code) {
    auto [text, known] = memo_.find(state_, code);
    if (known && *text == 0) return;
    resolveFurther(record, slot, code, text, known);
  }
  void resolveOwnCodes();
  void resolveFurther(const Record& record, std::size_t slot, std::string_view code,
                      std::uint32_t* text, bool known);
  std::string tariffText(std::string_view code, std::size_t position) const;
  void endPending();
  // As the reports find it: a code of four digits (most are) is looked up by its number.
  __attribute__((always_inline)) bool serviceKnown(std::string_view code) const {
    return lookups_.firstService.find(code) != 0;
  }

  const Masters& masters_;
  const lookup::Lookups& lookups_;
  FileFindings& findings_;
  const Pace pace_;

  bool anyLine_ = false;         // a line has been read
  bool inArea_ = false;          // an "AREA" line has been read
  std::string state_;            // its state code
  bool firstBlock_ = false;      // the block is its state's first: items 3 and 4 read it
  bool blockOpen_ = false;       // and no line of another kind has ended it yet
  lookup::ShortKeyMap areaIds_;  // state -> 1 + index in areaLines_
  std::vector<long> areaLines_;  // the line of each state's first "AREA" line
  // The line of another kind that ended a state's first block, whose text waits for the
  // count of "TREF" lines after it that items 3 and 4 then miss.
  std::size_t pending_ = kNone;
  std::string pendingText_;
  Kind pendingKind_ = Kind::kPassedOver;  // if no TREF line follows it in the block
  std::size_t missedRefs_ = 0;

  SlotMemo memo_;
  lookup::ShortKeyMap textIds_;  // pairKey -> 1 + index in texts_
  std::vector<std::pair<Kind, FileFindings::TextId>> texts_;
  // A service code (at most its field's width), kept without a string's calls: the
  // usual lines change service every few lines.
  struct ServiceCode {
    char bytes[data::tariff_ref_columns::kServiceCode.width] = {};
    std::size_t size = 0;
    void assign(std::string_view code) {
      size = std::min(code.size(), sizeof bytes);
      std::copy_n(code.begin(), size, bytes);
    }
    std::string_view view() const { return {bytes, size}; }
  };
  ServiceCode lastService_;
  bool lastServiceKnown_ = false;
  bool anyService_ = false;
};

bool DetailCheck::knownLine(const data::UsualReference& numbers, long line) {
  if (!masters_.tariffsLoaded) return false;
  const auto& codes = numbers.codes;
  std::array<std::uint32_t, 4> texts{};
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (codes[k] == 0 || !memo_.known(codes[k], texts[k])) return false;
  }
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (texts[k] == 0) continue;
    const auto& [kind, text] = texts_[texts[k] - 1];
    findings_.add(line, static_cast<int>(data::tariff_ref_columns::kSlots[k].column), kind, text);
  }
  return true;
}

void DetailCheck::finish() {
  endPending();
  if (anyLine_ && !inArea_) {
    findings_.merge({{std::string(findings_.file()), 0, 0, Kind::kNoStates,
                      "no AREA line: menu items 3 and 4 stop at \"* * * No States Listed in "
                      "DETAIL.TR * * *\", and no report shows a reference"}});
  }
}

void DetailCheck::anyLine(const Record& record) {
  anyLine_ = true;
  const data::DetailLine line = data::classifyDetailLine(record.text);
  if (record.number == 1) {
    if (line.kind == data::DetailLineKind::kHeader) return header(record);
    const std::string begins =
        record.text.empty()
            ? "line 1 is empty"
            : "line 1 begins with " + inQuotes(data::cutView(record.text, data::kTag));
    findings_.add(record.line, record.column(1), Kind::kHeaderTag,
                  begins + ", not \"COMP\": the program will not start");
    if (line.kind == data::DetailLineKind::kOther) return;
  }
  switch (line.kind) {
    case data::DetailLineKind::kTariffRef:
      return tariffRef(record);
    case data::DetailLineKind::kArea:
      return area(record);
    default:
      return otherLine(record, line.kind);
  }
}

void DetailCheck::header(const Record& record) {
  using namespace data::header_columns;
  for (const data::Field gap : kGaps) checkGap(record, gap, findings_);
  checkMissing(record,
               {{kHoldingCompanyName, "holding company name"},
                {kCompanyName, "company name"},
                {kStatusDate, "status date"}},
               findings_);
  checkNothingAfter(record, kStatusDate.lastColumn(), findings_);
}

void DetailCheck::area(const Record& record) {
  using namespace data::area_columns;
  endPending();
  for (const data::Field gap : kGaps) checkGap(record, gap, findings_);
  const std::string_view state = data::cutView(record.text, kStateCode);
  if (state.empty()) {
    checkMissing(record, {{kStateCode, "state code"}, {kAreaName, "state name"}}, findings_);
  } else {
    checkWholeCode(record, {kStateCode, "state code"}, "", findings_);
    checkMissing(record, {{kAreaName, "state name"}}, findings_);
  }
  checkNothingAfter(record, kAreaName.lastColumn(), findings_);

  inArea_ = true;
  blockOpen_ = true;
  state_ = state;
  memo_.newBlock();
  if (masters_.tariffsLoaded) resolveOwnCodes();
  const auto next = static_cast<std::uint32_t>(areaLines_.size() + 1);
  const std::uint32_t id = areaIds_.insertFirst(state, next);
  firstBlock_ = id == next;
  if (firstBlock_) {
    areaLines_.push_back(record.line);
  } else {
    findings_.add(record.line, record.column(kStateCode.column), Kind::kStateAgain,
                  "state " + codeText(state) + " is listed again here (first on line " +
                      std::to_string(areaLines_[id - 1]) +
                      "): menu items 3 and 4 read only its first block, items 2 and 5 "
                      "read both");
  }
  if (!state.empty() && hasSmallLetters(state)) {
    findings_.add(record.line, record.column(kStateCode.column), Kind::kStateCase,
                  "state code " + inQuotes(state) +
                      " has small letters: the state dialog upper-cases what is typed, so "
                      "menu items 3 and 4 can never select it");
  }
  checkTypedCode(record, kStateCode.column, state, Prompt::kState, findings_);
  if (masters_.tariffsLoaded && lookups_.firstOfState.find(state) == 0) {
    findings_.add(record.line, record.column(kStateCode.column), Kind::kStateWithoutTariffs,
                  "state " + codeText(state) +
                      " has no tariffs in MASTER.TR: every reference of it prints "
                      "\"*UNKNOWN TARIFF ... FOR " +
                      printed(state) + "*\"");
  }
}

void DetailCheck::otherLine(const Record& record, data::DetailLineKind kind) {
  std::string text;
  // What the finding is when the line ends no block early.
  Kind passed = Kind::kPassedOver;
  const std::string_view tag = data::cutView(record.text, data::kTag);
  const std::string upper = text::upperCase(tag);
  if (record.text.empty()) {
    text = "empty line";
  } else if (kind == data::DetailLineKind::kHeader) {
    text = "a \"COMP\" line is the header only on line 1";
  } else if (upper == data::kAreaTag || upper == data::kTariffRefTag) {
    text = "tag " + inQuotes(tag) + " is not " + inQuotes(upper) + " (case matters)";
    passed = Kind::kTagCase;
  } else {
    text = "line of no known kind (it begins with " + inQuotes(tag) + ", not AREA or TREF)";
  }
  if (inArea_ && firstBlock_ && blockOpen_) {
    // The state and service-in-state reports end the block here.
    blockOpen_ = false;
    pendingText_ = std::move(text);
    pendingKind_ = passed;
    pending_ = findings_.placeholder(record.line, record.column(1));
    missedRefs_ = 0;
    return;
  }
  blockOpen_ = false;
  findings_.add(record.line, record.column(1), passed, text + ": the reports pass over it");
}

void DetailCheck::endPending() {
  if (pending_ == kNone) return;
  if (missedRefs_ == 0) {
    findings_.fill(pending_, pendingKind_, pendingText_ + ": the reports pass over it");
  } else {
    findings_.fill(pending_, Kind::kEndsBlock,
                   pendingText_ + ": menu items 3 and 4 end state " + codeText(state_) +
                       "'s references here, missing the " +
                       count(missedRefs_, "TREF line", "TREF lines") +
                       " after it; items 2 and 5 pass over it");
  }
  pending_ = kNone;
}

void DetailCheck::tariffRef(const Record& record) {
  using namespace data::tariff_ref_columns;
  for (const data::Field gap : kGaps) checkGap(record, gap, findings_);
  checkWholeCode(record, {kServiceCode, "service code"}, "", findings_);
  checkNothingAfter(record, kLength, findings_);
  if (!inArea_) {
    findings_.add(record.line, record.column(1), Kind::kBeforeFirstArea,
                  "reference before the first AREA line: it belongs to no state, and the "
                  "reports pass over it");
    return;
  }
  if (pending_ != kNone) ++missedRefs_;
  slots(record, data::DetailLine{data::DetailLineKind::kTariffRef, record.text}.ref());
}

// A slot that reads as 0 but holds more than blanks: zeros (an empty slot written so),
// or a code the reports cannot read, whose reference they leave out.
Kind emptySlotKind(std::string_view slot) {
  return slot.find_first_not_of(" 0") == std::string_view::npos ? Kind::kZeroSlot
                                                                : Kind::kUnreadSlot;
}

void DetailCheck::slots(const Record& record, const data::TariffRefRecord& ref) {
  using data::tariff_ref_columns::kSlots;
  std::size_t end = 0;  // the first empty slot, which ends the line's list of tariffs
  while (end < kSlots.size() && data::slotFilled(ref.tariffCodeSlot[end])) ++end;

  if (end == 0) {
    const std::string_view slot = ref.tariffCodeSlot[0];
    const bool nothing = record.text.size() < kSlots[0].column || blank(slot);
    const std::string why = record.text.size() < kSlots[0].column
                                ? "the line ends before column " +
                                      std::to_string(kSlots[0].column) +
                                      ", where its first tariff code belongs"
                            : blank(slot) ? "tariff slot 1 is blank"
                                          : "tariff slot 1 holds " + inQuotes(slot) +
                                                ", which reads as the number 0 and counts as empty";
    findings_.add(record.line, slot.empty() ? record.endColumn() : record.column(kSlots[0].column),
                  nothing ? Kind::kNoReference : emptySlotKind(slot),
                  why + ": this line gives no reference in any report");
    slotsAfterEnd(record, ref, end);
    return;
  }

  if (masters_.servicesLoaded) {
    if (!anyService_ || !data::sameText(ref.serviceCode, lastService_.view())) {
      anyService_ = true;
      lastService_.assign(ref.serviceCode);
      lastServiceKnown_ = serviceKnown(ref.serviceCode);
    }
    if (!lastServiceKnown_) {
      findings_.add(record.line, record.column(data::tariff_ref_columns::kServiceCode.column),
                    Kind::kUnknownService,
                    "service " + codeText(ref.serviceCode) +
                        " is not in MASTER.SVC: menu items 3 and 5 print \"*UNKNOWN "
                        "SERVICE " +
                        printed(ref.serviceCode) + "*\" for it, and items 2 and 4 never show it");
    }
  }

  for (std::size_t k = 0; k < end; ++k) {
    const std::string_view code = ref.tariffCodeSlot[k];
    if (code.size() < kSlots[k].width) {
      findings_.add(record.line, record.column(kSlots[k].column), Kind::kCutSlot,
                    "the line ends inside tariff slot " + std::to_string(k + 1) + ": " +
                        inQuotes(code) + " has " + std::to_string(code.size()) + " of its " +
                        std::to_string(kSlots[k].width) + " characters");
    }
    if (masters_.tariffsLoaded) resolve(record, k, code);
  }
  if (end == kSlots.size()) return;

  const std::string_view ending = ref.tariffCodeSlot[end];
  if (!blank(ending)) {
    findings_.add(record.line, record.column(kSlots[end].column), emptySlotKind(ending),
                  "tariff slot " + std::to_string(end + 1) + " holds " + inQuotes(ending) +
                      ", which reads as the number 0 and counts as empty: the reports end "
                      "this line's tariffs before it");
  }
  slotsAfterEnd(record, ref, end);
}

void DetailCheck::slotsAfterEnd(const Record& record, const data::TariffRefRecord& ref,
                                std::size_t end) {
  using data::tariff_ref_columns::kSlots;
  for (std::size_t k = end + 1; k < kSlots.size(); ++k) {
    if (!data::slotFilled(ref.tariffCodeSlot[k])) continue;
    findings_.add(record.line, record.column(kSlots[k].column), Kind::kSlotAfterEnd,
                  "tariff " + codeText(ref.tariffCodeSlot[k]) + " in slot " +
                      std::to_string(k + 1) +
                      " is never shown: the reports end this line's tariffs at slot " +
                      std::to_string(end + 1));
  }
}

// At the start of a block: the codes of the state's first run of tariffs resolve to the
// state's own, for the lookup finds the first entry with the code from the state's first
// one on, and meets the run's first with it. Known beforehand, so that the block's
// references that name them are plain from its first line on. (A code that reads as 0
// is never looked up.)
void DetailCheck::resolveOwnCodes() {
  const auto& table = masters_.data.tariffs;
  const std::uint32_t first = lookups_.firstOfState.find(state_);
  if (first == 0) return;
  // A state of two bytes is looked for by the numbers the tariffs' check kept of each
  // entry, not in the entries' lines, which lie all over the file ("\0\0" is the number
  // of a shorter state too, so it goes the long way).
  if (const std::uint16_t state = stateNumber(state_); state != 0) {
    for (std::size_t p = first; p <= table.size() && masters_.tariffStates[p - 1] == state; ++p) {
      if (const int number = masters_.tariffCodes[p - 1]; number > 0) {
        memo_.knownOwn(static_cast<std::size_t>(number));
      }
    }
    return;
  }
  for (std::size_t p = first; p <= table.size(); ++p) {
    const data::TariffEntry entry = table[p - 1];
    if (!data::sameText(entry.stateCode, state_)) break;
    if (const int number = data::codeNumber(entry.tariffCode, 3); number > 0) {
      memo_.knownOwn(static_cast<std::size_t>(number));
    }
  }
}

void DetailCheck::resolveFurther(const Record& record, std::size_t slot, std::string_view code,
                                 std::uint32_t* text, bool known) {
  if (!known) {
    *text = 0;
    const std::size_t position = lookup::findStateTariff(lookups_, state_, code);
    const auto& table = masters_.data.tariffs;
    if (position > table.size() || !data::sameText(table[position - 1].stateCode, state_)) {
      const PairKey key = pairKey(state_, code);
      std::uint32_t id = textIds_.find(key.view());
      if (id == 0) {
        texts_.push_back({position > table.size() ? Kind::kUnknownTariff : Kind::kOtherStateTariff,
                          findings_.keep(tariffText(code, position))});
        id = static_cast<std::uint32_t>(texts_.size());
        textIds_.insertFirst(key.view(), id);
      }
      *text = id;
    }
  }
  if (*text == 0) return;
  const auto& [kind, found] = texts_[*text - 1];
  findings_.add(record.line, record.column(data::tariff_ref_columns::kSlots[slot].column), kind,
                found);
}

// The finding of a code that does not resolve to a tariff of the block's state.
std::string DetailCheck::tariffText(std::string_view code, std::size_t position) const {
  const auto& table = masters_.data.tariffs;
  const auto& lines = masters_.tariffLines;
  if (position > table.size()) {
    return "tariff " + pairText(state_, code) +
           " is not in MASTER.TR: the reports print \"*UNKNOWN TARIFF " + printed(code) + " FOR " +
           printed(state_) + "*\" in its place";
  }
  const std::string instead = ": the reports print tariff " +
                              pairText(table[position - 1].stateCode, code) + " (" +
                              masterLine(lines, position) + ") in its place";
  const std::size_t own = firstEntryOf(masters_, lookups_, state_, code);
  if (own != 0) {
    return "tariff " + pairText(state_, code) + " (" + masterLine(lines, own) +
           ") is never reached" + instead;
  }
  return "tariff " + pairText(state_, code) + " is not in MASTER.TR" + instead;
}

}  // namespace

void checkDetailFile(platform::TextFileReader& detail, const Masters& masters,
                     const lookup::Lookups& lookups, FileFindings& findings, Pace pace) {
  DetailCheck check(masters, lookups, findings, pace);
  LineWalk walk(detail, findings);
  for (Record record; walk.next(record);) {
    // After a plain reference, the plain ones that follow it are taken many at a time (a
    // loop that makes no call, which would cost it its registers); then, while each is
    // plain or one whose findings are known since, the lines of a file where the two
    // alternate; and again.
    if (check.line(record)) {
      const DetailCheck::PlainTest plain(check);
      for (;;) {
        check.passedPlain(walk.takePlainLines(
            DetailCheck::kPlainLength, [&](const char* text)
                                           __attribute__((always_inline)) { return plain(text); }));
        const std::size_t mixed = walk.takePlainLines(
            DetailCheck::kPlainLength, [&](const char* text) __attribute__((always_inline)) {
              data::UsualReference numbers;
              if (!plain.usualForm(text, numbers)) return false;
              return plain.good(numbers) || check.knownLine(numbers, walk.lineOf(text));
            });
        if (mixed == 0) break;
        check.passedPlain(mixed);
      }
    }
  }
  check.finish();
}

}  // namespace ona::check
