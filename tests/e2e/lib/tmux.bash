# Shared helpers for the end-to-end scripts: drive the real ona-tariff binary in a
# private tmux server and look at what the terminal shows.
#
# Usage in a script:
#   source "$(dirname "$0")/lib/tmux.bash"
#   e2e_init "$@"              # checks arguments, makes $E2E_TMP, installs the cleanup trap
#   dir=$(e2e_sample_copy name)
#   tmux_start 80 25 "$dir" "$(e2e_program_command "$dir/status")"
#   wait_for_row 1 "(ver 1/14/91)"
#
# Everything runs on a tmux server of its own (socket in $E2E_TMP, no config file), which
# is killed on exit, so the user's tmux and its settings never come into it.

set -u

E2E_POLL=0.05          # seconds between two looks at the pane
E2E_TIMEOUT=10         # default seconds to wait for a screen state
# Every wait's limit is multiplied by this (a sanitizer build runs several times slower).
E2E_TIME_SCALE=${E2E_TIME_SCALE:-1}
E2E_SESSION=e2e
E2E_LOCALE=(LANG=C.UTF-8 LC_ALL=C.UTF-8)

# e2e_init <binary> <sample-dir>
e2e_init() {
  if [[ $# -ne 2 ]]; then
    echo "usage: $0 <path-to-ona-tariff> <path-to-sample-dir>" >&2
    exit 2
  fi
  E2E_BIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  E2E_SAMPLE=$(cd "$2" && pwd)
  if [[ ! -x $E2E_BIN ]]; then
    echo "FAIL: no executable program at $1" >&2
    exit 1
  fi
  if ! command -v tmux >/dev/null; then
    echo "FAIL: tmux is not installed (scripts/install-deps installs it)" >&2
    exit 1
  fi
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/ona-e2e.XXXXXX")
  E2E_SOCKET=$E2E_TMP/tmux.socket
  E2E_CURRENT_CASE=""
  trap e2e_cleanup EXIT
  # A tmux started from inside another tmux must not talk to that one.
  unset TMUX TMUX_PANE
  export "${E2E_LOCALE[@]}"
}

e2e_cleanup() {
  if [[ -n ${E2E_SOCKET:-} && -S $E2E_SOCKET ]]; then
    tmux -S "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  fi
  [[ -n ${E2E_TMP:-} ]] && rm -rf "$E2E_TMP"
}

# e2e_case <title>: names the case being checked, for messages.
e2e_case() {
  E2E_CURRENT_CASE=$1
  echo "--- $1"
}

e2e_pass() { echo "ok: $*"; }

# e2e_fail <message...>: reports the failure with a capture of the pane, and ends the script.
e2e_fail() {
  {
    echo "FAIL${E2E_CURRENT_CASE:+ [$E2E_CURRENT_CASE]}: $*"
    if tmux_alive; then
      echo "pane ($(tmux_q display-message -p -t "$E2E_SESSION" \
        '#{pane_width}x#{pane_height}, cursor row #{cursor_y} column #{cursor_x} (from 0)' \
        2>/dev/null)):"
      capture | e2e_numbered
    else
      echo "(no tmux pane to capture)"
    fi
  } >&2
  exit 1
}

# Prints stdin with 1-based row numbers and a bar at the end of each row.
e2e_numbered() { awk '{ printf "%2d|%s|\n", NR, $0 }'; }

# e2e_sample_copy <name>: a fresh copy of the sample files; prints its path.
e2e_sample_copy() {
  local dir=$E2E_TMP/$1
  mkdir -p "$dir"
  cp -R "$E2E_SAMPLE"/. "$dir"/
  printf '%s\n' "$dir"
}

# e2e_program_command <status-file> [redirections...]: a shell command line that runs the
# program in a UTF-8 locale and writes "EXIT=<status>" to the status file when it ends.
# Redirections are added to the program's command, e.g. '2>' "$dir/stderr".
e2e_program_command() {
  local status_file=$1
  shift
  local command
  command="env ${E2E_LOCALE[*]} $(printf '%q' "$E2E_BIN")"
  while [[ $# -gt 0 ]]; do
    command+=" $1$(printf '%q' "$2")"
    shift 2
  done
  command+="; echo \"EXIT=\$?\" > $(printf '%q' "$status_file")"
  printf 'sh -c %q\n' "$command"
}

# --- tmux ---------------------------------------------------------------------------------

tmux_q() { tmux -u -S "$E2E_SOCKET" -f /dev/null "$@"; }

tmux_alive() { [[ -S ${E2E_SOCKET:-} ]] && tmux_q has-session -t "$E2E_SESSION" 2>/dev/null; }

# tmux_start <width> <height> <directory> <shell-command>: a new window of exactly that
# size running the command in the directory; any earlier session is ended first. The pane
# stays (dead) after its command ends, so it can still be captured. The options are set in
# the same tmux command as the session: the server runs them before it notices that a
# quick command has already ended.
tmux_start() {
  local width=$1 height=$2 dir=$3 command=$4
  tmux_stop
  tmux_q new-session -d -s "$E2E_SESSION" -x "$width" -y "$height" -c "$dir" \
    -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    "$command" \; \
    set-option -g window-size manual \; \
    set-option -g remain-on-exit on \; \
    set-option -g status off \
    || e2e_fail "tmux could not start a session"
  local size
  size=$(tmux_q display-message -p -t "$E2E_SESSION" '#{pane_width}x#{pane_height}')
  [[ $size == "${width}x${height}" ]] || e2e_fail "pane is $size, wanted ${width}x${height}"
}

tmux_stop() {
  if tmux_alive; then tmux_q kill-session -t "$E2E_SESSION" 2>/dev/null || true; fi
}

# send_keys <key...>: tmux key names (Enter, F1, ...) or plain text, as tmux send-keys.
send_keys() { tmux_q send-keys -t "$E2E_SESSION" "$@"; }

# send_text <text>: the text typed literally, no key names.
send_text() { tmux_q send-keys -t "$E2E_SESSION" -l -- "$1"; }

# resize <width> <height>
resize() { tmux_q resize-window -t "$E2E_SESSION" -x "$1" -y "$2"; }

# pane_format <tmux-format>: e.g. '#{cursor_x}', '#{alternate_on}', '#{pane_dead}'.
pane_format() { tmux_q display-message -p -t "$E2E_SESSION" "$1"; }

cursor_position() { pane_format '#{cursor_y},#{cursor_x}'; }

# capture: the visible pane, one line a row, trailing blanks trimmed.
capture() { tmux_q capture-pane -p -t "$E2E_SESSION" | sed -e 's/[[:space:]]*$//'; }

# screen_rows <n>: the first n rows of the pane, trailing blanks trimmed.
screen_rows() { capture | head -n "$1"; }

# screen_row <n>: row n (1-based) of the pane, trailing blanks trimmed.
screen_row() { capture | sed -n "${1}p"; }

# Milliseconds since the epoch.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; printf '%s\n' "${t:0:-3}"; }

# wait_until <timeout-seconds> <command...>: polls the command until it succeeds; fails
# once the timeout (whole or decimal seconds, e.g. 0.5, times E2E_TIME_SCALE) has passed.
wait_until() {
  local timeout=$1
  shift
  local deadline
  deadline=$(($(now_ms) + $(awk -v t="$timeout" -v k="$E2E_TIME_SCALE" \
    'BEGIN { printf "%d", t * k * 1000 }')))
  while :; do
    "$@" && return 0
    (($(now_ms) >= deadline)) && return 1
    sleep "$E2E_POLL"
  done
}

_has_text() { capture | grep -qF -- "$1"; }
_has_line() { capture | grep -qxF -- "$1"; }
_row_is() { [[ $(screen_row "$1") == "$2" ]]; }
_screen_is() { cmp -s "$1" <(screen_rows "$(wc -l <"$1")"); }

_screen_diff() {
  echo "screen differs from $(basename "$1") (- expected, + shown):"
  diff "$1" <(screen_rows "$(wc -l <"$1")")
}

# wait_for_text <text> [timeout]: the text anywhere on the pane.
wait_for_text() {
  wait_until "${2:-$E2E_TIMEOUT}" _has_text "$1" ||
    e2e_fail "text never appeared within ${2:-$E2E_TIMEOUT}s: '$1'"
}

# wait_for_line <text> [timeout]: some row of the pane equal to the text, trailing blanks aside.
wait_for_line() {
  wait_until "${2:-$E2E_TIMEOUT}" _has_line "$1" ||
    e2e_fail "no row became '$1' within ${2:-$E2E_TIMEOUT}s"
}

# wait_for_row <row> <text> [timeout]: row (1-based) equal to the text, trailing blanks aside.
wait_for_row() {
  wait_until "${3:-$E2E_TIMEOUT}" _row_is "$1" "$2" ||
    e2e_fail "row $1 never became '$2' within ${3:-$E2E_TIMEOUT}s; it is '$(screen_row "$1")'"
}

# wait_for_screen <expected-file> [timeout]: the first rows of the pane, as many as the file
# has lines, equal to the file's lines, trailing blanks aside. On failure shows a diff.
wait_for_screen() {
  local expected=$1 timeout=${2:-$E2E_TIMEOUT}
  if ! wait_until "$timeout" _screen_is "$expected"; then
    _screen_diff "$expected" >&2
    e2e_fail "the screen in $(basename "$expected") never appeared within ${timeout}s"
  fi
}

# assert_screen <expected-file> <message>: as wait_for_screen, but now, without waiting.
assert_screen() {
  if ! _screen_is "$1"; then
    _screen_diff "$1" >&2
    e2e_fail "$2"
  fi
}

# --- files the program or the shell leave behind -----------------------------------------

# wait_for_file <path> [timeout]: the file exists and is not empty.
wait_for_file() {
  wait_until "${2:-$E2E_TIMEOUT}" test -s "$1" ||
    e2e_fail "$(basename "$1") was not written within ${2:-$E2E_TIMEOUT}s (has the program ended?)"
}

# exit_status <status-file> [timeout]: waits for "EXIT=<n>" and prints n.
exit_status() {
  local file=$1 timeout=${2:-$E2E_TIMEOUT}
  wait_until "$timeout" grep -qs '^EXIT=[0-9]*$' "$file" ||
    e2e_fail "the program did not end within ${timeout}s"
  sed -n 's/^EXIT=\([0-9]*\)$/\1/p' "$file"
}

# expect_exit <status-file> <wanted-status> [timeout]
expect_exit() {
  local status
  status=$(exit_status "$1" "${3:-$E2E_TIMEOUT}") || exit 1
  [[ $status == "$2" ]] || e2e_fail "exit status $status, wanted $2"
}

# expect_file_content <path> <wanted-text> <what>: the file holds exactly the text
# (a final newline included in the text if wanted).
expect_file_content() {
  local path=$1 wanted=$2 what=$3
  if ! cmp -s "$path" <(printf '%s' "$wanted"); then
    {
      echo "$what differs (- wanted, + found):"
      diff <(printf '%s' "$wanted") "$path"
      echo "found, byte by byte:"
      od -c "$path" | head -20
    } >&2
    e2e_fail "$what is not as wanted"
  fi
}

# expect_same_stty <before-file> <after-file>: two `stty -g` outputs are equal.
expect_same_stty() {
  [[ -s $1 ]] || e2e_fail "no terminal settings recorded before the run ($1)"
  [[ -s $2 ]] || e2e_fail "no terminal settings recorded after the run ($2)"
  if ! cmp -s "$1" "$2"; then
    e2e_fail "terminal settings not restored: before '$(cat "$1")', after '$(cat "$2")'"
  fi
}

# --- the program started from an interactive shell ---------------------------------------

# shell_start <directory> [VAR=value...]: an 80 x 25 window running an interactive bash
# with no start-up files, the prompt "$ " and those variables set; waits for the prompt.
shell_start() {
  local dir=$1 assignments="" arg
  shift
  for arg in "$@"; do assignments+=" $(printf '%q' "$arg")"; done
  tmux_new_server
  tmux_start 80 25 "$dir" "env PS1='$ ' HISTFILE=/dev/null$assignments bash --norc --noprofile"
  wait_for_row 1 '$'
}

# shell_run_program: types at the shell prompt the command line that starts the program
# in the foreground. It writes into the shell's directory: stty.before (the terminal
# settings before the start), status ("EXIT=<n>"), stty.inner (the settings the program
# left, recorded right as it ends) and stty.after (the settings at the shell's next
# prompt). stty.inner is the one that tells: after a job killed by a signal an interactive
# bash puts back its own saved settings, and stty.after would show those. The program
# runs under a non-interactive bash, which waits for it as a shell does and records the
# two files at once.
shell_run_program() {
  send_text "stty -g >stty.before; bash --norc --noprofile -c '\"\$0\"; echo EXIT=\$? >status; stty -g >stty.inner' $(printf '%q' "$E2E_BIN"); stty -g >stty.after"
  send_keys Enter
}

# program_pid: the process id of the program running in the pane, whose command line is
# the path of the binary alone; waits up to 5 s for it. Only the pane's own session is
# searched: another test may run the same binary at the same time.
program_pid() {
  local pattern session pid deadline
  pattern=$(printf '%s' "$E2E_BIN" | sed -e 's/[][\.*^$+?(){}|]/\\&/g')
  session=$(pane_format '#{pane_pid}')
  deadline=$(($(now_ms) + 5000))
  until pid=$(pgrep -n -s "$session" -x -f "$pattern"); do
    (($(now_ms) < deadline)) || e2e_fail "no running $E2E_BIN found in the pane"
    sleep "$E2E_POLL"
  done
  printf '%s\n' "$pid"
}

# expect_shell_back <dir>: after the program has ended from shell_run_program: the
# settings it left and those at the prompt equal the ones from before, the normal screen
# is back with the cursor shown, and a typed command is echoed and runs.
expect_shell_back() {
  local dir=$1
  wait_for_file "$dir/stty.after"
  expect_same_stty "$dir/stty.before" "$dir/stty.inner"
  expect_same_stty "$dir/stty.before" "$dir/stty.after"
  [[ $(pane_format '#{alternate_on}') == 0 ]] ||
    e2e_fail "the terminal is still on the alternate screen after the program ended"
  [[ $(pane_format '#{cursor_flag}') == 1 ]] ||
    e2e_fail "the cursor is still hidden after the program ended"
  send_text "echo ALIVE"
  send_keys Enter
  wait_for_line '$ echo ALIVE' 3 # typed characters are echoed again
  wait_for_line 'ALIVE' 3
}

# --- cases that go on after a failure -------------------------------------------------------

E2E_FAILED_SECTIONS=0

# e2e_section <function> [args...]: runs the function in a subshell, so that a failure
# (e2e_fail) ends that section only; the script goes on with the next one and e2e_finish
# reports the failure.
e2e_section() {
  ("$@") || E2E_FAILED_SECTIONS=$((E2E_FAILED_SECTIONS + 1))
}

# e2e_finish <script-name>: "PASS: <name>", or the number of failed sections and status 1.
e2e_finish() {
  if ((E2E_FAILED_SECTIONS > 0)); then
    echo "FAIL: $1 ($E2E_FAILED_SECTIONS section(s) failed, see above)" >&2
    exit 1
  fi
  echo "PASS: $1"
}

# tmux_new_server: ends the tmux server, if one runs, and waits until its process has gone,
# so the next tmux_start cannot reach a server that is still shutting down ("server exited
# unexpectedly").
tmux_new_server() {
  local server
  server=$(tmux_q display-message -p '#{pid}' 2>/dev/null) || return 0
  tmux_q kill-server >/dev/null 2>&1 || true
  wait_until 3 _process_gone "$server" || e2e_fail "the tmux server did not end"
}

_process_gone() { ! kill -0 "$1" 2>/dev/null; }

# rows_file <name> <row>=<text>...: a 25-row screen, empty but for the rows given.
rows_file() {
  local file=$E2E_TMP/$1 rows=() r
  shift
  for r in {1..25}; do rows[r]=""; done
  while [[ $# -gt 0 ]]; do
    rows[${1%%=*}]=${1#*=}
    shift
  done
  for r in {1..25}; do printf '%s\n' "${rows[r]}"; done >"$file"
  printf '%s\n' "$file"
}

# expect_bytes <found-file> <wanted-file> <what>
expect_bytes() {
  if ! cmp -s "$1" "$2"; then
    {
      echo "$3 differs (- wanted, + found; lines end in CR LF):"
      diff <(od -An -c "$2") <(od -An -c "$1") | head -40
    } >&2
    e2e_fail "$3 is not byte for byte as wanted"
  fi
}

# expect_files <dir> [extra...]: the sample's own files and the extras, nothing else.
expect_files() {
  local dir=$1 wanted found
  shift
  wanted=$({
    cd "$E2E_SAMPLE" && find . -mindepth 1 -maxdepth 1 -printf '%P\n'
    [[ $# -eq 0 ]] || printf '%s\n' "$@"
  } | sort)
  found=$(cd "$dir" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
  [[ $found == "$wanted" ]] ||
    e2e_fail "the directory holds $(echo "$found" | tr '\n' ' '), wanted $(echo "$wanted" | tr '\n' ' ')"
}
