// The comparison reads each table once on either side, using the lookups the catalog
// built (the services) or an index of its own (the tariffs, by state and code), and each
// DETAIL.TR whole once: its states' blocks are found in one pass, a block the same on
// both sides byte for byte is passed over, and any other is compared reference by
// reference. What is kept beyond the files' bytes is the records, and one block's
// references at a time.
#include "exports/release_diff.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "data/tariff_table.h"
#include "exports/failure.h"
#include "exports/table.h"
#include "lookup/lookup.h"
#include "platform/text_file.h"
#include "text/line_cursor.h"

namespace ona::exports {
namespace {

// The text without its leading and trailing blanks, as dataText cuts it.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool sameText(std::string_view a, std::string_view b) { return trimmed(a) == trimmed(b); }

std::optional<std::string> text(std::string_view cp437) { return dataText(cp437); }

Change change(ChangeKind kind) {
  Change c;
  c.kind = kind;
  return c;
}

// --- the company and the states -------------------------------------------------------------

void companyChanges(const Company& from, const Company& to, std::vector<Change>& out) {
  const std::array<std::pair<const char*, std::string Company::*>, 3> fields = {{
      {"holding", &Company::holding},
      {"operating", &Company::operating},
      {"statusDate", &Company::statusDate},
  }};
  for (const auto& [name, member] : fields) {
    if (from.*member == to.*member) continue;
    Change c = change(ChangeKind::kCompany);
    c.field = name;
    c.before = from.*member;
    c.after = to.*member;
    out.push_back(std::move(c));
  }
}

// The first block of a state: its "AREA" line and the "TREF" lines right after it.
struct StateBlock {
  std::string_view code;
  std::string_view name;
  std::string_view refs;  // the bytes of its "TREF" lines, their line ends included
};

// DETAIL.TR read whole, and its states' first blocks in file order.
struct DetailIndex {
  std::shared_ptr<const platform::FileBytes> bytes;
  std::vector<StateBlock> states;
  lookup::ShortKeyMap byCode;  // state code -> 1 + its place in `states`

  const StateBlock* find(std::string_view code) const {
    const std::uint32_t at = byCode.find(code);
    return at == 0 ? nullptr : &states[at - 1];
  }
};

DetailIndex readDetail(const Release& release) {
  DetailIndex index;
  try {
    index.bytes = platform::readFile(release.files, release.directory / data::kDetailFileName);
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
  text::LineCursor lines(index.bytes->view());
  lines.next();  // the header line
  constexpr std::size_t kNone = SIZE_MAX;
  std::size_t open = kNone;  // the block being read
  const char* blockStart = nullptr;
  const auto close = [&](const char* end) {
    if (open == kNone) return;
    index.states[open].refs = {blockStart, static_cast<std::size_t>(end - blockStart)};
    open = kNone;
  };
  while (!lines.atEnd()) {
    const char* const start = lines.restData();
    const data::DetailLine line = data::classifyDetailLine(lines.next());
    // A "TREF" line belongs to the open block, if any; outside one no state report reads it.
    if (line.kind == data::DetailLineKind::kTariffRef) continue;
    close(start);
    if (line.kind != data::DetailLineKind::kArea) continue;
    const data::AreaView area = line.area();
    const auto next = static_cast<std::uint32_t>(index.states.size() + 1);
    if (index.byCode.insertFirst(area.stateCode, next) != next) continue;
    index.states.push_back({area.stateCode, area.areaName, {}});
    open = index.states.size() - 1;
    blockStart = lines.restData();
  }
  close(lines.restData());
  return index;
}

void stateChanges(const DetailIndex& older, const DetailIndex& newer, std::vector<Change>& out) {
  for (const StateBlock& state : newer.states) {
    const StateBlock* was = older.find(state.code);
    if (was == nullptr) {
      Change c = change(ChangeKind::kStateAdded);
      c.state = text(state.code);
      c.after = text(state.name);
      out.push_back(std::move(c));
    } else if (!sameText(was->name, state.name)) {
      Change c = change(ChangeKind::kStateRenamed);
      c.state = text(state.code);
      c.before = text(was->name);
      c.after = text(state.name);
      out.push_back(std::move(c));
    }
  }
  for (const StateBlock& state : older.states) {
    if (newer.find(state.code) != nullptr) continue;
    Change c = change(ChangeKind::kStateRemoved);
    c.state = text(state.code);
    c.before = text(state.name);
    out.push_back(std::move(c));
  }
}

// --- the services ---------------------------------------------------------------------------

// The service at each line that is the first of its code, in file order.
template <typename Each>
void forEachFirstService(const program::Catalog& catalog, Each each) {
  const data::ServiceTable& services = catalog.data.services;
  for (std::size_t i = 0; i < services.size(); ++i) {
    const data::ServiceEntry entry = services[i];
    if (catalog.lookups.firstService.find(entry.serviceCode) == i + 1) each(entry);
  }
}

void serviceChanges(const program::Catalog& older, const program::Catalog& newer,
                    std::vector<Change>& out) {
  using Field = std::pair<const char*, std::string_view data::ServiceEntry::*>;
  static constexpr std::array<Field, 4> kFields = {{
      {"genericName", &data::ServiceEntry::genericName},
      {"classification", &data::ServiceEntry::classification},
      {"scope", &data::ServiceEntry::scope},
      {"productName", &data::ServiceEntry::productName},
  }};
  forEachFirstService(newer, [&](const data::ServiceEntry& entry) {
    const std::uint32_t at = older.lookups.firstService.find(entry.serviceCode);
    if (at == 0) {
      Change c = change(ChangeKind::kServiceAdded);
      c.service = text(entry.serviceCode);
      c.after = text(entry.genericName);
      out.push_back(std::move(c));
      return;
    }
    const data::ServiceEntry was = older.data.services[at - 1];
    for (const auto& [name, member] : kFields) {
      if (sameText(was.*member, entry.*member)) continue;
      Change c = change(ChangeKind::kServiceChanged);
      c.service = text(entry.serviceCode);
      c.field = name;
      c.before = text(was.*member);
      c.after = text(entry.*member);
      out.push_back(std::move(c));
    }
  });
  forEachFirstService(older, [&](const data::ServiceEntry& entry) {
    if (newer.lookups.firstService.find(entry.serviceCode) != 0) return;
    Change c = change(ChangeKind::kServiceRemoved);
    c.service = text(entry.serviceCode);
    c.before = text(entry.genericName);
    out.push_back(std::move(c));
  });
}

// --- the tariffs ----------------------------------------------------------------------------

// Numbers for the state codes of both MASTER.TR files, from 1, shared by their indexes.
class StateIds {
 public:
  std::uint32_t idOf(std::string_view code) {
    const std::uint32_t id = ids_.insertFirst(code, count_ + 1);
    if (id == count_ + 1) ++count_;
    return id;
  }
  std::uint32_t count() const { return count_; }

 private:
  lookup::ShortKeyMap ids_;
  std::uint32_t count_ = 0;
};

// The first line (from 1) of each state and tariff code of one MASTER.TR: codes of three
// digits (most are) of the first states numbered in an array by state and number, any
// other pair in a map.
class TariffKeys {
 public:
  TariffKeys(const data::TariffTable& tariffs, StateIds& states) {
    walk(tariffs, states,
         [this](std::uint32_t state, const data::TariffEntry& entry, std::uint32_t position) {
           insertFirst(state, entry, position);
         });
  }

  std::uint32_t find(std::uint32_t state, const data::TariffEntry& entry) const {
    if (const std::size_t slot = arraySlot(state, entry); slot != kNoSlot) {
      return slot < digits_.size() ? digits_[slot] : 0;
    }
    return others_.find(Key(state, entry).view());
  }

  // Each line of the table with its state's number, in file order.
  template <typename Each>
  static void walk(const data::TariffTable& tariffs, StateIds& states, Each each) {
    std::string_view lastState;
    std::uint32_t state = 0;
    for (std::size_t i = 0; i < tariffs.size(); ++i) {
      const data::TariffEntry entry = tariffs[i];
      // A state's tariffs stand in runs: its number is looked up once a run.
      if (state == 0 || !data::sameText(entry.stateCode, lastState)) {
        state = states.idOf(entry.stateCode);
        lastState = entry.stateCode;
      }
      each(state, entry, static_cast<std::uint32_t>(i + 1));
    }
  }

 private:
  static constexpr std::size_t kNumbers = 1000;
  static constexpr std::uint32_t kArrayStates = 256;
  static constexpr std::size_t kNoSlot = SIZE_MAX;

  // A pair for the map: the state's number in three bytes (two-byte codes give fewer
  // numbers than that), then the tariff code.
  struct Key {
    Key(std::uint32_t state, const data::TariffEntry& entry) {
      for (std::size_t i = 0; i < 3; ++i) bytes[i] = static_cast<char>(state >> (8 * i));
      size = 3 + std::min(entry.tariffCode.size(), bytes.size() - 3);
      std::copy_n(entry.tariffCode.data(), size - 3, bytes.data() + 3);
    }
    std::string_view view() const { return {bytes.data(), size}; }
    std::array<char, lookup::ShortKeyMap::kMaxKey> bytes{};
    std::size_t size;
  };

  static std::size_t arraySlot(std::uint32_t state, const data::TariffEntry& entry) {
    const int number = lookup::CodeMap<3>::number(entry.tariffCode);
    if (number < 0 || state > kArrayStates) return kNoSlot;
    return (state - 1) * kNumbers + static_cast<std::size_t>(number);
  }

  void insertFirst(std::uint32_t state, const data::TariffEntry& entry, std::uint32_t position) {
    const std::size_t slot = arraySlot(state, entry);
    if (slot == kNoSlot) {
      others_.insertFirst(Key(state, entry).view(), position);
      return;
    }
    if (slot >= digits_.size()) digits_.resize((slot / kNumbers + 8) * kNumbers);
    if (digits_[slot] == 0) digits_[slot] = position;
  }

  std::vector<std::uint32_t> digits_;
  lookup::ShortKeyMap others_;
};

void tariffChanges(const program::Catalog& older, const program::Catalog& newer,
                   std::vector<Change>& out) {
  StateIds states;
  const TariffKeys was(older.data.tariffs, states);
  const TariffKeys now(newer.data.tariffs, states);
  const auto tariffChange = [](ChangeKind kind, const data::TariffEntry& entry) {
    Change c = change(kind);
    c.state = text(entry.stateCode);
    c.tariff = text(entry.tariffCode);
    return c;
  };
  TariffKeys::walk(newer.data.tariffs, states,
                   [&](std::uint32_t state, const data::TariffEntry& entry, std::uint32_t at) {
                     if (now.find(state, entry) != at) return;  // not the first of its pair
                     const std::uint32_t before = was.find(state, entry);
                     if (before == 0) {
                       Change c = tariffChange(ChangeKind::kTariffAdded, entry);
                       c.after = text(entry.tariffName);
                       out.push_back(std::move(c));
                       return;
                     }
                     const data::TariffEntry old = older.data.tariffs[before - 1];
                     if (sameText(old.tariffName, entry.tariffName)) return;
                     Change c = tariffChange(ChangeKind::kTariffChanged, entry);
                     c.before = text(old.tariffName);
                     c.after = text(entry.tariffName);
                     out.push_back(std::move(c));
                   });
  TariffKeys::walk(older.data.tariffs, states,
                   [&](std::uint32_t state, const data::TariffEntry& entry, std::uint32_t at) {
                     if (was.find(state, entry) != at || now.find(state, entry) != 0) return;
                     Change c = tariffChange(ChangeKind::kTariffRemoved, entry);
                     c.before = text(entry.tariffName);
                     out.push_back(std::move(c));
                   });
}

// --- the references -------------------------------------------------------------------------

// The references of one state's block on either side, compared by service and position.
// The services are numbered once for the whole comparison; a block's counts are cleared
// for the services it touched.
class ReferenceComparison {
 public:
  // The records of the block: added and changed ones into `changes` in the newer block's
  // order, removed ones into `removed` in the older block's. An empty block stands for a
  // state that one side does not have.
  void compare(std::string_view state, std::string_view older, std::string_view newer,
               std::vector<Change>& changes, std::vector<Change>& removed) {
    if (older == newer) return;
    oldRefs_.clear();
    touched_.clear();
    forEachReference(older, [&](std::string_view service, std::string_view code) {
      const std::uint32_t id = idOf(service);
      oldRefs_.push_back({id, ++oldCount_[id], code});
    });
    std::uint32_t start = 0;
    for (const std::uint32_t id : touched_) {
      oldStart_[id] = start;
      start += oldCount_[id];
    }
    oldCodes_.resize(start);
    for (const Ref& ref : oldRefs_) oldCodes_[oldStart_[ref.id] + ref.position - 1] = ref.code;

    forEachReference(newer, [&](std::string_view service, std::string_view code) {
      const std::uint32_t id = idOf(service);
      const std::uint32_t position = ++newCount_[id];
      if (position > oldCount_[id]) {
        changes.push_back(reference(ChangeKind::kReferenceAdded, state, service, position));
        changes.back().after = text(code);
        return;
      }
      const std::string_view before = oldCodes_[oldStart_[id] + position - 1];
      if (before == code) return;
      changes.push_back(reference(ChangeKind::kReferenceChanged, state, service, position));
      changes.back().before = text(before);
      changes.back().after = text(code);
    });
    for (const Ref& ref : oldRefs_) {
      if (ref.position <= newCount_[ref.id]) continue;
      removed.push_back(
          reference(ChangeKind::kReferenceRemoved, state, services_[ref.id], ref.position));
      removed.back().before = text(ref.code);
    }
    for (const std::uint32_t id : touched_) oldCount_[id] = newCount_[id] = 0;
  }

 private:
  struct Ref {
    std::uint32_t id;
    std::uint32_t position;
    std::string_view code;
  };

  // Each filled slot of the block's lines, up to each line's first empty one, with its
  // line's service code.
  template <typename Each>
  static void forEachReference(std::string_view block, Each each) {
    text::LineCursor lines(block);
    while (!lines.atEnd()) {
      const data::TariffRefRecord record = data::classifyDetailLine(lines.next()).ref();
      for (const std::string_view slot : record.tariffCodeSlot) {
        if (!data::slotFilled(slot)) break;
        each(record.serviceCode, slot);
      }
    }
  }

  static Change reference(ChangeKind kind, std::string_view state, std::string_view service,
                          std::uint32_t position) {
    Change c = change(kind);
    c.state = text(state);
    c.service = text(service);
    c.position = position;
    return c;
  }

  // The service's number (from 0), and the service noted as touched by this block.
  std::uint32_t idOf(std::string_view service) {
    const auto next = static_cast<std::uint32_t>(services_.size() + 1);
    const std::uint32_t id = ids_.insertFirst(service, next) - 1;
    if (id + 1 == next) {
      services_.push_back(service);
      oldCount_.push_back(0);
      newCount_.push_back(0);
      oldStart_.push_back(0);
    }
    if (oldCount_[id] == 0 && newCount_[id] == 0) touched_.push_back(id);
    return id;
  }

  lookup::CodeMap<4> ids_;
  std::vector<std::string_view> services_;  // by number
  std::vector<std::uint32_t> oldCount_;     // by number: references in the older block
  std::vector<std::uint32_t> newCount_;     // and in the newer one so far
  std::vector<std::uint32_t> oldStart_;     // where its codes start in oldCodes_
  std::vector<std::uint32_t> touched_;
  std::vector<Ref> oldRefs_;
  std::vector<std::string_view> oldCodes_;  // the older block's codes by service and position
};

void referenceChanges(const DetailIndex& older, const DetailIndex& newer,
                      std::vector<Change>& out) {
  ReferenceComparison comparison;
  // The removed ones of each older state, to be given in the older file's order.
  std::vector<std::vector<Change>> removed(older.states.size());
  for (const StateBlock& state : newer.states) {
    const std::uint32_t at = older.byCode.find(state.code);
    std::vector<Change> none;
    comparison.compare(state.code, at == 0 ? std::string_view() : older.states[at - 1].refs,
                       state.refs, out, at == 0 ? none : removed[at - 1]);
  }
  for (std::size_t i = 0; i < older.states.size(); ++i) {
    const StateBlock& state = older.states[i];
    std::vector<Change> none;
    if (newer.find(state.code) == nullptr) {
      comparison.compare(state.code, state.refs, {}, none, removed[i]);
    }
    for (Change& c : removed[i]) out.push_back(std::move(c));
  }
}

}  // namespace

std::string_view kindName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::kCompany:
      return "company";
    case ChangeKind::kStateAdded:
      return "state-added";
    case ChangeKind::kStateRemoved:
      return "state-removed";
    case ChangeKind::kStateRenamed:
      return "state-renamed";
    case ChangeKind::kServiceAdded:
      return "service-added";
    case ChangeKind::kServiceRemoved:
      return "service-removed";
    case ChangeKind::kServiceChanged:
      return "service-changed";
    case ChangeKind::kTariffAdded:
      return "tariff-added";
    case ChangeKind::kTariffRemoved:
      return "tariff-removed";
    case ChangeKind::kTariffChanged:
      return "tariff-changed";
    case ChangeKind::kReferenceAdded:
      return "reference-added";
    case ChangeKind::kReferenceRemoved:
      return "reference-removed";
    case ChangeKind::kReferenceChanged:
      break;
  }
  return "reference-changed";
}

Company companyOf(const data::DetailHeader& header) {
  return {dataText(header.holdingCompanyName), dataText(header.companyName),
          dataText(header.statusDate)};
}

ReleaseDiff diffReleases(const Release& older, const Release& newer) {
  ReleaseDiff diff;
  diff.from = companyOf(older.catalog.data.header);
  diff.to = companyOf(newer.catalog.data.header);
  const DetailIndex olderDetail = readDetail(older);
  const DetailIndex newerDetail = readDetail(newer);
  companyChanges(diff.from, diff.to, diff.changes);
  stateChanges(olderDetail, newerDetail, diff.changes);
  serviceChanges(older.catalog, newer.catalog, diff.changes);
  tariffChanges(older.catalog, newer.catalog, diff.changes);
  referenceChanges(olderDetail, newerDetail, diff.changes);
  return diff;
}

}  // namespace ona::exports
