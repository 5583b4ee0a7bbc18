#!/usr/bin/env bash
# End to end, in a real terminal, from an interactive shell: SIGINT, SIGTERM and SIGHUP
# sent to the program at the main menu, at a screen report's pause, while a large report
# is written to REPORT.OUT and while the pager shows INTRO. Each leaves the terminal as it
# was before the start, REPORT.OUT as it was before the report, and no temporary file.
# Then a resize to 60 x 20 and back at a report's pause.
#
#   bash faults.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

EXPECTED=$(cd "$(dirname "${BASH_SOURCE[0]}")/expected" && pwd)
PAUSE_SCREEN=$EXPECTED/service_1010_screen1.txt
AFTER_PAUSE_SCREEN=$EXPECTED/service_1010_screen2.txt
MENU_CHOICE="         ║   CHOICE:  (select item #)                              ║"
RETURN_PROMPT="                    -- press any key to return to the menu --"
# A REPORT.OUT from an earlier run; a report cut short by a signal must leave it alone.
EARLIER_REPORT=$'an earlier report\r\n'

if command -v more >/dev/null; then
  PAGER_SETTING=PAGER=more
  PAGER_SHOWS="--More--"
else # a pager that shows INTRO and then waits
  PAGER_SETTING="PAGER=head -n 20 \"\$1\"; echo WAITING; sleep 60 #"
  PAGER_SHOWS="WAITING"
fi

# A DETAIL.TR of the sample's states over and over, 1,000,000 "TREF" lines in all, each
# referring to the sample's masters: the file report of item 5 takes a while on it.
BIG_DETAIL=$E2E_TMP/DETAIL.big
awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" }
     NR == 1 { print; next }
     { body[++n] = $0 }
     END {
       while (c < 1000000)
         for (i = 1; i <= n && c < 1000000; i++) {
           print body[i]
           if (substr(body[i], 1, 4) == "TREF") c++
         }
     }' "$E2E_SAMPLE/DETAIL.TR" >"$BIG_DETAIL"
[[ $(grep -c '^TREF' "$BIG_DETAIL") == 1000000 ]] || e2e_fail "the large DETAIL.TR is not as meant"

# start_case <name> [DETAIL.TR]: a copy of the sample with an earlier REPORT.OUT (and the
# DETAIL.TR given) in $dir, a temporary directory of its own in $tmp, the shell started
# there and the program started from it. Waits for the main menu; sets $pid.
start_case() {
  dir=$(e2e_sample_copy "$1")
  [[ -n ${2:-} ]] && ln -f "$2" "$dir/DETAIL.TR"
  printf '%s' "$EARLIER_REPORT" >"$dir/REPORT.OUT"
  tmp=$E2E_TMP/$1.tmp
  mkdir "$tmp"
  shell_start "$dir" TMPDIR="$tmp" "$PAGER_SETTING"
  shell_run_program
  wait_for_line "$MENU_CHOICE"
  pid=$(program_pid)
}

# The places a signal is sent at; each leaves the program waiting or busy there.
at_menu() { :; }

at_pause() {
  send_keys 2
  wait_for_row 6 "                     SELECT 4-DIGIT ONA SERVICE CODE:"
  send_text 1010
  send_keys Enter
  wait_for_text "OUTPUT OPTION MENU:"
  send_keys 1
  wait_for_screen "$PAUSE_SCREEN"
}

# The report's temporary file is open: unnamed beside REPORT.OUT ("#inode (deleted)")
# where the file system has them, else REPORT.OUT.tmpXXXXXX.
_writing_report() {
  local fd
  for fd in "/proc/$pid/fd/"*; do
    case $(readlink "$fd" 2>/dev/null) in
      "$dir/#"*" (deleted)" | "$dir/REPORT.OUT.tmp"*) return 0 ;;
    esac
  done
  return 1
}

# The report takes about a second here: looked for closely, and the signal sent at once.
at_file_report() {
  send_keys 5
  wait_for_text "OUTPUT OPTION MENU:"
  send_keys 3
  # shellcheck disable=SC2034 # read by wait_until
  local E2E_POLL=0.005 shown
  wait_until 5 _writing_report || e2e_fail "no temporary file was opened for the report"
  wait_until 1 _has_text "Processing:" || e2e_fail "the report shows no progress"
  shown=$(capture)
  if [[ $shown == *"PROCESSING  COMPLETE"* ]] || ! _writing_report; then
    e2e_fail "the report was complete before the signal could be sent"
  fi
}

at_pager() {
  send_keys 1
  wait_for_text "character continues with displaying INTRO on the screen: ?"
  send_keys Enter
  wait_for_text "To interrupt listing of the INTRO file, press CONTROL BREAK"
  send_keys x
  wait_for_text "$PAGER_SHOWS"
  compgen -G "$tmp/ona-tariff.*/INTRO" >/dev/null || e2e_fail "no copy of INTRO for the pager in \$TMPDIR"
}

# Only the sample's files, the earlier REPORT.OUT and what the shell line wrote are left in
# the directory, and nothing in the temporary directory.
expect_nothing_left() {
  local wanted found
  wanted=$({
    cd "$E2E_SAMPLE" && find . -mindepth 1 -maxdepth 1 -printf '%P\n'
    printf '%s\n' REPORT.OUT status stty.before stty.inner stty.after
  } | sort)
  found=$(cd "$dir" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
  [[ $found == "$wanted" ]] ||
    e2e_fail "the directory holds $(echo "$found" | tr '\n' ' '), wanted $(echo "$wanted" | tr '\n' ' ')"
  found=$(cd "$tmp" && find . -mindepth 1 -printf '%P ')
  [[ -z $found ]] || e2e_fail "left in \$TMPDIR: $found"
  expect_file_content "$dir/REPORT.OUT" "$EARLIER_REPORT" "REPORT.OUT"
}

declare -A SIGNAL_NUMBER=([INT]=2 [TERM]=15 [HUP]=1)

# No process of the program's process group is left: a command it started (the pager)
# would stay behind on the terminal. Any that are left are ended here, by their group.
_group_gone() { ! pgrep -g "$1" >/dev/null; }
expect_group_gone() {
  wait_until 2 _group_gone "$1" && return 0
  local left
  left=$(pgrep -a -g "$1" | tr '\n' ';')
  kill -s KILL -- "-$1" 2>/dev/null
  e2e_fail "processes of the program's group were left running: $left"
}

# signal_case <place> <signal>: the program ends with 128 + the signal's number.
signal_case() {
  local place=$1 sig=$2 detail="" pgid
  e2e_case "SIG$sig at the $place"
  [[ $place == file_report ]] && detail=$BIG_DETAIL
  start_case "$place.$sig" "$detail"
  pgid=$(ps -o pgid= -p "$pid" | tr -d ' ')
  "at_$place"
  kill -s "$sig" "$pid"
  expect_exit "$dir/status" $((128 + SIGNAL_NUMBER[$sig])) 5
  expect_shell_back "$dir"
  expect_nothing_left
  e2e_pass "status $((128 + SIGNAL_NUMBER[$sig])); the terminal is as before; REPORT.OUT and \$TMPDIR as before"
  expect_group_gone "$pgid"
}

# SIGINT is the break key's signal: the program leaves it to the pager while the pager
# runs, and goes on when the pager has ended.
interrupt_at_pager() {
  e2e_case "SIGINT at the pager"
  start_case pager.INT
  at_pager
  kill -s INT "$pid"
  sleep 0.5 # nothing is to happen; give it time to go wrong
  [[ ! -e $dir/status ]] || e2e_fail "the program ended: $(cat "$dir/status")"
  _has_text "$PAGER_SHOWS" || e2e_fail "the pager is no longer shown"
  e2e_pass "SIGINT to the program alone leaves the program and the pager running"
  # As the break key does: the signal to the terminal's foreground process group.
  kill -s INT -- "-$(ps -o tpgid= -p "$pid" | tr -d ' ')"
  wait_for_row 24 "$RETURN_PROMPT"
  [[ ! -e $dir/status ]] || e2e_fail "the program ended: $(cat "$dir/status")"
  e2e_pass "SIGINT to the foreground group ends the pager only; the return prompt follows"
  send_keys y
  wait_for_line "$MENU_CHOICE"
  send_keys 6
  expect_exit "$dir/status" 0 5
  expect_shell_back "$dir"
  expect_nothing_left
  e2e_pass "the program quits with 0; the terminal is as before; no copy of INTRO left"
}

resize_at_pause() {
  e2e_case "resize to 60 x 20 at a report's pause, and back to 80 x 25"
  dir=$(e2e_sample_copy resize)
  local status=$E2E_TMP/resize.status before cursor resize_failed=no
  tmux_new_server
  tmux_start 80 25 "$dir" "$(e2e_program_command "$status")"
  wait_for_line "$MENU_CHOICE"
  at_pause
  before=$(capture)
  cursor=$(cursor_position)
  resize 60 20
  # Not waited for with wait_for_row: the rest of the case is worth running without it.
  if ! wait_until 3 _row_is 1 "Please enlarge this window to at least 80 x 25." ||
    ! _row_is 2 "It is now 60 x 20."; then
    (e2e_fail "no request to enlarge the window within 3 s of the resize to 60 x 20") || true
    resize_failed=yes
  fi
  [[ ! -e $status && $(pane_format '#{pane_dead}') == 0 ]] ||
    e2e_fail "the program ended in the small window"
  e2e_pass "the program goes on in the small window"
  # The terminal forgets what it showed, as many do on a resize: what comes back is the
  # program's own redrawing.
  tmux_q send-keys -R -t "$E2E_SESSION"
  resize 80 25
  wait_for_screen "$PAUSE_SCREEN"
  [[ $(capture) == "$before" ]] || e2e_fail "the pause screen is not redrawn as it was"
  [[ $(cursor_position) == "$cursor" ]] ||
    e2e_fail "the cursor is at $(cursor_position), it was at $cursor before the resize"
  e2e_pass "back at 80 x 25 the pause screen is redrawn exactly, the cursor where it was"
  send_keys Space
  wait_for_screen "$AFTER_PAUSE_SCREEN"
  send_keys x
  wait_for_line "$MENU_CHOICE"
  send_keys 6
  expect_exit "$status" 0 5
  e2e_pass "a key goes on with the report; the program quits with 0"
  [[ $resize_failed == no ]] || e2e_fail "the small window got no request to enlarge it (above)"
}

for place in menu pause file_report pager; do
  for sig in INT TERM HUP; do
    [[ $place == pager && $sig == INT ]] || e2e_section signal_case "$place" "$sig"
  done
done
e2e_section interrupt_at_pager
e2e_section resize_at_pause
e2e_finish faults
