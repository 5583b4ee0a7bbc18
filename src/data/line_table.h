// A master file's table: each line kept as where it starts in the file's bytes and how
// long it is, and its entry's fields cut from the line when the entry is asked for. Eight
// bytes a line, where the entries themselves would take 48 (a tariff) or 80 (a service):
// start-up fills that much less fresh memory.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "text/line_spans.h"

namespace ona::data {

template <typename Entry, Entry (*Parse)(std::string_view)>
class LineTable {
 public:
  LineTable() = default;
  // Every line of `text`, by the line rules of the data files. The table views the text,
  // which its owner keeps.
  explicit LineTable(std::string_view text) : text_(text.data()), spans_(text::lineSpans(text)) {}
  // The same from its lines' spans, found by a reader that went over them anyway.
  LineTable(std::string_view text, std::vector<text::LineSpan> spans)
      : text_(text.data()), spans_(std::move(spans)) {}

  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  std::string_view line(std::size_t i) const { return text::spanText(text_, spans_[i]); }
  // The entry of line i (from 0): its fields view the text.
  Entry operator[](std::size_t i) const { return Parse(line(i)); }

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using reference = Entry;  // made when asked for
    using pointer = void;
    Iterator() = default;
    Iterator(const LineTable& table, std::size_t i) : table_(&table), i_(i) {}
    Entry operator*() const { return (*table_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++i_;
      return before;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    const LineTable* table_ = nullptr;
    std::size_t i_ = 0;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size()}; }

 private:
  const char* text_ = nullptr;
  std::vector<text::LineSpan> spans_;
};

}  // namespace ona::data
