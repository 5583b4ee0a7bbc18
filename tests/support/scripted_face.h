// The scripted screen: the console face of the tests. Keys and typed lines come from a
// script; the screen is captured every time the program waits for a key or a line, or
// brings the screen up to date before another kind of wait;
// beeps and pauses are recorded instead of done. A script must be used up: a face that
// goes with keys of its script unread tells the test so (see reportUnusedKeysWith).
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"

namespace ona::platform {

// Thrown when the program waits for a key the script does not have: the test fails
// with this message instead of hanging.
class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One thing the user saw or heard, in order.
struct ScriptEvent {
  // kScreen: the program waits for a key or a line; kCleared: the screen is cleared;
  // kShown: the program brings the screen up to date before a wait that is not for a
  // key (a print job).
  enum class Kind { kScreen, kCleared, kShown, kBeep, kPause };
  Kind kind;
  std::string screen;  // kScreen, kCleared, kShown: the dump of the 25 rows
  double seconds = 0;  // kPause
};

class ScriptedFace : public ConsoleFace {
 public:
  ScriptedFace() = default;
  // Checks that the script was used up, against the last screen the face saw.
  ~ScriptedFace() override;
  ScriptedFace(ScriptedFace&&) = default;
  ScriptedFace& operator=(ScriptedFace&&) = default;

  // Keys delivered one at a time, each only when the program waits for a key.
  void key(const KeyText& k);
  // Each character of the text as one key.
  void keys(const std::string& text);
  // A typed line: its characters, then Enter.
  void line(const std::string& text);
  // A key typed ahead: already waiting before the program asks for one.
  void typeAhead(const KeyText& k);
  // Runs an action when the program reaches this point of the script (the next wait
  // after the keys before it), for example to change a file mid-run.
  void then(std::function<void()> action);
  // A function or cursor key by its scan code.
  static KeyText scanKey(int scanCode) { return KeyText{'\0', static_cast<char>(scanCode)}; }
  // Without screens, the events keep no screen text (a fuzz target that looks only at
  // how the program ends saves the time of drawing every screen it waits at).
  void keepScreens(bool keep) { keepScreens_ = keep; }

  const std::vector<ScriptEvent>& events() const { return events_; }
  // The screens captured at each wait, in order.
  std::vector<std::string> screens() const;
  // Every screen that was cleared away, as it stood just before; blank ones left out.
  std::vector<std::string> clearedScreens() const;
  // The screens brought up to date before a wait that is not for a key, in order.
  std::vector<std::string> shownScreens() const;
  // The last screen shown, captured now.
  std::string lastScreen() const { return model_ ? model_->dump() : std::string(); }
  // Every beep and pause in order, as "beep" and "pause 4" texts.
  std::vector<std::string> sounds() const;
  bool scriptDone() const { return script_.empty(); }

  // The keys and actions of the script not yet used, as a list like '6', Enter, F1.
  std::string unusedKeys() const;
  // The test means to leave keys unread (the program ends before it asks for them);
  // without this, keys left are a failure.
  void allowUnusedKeys() { unusedKeysAllowed_ = true; }
  // Reports keys left unread, once, with the screen the program ended on; the
  // destructor does it with the last screen captured. A run that holds the console
  // calls it while the screen is still there.
  void checkScriptUsed(const std::string& lastScreen);
  // Where keys left unread are reported: the tests make each one a failure (nothing
  // is reported until this is set; the fuzz targets and benchmarks do not set it).
  using UnusedKeysReporter = void (*)(const std::string& message);
  static void reportUnusedKeysWith(UnusedKeysReporter reporter);

  void screenChanged(const text::ScreenModel& screen) override;
  void beforeClear(const text::ScreenModel& screen) override;
  bool keyWaiting(const text::ScreenModel& screen) override;
  KeyText takeKey() override;
  void waitForKey(const text::ScreenModel& screen, Wait why) override;
  void beep() override;
  void pause(const text::ScreenModel& screen, double seconds) override;
  void showNow(const text::ScreenModel& screen) override;

 private:
  struct Item {
    KeyText key;
    bool ahead = false;
    std::function<void()> action;
  };
  void runActions();
  std::deque<Item> script_;
  bool released_ = false;  // the front key has been delivered to a wait
  bool keepScreens_ = true;
  bool unusedKeysAllowed_ = false;
  bool unusedKeysReported_ = false;
  std::vector<ScriptEvent> events_;
  const text::ScreenModel* model_ = nullptr;
};

}  // namespace ona::platform
