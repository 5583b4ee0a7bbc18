// The console face of a run without a terminal, as the commands of the command line run
// the reports: the screen model is kept but shown nowhere, no key ever comes, and beeps
// and pauses take no time. What a report shows on the screen while it writes its file
// (the notice, the progress line) goes nowhere; the report's lines are not the screen's.
#pragma once

#include "platform/console.h"

namespace ona::platform {

class HeadlessFace : public ConsoleFace {
 public:
  void screenChanged(const text::ScreenModel&) override {}
  bool keyWaiting(const text::ScreenModel&) override { return false; }
  KeyText takeKey() override { return ""; }
  // No one is there to answer: a wait for a key is a fault of the caller, and throws
  // std::logic_error rather than wait for ever.
  void waitForKey(const text::ScreenModel& screen, Wait why) override;
  void beep() override {}
  void pause(const text::ScreenModel&, double) override {}
};

}  // namespace ona::platform
