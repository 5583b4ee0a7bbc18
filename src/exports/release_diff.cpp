// Each part is compared in two steps. First the lines of either side are walked side by
// side (walkUnmatched): an equal pair is passed over, and a line left without its equal
// (changed, inserted or removed, as the next line tells) marks its key: the service code,
// the state and tariff code, or the service in the state's block. A key none of whose
// lines was marked has the same lines on both sides in the same order, and so the same
// first line and the same references: it has not changed. Then only the marked keys are
// looked at, each as the reports read it. How the walk pairs lines decides only how many
// keys it marks, never the records; for a release of a few changes, the comparison costs
// little more than reading the files.
//
// The two DETAIL.TR files are read side by side a piece at a time, a state's block at a
// time (kept only while a block of the other file waits for it); a block the same on both
// sides is passed over at once. What is kept beyond the master tables is the records, the
// states' names, and the blocks in hand.
#include "exports/release_diff.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "data/tariff_table.h"
#include "exports/failure.h"
#include "exports/table.h"
#include "lookup/lookup.h"
#include "platform/text_file.h"
#include "text/line_spans.h"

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

// How many bytes from `a` and `b` on are the same, of the first `size`.
std::size_t commonPrefix(const char* a, const char* b, std::size_t size) {
  std::size_t i = 0;
  for (const std::size_t run : {std::size_t{4096}, std::size_t{256}}) {
    while (i + run <= size && std::memcmp(a + i, b + i, run) == 0) i += run;
  }
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + static_cast<std::size_t>(__builtin_ctzll(x ^ y)) / 8;
  }
  while (i < size && a[i] == b[i]) ++i;
  return i;
}

// Walks the lines of two sequences side by side: each line left without its equal on
// the other side is given to `oldUnmatched(i)` or `newUnmatched(j)`. A sequence gives
// size(), line(i) and start(i), where line i begins in its text (start(size()): where the
// last line ends); its lines follow one another in the text, each up to the next one's
// start. Lines the same byte for byte on both sides from a pair on are passed over
// together: bytes the same from two line starts hold the same lines, since where a line
// ends is decided by its own bytes alone.
template <typename Lines, typename OldUnmatched, typename NewUnmatched>
void walkUnmatched(const Lines& older, const Lines& newer, OldUnmatched oldUnmatched,
                   NewUnmatched newUnmatched) {
  const std::size_t n = older.size();
  const std::size_t m = newer.size();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n && j < m) {
    const char* const a = older.start(i);
    const char* const b = newer.start(j);
    const std::size_t same = commonPrefix(a, b,
                                          std::min(static_cast<std::size_t>(older.start(n) - a),
                                                   static_cast<std::size_t>(newer.start(m) - b)));
    // The older lines from i that end, line end and all, within the bytes found the same:
    // found by doubling, then halving, so that a short run costs a look or two.
    const auto within = [&](std::size_t k) {
      return static_cast<std::size_t>(older.start(i + k) - a) <= same;
    };
    std::size_t low = 0;  // within
    std::size_t high = 1;
    while (i + high <= n && within(high)) {
      low = high;
      high *= 2;
    }
    high = std::min(high, n - i + 1);  // not within, or past the end
    while (high - low > 1) {
      const std::size_t mid = low + (high - low) / 2;
      (within(mid) ? low : high) = mid;
    }
    // The older side's last line ends where its text does, without a line end: within
    // the same bytes, it may be only the start of the newer side's line.
    if (low > 0 && i + low == n && (j + low > m || older.line(n - 1) != newer.line(j + low - 1))) {
      --low;
    }
    if (low > 0) {
      i += low;
      j += low;
      continue;
    }
    if (older.line(i) == newer.line(j)) {
      ++i;
      ++j;
    } else if (i + 1 < n && older.line(i + 1) == newer.line(j)) {
      oldUnmatched(i++);  // removed
    } else if (j + 1 < m && older.line(i) == newer.line(j + 1)) {
      newUnmatched(j++);  // inserted
    } else {
      oldUnmatched(i++);  // changed
      newUnmatched(j++);
    }
  }
  while (i < n) oldUnmatched(i++);
  while (j < m) newUnmatched(j++);
}

// The lines of a master table, for walkUnmatched.
template <typename Table>
struct TableLines {
  const Table& table;
  std::size_t size() const { return table.size(); }
  std::string_view line(std::size_t i) const { return table.line(i); }
  const char* start(std::size_t i) const {
    if (i < table.size()) return table.line(i).data();
    const std::string_view last = table.line(i - 1);
    return last.data() + last.size();
  }
};

// A filter of the keys marked: a key whose bit is not set is not marked, and is passed
// over without a lookup.
class KeyFilter {
 public:
  void add(std::uint64_t key) {
    const std::size_t b = bit(key);
    bits_[b / 64] |= std::uint64_t{1} << (b % 64);
  }
  bool mayHold(std::uint64_t key) const {
    const std::size_t b = bit(key);
    return (bits_[b / 64] & (std::uint64_t{1} << (b % 64))) != 0;
  }
  void clear() { bits_ = {}; }

 private:
  static constexpr std::size_t kBits = 4096;
  static std::size_t bit(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> (64 - 12));
  }
  std::array<std::uint64_t, kBits / 64> bits_{};
};

// A text of up to 7 bytes as a number: its bytes, and its length in the top byte.
std::uint64_t packed(std::string_view text) {
  std::uint64_t key = static_cast<std::uint64_t>(text.size()) << 56;
  if (text.size() == 4) {  // a service code, read as one word
    std::uint32_t word;
    std::memcpy(&word, text.data(), sizeof word);
    return key | word;
  }
  for (std::size_t i = 0; i < text.size() && i < 7; ++i) {
    key |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  return key;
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

// The states of one side: the code and name of each first "AREA" line, in file order.
struct StateList {
  std::vector<std::pair<std::string, std::string>> states;
  std::unordered_map<std::string, std::size_t> byCode;

  void add(const std::string& code, const std::string& name) {
    byCode.emplace(code, states.size());
    states.emplace_back(code, name);
  }
  const std::string* nameOf(const std::string& code) const {
    const auto found = byCode.find(code);
    return found == byCode.end() ? nullptr : &states[found->second].second;
  }
};

void stateChanges(const StateList& older, const StateList& newer, std::vector<Change>& out) {
  for (const auto& [code, name] : newer.states) {
    const std::string* was = older.nameOf(code);
    if (was == nullptr) {
      Change c = change(ChangeKind::kStateAdded);
      c.state = text(code);
      c.after = text(name);
      out.push_back(std::move(c));
    } else if (!sameText(*was, name)) {
      Change c = change(ChangeKind::kStateRenamed);
      c.state = text(code);
      c.before = text(*was);
      c.after = text(name);
      out.push_back(std::move(c));
    }
  }
  for (const auto& [code, name] : older.states) {
    if (newer.nameOf(code) != nullptr) continue;
    Change c = change(ChangeKind::kStateRemoved);
    c.state = text(code);
    c.before = text(name);
    out.push_back(std::move(c));
  }
}

// A marked key's first lines (from 1; 0: none) on either side, which a part's records are
// made from: those of the newer side in its order, then the removed ones in the older
// side's.
struct Firsts {
  std::uint32_t older = 0;
  std::uint32_t newer = 0;
};
std::vector<Firsts> inRecordOrder(std::vector<Firsts> keys) {
  std::sort(keys.begin(), keys.end(), [](const Firsts& a, const Firsts& b) {
    if ((a.newer == 0) != (b.newer == 0)) return a.newer != 0;
    return a.newer != 0 ? a.newer < b.newer : a.older < b.older;
  });
  return keys;
}

// --- the services ---------------------------------------------------------------------------

void serviceChanges(const program::Catalog& older, const program::Catalog& newer,
                    std::vector<Change>& out) {
  using Field = std::pair<const char*, std::string_view data::ServiceEntry::*>;
  static constexpr std::array<Field, 4> kFields = {{
      {"genericName", &data::ServiceEntry::genericName},
      {"classification", &data::ServiceEntry::classification},
      {"scope", &data::ServiceEntry::scope},
      {"productName", &data::ServiceEntry::productName},
  }};
  const data::ServiceTable& was = older.data.services;
  const data::ServiceTable& now = newer.data.services;
  // The marked codes, by their first lines as the lookups find them.
  std::unordered_set<std::string_view> marked;
  std::vector<Firsts> keys;
  const auto mark = [&](std::string_view line) {
    const std::string_view code = data::cutView(line, data::service_columns::kServiceCode);
    if (!marked.insert(code).second) return;
    keys.push_back({older.lookups.firstService.find(code), newer.lookups.firstService.find(code)});
  };
  walkUnmatched(
      TableLines<data::ServiceTable>{was}, TableLines<data::ServiceTable>{now},
      [&](std::size_t i) { mark(was.line(i)); }, [&](std::size_t j) { mark(now.line(j)); });

  for (const Firsts& key : inRecordOrder(std::move(keys))) {
    if (key.older == 0) {
      const data::ServiceEntry entry = now[key.newer - 1];
      Change c = change(ChangeKind::kServiceAdded);
      c.service = text(entry.serviceCode);
      c.after = text(entry.genericName);
      out.push_back(std::move(c));
    } else if (key.newer == 0) {
      const data::ServiceEntry entry = was[key.older - 1];
      Change c = change(ChangeKind::kServiceRemoved);
      c.service = text(entry.serviceCode);
      c.before = text(entry.genericName);
      out.push_back(std::move(c));
    } else {
      const data::ServiceEntry before = was[key.older - 1];
      const data::ServiceEntry after = now[key.newer - 1];
      for (const auto& [name, member] : kFields) {
        if (sameText(before.*member, after.*member)) continue;
        Change c = change(ChangeKind::kServiceChanged);
        c.service = text(after.serviceCode);
        c.field = name;
        c.before = text(before.*member);
        c.after = text(after.*member);
        out.push_back(std::move(c));
      }
    }
  }
}

// --- the tariffs ----------------------------------------------------------------------------

// A tariff's state and code as one number, from its MASTER.TR line: the state's bytes,
// the code's, and both lengths, so that equal pairs, and only they, give equal numbers.
std::uint64_t tariffKey(std::string_view line) {
  using namespace data::tariff_columns;
  constexpr std::uint64_t kFullSizes =
      std::uint64_t{kStateCode.width} << 48 | std::uint64_t{kTariffCode.width} << 52;
  if (line.size() >= 8) {  // both fields whole: one word of the line
    static_assert(kStateCode.column == 1 && kTariffCode.column == 4);
    std::uint64_t word;
    std::memcpy(&word, line.data(), sizeof word);
    return (word & 0xffff) | (word >> 24 & 0xffffff) << 16 | kFullSizes;
  }
  const std::string_view state = data::cutView(line, kStateCode);
  const std::string_view code = data::cutView(line, kTariffCode);
  return (packed(state) & 0xffff) | (packed(code) & 0xffffff) << 16 |
         static_cast<std::uint64_t>(state.size()) << 48 |
         static_cast<std::uint64_t>(code.size()) << 52;
}

// The first line (from 1) of a state and tariff code in the catalog's MASTER.TR, 0 when
// there is none, through its lookups: of the code's lines from the state's first line on,
// the first of the state. None when that takes more looks than a few, as in a table
// whose states' lines are mixed: the caller then reads the table instead.
std::optional<std::uint32_t> firstTariffLine(const program::Catalog& catalog,
                                             const data::TariffEntry& entry) {
  constexpr std::size_t kMostLooks = 8;
  const lookup::Lookups& lookups = catalog.lookups;
  const std::uint32_t first = lookups.firstOfState.find(entry.stateCode);
  const std::uint32_t id = lookups.tariffCodeId.find(entry.tariffCode);
  if (first == 0 || id == 0) return 0;
  const auto begin = lookups.codePositions.begin() + lookups.codeStart[id - 1];
  const auto end = lookups.codePositions.begin() + lookups.codeStart[id];
  std::size_t looks = 0;
  for (auto at = std::lower_bound(begin, end, first); at != end; ++at) {
    if (++looks > kMostLooks) return std::nullopt;
    if (data::sameText(catalog.data.tariffs[*at - 1].stateCode, entry.stateCode)) return *at;
  }
  return 0;
}

void tariffChanges(const program::Catalog& older, const program::Catalog& newer,
                   std::vector<Change>& out) {
  const data::TariffTable& was = older.data.tariffs;
  const data::TariffTable& now = newer.data.tariffs;
  // The marked pairs, each with a line that holds it.
  std::unordered_map<std::uint64_t, std::string_view> marked;
  const auto mark = [&](std::string_view line) { marked.try_emplace(tariffKey(line), line); };
  walkUnmatched(
      TableLines<data::TariffTable>{was}, TableLines<data::TariffTable>{now},
      [&](std::size_t i) { mark(was.line(i)); }, [&](std::size_t j) { mark(now.line(j)); });
  if (marked.empty()) return;

  // The first line of each marked pair on either side: through the lookups, or, when they
  // cannot tell it soon, by reading both tables.
  std::unordered_map<std::uint64_t, Firsts> firsts;
  bool found = true;
  for (const auto& [key, line] : marked) {
    const data::TariffEntry entry = data::parseTariffLine(line);
    const std::optional<std::uint32_t> before = firstTariffLine(older, entry);
    const std::optional<std::uint32_t> after = firstTariffLine(newer, entry);
    if (!before || !after) {
      found = false;
      break;
    }
    firsts[key] = {*before, *after};
  }
  if (!found) {
    KeyFilter filter;
    firsts.clear();
    for (const auto& [key, line] : marked) {
      firsts.try_emplace(key);
      filter.add(key);
    }
    const auto findFirsts = [&](const data::TariffTable& table, std::uint32_t Firsts::*side) {
      for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint64_t key = tariffKey(table.line(i));
        if (!filter.mayHold(key)) continue;
        const auto at = firsts.find(key);
        if (at != firsts.end() && at->second.*side == 0) {
          at->second.*side = static_cast<std::uint32_t>(i + 1);
        }
      }
    };
    findFirsts(was, &Firsts::older);
    findFirsts(now, &Firsts::newer);
  }
  std::vector<Firsts> keys;
  keys.reserve(firsts.size());
  for (const auto& [key, pair] : firsts) keys.push_back(pair);

  const auto tariffChange = [](ChangeKind kind, const data::TariffEntry& entry) {
    Change c = change(kind);
    c.state = text(entry.stateCode);
    c.tariff = text(entry.tariffCode);
    return c;
  };
  for (const Firsts& key : inRecordOrder(std::move(keys))) {
    if (key.older == 0) {
      const data::TariffEntry entry = now[key.newer - 1];
      Change c = tariffChange(ChangeKind::kTariffAdded, entry);
      c.after = text(entry.tariffName);
      out.push_back(std::move(c));
    } else if (key.newer == 0) {
      const data::TariffEntry entry = was[key.older - 1];
      Change c = tariffChange(ChangeKind::kTariffRemoved, entry);
      c.before = text(entry.tariffName);
      out.push_back(std::move(c));
    } else {
      const data::TariffEntry before = was[key.older - 1];
      const data::TariffEntry after = now[key.newer - 1];
      if (sameText(before.tariffName, after.tariffName)) continue;
      Change c = tariffChange(ChangeKind::kTariffChanged, after);
      c.before = text(before.tariffName);
      c.after = text(after.tariffName);
      out.push_back(std::move(c));
    }
  }
}

// --- the references -------------------------------------------------------------------------

// A state's first block as read: its "AREA" line's fields, and its "TREF" lines in a
// text of their own, each followed by an LF (which no line holds), for walkUnmatched.
struct Block {
  std::string code;
  std::string name;
  std::string text;
  std::vector<text::LineSpan> lines;

  std::size_t size() const { return lines.size(); }
  std::string_view line(std::size_t k) const { return text::spanText(text.data(), lines[k]); }
  const char* start(std::size_t k) const {
    return text.data() + (k < size() ? lines[k] >> 8 : text.size());
  }
};

// One side's DETAIL.TR read a piece at a time from its first line, as the state reports
// read it: each state's first block (its first "AREA" line and the "TREF" lines right
// after it), in file order. A later block of the same state is passed over, as are the
// lines before the first "AREA" line and those after a block's end. Throws
// platform::FileError when the file cannot be read.
class BlockReader {
 public:
  explicit BlockReader(const Release& release) : detail_(release.files, release.directory) {
    if (!detail_.atEnd()) detail_.skipLine();  // the header line
  }

  // The next state's first block into `block`; false at the end of the file.
  bool next(Block& block) {
    for (;;) {
      std::optional<data::AreaRecord> area = std::move(nextArea_);
      nextArea_.reset();
      if (!area) {
        const auto isArea = [](const data::DetailLine& line) {
          return line.kind == data::DetailLineKind::kArea;
        };
        const auto line = detail_.readUntil(isArea, data::DetailFile::areaHint());
        if (!line) return false;
        area = data::AreaRecord(line->area());
      }
      const bool first = seen_.insert(area->stateCode).second;
      if (first) {
        block.code = area->stateCode;
        block.name = area->areaName;
        block.text.clear();
        block.lines.clear();
      }
      // Its "TREF" lines, in the reader's own loop, up to the line that ends the block.
      const auto endsBlock = [](const data::DetailLine& line) {
        return line.kind != data::DetailLineKind::kTariffRef;
      };
      const auto keep = [&](const data::DetailLine& line) {
        if (!first) return;
        block.lines.push_back(static_cast<text::LineSpan>(block.text.size()) << 8 |
                              line.text.size());
        block.text.append(line.text).push_back('\n');
      };
      if (const auto end = detail_.readUntil(endsBlock, keep);
          end && end->kind == data::DetailLineKind::kArea) {
        nextArea_ = data::AreaRecord(end->area());
      }
      if (first) return true;
    }
  }

 private:
  data::DetailFile detail_;
  std::optional<data::AreaRecord> nextArea_;  // the line that ended the last block
  std::unordered_set<std::string> seen_;      // the states whose first block is read
};

// The references of one state's block on either side, compared by service and position,
// for the services of the lines that differ. The services are numbered once for the
// whole comparison; what a block marks and counts is cleared after it.
class ReferenceComparison {
 public:
  // The records of the block: added and changed ones into `changes` in the newer block's
  // order, removed ones into `removed` in the older block's.
  void compare(std::string_view state, const Block& older, const Block& newer,
               std::vector<Change>& changes, std::vector<Change>& removed) {
    if (older.text == newer.text) return;
    walkUnmatched(
        older, newer, [&](std::size_t i) { mark(older.line(i)); },
        [&](std::size_t j) { mark(newer.line(j)); });
    if (touched_.empty()) return;

    oldRefs_.clear();
    forEachReference(older, [&](std::uint32_t id, std::string_view code) {
      oldRefs_.push_back({id, ++oldCount_[id], code});
    });
    std::uint32_t start = 0;
    for (const std::uint32_t id : touched_) {
      oldStart_[id] = start;
      start += oldCount_[id];
    }
    oldCodes_.resize(start);
    for (const Ref& ref : oldRefs_) oldCodes_[oldStart_[ref.id] + ref.position - 1] = ref.code;

    forEachReference(newer, [&](std::uint32_t id, std::string_view code) {
      const std::uint32_t position = ++newCount_[id];
      if (position > oldCount_[id]) {
        changes.push_back(reference(ChangeKind::kReferenceAdded, state, services_[id], position));
        changes.back().after = text(code);
        return;
      }
      const std::string_view before = oldCodes_[oldStart_[id] + position - 1];
      if (before == code) return;
      changes.push_back(reference(ChangeKind::kReferenceChanged, state, services_[id], position));
      changes.back().before = text(before);
      changes.back().after = text(code);
    });
    for (const Ref& ref : oldRefs_) {
      if (ref.position <= newCount_[ref.id]) continue;
      removed.push_back(
          reference(ChangeKind::kReferenceRemoved, state, services_[ref.id], ref.position));
      removed.back().before = text(ref.code);
    }
    for (const std::uint32_t id : touched_) {
      oldCount_[id] = newCount_[id] = 0;
      marked_[id] = false;
    }
    touched_.clear();
    filter_.clear();
  }

 private:
  struct Ref {
    std::uint32_t id;
    std::uint32_t position;
    std::string_view code;
  };

  static std::string_view serviceOf(std::string_view line) {
    return data::cutView(line, data::tariff_ref_columns::kServiceCode);
  }

  void mark(std::string_view line) {
    const std::string_view service = serviceOf(line);
    const std::uint32_t id = number(service);
    if (marked_[id]) return;
    marked_[id] = true;
    touched_.push_back(id);
    filter_.add(packed(service));
  }

  // Each filled slot of the lines of marked services, up to each line's first empty one,
  // with its service's number.
  template <typename Each>
  void forEachReference(const Block& block, Each each) {
    for (std::size_t k = 0; k < block.size(); ++k) {
      const std::string_view line = block.line(k);
      const std::string_view service = serviceOf(line);
      if (!filter_.mayHold(packed(service))) continue;
      const std::uint32_t id = number(service);
      if (!marked_[id]) continue;
      const data::TariffRefRecord record = data::classifyDetailLine(line).ref();
      for (const std::string_view slot : record.tariffCodeSlot) {
        if (!data::slotFilled(slot)) break;
        each(id, slot);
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

  // The service's number, from 0, given once for the whole comparison.
  std::uint32_t number(std::string_view service) {
    const auto next = static_cast<std::uint32_t>(services_.size() + 1);
    const std::uint32_t id = ids_.insertFirst(service, next) - 1;
    if (id + 1 == next) {
      services_.emplace_back(service);
      oldCount_.push_back(0);
      newCount_.push_back(0);
      oldStart_.push_back(0);
      marked_.push_back(false);
    }
    return id;
  }

  lookup::CodeMap<4> ids_;
  std::vector<std::string> services_;    // by number
  std::vector<std::uint32_t> oldCount_;  // by number: references in the older block
  std::vector<std::uint32_t> newCount_;  // and in the newer one so far
  std::vector<std::uint32_t> oldStart_;  // where its codes start in oldCodes_
  std::vector<bool> marked_;             // by number: a line of it differs
  std::vector<std::uint32_t> touched_;   // the marked ones
  KeyFilter filter_;
  std::vector<Ref> oldRefs_;
  std::vector<std::string_view> oldCodes_;  // the older block's codes by service and position
};

// The references of both DETAIL.TR files, read side by side a block at a time; the
// states of each on the way. When the newer file's next state is not the older one's
// next, the older file is read on to it (or to its end, for a state it lacks), the blocks
// passed keeping for their own states.
void referenceChanges(const Release& older, const Release& newer, StateList& olderStates,
                      StateList& newerStates, std::vector<Change>& out) {
  BlockReader olderBlocks(older);
  BlockReader newerBlocks(newer);
  ReferenceComparison comparison;
  // The removed ones of each older state, to be given in the older file's order.
  std::vector<std::vector<Change>> removed;
  std::unordered_map<std::string, std::pair<std::size_t, Block>> aside;  // read ahead
  const Block none;
  std::vector<Change> noRecords;
  bool olderRead = false;
  Block was;
  Block now;
  const auto readOlder = [&]() {
    if (olderRead || !olderBlocks.next(was)) {
      olderRead = true;
      return false;
    }
    olderStates.add(was.code, was.name);
    removed.emplace_back();
    return true;
  };
  while (newerBlocks.next(now)) {
    newerStates.add(now.code, now.name);
    std::optional<std::size_t> at;  // the older state's place
    if (const auto found = aside.find(now.code); found != aside.end()) {
      at = found->second.first;
      was = std::move(found->second.second);
      aside.erase(found);
    } else {
      while (readOlder()) {
        if (was.code == now.code) {
          at = removed.size() - 1;
          break;
        }
        aside.try_emplace(was.code, removed.size() - 1, std::move(was));
      }
    }
    comparison.compare(now.code, at ? was : none, now, out, at ? removed[*at] : noRecords);
  }
  // The older states that the newer file lacks.
  for (const auto& [code, entry] : aside) {
    comparison.compare(code, entry.second, none, noRecords, removed[entry.first]);
  }
  while (readOlder()) comparison.compare(was.code, was, none, noRecords, removed.back());
  for (std::vector<Change>& records : removed) {
    for (Change& c : records) out.push_back(std::move(c));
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
  // The references first, as DETAIL.TR is read; the states with them.
  StateList olderStates;
  StateList newerStates;
  std::vector<Change> references;
  try {
    referenceChanges(older, newer, olderStates, newerStates, references);
  } catch (const platform::FileError& error) {
    throw Failure{kStatusTrouble, std::string("ona-tariff: ") + error.what()};
  }
  companyChanges(diff.from, diff.to, diff.changes);
  stateChanges(olderStates, newerStates, diff.changes);
  serviceChanges(older.catalog, newer.catalog, diff.changes);
  tariffChanges(older.catalog, newer.catalog, diff.changes);
  diff.changes.insert(diff.changes.end(), std::make_move_iterator(references.begin()),
                      std::make_move_iterator(references.end()));
  return diff;
}

}  // namespace ona::exports
