/*
 * Plays a queue of keys and actions to the console and records what it shows and sounds.
 * waitForKey runs the actions at the front, captures the screen and releases one key; keyWaiting
 * and takeKey hand that key over, after which the queue is closed until the next wait, except to
 * keys typed ahead. The screen model is held by pointer, so lastScreen needs it still alive. A
 * queue that runs dry throws from waitForKey; items left over are reported once, through a
 * reporter shared by all faces.
 */
#include "support/scripted_face.h"

#include <sstream>

namespace ona::platform {

namespace {

// Set at compile time, so no start-up code that registers a reporter can run before this null and
// be overwritten by it.
constinit ScriptedFace::UnusedKeysReporter unusedKeysReporter = nullptr;

// A key as a test writes it: '6', Enter, Esc, Backspace, F1 for scan code 59.
std::string keyName(const KeyText& k) {
  // A zero byte and a scan code make one key; codes 59 to 68 are F1 to F10, so 68 - 58 gives F10.
  if (k.size() == 2 && k[0] == '\0') {
    const int scan = static_cast<unsigned char>(k[1]);
    if (scan >= 59 && scan <= 68) return "F" + std::to_string(scan - 58);
    return "scan code " + std::to_string(scan);
  }
  if (k == std::string(1, kEnterKey)) return "Enter";
  if (k == std::string(1, kEscapeKey)) return "Esc";
  if (k == "\b") return "Backspace";
  std::string name = "'";
  for (const char c : k) {
    const auto byte = static_cast<unsigned char>(c);
    // The unsigned byte keeps values from 0x80 up from turning negative and indexing outside the
    // hex digits; 0x1a comes out as \x1a.
    if (byte < 0x20 || byte >= 0x7f) {
      static const char hex[] = "0123456789abcdef";
      name += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
    } else {
      name += c;
    }
  }
  return name + "'";
}

}  // namespace

ScriptedFace::~ScriptedFace() {
  std::string last;
  // Beeps and pauses carry no screen, so the search goes back past them to the newest event that
  // has text.
  for (auto e = events_.rbegin(); e != events_.rend() && last.empty(); ++e) {
    if (e->kind != ScriptEvent::Kind::kBeep && e->kind != ScriptEvent::Kind::kPause) {
      last = e->screen;
    }
  }
  checkScriptUsed(last);
}

void ScriptedFace::reportUnusedKeysWith(UnusedKeysReporter reporter) {
  unusedKeysReporter = reporter;
}

std::string ScriptedFace::unusedKeys() const {
  std::string out;
  for (const Item& item : script_) {
    if (!out.empty()) out += ", ";
    if (item.action) {
      out += "an action (then)";
    } else {
      out += keyName(item.key);
      if (item.ahead) out += " (typed ahead)";
    }
  }
  return out;
}

void ScriptedFace::checkScriptUsed(const std::string& lastScreen) {
  if (script_.empty() || unusedKeysAllowed_ || unusedKeysReported_) return;
  // Without a reporter the flag stays unset, so a later check can still report.
  if (unusedKeysReporter == nullptr) return;
  // Set before the call, so the destructor stays silent after a run has made its own check.
  unusedKeysReported_ = true;
  unusedKeysReporter("the program did not read all of its script; left unread: " + unusedKeys() +
                     " (a test that means to leave them says face.allowUnusedKeys()); the "
                     "last screen:\n" +
                     lastScreen);
}

void ScriptedFace::key(const KeyText& k) { script_.push_back({k, false, {}}); }

void ScriptedFace::keys(const std::string& text) {
  for (char c : text) key(KeyText(1, c));
}

void ScriptedFace::line(const std::string& text) {
  keys(text);
  key(KeyText(1, kEnterKey));
}

void ScriptedFace::typeAhead(const KeyText& k) { script_.push_back({k, true, {}}); }

void ScriptedFace::then(std::function<void()> action) {
  script_.push_back({"", false, std::move(action)});
}

void ScriptedFace::runActions() {
  while (!script_.empty() && script_.front().action) {
    // Taken off the queue before it runs, so an action may itself add to the script.
    auto action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
}

std::vector<std::string> ScriptedFace::screens() const {
  std::vector<std::string> out;
  for (const auto& e : events_) {
    if (e.kind == ScriptEvent::Kind::kScreen) out.push_back(e.screen);
  }
  return out;
}

std::vector<std::string> ScriptedFace::clearedScreens() const {
  std::vector<std::string> out;
  for (const auto& e : events_) {
    if (e.kind == ScriptEvent::Kind::kCleared) out.push_back(e.screen);
  }
  return out;
}

std::vector<std::string> ScriptedFace::shownScreens() const {
  std::vector<std::string> out;
  for (const auto& e : events_) {
    if (e.kind == ScriptEvent::Kind::kShown) out.push_back(e.screen);
  }
  return out;
}

std::vector<std::string> ScriptedFace::sounds() const {
  std::vector<std::string> out;
  for (const auto& e : events_) {
    if (e.kind == ScriptEvent::Kind::kBeep) {
      out.push_back("beep");
    } else if (e.kind == ScriptEvent::Kind::kPause) {
      std::ostringstream text;
      text << "pause " << e.seconds;
      out.push_back(text.str());
    }
  }
  return out;
}

void ScriptedFace::screenChanged(const text::ScreenModel& screen) { model_ = &screen; }

void ScriptedFace::beforeClear(const text::ScreenModel& screen) {
  if (!keepScreens_) return;
  std::string shown = screen.dump();
  // A blank screen dumps as line ends alone and is not recorded.
  if (shown.find_first_not_of('\n') != std::string::npos) {
    events_.push_back({ScriptEvent::Kind::kCleared, std::move(shown), 0});
  }
}

bool ScriptedFace::keyWaiting(const text::ScreenModel&) {
  // An action at the front is never typed ahead, so it holds back the keys behind it until the
  // next wait runs it.
  return !script_.empty() && (released_ || script_.front().ahead);
}

KeyText ScriptedFace::takeKey() {
  if (script_.empty() || !(released_ || script_.front().ahead)) return "";
  KeyText k = script_.front().key;
  script_.pop_front();
  // One wait releases one key; without this the program could read the whole script without
  // waiting again.
  released_ = false;
  return k;
}

void ScriptedFace::waitForKey(const text::ScreenModel& screen, Wait why) {
  // Actions come first, so that the captured screen and the check for an empty script both reflect
  // what they did.
  runActions();
  model_ = &screen;
  if (why != Wait::kLineKey) {
    events_.push_back({ScriptEvent::Kind::kScreen, keepScreens_ ? screen.dump() : "", 0});
  }
  if (script_.empty()) {
    // Dumps the screen afresh, so the message shows it even when the events keep no screen text.
    throw ScriptExhausted("the script has no more keys, but the program waits for " +
                          std::string(why == Wait::kKey ? "a key" : "a typed line") +
                          "; the screen shows:\n" + screen.dump());
  }
  released_ = true;
}

void ScriptedFace::beep() { events_.push_back({ScriptEvent::Kind::kBeep, "", 0}); }

void ScriptedFace::pause(const text::ScreenModel& screen, double seconds) {
  model_ = &screen;
  events_.push_back({ScriptEvent::Kind::kPause, "", seconds});
}

void ScriptedFace::showNow(const text::ScreenModel& screen) {
  model_ = &screen;
  events_.push_back({ScriptEvent::Kind::kShown, keepScreens_ ? screen.dump() : "", 0});
}

}  // namespace ona::platform
