// The lines a one-item template gives for the tariffs of a state, each rendered once and
// then reused: a pass writes the same few tariffs of a state again and again, and the
// name a tariff code shows (or the notice of an unknown tariff) depends on the state and
// the code alone. Lines are kept by three-digit code, the codes of the detail file; a
// code of another form has no line here, and its caller renders it every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/fixed_columns.h"
#include "format/format_using.h"

namespace ona::report {

class TariffLines {
 public:
  explicit TariffLines(const format::Template& templ) : templ_(templ) {}

  // The state of the slots that follow: the lines of another state are forgotten.
  void enterState(std::string_view stateCode) {
    if (entries_ && data::sameText(stateCode, state_)) return;
    if (!entries_) entries_ = std::make_unique<Entry[]>(kCodes);
    state_.assign(stateCode);
    if (++round_ == 0) {
      // Once in four billion states: every line forgotten, so no round comes back.
      for (std::size_t i = 0; i < kCodes; ++i) entries_[i].round = 0;
      round_ = 1;
    }
  }
  // What is kept for a code: its tariff's name (or the notice) and the template rendered
  // with it.
  struct Made {
    std::string name;
    std::string line;
  };
  // The number of a slot of three digits; -1 for any other slot.
  static int codeOf(std::string_view slot) {
    if (slot.size() != 3) return -1;
    const unsigned a = static_cast<unsigned char>(slot[0]) - unsigned{'0'};
    const unsigned b = static_cast<unsigned char>(slot[1]) - unsigned{'0'};
    const unsigned c = static_cast<unsigned char>(slot[2]) - unsigned{'0'};
    if (a > 9 || b > 9 || c > 9) return -1;
    return static_cast<int>(a * 100 + b * 10 + c);
  }
  // What is kept for the code `code` (codeOf a slot, not -1) in the state entered, made
  // with the name `name()` gives when the code is new to the state. Valid until the next
  // call.
  template <typename Name>
  const Made& find(int code, Name name) {
    Entry& entry = entries_[static_cast<std::size_t>(code)];
    if (entry.round != round_) [[unlikely]] {
      make(entry, name());
    }
    return entry.made;
  }
  const format::Template& templ() const { return templ_; }

 private:
  static constexpr std::size_t kCodes = 1000;
  struct Entry {
    std::uint32_t round = 0;  // the state's round it was made in; 0: none yet
    Made made;
  };
  // A code new to the state: out of the loop of the codes already made.
  __attribute__((noinline)) void make(Entry& entry, std::string_view name) {
    entry.round = round_;
    entry.made.name.assign(name);
    entry.made.line.clear();
    templ_.renderInto(entry.made.line, {name});
  }

  const format::Template& templ_;
  std::unique_ptr<Entry[]> entries_;  // by the code's number, once a state is entered
  std::string state_;
  std::uint32_t round_ = 0;
};

}  // namespace ona::report
