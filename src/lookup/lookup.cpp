#include "lookup/lookup.h"

#include <algorithm>

namespace ona::lookup {
namespace {

// Length in the top byte, the bytes below: equal texts, and only they, pack equal.
std::uint64_t pack(std::string_view key) {
  std::uint64_t packed = static_cast<std::uint64_t>(key.size()) << 56;
  for (std::size_t i = 0; i < key.size(); ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i])) << (8 * i);
  }
  return packed;
}

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return x;
}

}  // namespace

ShortKeyMap::ShortKeyMap() : slots_(16), mask_(15) {}

void ShortKeyMap::reserve(std::size_t keys) {
  while (slots_.size() < 2 * keys) grow();
}

void ShortKeyMap::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  std::swap(old, slots_);
  mask_ = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.value != 0) slots_[slotOf(slot.key)] = slot;
  }
}

std::size_t ShortKeyMap::slotOf(std::uint64_t packed) const {
  std::size_t slot = mix(packed) & mask_;
  while (slots_[slot].value != 0 && slots_[slot].key != packed) slot = (slot + 1) & mask_;
  return slot;
}

std::uint32_t ShortKeyMap::insertFirst(std::string_view key, std::uint32_t value) {
  // Keys longer than any code are never looked for; they are simply not kept.
  if (key.size() > kMaxKey) return 0;
  const std::uint64_t packed = pack(key);
  std::size_t slot = slotOf(packed);
  if (slots_[slot].value != 0) return slots_[slot].value;
  if (2 * (count_ + 1) > slots_.size()) {
    grow();
    slot = slotOf(packed);
  }
  slots_[slot] = {packed, value};
  ++count_;
  return value;
}

std::uint32_t ShortKeyMap::find(std::string_view key) const {
  if (key.size() > kMaxKey) return 0;
  return slots_[slotOf(pack(key))].value;
}

namespace {

template <typename Id>
void groupTariffCodes(const data::TariffTable& tariffs, Lookups& l) {
  std::vector<std::uint32_t> counts;
  std::vector<Id> idOf(tariffs.size());
  std::string_view previousState;
  for (std::size_t i = 0; i < tariffs.size(); ++i) {
    const data::TariffEntry entry = tariffs[i];
    // A state's tariffs stand in runs; only the first of a run can be a state's first.
    if (i == 0 || !data::sameText(entry.stateCode, previousState)) {
      l.firstOfState.insertFirst(entry.stateCode, static_cast<std::uint32_t>(i + 1));
    }
    previousState = entry.stateCode;
    const auto next = static_cast<std::uint32_t>(counts.size() + 1);
    const std::uint32_t id = l.tariffCodeId.insertFirst(entry.tariffCode, next);
    if (id == next) counts.push_back(0);
    if (id != 0) ++counts[id - 1];
    idOf[i] = static_cast<Id>(id);
  }
  const std::size_t ids = counts.size();
  l.codeStart.assign(ids + 1, 0);
  for (std::size_t k = 1; k <= ids; ++k) l.codeStart[k] = l.codeStart[k - 1] + counts[k - 1];
  l.codePositions.resize(l.codeStart[ids]);
  std::copy(l.codeStart.begin(), l.codeStart.end() - 1, counts.begin());
  for (std::size_t i = 0; i < tariffs.size(); ++i) {
    if (idOf[i] != 0) l.codePositions[counts[idOf[i] - 1]++] = static_cast<std::uint32_t>(i + 1);
  }
}

}  // namespace

Lookups buildLookups(const data::ReferenceData& data) {
  Lookups l;
  l.serviceCount = data.services.size();
  l.tariffCount = data.tariffs.size();
  for (std::size_t i = 0; i < data.services.size(); ++i) {
    l.firstService.insertFirst(data.services[i].serviceCode, static_cast<std::uint32_t>(i + 1));
  }

  // The codes numbered in order of first appearance, each one's entries counted; then the
  // positions grouped by code, each group in file order. Each entry's number is kept for
  // the second pass, which then need not read the lines again: in two bytes where the
  // table has fewer lines than that counts (most have), half the fresh memory of four.
  if (data.tariffs.size() < 0xffff) {
    groupTariffCodes<std::uint16_t>(data.tariffs, l);
  } else {
    groupTariffCodes<std::uint32_t>(data.tariffs, l);
  }
  return l;
}

std::size_t findReferencedService(const Lookups& lookups, std::string_view serviceCode) {
  const std::uint32_t at = lookups.firstService.find(serviceCode);
  return at == 0 ? lookups.serviceCount + 1 : at;
}

std::size_t findStateTariff(const Lookups& lookups, std::string_view stateCode,
                            std::string_view tariffCodeSlot) {
  const std::size_t miss = lookups.tariffCount + 1;
  const std::uint32_t first = lookups.firstOfState.find(stateCode);
  const std::uint32_t id = lookups.tariffCodeId.find(tariffCodeSlot);
  if (first == 0 || id == 0) return miss;
  const auto begin = lookups.codePositions.begin() + lookups.codeStart[id - 1];
  const auto end = lookups.codePositions.begin() + lookups.codeStart[id];
  const auto at = std::lower_bound(begin, end, first);
  return at == end ? miss : *at;
}

std::size_t NameResolver::tariffAtFurther(std::string_view stateCode,
                                          std::string_view tariffCodeSlot, int code) {
  if (code >= 0 && stateCode.size() <= ShortKeyMap::kMaxKey && ++answers_ >= kAnswersBeforeMemo) {
    // A memo for this state: a new round, in which nothing is remembered yet.
    if (!memo_) memo_ = std::make_unique<Remembered[]>(1000);
    if (++round_ == 0) {
      for (std::size_t i = 0; i < 1000; ++i) memo_[i] = {};
      round_ = 1;
    }
    std::copy(stateCode.begin(), stateCode.end(), memoState_);
    memoStateSize_ = stateCode.size();
    return tariffAt(stateCode, tariffCodeSlot);
  }
  return findStateTariff(lookups_, stateCode, tariffCodeSlot);
}

std::string_view NameResolver::unknownTariff(std::string_view stateCode,
                                             std::string_view tariffCodeSlot) {
  if (unknownTariffMade_ && data::sameText(stateCode, unknownTariffState_) &&
      data::sameText(tariffCodeSlot, unknownTariffCode_)) {
    return unknownTariff_;
  }
  unknownTariff_.assign("*UNKNOWN TARIFF ").append(tariffCodeSlot).append(" FOR ");
  unknownTariff_.append(stateCode).append("*");
  unknownTariffState_.assign(stateCode);
  unknownTariffCode_.assign(tariffCodeSlot);
  unknownTariffMade_ = true;
  return unknownTariff_;
}

std::string_view NameResolver::productName(std::string_view serviceCode) {
  const std::size_t at = findReferencedService(lookups_, serviceCode);
  if (at <= data_.services.size()) return data_.services[at - 1].productName;
  unknownService_.assign("*UNKNOWN SERVICE ").append(serviceCode).append("*");
  return unknownService_;
}

}  // namespace ona::lookup
