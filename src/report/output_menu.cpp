/*
 * Draws a boxed menu and waits for a key, over and over, until the key is one of "1" to "4". The
 * first three return a destination to the caller; "4" leaves by throwing QuitRequested, and any
 * other key draws the whole menu again.
 */
#include "report/output_menu.h"

#include "format/format_using.h"
#include "format/templates.h"
#include "program/transfers.h"

namespace ona::report {

program::OutputChoice chooseOutput(program::Program& program) {
  auto& console = program.console();
  // Parsed once: the menu is drawn again after every report.
  static const format::Template edge(
      R"(                    !\                                        \!)");
  static const format::Template side(
      "                    !                                          !");
  const std::string rule(42, format::kBoxHorizontal);
  // The view points at a single character with no terminator after it, so its length of 1 must be
  // given.
  const std::string_view vertical(&format::kBoxVertical, 1);
  struct MenuText {
    int row;
    int column;
    std::string_view text;
  };
  const MenuText texts[] = {
      {5, 33, "OUTPUT OPTION MENU:"},      {6, 30, program.templates.singleRule24},
      {8, 33, "1)  --  TO SCREEN"},        {10, 33, "2)  --  TO PRINTER"},
      {12, 33, "3)  --  TO FILE ON DISK"}, {14, 31, "[ 4)  --   terminate program ]"},
      {17, 31, "CHOICE:  (select #)"},
  };
  for (;;) {
    console.clearScreen();
    console.moveCursor(3);
    console.writeLine(format::formatUsing(edge, {std::string_view(&format::kBoxTopLeft, 1), rule,
                                                 std::string_view(&format::kBoxTopRight, 1)}));
    // The top edge is on row 3, so these 16 lines fill rows 4 to 19 and the bottom edge lands on
    // row 20, with the texts of rows 5 to 17 inside.
    for (int i = 0; i < 16; ++i) console.writeLine(format::formatUsing(side, {vertical, vertical}));
    console.writeLine(format::formatUsing(edge, {std::string_view(&format::kBoxBottomLeft, 1), rule,
                                                 std::string_view(&format::kBoxBottomRight, 1)}));
    // The texts go in after the box, since its side lines would blank them out.
    for (const auto& t : texts) {
      console.moveCursor(t.row, t.column);
      console.writeLine(t.text);
    }
    console.waitUntilKeyWaiting();
    // Clearing before the key is looked at leaves an empty screen on each way out, the throw
    // included.
    console.clearScreen();
    const platform::KeyText key = console.readKey();
    if (key == "1") return program::OutputChoice::kScreen;
    if (key == "2") return program::OutputChoice::kPrinter;
    if (key == "3") return program::OutputChoice::kFile;
    if (key == "4") throw program::QuitRequested{};
  }
}

}  // namespace ona::report
