#include "select/state_dialog.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "report/format_using.h"
#include "select/open_detail.h"
#include "shell/transfers.h"

namespace ona::select {
namespace {

// The abbreviation in columns 27-28, "--" in 40-41, the first 15 characters of the
// area name from column 48.
constexpr char kListLine[] = R"(                          \\           _-_-      \             \)";

// Draws the headings and one line per "AREA" record, read afresh from the file, and
// gives the listed codes in file order, duplicates kept.
std::vector<std::string> drawStateList(shell::Program& program) {
  auto& console = program.console();
  console.clearScreen();
  console.moveCursor(2);
  console.writeLine("                 STATE ABBREVIATION    --      STATE");
  console.writeLine("                 ------------------            -----------");
  std::vector<std::string> stateList;
  data::DetailFile detail = openDetailFile(program);
  if (!detail.atEnd()) detail.skipLine();  // the header line
  const auto isArea = [](const data::DetailLine& line) {
    return line.kind == data::DetailLineKind::kArea;
  };
  while (const auto line = detail.readUntil(isArea)) {
    const data::AreaView area = line->area();
    stateList.emplace_back(area.stateCode);
    console.writeLine(report::formatUsing(kListLine, {area.stateCode, area.areaName}));
  }
  detail.close();
  console.endLine();
  return stateList;
}

}  // namespace

std::string selectState(shell::Program& program) {
  auto& console = program.console();
  for (;;) {
    const std::vector<std::string> stateList = drawStateList(program);
    if (stateList.empty()) {
      // No abbreviation could ever be accepted: the only way on is back to the menu.
      console.beep();
      console.writeLine("             * * * No States Listed in DETAIL.TR * * *");
      console.pause(2);
      throw shell::ReturnToMainMenu{};
    }
    const std::string typed =
        platform::upperCase(console.readLine("     SELECT STATE ABBREVIATION ", true));
    if (std::find(stateList.begin(), stateList.end(), typed) != stateList.end()) {
      program.report.selectedStateCode = typed;
      return typed;
    }
    console.beep();
    console.endLine();
    console.writeLine("             * * * Improper Selection * * *");
    console.pause(2);
  }
}

}  // namespace ona::select
