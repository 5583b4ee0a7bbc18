#include "platform/terminal_face.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/system_text.h"
#include "platform/terminal_guard.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace ona::platform {
namespace {

constexpr auto kPresentInterval = std::chrono::milliseconds(40);
constexpr auto kBeepSpacing = std::chrono::milliseconds(250);
constexpr int kPollSliceMs = 100;
constexpr int kEmptyReadsAtEnd = 3;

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

// Sends a terminal capability's string, if the terminal has it.
void putCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) putp(value);
}

}  // namespace

std::optional<std::string> terminalTypeProblem() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    return "ona-tariff: the terminal type is not set; set TERM to the type of your terminal "
           "(for example TERM=xterm-256color)";
  }
  int error = 0;
  if (setupterm(type, STDOUT_FILENO, &error) != OK) {
    if (error == -1) {
      return std::string(
                 "ona-tariff: no terminal descriptions were found for the terminal "
                 "type \"") +
             type + "\"; install ncurses-base or ncurses-term, or set TERM to a known type";
    }
    return std::string("ona-tariff: unknown terminal type \"") + type +
           "\" (TERM); set TERM to the type of your terminal (for example TERM=xterm-256color)";
  }
  const char* clear = tigetstr(const_cast<char*>("clear"));
  const char* address = tigetstr(const_cast<char*>("cup"));
  const auto missing = [](const char* cap) {
    return cap == nullptr || cap == reinterpret_cast<char*>(-1);
  };
  const bool unusable = missing(clear) || missing(address);
  del_curterm(cur_term);
  if (unusable) {
    return std::string("ona-tariff: the terminal type \"") + type +
           "\" cannot clear the screen or place the cursor; run the program in a "
           "full-screen terminal";
  }
  return std::nullopt;
}

TerminalFace::TerminalFace() {
  utf8_ = utf8Locale();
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

bool TerminalFace::bigEnough() const {
  return LINES >= text::kScreenRows && COLS >= text::kScreenColumns;
}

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
    wchar_t text[2] = {static_cast<wchar_t>(text::cp437ToUnicode(byte)), L'\0'};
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

void TerminalFace::draw(const text::ScreenModel& screen) {
  for (int r = 1; r <= text::kScreenRows; ++r) {
    std::string row = screen.rowText(r);
    if (foreignText_ && row != shownRows_[r - 1]) wredrawln(stdscr, r - 1, 1);
    shownRows_[r - 1] = std::move(row);
  }
  for (int r = 1; r <= text::kScreenRows; ++r) {
    for (int c = 1; c <= text::kScreenColumns; ++c) drawCell(r, c, screen.cell(r, c));
  }
  move(screen.row() - 1, screen.visibleColumn() - 1);
}

void TerminalFace::present(const text::ScreenModel& screen) {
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

void TerminalFace::beforeClear(const text::ScreenModel&) {
  if (foreignText_) {
    repaint_ = true;
    foreignText_ = false;
  }
}

void TerminalFace::screenChanged(const text::ScreenModel& screen) {
  lastScreen_ = &screen;
  dirty_ = true;
  // Long runs of output (a report written to a file) still show their progress.
  if (Clock::now() - lastPresent_ >= kPresentInterval) present(screen);
}

void TerminalFace::pollInput(int timeoutMs) {
  timeout(0);
  wint_t ch = 0;
  int rc = get_wch(&ch);  // what the screen library has buffered comes first
  if (rc == ERR) {
    if (!terminalReadable(timeoutMs)) return;
    rc = get_wch(&ch);
    if (rc == ERR) {
      noteEmptyRead();
      return;
    }
  }
  emptyReads_ = 0;
  for (;; rc = get_wch(&ch)) {
    if (rc == ERR) return;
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
    } else if (auto byte = text::unicodeToCp437(static_cast<char32_t>(ch))) {
      keys_.push_back(KeyText(1, static_cast<char>(*byte)));
    }
  }
}

// Waits up to timeoutMs (-1: no limit) for input on the terminal. A terminal that has
// hung up (the window closed, the connection dropped) ends the program as SIGHUP does:
// reading it again would only give end of file, for ever.
bool TerminalFace::terminalReadable(int timeoutMs) {
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  const int ready = ::poll(&terminal, 1, timeoutMs);
  if (ready <= 0) return false;  // nothing yet, or a signal (a resize) came first
  if ((terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hangUp();
  return true;
}

// Readable, yet nothing to read: the end of the terminal's input. A partial character
// can look the same once, so only a run of them counts.
void TerminalFace::noteEmptyRead() {
  if (int waiting = 0; ::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0) return;
  if (++emptyReads_ >= kEmptyReadsAtEnd) hangUp();
}

void TerminalFace::hangUp() { endAsOnHangup(); }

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

bool TerminalFace::keyWaiting(const text::ScreenModel& screen) {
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

void TerminalFace::waitForKey(const text::ScreenModel& screen, Wait) {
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

void TerminalFace::pause(const text::ScreenModel& screen, double seconds) {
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
  putCapability("rmkx");
  reset_shell_mode();
  std::fflush(stdout);
}

void TerminalFace::resume(const text::ScreenModel& screen) {
  reset_prog_mode();
  // A pager with a screen of its own (less) leaves the alternate screen as it ends; the
  // program's screen is the alternate one. Asked for again while on it, it stays as it is.
  putCapability("smcup");
  putCapability("smkx");
  std::fflush(stdout);
  // A resize while the command ran was signalled to the command's job, not to the program.
  if (winsize size{}; ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
                      size.ws_col > 0 && (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
    repaint_ = true;
  }
  // The screen's cells stay as the command left them until the program writes over
  // them; the screen library places the cursor absolutely on its next row change.
  lastScreen_ = &screen;
  foreignText_ = true;
  dirty_ = true;
}

}  // namespace ona::platform
