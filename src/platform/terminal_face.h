// The real terminal: the 80x25 screen model drawn at the top-left of the terminal with
// ncursesw, keys read from it, the bell and real pauses.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/console.h"

namespace ona::platform {

// Why the terminal named by TERM cannot show the program's screen (its type unset or
// unknown, or one that cannot clear the screen or place the cursor), as one line for
// standard error; nothing when it can.
std::optional<std::string> terminalTypeProblem();

class TerminalFace : public ConsoleFace {
 public:
  // Takes over the terminal; the destructor gives it back.
  TerminalFace();
  ~TerminalFace() override;
  TerminalFace(const TerminalFace&) = delete;
  TerminalFace& operator=(const TerminalFace&) = delete;

  void screenChanged(const text::ScreenModel& screen) override;
  void beforeClear(const text::ScreenModel& screen) override;
  bool keyWaiting(const text::ScreenModel& screen) override;
  KeyText takeKey() override;
  void waitForKey(const text::ScreenModel& screen, Wait why) override;
  void beep() override;
  void pause(const text::ScreenModel& screen, double seconds) override;
  void showNow(const text::ScreenModel& screen) override { present(screen); }

  // Hands the terminal to a command and takes it back afterwards.
  void suspend();
  void resume(const text::ScreenModel& screen);

 private:
  using Clock = std::chrono::steady_clock;

  void present(const text::ScreenModel& screen);
  void draw(const text::ScreenModel& screen);
  void drawCell(int row, int column, unsigned char byte);
  void showEnlargeRequest();
  bool bigEnough() const;
  // Reads input for at most timeoutMs (0: only what is there, -1: until something comes)
  // and queues the keys; handles resize and Ctrl-L itself.
  void pollInput(int timeoutMs);
  void drainInput() { pollInput(0); }
  bool swallowEscapeSequence();
  bool terminalReadable(int timeoutMs);
  void noteEmptyRead();
  [[noreturn]] void hangUp();

  std::deque<KeyText> keys_;
  const text::ScreenModel* lastScreen_ = nullptr;
  bool utf8_ = true;
  bool dirty_ = false;
  bool repaint_ = false;
  int emptyReads_ = 0;
  // After a command has written on the terminal, its text stays where the program has
  // not written; rows the program changes are drawn whole, a clear screen clears it all.
  bool foreignText_ = false;
  std::array<std::string, text::kScreenRows> shownRows_;
  Clock::time_point lastPresent_{};
  Clock::time_point lastBeep_{};
};

}  // namespace ona::platform
