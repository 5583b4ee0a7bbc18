#!/usr/bin/env bash
# End to end, in a real terminal: menu item 1. INTRO paged with PAGER=cat, the pager's
# input, INTRO missing, INTRO printed through ONA_PRINTER (the job's exact bytes), a
# printer command that fails, and from an interactive shell the default pager stopped
# by Ctrl-C, with the terminal given back unchanged.
#
#   bash intro.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

# The whole 80 x 25 title screen and menu with the sample data, trailing blanks left out.
TITLE_MENU=$(dirname "${BASH_SOURCE[0]}")/expected/title_menu.txt

QUESTION=$(rows_file question.txt \
  4="   The  \`INTRO'  file is several pages long, and will be displayed" \
  5="   on the monitor one screen at a time.  You advance to the next" \
  6="   screen by pressing any key when prompted." \
  8="   If you would rather have it printed on a printer attached to" \
  9="   the PC, turn on the printer now and enter \`P' ; any other" \
  10="   character continues with displaying INTRO on the screen: ?")
CONTROL_BREAK=$(rows_file control_break.txt \
  5="   To interrupt listing of the INTRO file, press CONTROL BREAK" \
  6="   and you will be returned to the program main menu." \
  24="             - - press any key to continue - -")
PRINTER_NOTICE=$(rows_file printer_notice.txt \
  6="                         File  INTRO  sent to printer.")
# Written on row 25 from column 20; its line end scrolls it up to row 24.
RETURN_PROMPT=$(rows_file return_prompt.txt \
  24="                    -- press any key to return to the menu --")

# start_program <name> <VAR=value>...: a fresh copy of the sample data in $dir (the
# caller may change it before the first key), and the program started in it with these
# variables set and PAGER and ONA_PRINTER otherwise unset. Waits for the menu.
start_program() {
  local name=$1 assignments=""
  shift
  dir=$(e2e_sample_copy "$name")
  while [[ $# -gt 0 ]]; do
    assignments+=" $(printf '%q' "$1")"
    shift
  done
  tmux_start 80 25 "$dir" \
    "env -u PAGER -u ONA_PRINTER$assignments $(e2e_program_command "$E2E_TMP/$name.status")"
  wait_for_screen "$TITLE_MENU"
}

# ask_intro <answer>: item 1, the question screen exactly, the answer typed with Enter.
ask_intro() {
  send_keys 1
  wait_for_screen "$QUESTION"
  [[ $(cursor_position) == 9,62 ]] ||
    e2e_fail "the cursor is at $(cursor_position) (row,column from 0) at the question, not after '? '"
  [[ -n $1 ]] && send_text "$1"
  send_keys Enter
}

# back_to_menu_and_quit <name>: the return prompt takes any key; the menu follows; 6 quits.
back_to_menu_and_quit() { back_to_menu_and_quit_from "$RETURN_PROMPT" "$1"; }

# back_to_menu_and_quit_from <screen-file> <name>: the same from that return screen.
back_to_menu_and_quit_from() {
  wait_for_screen "$1"
  send_keys q  # not the quit key here
  wait_for_screen "$TITLE_MENU"
  send_keys 6
  expect_exit "$E2E_TMP/$2.status" 0 5
}

# An INTRO with box characters, a tab and a Ctrl-Z, after which nothing belongs to it.
box_intro() {
  printf '\xc9\xcd\xcd\xbb\r\n\xba  \xba Welcome\tto ONA\r\n\xc8\xcd\xcd\xbc\r\nend\r\n\x1ajunk\r\n' >"$1/INTRO"
}

e2e_case "screen branch with PAGER=cat: the INTRO text stays, the return prompt below it"
start_program cat PAGER=cat
ask_intro ""
wait_for_screen "$CONTROL_BREAK"
send_keys x
# cat leaves the last 24 lines of INTRO on rows 1 to 24 with the cursor on row 25. The
# return prompt, written on row 25, scrolls the program's screen up one row: row 24 is
# drawn anew with the prompt, and the rows above keep the pager's last page.
PAGE_AND_PROMPT=$E2E_TMP/page_and_prompt.txt
{
  tail -n 24 "$dir/INTRO" | head -n 23 | tr -d '\r' | sed -e 's/[[:space:]]*$//'
  printf '%s\n' "                    -- press any key to return to the menu --" ""
} >"$PAGE_AND_PROMPT"
wait_for_screen "$PAGE_AND_PROMPT"
e2e_pass "x started the listing; cat's last page stayed; the return prompt followed"
back_to_menu_and_quit_from "$PAGE_AND_PROMPT" cat
e2e_pass "a key at the return prompt brought back the menu, with nothing of the pager left"

e2e_case "the pager is given INTRO converted to UTF-8 with LF line ends"
start_program convert "PAGER=cat > $E2E_TMP/paged"
box_intro "$dir"
ask_intro ""
wait_for_screen "$CONTROL_BREAK"
send_keys Space
wait_for_screen "$RETURN_PROMPT"
expect_file_content "$E2E_TMP/paged" $'╔══╗\n║  ║ Welcome\tto ONA\n╚══╝\nend\n' "the pager's input"
e2e_pass "the pager's input is UTF-8 with LF line ends, cut at the Ctrl-Z"
back_to_menu_and_quit convert

e2e_case "INTRO missing: the shell says so on the screen and the program goes on"
start_program missing PAGER=cat
rm "$dir/INTRO"
ask_intro ""
wait_for_screen "$CONTROL_BREAK"
send_keys x
MISSING=$(rows_file missing.txt 1="INTRO: No such file or directory" \
  24="                    -- press any key to return to the menu --")
wait_for_screen "$MISSING"
e2e_pass "the report stands above the return prompt"
send_keys Enter
wait_for_screen "$TITLE_MENU"
send_keys 6
expect_exit "$E2E_TMP/missing.status" 0 5

e2e_case "printer branch: the notice while INTRO is sent, the job byte for byte"
start_program print "ONA_PRINTER=sleep 1; cat > $E2E_TMP/job"
ask_intro "p"
wait_for_screen "$PRINTER_NOTICE" 3
e2e_pass "the notice is shown while the printer command runs"
wait_for_file "$E2E_TMP/job"
back_to_menu_and_quit print
# The sample INTRO is plain ASCII with CR LF line ends: the job is the same bytes.
cmp -s "$dir/INTRO" "$E2E_TMP/job" || e2e_fail "the print job differs from INTRO"
e2e_pass "the job is INTRO exactly"

e2e_case "printer branch: a job with box characters is UTF-8, CR LF kept, up to the Ctrl-Z"
rm -f "$E2E_TMP/job"
start_program printbox "ONA_PRINTER=cat > $E2E_TMP/job"
box_intro "$dir"
ask_intro "  P,ignored"
back_to_menu_and_quit printbox
expect_file_content "$E2E_TMP/job" $'╔══╗\r\n║  ║ Welcome\tto ONA\r\n╚══╝\r\nend\r\n' "the print job"
e2e_pass "\"  P,ignored\" printed; the job is exact"

e2e_case "printer branch: a printer command that fails is reported until a key is pressed"
start_program printfail "ONA_PRINTER=echo jammed >&2; exit 3"
ask_intro "P"
FAILED=$(rows_file print_failed.txt \
  6="                         File  INTRO  sent to printer." \
  8="   Printing failed: \"echo jammed >&2; exit 3\" exited with status 3: jammed" \
  24="             - - press any key to continue - -")
wait_for_screen "$FAILED"
e2e_pass "the failure stands under the notice"
send_keys x
back_to_menu_and_quit printfail
e2e_pass "a key, the return prompt, the menu"

# From an interactive shell, as a user starts it: with job control the program has a
# process group of its own, so the break key reaches the program and its pager only.
e2e_case "from a shell: the default pager pages INTRO, Ctrl-C stops it and only it"
dir=$(e2e_sample_copy shell)
if command -v more >/dev/null; then
  pager_setting="unset PAGER"
  pager_prompt="--More--"
else  # no more here: a pager that shows INTRO and then waits
  pager_setting="export PAGER='head -n 20 \"\$1\"; echo WAITING; sleep 60 #'"
  pager_prompt="WAITING"
fi
tmux_start 80 25 "$dir" "env -u PAGER PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile"
wait_for_row 1 '$'
send_text "$pager_setting; stty -g >stty.before; $(printf '%q' "$E2E_BIN"); echo EXIT=\$? >status; stty -g >stty.after"
send_keys Enter
wait_for_screen "$TITLE_MENU"
ask_intro "screen"
wait_for_screen "$CONTROL_BREAK"
send_keys x
wait_for_text "$pager_prompt"
[[ $(screen_rows 3) == "$(head -n 3 "$dir/INTRO" | tr -d '\r' | sed -e 's/[[:space:]]*$//')" ]] ||
  e2e_fail "the pager does not show the start of INTRO"
e2e_pass "the pager shows the first page of INTRO and waits"
send_keys C-c
# The pager's page stays; the return prompt, written on row 25, ends up on row 24.
wait_for_row 24 "                    -- press any key to return to the menu --"
[[ $(screen_rows 3) == "$(head -n 3 "$dir/INTRO" | tr -d '\r' | sed -e 's/[[:space:]]*$//')" ]] ||
  e2e_fail "the pager's last page did not stay on the screen"
[[ ! -e $dir/status ]] || e2e_fail "the program ended: $(cat "$dir/status")"
e2e_pass "Ctrl-C ended the pager; its page stayed; the program went on with the return prompt"
send_keys y
wait_for_screen "$TITLE_MENU"
send_keys 6
wait_for_file "$dir/stty.after"
[[ $(cat "$dir/status") == EXIT=0 ]] || e2e_fail "the program ended with $(cat "$dir/status")"
expect_same_stty "$dir/stty.before" "$dir/stty.after"
[[ $(pane_format '#{alternate_on}') == 0 ]] ||
  e2e_fail "the terminal is still on the alternate screen after the program ended"
send_text "echo ALIVE"
send_keys Enter
wait_for_line '$ echo ALIVE'
wait_for_line 'ALIVE'
e2e_pass "the program quit with 0; stty -g is the same before and after; the shell echoes again"

echo "PASS: intro"
