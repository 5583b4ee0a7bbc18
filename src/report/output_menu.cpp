#include "report/output_menu.h"

#include "report/format_using.h"
#include "shell/transfers.h"

namespace ona::report {

void chooseOutput(shell::Program& program) {
  auto& console = program.console();
  const std::string edge = R"(                    !\                                        \!)";
  const std::string side = "                    !                                          !";
  const std::string rule(42, kBoxHorizontal);
  const std::string_view vertical(&kBoxVertical, 1);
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
    console.writeLine(formatUsing(
        edge, {std::string_view(&kBoxTopLeft, 1), rule, std::string_view(&kBoxTopRight, 1)}));
    for (int i = 0; i < 16; ++i) console.writeLine(formatUsing(side, {vertical, vertical}));
    console.writeLine(formatUsing(
        edge, {std::string_view(&kBoxBottomLeft, 1), rule, std::string_view(&kBoxBottomRight, 1)}));
    for (const auto& t : texts) {
      console.moveCursor(t.row, t.column);
      console.writeLine(t.text);
    }
    console.waitUntilKeyWaiting();
    console.clearScreen();
    const platform::KeyText key = console.readKey();
    if (key == "1") {
      program.report.outputChoice = shell::OutputChoice::kScreen;
      return;
    }
    if (key == "2") {
      program.report.outputChoice = shell::OutputChoice::kPrinter;
      return;
    }
    if (key == "3") {
      program.report.outputChoice = shell::OutputChoice::kFile;
      return;
    }
    if (key == "4") throw shell::QuitRequested{};
  }
}

}  // namespace ona::report
