/*
 * Paints the screen that showMainMenu writes into: the box first, then the company name over its
 * first inner row, since a side line drawn later would blank the name.
 */
#include "menu/title_screen.h"

#include "format/format_using.h"

namespace ona::menu {

int titleColumn(std::size_t length) {
  // 39 - L / 2, a half going to the even neighbour.
  const int twice = 78 - static_cast<int>(length);
  // A length of 20 gives 58 and column 29; 19 gives 59, so 29.5 goes up to 30, and 21 gives 57, so
  // 28.5 goes down to 28.
  if (twice % 2 == 0) return twice / 2;
  const int below = (twice - 1) / 2;
  return below % 2 == 0 ? below : below + 1;
}

void showTitleScreen(program::Program& program) {
  using format::formatUsing;
  static const format::Template edge(
      R"(         !\                                                       \!)");
  static const format::Template sideLine(
      "         !                                                         !");
  const std::string& rule = program.templates.doubleRule60;
  const std::string_view vertical(&format::kBoxVertical, 1);
  auto& console = program.console();

  console.clearScreen();
  console.writeLine("(ver 1/14/91)");
  console.writeLine(formatUsing(edge, {std::string_view(&format::kBoxTopLeft, 1), rule,
                                       std::string_view(&format::kBoxTopRight, 1)}));
  // The version line and top edge take rows 1 and 2, so the twenty sides fill rows 3 to 22, around
  // the name and the menu.
  for (int i = 0; i < 20; ++i) console.writeLine(formatUsing(sideLine, {vertical, vertical}));
  console.writeLine(formatUsing(edge, {std::string_view(&format::kBoxBottomLeft, 1), rule,
                                       std::string_view(&format::kBoxBottomRight, 1)}));

  const std::string& name = program.data.header.companyName;
  console.moveCursor(3, titleColumn(name.size()));
  console.writeLine(name);
}

}  // namespace ona::menu
