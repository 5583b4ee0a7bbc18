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
};

// The field as cut from the line; empty or cut short where the line is shorter.
inline std::string_view cutView(std::string_view line, Field field) {
  const std::size_t start = field.column - 1;
  if (start >= line.size()) return {};
  return line.substr(start, field.width);
}

inline std::string cut(std::string_view line, Field field) {
  return std::string(cutView(line, field));
}

}  // namespace ona::data
