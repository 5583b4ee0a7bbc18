// Cutting fixed-column fields from a data file line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ona::data {

// A field of a fixed-column line: first column (counted from 1) and width.
struct Field {
  std::size_t column;
  std::size_t width;

  // The last column it takes.
  constexpr std::size_t lastColumn() const { return column + width - 1; }
};

// The field as cut from the line; empty or cut short where the line is shorter.
inline std::string_view cutView(std::string_view line, Field field) {
  const std::size_t start = field.column - 1;
  if (start >= line.size()) return {};
  return line.substr(start, field.width);
}

// Equality of two short texts (codes, tags), without a call to memcmp for a handful of
// bytes; the passes over the detail file compare several per line.
inline bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

inline std::string cut(std::string_view line, Field field) {
  return std::string(cutView(line, field));
}

}  // namespace ona::data
