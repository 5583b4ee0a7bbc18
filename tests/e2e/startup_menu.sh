#!/usr/bin/env bash
# End to end, in a real terminal: the title screen and main menu after start-up, keys the
# menu ignores, quitting with 6, the terminal given back to the shell, and a window that is
# one row too small at first.
#
#   bash startup_menu.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

# The whole 80 x 25 title screen and menu with the sample data, trailing blanks left out.
TITLE_MENU=$(dirname "${BASH_SOURCE[0]}")/expected/title_menu.txt

# The farewell: a cleared screen with one line on row 12, from column 27.
FAREWELL=$E2E_TMP/farewell.txt
{
  for _ in {1..11}; do echo; done
  echo "                          -program terminates-"
  for _ in {13..25}; do echo; done
} >"$FAREWELL"

# Quits from the main menu and checks the farewell and a clean end.
quit_from_menu() {
  local status_file=$1
  send_keys 6
  # Shown for about a second only, so looked for closely.
  wait_for_screen "$FAREWELL" 3
  expect_exit "$status_file" 0 5
  [[ $(pane_format '#{alternate_on}') == 0 ]] ||
    e2e_fail "the terminal is still on the alternate screen after the program ended"
}

e2e_case "title screen and main menu at 80x25; ignored keys; 6 quits"
dir=$(e2e_sample_copy menu)
tmux_start 80 25 "$dir" "$(e2e_program_command "$E2E_TMP/menu.status")"
wait_for_screen "$TITLE_MENU"
e2e_pass "title screen and menu shown exactly"

cursor=$(cursor_position)
send_keys x
send_keys 9
send_keys F1
sleep 0.8  # nothing is to happen, so there is nothing to wait for; give it time to go wrong
assert_screen "$TITLE_MENU" "the screen changed after x, 9 and F1"
[[ $(cursor_position) == "$cursor" ]] ||
  e2e_fail "the cursor moved from $cursor to $(cursor_position) after x, 9 and F1"
[[ ! -e $E2E_TMP/menu.status && $(pane_format '#{pane_dead}') == 0 ]] ||
  e2e_fail "the program ended after x, 9 and F1 ($(cat "$E2E_TMP/menu.status" 2>/dev/null))"
e2e_pass "x, 9 and F1 leave the screen and the cursor as they were"

quit_from_menu "$E2E_TMP/menu.status"
e2e_pass "6 shows -program terminates- and ends with status 0"

e2e_case "terminal given back to an interactive shell"
dir=$(e2e_sample_copy shell)
tmux_start 80 25 "$dir" "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile"
wait_for_row 1 '$'
send_text "stty -g >stty.before; $(printf '%q' "$E2E_BIN"); echo EXIT=\$? >status; stty -g >stty.after"
send_keys Enter
wait_for_screen "$TITLE_MENU"
quit_from_menu "$dir/status"
wait_for_file "$dir/stty.after"
expect_same_stty "$dir/stty.before" "$dir/stty.after"
e2e_pass "stty -g is the same before and after"
[[ $(pane_format '#{cursor_flag}') == 1 ]] ||
  e2e_fail "the cursor is still hidden after the program ended"
[[ $(screen_row 1) == '$ stty -g >stty.before;'* ]] ||
  e2e_fail "the shell's screen from before the program is not back"
send_text "echo ALIVE"
send_keys Enter
wait_for_line '$ echo ALIVE'  # typed characters are echoed again
wait_for_line 'ALIVE'
e2e_pass "the screen, the cursor and the shell prompt are usable again"

e2e_case "window one row too small at start, then enlarged"
dir=$(e2e_sample_copy small)
tmux_start 80 24 "$dir" "$(e2e_program_command "$E2E_TMP/small.status")"
wait_for_row 1 "Please enlarge this window to at least 80 x 25."
sleep 0.3  # the menu must not come up while the window is too small
_has_text "ONA TARIFF REFERENCE" && e2e_fail "the menu is drawn into a window of 80 x 24"
[[ $(screen_row 1) == "Please enlarge this window to at least 80 x 25." ]] ||
  e2e_fail "the request to enlarge the window did not stay"
e2e_pass "80 x 24 asks for a larger window"
resize 80 25
wait_for_screen "$TITLE_MENU"
e2e_pass "after resizing to 80 x 25 the title screen and menu are shown exactly"
quit_from_menu "$E2E_TMP/small.status"
e2e_pass "6 ends with status 0"

echo "PASS: startup_menu"
