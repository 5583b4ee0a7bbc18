#include "dialog/state_dialog.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "dialog/open_detail.h"
#include "format/format_using.h"
#include "program/transfers.h"
#include "text/cp437.h"

namespace ona::dialog {
namespace {

// Reads the states afresh from the file.
std::vector<ListedState> readListedStates(program::Program& program) {
  data::DetailFile detail = openDetailFile(program);
  std::vector<ListedState> states = listedStates(detail);
  detail.close();
  return states;
}

// Up to this many states the list is one state a line under the wide headings, and the
// screen scrolls by one line for the 21st.
constexpr std::size_t kMostStatesOneALine = 21;

// The abbreviation in columns 27-28, "--" in 40-41, the first 15 characters of the
// area name from column 48.
constexpr char kListLine[] = R"(                          \\           _-_-      \             \)";

void drawOneALine(platform::Console& console, const std::vector<ListedState>& states) {
  console.writeLine("                 STATE ABBREVIATION    --      STATE");
  console.writeLine("                 ------------------            -----------");
  static const format::Template line(kListLine);
  for (const ListedState& state : states) {
    console.writeLine(format::formatUsing(line, {state.code, state.name}));
  }
}

// More states than that go in three columns of up to 19 rows (rows 4 to 22), read down
// then across, so that the headings and the prompt stay on the screen; past 57 states
// the list is shown a page at a time.
constexpr std::size_t kColumns = 3;
constexpr std::size_t kColumnRows = 19;
constexpr std::size_t kPageStates = kColumns * kColumnRows;

// Each column is one entry wide (21 characters) and starts in column 5, 31 or 57, so
// five blanks stand between the columns and the last ends in column 77.
constexpr std::size_t kColumnStart[kColumns] = {4, 30, 56};
constexpr char kColumnEntry[] = R"(\\ _-_- \             \)";
constexpr char kColumnHeading[] = "ST -- STATE";
constexpr char kColumnRule[] = "--    ---------------";

// Places each text at the start of its column.
std::string inColumns(const std::vector<std::string>& texts) {
  std::string row;
  for (std::size_t column = 0; column < texts.size(); ++column) {
    row.resize(kColumnStart[column], ' ');
    row += texts[column];
  }
  return row;
}

// Draws the headings and the states first..first+count-1 of the list in columns. A
// page that is not full has as few rows as its states need, its columns kept level.
void drawColumnPage(platform::Console& console, const std::vector<ListedState>& states,
                    std::size_t first, std::size_t count) {
  const std::size_t rows = (count + kColumns - 1) / kColumns;
  const std::size_t columns = (count + rows - 1) / rows;
  console.writeLine(inColumns(std::vector<std::string>(columns, kColumnHeading)));
  console.writeLine(inColumns(std::vector<std::string>(columns, kColumnRule)));
  static const format::Template entry(kColumnEntry);
  for (std::size_t row = 0; row < rows; ++row) {
    std::vector<std::string> entries;
    for (std::size_t index = row; index < count; index += rows) {
      const ListedState& state = states[first + index];
      entries.push_back(format::formatUsing(entry, {state.code, state.name}));
    }
    console.writeLine(inColumns(entries));
  }
}

// A letter typed at a page's pause is the start of an abbreviation, not a request for
// the next page.
bool beginsAnAnswer(const platform::KeyText& key) {
  if (key.size() != 1) return false;
  const char c = key[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Shows the list from row 2, page by page, and leaves the cursor on the row for the
// prompt, one empty line below the last state shown. Gives what the user has begun to
// type of the answer: a letter typed at a page's pause stops the paging there, the
// prompt taking the place of the pause's line; any other key goes on to the next page.
std::string drawStateList(platform::Console& console, const std::vector<ListedState>& states) {
  console.clearScreen();
  console.moveCursor(2);
  if (states.size() <= kMostStatesOneALine) {
    drawOneALine(console, states);
    console.endLine();
    return {};
  }
  const std::size_t pages = (states.size() + kPageStates - 1) / kPageStates;
  for (std::size_t page = 1;; ++page) {
    const std::size_t first = (page - 1) * kPageStates;
    drawColumnPage(console, states, first, std::min(kPageStates, states.size() - first));
    console.endLine();
    if (page == pages) return {};
    const int promptRow = console.screen().row();
    const std::string pause = "     - - page " + std::to_string(page) + " of " +
                              std::to_string(pages) + ": press any key for more states - -";
    console.writeLine(pause);
    const platform::KeyText key = platform::waitForKey(console);
    if (beginsAnAnswer(key)) {
      console.moveCursor(promptRow, 1);
      console.writeText(std::string(pause.size(), ' '));
      console.moveCursor(promptRow, 1);
      return key;
    }
    console.clearScreen();
    console.moveCursor(2);
  }
}

}  // namespace

std::vector<ListedState> listedStates(data::DetailFile& detail) {
  std::vector<ListedState> states;
  if (!detail.atEnd()) detail.skipLine();  // the header line
  const auto isArea = [](const data::DetailLine& line) {
    return line.kind == data::DetailLineKind::kArea;
  };
  while (const auto line = detail.readUntil(isArea, data::DetailFile::areaHint())) {
    const data::AreaView area = line->area();
    states.push_back({std::string(area.stateCode), std::string(area.areaName)});
  }
  return states;
}

bool stateListed(const std::vector<ListedState>& states, std::string_view code) {
  return std::any_of(states.begin(), states.end(),
                     [&](const ListedState& state) { return state.code == code; });
}

std::string selectState(program::Program& program) {
  auto& console = program.console();
  for (;;) {
    const std::vector<ListedState> states = readListedStates(program);
    const std::string begun = drawStateList(console, states);
    if (states.empty()) {
      // No abbreviation could ever be accepted: the only way on is back to the menu.
      console.beep();
      console.writeLine("             " + std::string(kNoStatesListed));
      console.pause(2);
      throw program::ReturnToMainMenu{};
    }
    const std::string typed =
        text::upperCase(console.readLine("     SELECT STATE ABBREVIATION ", true, begun));
    if (stateListed(states, typed)) {
      program.report.selectedStateCode = typed;
      return typed;
    }
    console.beep();
    console.endLine();
    console.writeLine("             " + std::string(kImproperSelection));
    console.pause(2);
  }
}

}  // namespace ona::dialog
