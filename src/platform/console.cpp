/*
 * Applies each output call to the screen model first and then hands the model to the face, so the
 * face is told of a state that is already complete. Key calls go straight to the face, along with
 * the model where it may have to be shown during a wait. Line input joins the two: keys are taken
 * one at a time, echoed into the model and reduced to the first item once Enter comes.
 */
#include "platform/console.h"

#include "text/cp437.h"

namespace ona::platform {

void Console::clearScreen() {
  // Must come before the clear, while the model still holds the old text.
  face_.beforeClear(screen_);
  screen_.clear();
  face_.screenChanged(screen_);
}

void Console::moveCursor(int row, std::optional<int> column) {
  if (column) {
    screen_.moveCursor(row, *column);
  } else {
    screen_.moveCursorToRow(row);
  }
  face_.screenChanged(screen_);
}

void Console::writeText(std::string_view text) {
  screen_.writeText(text);
  face_.screenChanged(screen_);
}

void Console::endLine() {
  screen_.endLine();
  face_.screenChanged(screen_);
}

void Console::writeLine(std::string_view text) {
  screen_.writeText(text);
  screen_.endLine();
  face_.screenChanged(screen_);
}

bool Console::keyWaiting() { return face_.keyWaiting(screen_); }

KeyText Console::readKey() { return face_.takeKey(); }

void Console::waitUntilKeyWaiting() { face_.waitForKey(screen_, ConsoleFace::Wait::kKey); }

void Console::beep() { face_.beep(); }

void Console::pause(double seconds) { face_.pause(screen_, seconds); }

std::string Console::readLine(std::string_view prompt, bool askMark, std::string_view begun) {
  screen_.writeText(prompt);
  if (askMark) screen_.writeText("? ");
  const std::string_view kept = begun.substr(0, kMaxTypedLine);
  screen_.writeText(kept);
  face_.screenChanged(screen_);
  face_.waitForKey(screen_, ConsoleFace::Wait::kLine);
  std::string line = readTypedLine(std::string(kept));
  screen_.endLine();
  face_.screenChanged(screen_);
  return firstItem(line);
}

std::string Console::readTypedLine(std::string line) {
  for (;;) {
    face_.waitForKey(screen_, ConsoleFace::Wait::kLineKey);
    KeyText key = face_.takeKey();
    // An empty key, taken when none waits, is skipped here too.
    if (key.size() != 1) continue;  // function and cursor keys are not part of a line
    const char c = key[0];
    if (c == kEnterKey) return line;
    if (c == kBackspaceKey) {
      // Erasing stops with the typed text, so the prompt before it stays.
      if (!line.empty()) {
        line.pop_back();
        screen_.eraseBack();
      }
    } else if (c == kEscapeKey) {
      while (!line.empty()) {
        line.pop_back();
        screen_.eraseBack();
      }
    } else if (static_cast<unsigned char>(c) < 32 && c != '\t') {
      continue;  // other control keys are not typed text
    } else if (line.size() < kMaxTypedLine) {
      line.push_back(c);
      screen_.writeText(key);
    }
    face_.screenChanged(screen_);
  }
}

KeyText waitForKey(Console& console) {
  console.waitUntilKeyWaiting();
  return console.readKey();
}

KeyText answerKey(Console& console) {
  console.waitUntilKeyWaiting();
  console.clearScreen();
  return text::upperCase(console.readKey());
}

std::string firstItem(std::string_view line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return "";
  line.remove_prefix(start);
  if (line.front() == '"') {
    line.remove_prefix(1);
    // With no closing quote, find gives npos and the whole rest is taken: "A,B gives A,B.
    return std::string(line.substr(0, line.find('"')));
  }
  // Blanks before the comma stay: 12 ,7 gives 12 and a blank.
  return std::string(line.substr(0, line.find(',')));
}

}  // namespace ona::platform
