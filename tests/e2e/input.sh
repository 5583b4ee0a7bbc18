#!/usr/bin/env bash
# End to end, in a real terminal: hostile input. 10,000 characters pasted into the
# service code prompt; bursts of function and cursor keys, Escape sequences and control
# keys at the main menu, at the service code prompt and at a report's pause.
#
#   bash input.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

EXPECTED=$(cd "$(dirname "${BASH_SOURCE[0]}")/expected" && pwd)
PAUSE_SCREEN=$EXPECTED/service_1010_screen1.txt
AFTER_PAUSE_SCREEN=$EXPECTED/service_1010_screen2.txt
CODE_TITLE="                     SELECT 4-DIGIT ONA SERVICE CODE:"

# The whole 80 x 25 title screen and menu with the sample data, trailing blanks left out.
TITLE_MENU=$(dirname "${BASH_SOURCE[0]}")/expected/title_menu.txt

# Keys that are not typed text, as tmux names them: function keys, cursor and editing keys,
# the same with Shift, Ctrl or Alt, and control keys with no meaning in a line.
NAMED_KEYS=(F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 Up Down Left Right Home End PPage NPage
  IC DC BTab S-F5 C-F1 C-Up S-Up M-Left C-a C-b C-e)
# The same kind of keys as a terminal sends them, written raw: Ctrl-Up and Shift-F5.
RAW_KEYS=($'\e[1;5A' $'\e[15;2~')
# A function key in the terminal's own form that its description does not list.
UNLISTED_KEY=$'\e[99~'

# title_row <typed-text>: row 6 of the dialog, the text typed from column 60, trailing
# blanks left out as in a capture.
title_row() {
  local row
  row="$(printf '%-59s' "$CODE_TITLE")$1"
  printf '%s\n' "${row%"${row##*[! ]}"}"
}

# code_dialog <typed-text>: the service code dialog with the text typed after the title.
code_dialog() {
  rows_file "dialog.$RANDOM" 6="$(title_row "$1")" \
    7="                     --------------------------------" \
    9="       OTHER OPTIONS:" \
    10="        IF YOU WISH TO SEE A PAGED DISPLAY OF THE" \
    11="             ONA SERVICES AND ASSOCIATED CODES, ENTER      CODE" \
    13="        IF YOU WISH TO RETURN TO THE MAIN MENU, ENTER      MENU"
}

# send_burst: every named key and every raw sequence, one right after the other.
send_burst() {
  send_keys "${NAMED_KEYS[@]}"
  local raw
  for raw in "${RAW_KEYS[@]}" "$@"; do send_text "$raw"; done
}

# expect_still <screen-file> <cursor> <status-file> <what>: after a moment, the screen and
# the cursor are as they were and the program runs.
expect_still() {
  sleep 0.6 # nothing is to happen, so there is nothing to wait for; give it time to go wrong
  assert_screen "$1" "the screen changed after $4"
  [[ $(cursor_position) == "$2" ]] || e2e_fail "the cursor moved from $2 to $(cursor_position) after $4"
  [[ ! -e $3 && $(pane_format '#{pane_dead}') == 0 ]] || e2e_fail "the program ended after $4"
}

start_program() {
  dir=$(e2e_sample_copy "$1")
  status=$E2E_TMP/$1.status
  tmux_new_server
  tmux_start 80 25 "$dir" "$(e2e_program_command "$status")"
  wait_for_screen "$TITLE_MENU"
}

open_code_dialog() {
  send_keys 2
  wait_for_screen "$(code_dialog "")"
  [[ $(cursor_position) == 5,59 ]] ||
    e2e_fail "the cursor is at $(cursor_position) (row,column from 0), not in column 60 of row 6"
}

pasted_into_code_prompt() {
  e2e_case "10,000 characters pasted into the service code prompt"
  start_program paste
  open_code_dialog
  # Letters and digits over and over: no blank, comma or quote to cut the item short.
  local pasted taken upper
  pasted=$(for _ in {1..278}; do printf '%s' 0123456789abcdefghijklmnopqrstuvwxyz; done)
  pasted=${pasted:0:10000}
  taken=${pasted:0:255}
  printf '%s' "$pasted" | tmux_q load-buffer -b paste -
  tmux_q paste-buffer -d -b paste -t "$E2E_SESSION"
  # From column 60 of row 6: 21 characters there, then 80, 80 and 74 on rows 7 to 9.
  local echoed
  echoed=$(rows_file echoed.txt 6="$(title_row "${taken:0:21}")" \
    7="${taken:21:80}" 8="${taken:101:80}" 9="${taken:181:74}" \
    10="        IF YOU WISH TO SEE A PAGED DISPLAY OF THE" \
    11="             ONA SERVICES AND ASSOCIATED CODES, ENTER      CODE" \
    13="        IF YOU WISH TO RETURN TO THE MAIN MENU, ENTER      MENU")
  wait_for_screen "$echoed" 5
  expect_still "$echoed" 8,74 "$status" "the 255th character"
  e2e_pass "the first 255 characters are echoed, then nothing more; the program waits for Enter"
  send_keys Enter
  # The notice writes the code as it was taken, upper-cased, right after its text on row
  # 10; the rest runs on over rows 11 to 13.
  local prefix="       NO MATCH IN SERVICE MASTER FILE FOR ONA SERVICE CODE "
  local first=$((80 - ${#prefix})) notice
  upper=${taken^^}
  notice=$(rows_file notice.txt 10="$prefix${upper:0:first}" \
    11="${upper:first:80}" 12="${upper:first+80:80}" 13="${upper:first+160}" \
    15="                  -  -  - RETURNING TO MENU -  -  -")
  wait_for_screen "$notice" 3
  e2e_pass "the no-match notice shows the 255 characters taken, upper-cased"
  wait_for_screen "$TITLE_MENU" 6
  # Nothing of the paste is left waiting to be taken as menu choices.
  expect_still "$TITLE_MENU" "$(cursor_position)" "$status" "the main menu came back"
  e2e_pass "the main menu follows, and stays"
  send_keys 6
  expect_exit "$status" 0 5
}

keys_at_main_menu() {
  e2e_case "function keys, Escape sequences and control keys at the main menu"
  start_program menu
  local cursor
  cursor=$(cursor_position)
  send_burst "$UNLISTED_KEY"
  send_keys Escape Tab
  expect_still "$TITLE_MENU" "$cursor" "$status" "the burst of keys"
  e2e_pass "the menu is unchanged, nothing is echoed, the cursor has stayed"
  # Nothing of the burst is left waiting: the next menu key opens an empty dialog.
  open_code_dialog
  e2e_pass "2 still opens the service code dialog, with nothing typed"
}

keys_at_code_prompt() {
  e2e_case "function keys, Escape sequences and control keys at the service code prompt"
  start_program prompt
  open_code_dialog
  send_text ab
  send_burst
  send_text cd
  wait_for_screen "$(code_dialog abcd)"
  expect_still "$(code_dialog abcd)" 5,63 "$status" "the burst of keys"
  e2e_pass "only the typed characters are echoed"
  # Checked on its own, and the case goes on without it: Escape clears the line below.
  local unlisted=ok
  send_text "$UNLISTED_KEY"
  sleep 0.6
  if ! _screen_is "$(code_dialog abcd)"; then
    _screen_diff "$(code_dialog abcd)" >&2
    (e2e_fail "the unlisted function key $(printf '%q' "$UNLISTED_KEY") changed the typed line") || true
    unlisted=failed
    send_keys Escape
    send_text abcd
  else
    e2e_pass "an unlisted function key is not taken as typed text"
  fi
  # Tab is typed text: it is taken into the line and shown as the code page's glyph.
  send_keys Tab
  wait_for_screen "$(code_dialog "abcd○")"
  send_keys Escape
  wait_for_screen "$(code_dialog "")"
  [[ $(cursor_position) == 5,59 ]] ||
    e2e_fail "the cursor is at $(cursor_position) after Escape, not back in column 60 of row 6"
  e2e_pass "Escape clears the line and brings the cursor back"
  # The line holds only what was typed after Escape: 1010 is found.
  send_text 1010
  send_burst
  send_keys Enter
  wait_for_text "OUTPUT OPTION MENU:" 3
  e2e_pass "1010 and the burst of keys, then Enter: 1010 is taken and found"
  [[ $unlisted == ok ]] || e2e_fail "an unlisted function key was taken as typed text (above)"
}

# reach_pause: from the main menu to the first pause of the service report for 1010.
reach_pause() {
  send_keys 2
  wait_for_screen "$(code_dialog "")"
  send_text 1010
  send_keys Enter
  wait_for_text "OUTPUT OPTION MENU:"
  send_keys 1
  wait_for_screen "$PAUSE_SCREEN"
}

# At a report's pause each key but M goes on with the report. Every key is tried; a key
# that fails is reported with the screen it left, and the program is started anew.
keys_at_pause() {
  e2e_case "every kind of key at a report's pause"
  local key shown failed=() running=yes starts=1
  start_program pause
  for key in m M; do
    reach_pause
    send_keys "$key"
    wait_for_screen "$TITLE_MENU" 3
  done
  e2e_pass "m and M return to the main menu"
  for key in F1 F12 Up PPage DC BTab S-F5 C-Up C-a Escape Tab Enter Space x q \
    "${RAW_KEYS[@]}" "$UNLISTED_KEY"; do
    shown=$(printf '%q' "$key")
    E2E_CURRENT_CASE="key $shown at a report's pause"
    if [[ $running != yes ]]; then
      starts=$((starts + 1))
      start_program "pause.$starts"
      running=yes
    fi
    reach_pause
    if [[ $key == $'\e'* ]]; then send_text "$key"; else send_keys "$key"; fi
    if wait_until 2 _screen_is "$AFTER_PAUSE_SCREEN" && sleep 0.3 &&
      _screen_is "$AFTER_PAUSE_SCREEN" && [[ ! -e $status ]]; then
      send_keys 0 # not Q: back to the main menu
      wait_for_screen "$TITLE_MENU"
    else
      (e2e_fail "$shown did not go on to the second page and stay there") || true
      failed+=("$shown")
      running=no
    fi
  done
  # shellcheck disable=SC2034 # read by e2e_fail
  E2E_CURRENT_CASE="every kind of key at a report's pause"
  ((${#failed[@]} == 0)) || e2e_fail "keys that did not go on from the pause: ${failed[*]}"
  e2e_pass "each of them went on to the second page and no further"
  send_keys 6
  expect_exit "$status" 0 5
}

e2e_section pasted_into_code_prompt
e2e_section keys_at_main_menu
e2e_section keys_at_code_prompt
e2e_section keys_at_pause
e2e_finish input
