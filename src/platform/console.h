// The console: the 80x25 screen model plus the keyboard, the bell and the clock of one
// face (the real terminal, or the scripted screen of the tests).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/screen_model.h"

namespace ona::platform {

// A key as the program reads it: one character, or two (character 0, then the PC
// keyboard's scan code) for function and cursor keys.
using KeyText = std::string;

inline constexpr char kEnterKey = '\r';
inline constexpr char kBackspaceKey = '\b';
inline constexpr char kEscapeKey = '\x1b';

// What a face does for the console. The console keeps the screen model; the face shows
// it, delivers keys and carries out beeps and pauses.
class ConsoleFace {
 public:
  enum class Wait { kKey, kLine, kLineKey };

  virtual ~ConsoleFace() = default;
  // The model changed; show it when convenient (a face may defer this).
  virtual void screenChanged(const text::ScreenModel& screen) = 0;
  // The screen is about to be cleared; lets the scripted face keep what stood on it.
  virtual void beforeClear(const text::ScreenModel&) {}
  virtual bool keyWaiting(const text::ScreenModel& screen) = 0;
  // Takes the waiting key, "" when none waits.
  virtual KeyText takeKey() = 0;
  // Returns once a key waits. kLine marks the start of a typed line, kLineKey the keys of it.
  virtual void waitForKey(const text::ScreenModel& screen, Wait why) = 0;
  virtual void beep() = 0;
  virtual void pause(const text::ScreenModel& screen, double seconds) = 0;
  // The program is about to wait for something other than a key (a print job, a
  // command): what the model holds must be on view now.
  virtual void showNow(const text::ScreenModel&) {}
};

class Console {
 public:
  explicit Console(ConsoleFace& face) : face_(face) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void clearScreen();
  void moveCursor(int row, std::optional<int> column = std::nullopt);
  void writeText(std::string_view text);
  void endLine();
  // writeText then endLine, the most common pair.
  void writeLine(std::string_view text);
  bool keyWaiting();
  KeyText readKey();
  // Writes the prompt (and "? " when askMark), echoes the typed line until Enter and
  // gives the line's first item. `begun` is what was typed of the line before the prompt
  // stood (a key taken at a pause): it is echoed after the prompt and edited as typed.
  std::string readLine(std::string_view prompt, bool askMark, std::string_view begun = {});
  void beep();
  void pause(double seconds);

  // Waits until a key is waiting, without taking it.
  void waitUntilKeyWaiting();
  // Brings the screen up to date before a wait that is not a key read.
  void showNow() { face_.showNow(screen_); }

  const text::ScreenModel& screen() const { return screen_; }

 private:
  std::string readTypedLine(std::string line);

  ConsoleFace& face_;
  text::ScreenModel screen_;
};

// The program's way of reading a menu choice: wait for a key, then take it.
KeyText waitForKey(Console& console);

// The answer at a pause or prompt: waits for a key, clears the screen, then takes the
// key upper-cased.
KeyText answerKey(Console& console);

// The first item of a typed line: leading blanks and tabs dropped; the text between
// double quotes if it begins with one, else the text up to the first comma.
std::string firstItem(std::string_view line);

inline constexpr std::size_t kMaxTypedLine = 255;

}  // namespace ona::platform
