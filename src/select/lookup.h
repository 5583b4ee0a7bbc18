// Turning codes into table positions. Positions count from 1 in file order; a miss is
// the table's size + 1. The indexes give exactly the positions of a linear scan: the
// first equal entry, and for tariffs the first entry with the code at or after the
// state's first entry, whichever state it belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/reference_data.h"

namespace ona::select {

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

struct Lookups {
  ShortKeyMap firstService;  // code -> first position
  ShortKeyMap firstOfState;  // state -> first position
  ShortKeyMap tariffCodeId;  // tariff code -> 1 + its index in codeStart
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
class NameResolver {
 public:
  NameResolver(const data::ReferenceData& data, const Lookups& lookups)
      : data_(data), lookups_(lookups) {}

  std::string_view tariffName(std::string_view stateCode, std::string_view tariffCodeSlot);
  std::string_view productName(std::string_view serviceCode);

 private:
  const data::ReferenceData& data_;
  const Lookups& lookups_;
  std::string unknownTariff_;
  std::string unknownService_;
};

}  // namespace ona::select
