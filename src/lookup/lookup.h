// Turning codes into table positions. Positions count from 1 in file order; a miss is
// the table's size + 1. The indexes give exactly the positions of a linear scan: the
// first equal entry, and for tariffs the first entry with the code at or after the
// state's first entry, whichever state it belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/code_number.h"
#include "data/reference_data.h"

namespace ona::lookup {

// An open-addressing map from short texts (up to 7 bytes, packed into an integer) to
// positive numbers; 0 means "not there". It grows with its keys, so a table of many
// lines but few distinct codes stays small enough for the cache.
class ShortKeyMap {
 public:
  ShortKeyMap();
  // Room for this many keys without growing.
  void reserve(std::size_t keys);
  // Keeps the first value given for a key; returns the value the key now has.
  std::uint32_t insertFirst(std::string_view key, std::uint32_t value);
  std::uint32_t find(std::string_view key) const;

  static constexpr std::size_t kMaxKey = 7;

 private:
  std::size_t slotOf(std::uint64_t packed) const;
  void grow();

  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t value = 0;  // 0: the slot is free
  };
  std::vector<Slot> slots_;  // key and value side by side: one cache line per probe
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

// A ShortKeyMap for codes most of which are `Digits` decimal digits, as the data's codes
// are: those are kept in an array indexed by their number, every other key in the map.
template <std::size_t Digits>
class CodeMap {
 public:
  void reserve(std::size_t keys) { others_.reserve(keys); }
  // Keeps the first value given for a key; returns the value the key now has.
  std::uint32_t insertFirst(std::string_view key, std::uint32_t value) {
    const int n = data::codeNumber(key, Digits);
    if (n < 0) return others_.insertFirst(key, value);
    std::uint32_t& slot = digits_[static_cast<std::size_t>(n)];
    if (slot == 0) slot = value;
    return slot;
  }
  std::uint32_t find(std::string_view key) const {
    const int n = data::codeNumber(key, Digits);
    return n < 0 ? others_.find(key) : findNumber(static_cast<std::size_t>(n));
  }
  // The same for a key of `Digits` digits, by its number (data::codeNumber's).
  std::uint32_t findNumber(std::size_t number) const { return digits_[number]; }

 private:
  static constexpr std::size_t kNumbers = Digits == 3 ? 1000 : Digits == 4 ? 10000 : 0;
  static_assert(kNumbers > 0);
  std::vector<std::uint32_t> digits_ = std::vector<std::uint32_t>(kNumbers);
  ShortKeyMap others_;
};

struct Lookups {
  CodeMap<4> firstService;   // code -> first position
  ShortKeyMap firstOfState;  // state -> first position
  CodeMap<3> tariffCodeId;   // tariff code -> 1 + its index in codeStart
  // Positions of each tariff code, ascending: those of code id k (from 1) are
  // codePositions[codeStart[k - 1] .. codeStart[k]).
  std::vector<std::uint32_t> codeStart;
  std::vector<std::uint32_t> codePositions;
  std::size_t serviceCount = 0;
  std::size_t tariffCount = 0;
};

Lookups buildLookups(const data::ReferenceData& data);

std::size_t findReferencedService(const Lookups& lookups, std::string_view serviceCode);
std::size_t findStateTariff(const Lookups& lookups, std::string_view stateCode,
                            std::string_view tariffCodeSlot);

// What a report prints for a reference: the name found in the tables, or a notice
// naming the code that could not be resolved. A name given out stays valid until the
// next name of the same kind is asked for.
//
// A pass asks for the same few codes of one state again and again: once a resolver has
// answered a few times, it keeps the positions found for the codes of three digits of
// the state last asked about (findStateTariff depends on nothing else).
class NameResolver {
 public:
  NameResolver(const data::ReferenceData& data, const Lookups& lookups)
      : data_(data), lookups_(lookups) {}

  std::string_view tariffName(std::string_view stateCode, std::string_view tariffCodeSlot) {
    return nameAt(tariffAt(stateCode, tariffCodeSlot), stateCode, tariffCodeSlot);
  }
  // The same in two steps: the position findStateTariff gives, then its name (the notice
  // when the position is a miss).
  std::size_t tariffAt(std::string_view stateCode, std::string_view tariffCodeSlot) {
    const int code = data::codeNumber(tariffCodeSlot, 3);
    if (code >= 0 && memo_ && sameState(stateCode)) {
      Remembered& r = memo_[static_cast<std::size_t>(code)];
      if (r.round != round_) {
        r = {round_,
             static_cast<std::uint32_t>(findStateTariff(lookups_, stateCode, tariffCodeSlot))};
      }
      return r.position;
    }
    return tariffAtFurther(stateCode, tariffCodeSlot, code);
  }
  std::string_view nameAt(std::size_t position, std::string_view stateCode,
                          std::string_view tariffCodeSlot) {
    if (position <= data_.tariffs.size()) return data_.tariffs[position - 1].tariffName;
    return unknownTariff(stateCode, tariffCodeSlot);
  }
  std::string_view productName(std::string_view serviceCode);

 private:
  struct Remembered {
    std::uint32_t round = 0;  // the memo's round it was found in
    std::uint32_t position = 0;
  };
  static constexpr std::size_t kAnswersBeforeMemo = 4;

  bool sameState(std::string_view stateCode) const {
    return data::sameText(stateCode, {memoState_, memoStateSize_});
  }
  std::size_t tariffAtFurther(std::string_view stateCode, std::string_view tariffCodeSlot,
                              int code);
  std::string_view unknownTariff(std::string_view stateCode, std::string_view tariffCodeSlot);

  const data::ReferenceData& data_;
  const Lookups& lookups_;
  std::string unknownTariff_;
  std::string unknownTariffState_;  // what unknownTariff_ was made for
  std::string unknownTariffCode_;
  bool unknownTariffMade_ = false;
  std::string unknownService_;
  std::size_t answers_ = 0;
  std::unique_ptr<Remembered[]> memo_;  // by the code's number, for the memo's state
  char memoState_[ShortKeyMap::kMaxKey] = {};
  std::size_t memoStateSize_ = 0;
  std::uint32_t round_ = 1;
};

}  // namespace ona::lookup
