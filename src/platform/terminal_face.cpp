#include "platform/terminal_face.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "platform/terminal_guard.h"

namespace ona::platform {
namespace {

constexpr auto kPresentInterval = std::chrono::milliseconds(40);
constexpr auto kBeepSpacing = std::chrono::milliseconds(250);
constexpr int kPollSliceMs = 100;

KeyText scanKey(int code) { return KeyText{'\0', static_cast<char>(code)}; }

// The two-character key text of a function or cursor key: character 0, then the PC
// keyboard's scan code. Keys without one are not passed on.
std::optional<KeyText> mapFunctionKey(wint_t code) {
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10))) {
    return scanKey(59 + static_cast<int>(code - KEY_F(1)));
  }
  switch (code) {
    case KEY_F(11):
      return scanKey(133);
    case KEY_F(12):
      return scanKey(134);
    case KEY_HOME:
      return scanKey(71);
    case KEY_UP:
      return scanKey(72);
    case KEY_PPAGE:
      return scanKey(73);
    case KEY_LEFT:
      return scanKey(75);
    case KEY_RIGHT:
      return scanKey(77);
    case KEY_END:
      return scanKey(79);
    case KEY_DOWN:
      return scanKey(80);
    case KEY_NPAGE:
      return scanKey(81);
    case KEY_IC:
      return scanKey(82);
    case KEY_DC:
      return scanKey(83);
    case KEY_BACKSPACE:
      return KeyText(1, kBackspaceKey);
    case KEY_ENTER:
      return KeyText(1, kEnterKey);
    case KEY_BTAB:
      return scanKey(15);
    default:
      break;
  }
  // Shifted, control and alternate F1 to F10, as a PC keyboard reports them.
  for (int block = 0; block < 3; ++block) {
    const auto first = static_cast<wint_t>(KEY_F(13 + 12 * block));
    if (code >= first && code < first + 10) {
      return scanKey(84 + 10 * block + static_cast<int>(code - first));
    }
  }
  return std::nullopt;
}

// Any other key the terminal reports as one: a two-character key text that equals no
// menu choice and no letter, so that at a pause it is "any other key".
const KeyText kOtherKey{'\0', '\0'};

// Box and rule characters for terminals that cannot show Unicode.
chtype lineDrawingFallback(unsigned char byte) {
  switch (byte) {
    case 201:
    case 218:
      return ACS_ULCORNER;
    case 187:
    case 191:
      return ACS_URCORNER;
    case 200:
    case 192:
      return ACS_LLCORNER;
    case 188:
    case 217:
      return ACS_LRCORNER;
    case 205:
    case 196:
      return ACS_HLINE;
    case 186:
    case 179:
      return ACS_VLINE;
    default:
      return 0;
  }
}

}  // namespace

TerminalFace::TerminalFace() {
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  set_escdelay(25);  // Escape alone is taken at once, not after a second
  initscr();
  armTerminalGuard();
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  curs_set(1);
  while (!bigEnough()) {
    showEnlargeRequest();
    pollInput(kPollSliceMs);
  }
  erase();
  refresh();
}

TerminalFace::~TerminalFace() {
  endwin();
  disarmTerminalGuard();
}

bool TerminalFace::bigEnough() const { return LINES >= kScreenRows && COLS >= kScreenColumns; }

void TerminalFace::showEnlargeRequest() {
  erase();
  const std::string line1 = "Please enlarge this window to at least 80 x 25.";
  const std::string line2 =
      "It is now " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
  mvaddnstr(0, 0, line1.c_str(), COLS);
  if (LINES > 1) mvaddnstr(1, 0, line2.c_str(), COLS);
  refresh();
}

void TerminalFace::drawCell(int row, int column, unsigned char byte) {
  if (utf8_) {
    wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(byte)), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, A_NORMAL, 0, nullptr);
    mvadd_wch(row - 1, column - 1, &cell);
    return;
  }
  chtype shown;
  if (byte >= 32 && byte < 127) {
    shown = byte;
  } else if (chtype line = lineDrawingFallback(byte)) {
    shown = line;
  } else {
    shown = static_cast<chtype>('?') | A_REVERSE;  // visible, never dropped
  }
  mvaddch(row - 1, column - 1, shown);
}

void TerminalFace::draw(const ScreenModel& screen) {
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string row = screen.rowText(r);
    if (foreignText_ && row != shownRows_[r - 1]) wredrawln(stdscr, r - 1, 1);
    shownRows_[r - 1] = std::move(row);
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) drawCell(r, c, screen.cell(r, c));
  }
  move(screen.row() - 1, screen.visibleColumn() - 1);
}

void TerminalFace::present(const ScreenModel& screen) {
  lastScreen_ = &screen;
  while (!bigEnough()) {
    showEnlargeRequest();
    pollInput(kPollSliceMs);
    repaint_ = true;
  }
  if (repaint_) {
    clearok(curscr, TRUE);
    repaint_ = false;
    foreignText_ = false;
  }
  draw(screen);
  refresh();
  dirty_ = false;
  lastPresent_ = Clock::now();
}

void TerminalFace::beforeClear(const ScreenModel&) {
  if (foreignText_) {
    repaint_ = true;
    foreignText_ = false;
  }
}

void TerminalFace::screenChanged(const ScreenModel& screen) {
  lastScreen_ = &screen;
  dirty_ = true;
  // Long runs of output (a report written to a file) still show their progress.
  if (Clock::now() - lastPresent_ >= kPresentInterval) present(screen);
}

void TerminalFace::pollInput(int timeoutMs) {
  timeout(timeoutMs);
  for (;;) {
    wint_t ch = 0;
    const int rc = get_wch(&ch);
    if (rc == ERR) return;
    timeout(0);  // after the first key, take only what is already there
    if (rc == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        repaint_ = true;
        if (!bigEnough()) {
          showEnlargeRequest();
        } else if (lastScreen_ != nullptr) {
          present(*lastScreen_);
        }
      } else if (ch == KEY_MOUSE) {
        // not keys
      } else if (auto key = mapFunctionKey(ch)) {
        keys_.push_back(*key);
      } else {
        keys_.push_back(kOtherKey);
      }
      continue;
    }
    if (ch == kEscapeKey && swallowEscapeSequence()) {
      keys_.push_back(kOtherKey);
      continue;
    }
    if (ch == 12) {  // Ctrl-L belongs to the terminal: repaint
      repaint_ = true;
      if (lastScreen_ != nullptr) present(*lastScreen_);
    } else if (ch == '\n' || ch == '\r') {
      keys_.push_back(KeyText(1, kEnterKey));
    } else if (ch == 127) {
      keys_.push_back(KeyText(1, kBackspaceKey));
    } else if (ch < 128) {
      keys_.push_back(KeyText(1, static_cast<char>(ch)));
    } else if (auto byte = unicodeToCp437(static_cast<char32_t>(ch))) {
      keys_.push_back(KeyText(1, static_cast<char>(*byte)));
    }
  }
}

// A key the terminal library did not recognise arrives as Escape followed by the rest
// of its sequence, already waiting. Such a sequence (CSI or SS3: "[" or "O", parameter
// and intermediate bytes, a final byte) is taken whole as one key; Escape alone stays.
bool TerminalFace::swallowEscapeSequence() {
  timeout(0);
  wint_t next = 0;
  if (get_wch(&next) != OK) return false;
  if (next != '[' && next != 'O') {
    unget_wch(static_cast<wchar_t>(next));
    return false;
  }
  for (int length = 0; length < 32; ++length) {
    wint_t c = 0;
    if (get_wch(&c) != OK) return true;  // cut short: still not typed text
    if (c >= 0x40 && c <= 0x7E && !(next == '[' && length == 0 && c == '[')) return true;
  }
  return true;
}

bool TerminalFace::keyWaiting(const ScreenModel& screen) {
  if (dirty_) present(screen);
  drainInput();
  return !keys_.empty();
}

KeyText TerminalFace::takeKey() {
  drainInput();
  if (keys_.empty()) return "";
  KeyText key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalFace::waitForKey(const ScreenModel& screen, Wait) {
  present(screen);
  drainInput();
  while (keys_.empty()) pollInput(kPollSliceMs);
}

void TerminalFace::beep() {
  // Bells in a row would sound as one; space them so each is heard.
  const auto now = Clock::now();
  if (now - lastBeep_ < kBeepSpacing) std::this_thread::sleep_for(kBeepSpacing - (now - lastBeep_));
  ::beep();
  refresh();
  lastBeep_ = Clock::now();
}

void TerminalFace::pause(const ScreenModel& screen, double seconds) {
  present(screen);
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(seconds));
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    // Keys typed meanwhile are queued and stay waiting.
    pollInput(static_cast<int>(std::min<long>(left.count(), kPollSliceMs)));
  }
}

// The command runs on the program's own screen (the alternate screen stays), so what it
// leaves there, the pager's last page, stays in view after it ends.
void TerminalFace::suspend() {
  if (lastScreen_ != nullptr) present(*lastScreen_);
  def_prog_mode();
  if (const char* keypadOff = tigetstr(const_cast<char*>("rmkx"));
      keypadOff != nullptr && keypadOff != reinterpret_cast<char*>(-1)) {
    putp(keypadOff);
  }
  reset_shell_mode();
  std::fflush(stdout);
}

void TerminalFace::resume(const ScreenModel& screen) {
  reset_prog_mode();
  if (const char* keypadOn = tigetstr(const_cast<char*>("smkx"));
      keypadOn != nullptr && keypadOn != reinterpret_cast<char*>(-1)) {
    putp(keypadOn);
  }
  // The screen's cells stay as the command left them until the program writes over
  // them; the screen library places the cursor absolutely on its next row change.
  lastScreen_ = &screen;
  foreignText_ = true;
  dirty_ = true;
}

}  // namespace ona::platform
