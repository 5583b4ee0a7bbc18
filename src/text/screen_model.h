// The 80x25 text screen as the program sees it: cells of code page 437 bytes and a
// cursor. The real terminal and the scripted test screen both show this one model.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ona::text {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

class ScreenModel {
 public:
  ScreenModel();

  // Blank screen, cursor at row 1, column 1.
  void clear();
  // Rows and columns count from 1; out-of-range values are clamped to the screen.
  void moveCursor(int row, int column);
  void moveCursorToRow(int row);
  // Writes at the cursor, which moves on; past column 80 the text wraps to the next row.
  void writeText(std::string_view text);
  // Cursor to column 1 of the next row; below the last row the screen scrolls up.
  void endLine();
  // Moves the cursor one cell back (to the end of the row above at column 1) and blanks it.
  void eraseBack();

  int row() const { return row_; }
  int column() const { return column_; }
  // Column where the cursor is drawn: a cursor parked after column 80 shows on column 80.
  int visibleColumn() const { return column_ > kScreenColumns ? kScreenColumns : column_; }
  // How many times the screen has scrolled since it was made; lets line input follow its echo.
  long scrollCount() const { return scrolls_; }

  unsigned char cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  // One row's bytes, 80 of them.
  std::string rowText(int row) const;
  // The whole screen as UTF-8, one line per row with trailing blanks removed.
  std::string dump() const;

 private:
  void scrollUp();

  std::array<std::array<unsigned char, kScreenColumns>, kScreenRows> cells_;
  int row_ = 1;
  int column_ = 1;  // 81 means "just after column 80": the next character wraps
  long scrolls_ = 0;
};

}  // namespace ona::text
