// The line a one-item template gives for a tariff name, rendered once and then reused: a
// pass writes the same few names of a state again and again. A name is known by its
// position in the tariff table; the notice of an unknown tariff is rendered every time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "format/format_using.h"

namespace ona::report {

class TariffLines {
 public:
  explicit TariffLines(const format::Template& templ) : templ_(templ) {}

  // The template rendered with `name`, the name of the tariff at `position` (from 1), or
  // with a notice when `known` is false. Valid until the next call.
  std::string_view line(std::size_t position, bool known, std::string_view name) {
    if (!known) {
      unknown_.clear();
      templ_.renderInto(unknown_, {name});
      return unknown_;
    }
    if (entries_.empty()) entries_.resize(kEntries);
    Entry& entry = entries_[position % kEntries];
    if (entry.position != position) {
      entry.position = position;
      entry.text.clear();
      templ_.renderInto(entry.text, {name});
    }
    return entry.text;
  }

 private:
  static constexpr std::size_t kEntries = 1024;
  struct Entry {
    std::size_t position = 0;  // 0: none yet
    std::string text;
  };
  const format::Template& templ_;
  std::vector<Entry> entries_;
  std::string unknown_;  // the last notice of an unknown tariff
};

}  // namespace ona::report
