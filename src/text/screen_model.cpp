/*
 * Keeps a fixed grid of cells and a cursor, both changed in place. Wrapping is lazy: a filled row
 * leaves the cursor at column 81, and the next character calls endLine(), which scrolls at the
 * bottom row. Reading back goes through rowText(), whose bytes dump() trims and converts to UTF-8.
 */
#include "text/screen_model.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "text/cp437.h"

namespace ona::text {

ScreenModel::ScreenModel() { clear(); }

void ScreenModel::clear() {
  for (auto& line : cells_) line.fill(' ');
  row_ = 1;
  column_ = 1;
}

void ScreenModel::moveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kScreenRows);
  column_ = std::clamp(column, 1, kScreenColumns);
}

void ScreenModel::moveCursorToRow(int row) { row_ = std::clamp(row, 1, kScreenRows); }

void ScreenModel::writeText(std::string_view text) {
  // A run of the characters at a time, as far as the end of the row: the next character
  // past it starts the next row.
  while (!text.empty()) {
    if (column_ > kScreenColumns) endLine();
    // From column 79, five characters go as a run of 2, leaving column 81, then 3 on the next row,
    // ending at column 4.
    const std::size_t run =
        std::min(text.size(), static_cast<std::size_t>(kScreenColumns - column_ + 1));
    std::memcpy(cells_[row_ - 1].data() + (column_ - 1), text.data(), run);
    column_ += static_cast<int>(run);
    text.remove_prefix(run);
  }
}

void ScreenModel::endLine() {
  column_ = 1;
  if (row_ == kScreenRows) {
    scrollUp();
  } else {
    ++row_;
  }
}

void ScreenModel::eraseBack() {
  if (column_ > 1) {
    // From column 81 this gives 80, the cell last written.
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = kScreenColumns;
  } else {
    return;
  }
  cells_[row_ - 1][column_ - 1] = ' ';
}

void ScreenModel::scrollUp() {
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(' ');
  ++scrolls_;
}

std::string ScreenModel::rowText(int row) const {
  const auto& line = cells_[row - 1];
  return std::string(line.begin(), line.end());
}

std::string ScreenModel::dump() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string text = rowText(r);
    // A blank row gives npos, and npos + 1 is 0, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    out += cp437ToUtf8(text);
    out += '\n';
  }
  return out;
}

}  // namespace ona::text
