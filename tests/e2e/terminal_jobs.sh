#!/usr/bin/env bash
# End to end, in a real terminal: the pager as a job of the terminal. Ctrl-Z inside less
# and inside more suspends the whole program and `fg` resumes it, the pager's screen left
# as the pager left it until the pager has ended; the pager has the
# terminal on its three standard descriptors when the program's standard error goes to a
# file; a pager with a screen of its own (less) leaves the program on its alternate
# screen; a resize while the pager runs is seen afterwards; a terminal closed under the
# pager ends the program as SIGHUP does. Then terminal types the program cannot use.
#
#   bash terminal_jobs.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

for tool in less more; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/install-deps installs it)"
done

TITLE_MENU=$(dirname "${BASH_SOURCE[0]}")/expected/title_menu.txt
MENU_CHOICE="         ║   CHOICE:  (select item #)                              ║"
RETURN_PROMPT="                    -- press any key to return to the menu --"
CONTROL_BREAK="   To interrupt listing of the INTRO file, press CONTROL BREAK"
ENLARGE="Please enlarge this window to at least 80 x 25."

# intro_first_rows <dir> <n>: the first n lines of INTRO as a pager shows them.
intro_first_rows() { head -n "$2" "$1/INTRO" | tr -d '\r' | sed -e 's/[[:space:]]*$//'; }

_shows_intro_start() { [[ $(screen_rows 3) == "$(intro_first_rows "$1" 3)" ]]; }
_paged_on() { ! _shows_intro_start "$1"; }

# page_intro: from the main menu, item 1, the screen branch, and the key that starts the pager.
page_intro() {
  send_keys 1
  wait_for_text "character continues with displaying INTRO on the screen: ?"
  send_keys Enter
  wait_for_line "$CONTROL_BREAK"
  send_keys x
}

# expect_pager_page <dir> <prompt>: the pager shows the start of INTRO and its prompt.
expect_pager_page() {
  wait_for_text "$2"
  wait_until 3 _shows_intro_start "$1" ||
    e2e_fail "the pager does not show the start of INTRO"
}

# _more_page_in_view <dir>: more's first page of INTRO is on the screen, scrolled up by
# what the shell wrote under it: the rows above its "--More--" prompt end that page.
_more_page_in_view() {
  local prompt_row
  prompt_row=$(capture | grep -n -m1 -e '^--More--' | cut -d: -f1)
  [[ -n $prompt_row && $prompt_row -gt 1 ]] || return 1
  [[ $(screen_rows $((prompt_row - 1))) == "$(intro_first_rows "$1" 24 | tail -n $((prompt_row - 1)))" ]]
}

# expect_stopped_at_shell <dir> <alternate>: the shell reports the job stopped, on the
# screen the pager left (the normal one after less, 0; more's page, 1), in the terminal
# settings it had before the program started.
expect_stopped_at_shell() {
  wait_for_text "Stopped"
  [[ $(pane_format '#{alternate_on}') == "$2" ]] ||
    e2e_fail "the shell is not on the screen the pager left (alternate screen: $(pane_format '#{alternate_on}'), wanted $2)"
  send_text "stty -g >stty.stopped"
  send_keys Enter
  wait_for_file "$1/stty.stopped"
  expect_same_stty "$1/stty.before" "$1/stty.stopped"
  [[ ! -e $1/status ]] || e2e_fail "the program ended: $(cat "$1/status")"
}

# finish_at_return_prompt <dir>: from the return prompt, the menu, 6, and the shell back.
finish_at_return_prompt() {
  wait_for_row 24 "$RETURN_PROMPT"
  [[ $(pane_format '#{alternate_on}') == 1 ]] ||
    e2e_fail "after the pager the program is not on its alternate screen"
  send_keys y
  wait_for_screen "$TITLE_MENU"
  send_keys 6
  wait_for_file "$1/status"
  [[ $(cat "$1/status") == EXIT=0 ]] || e2e_fail "the program ended with $(cat "$1/status")"
  expect_shell_back "$1"
}

ctrl_z_in_less() {
  e2e_case "Ctrl-Z in less: the whole program stops, fg brings back less, then the program"
  local dir
  dir=$(e2e_sample_copy less_stop)
  shell_start "$dir" PAGER=less LESS=
  shell_run_program
  wait_for_line "$MENU_CHOICE"
  page_intro
  expect_pager_page "$dir" ":"
  [[ $(pane_format '#{alternate_on}') == 1 ]] || e2e_fail "less is not on an alternate screen"
  # less names the file it shows: INTRO, in a private directory of the program's.
  [[ $(screen_row 25) =~ ^${TMPDIR:-/tmp}/ona-tariff\.[[:alnum:]]{6}/INTRO$ ]] ||
    e2e_fail "less shows '$(screen_row 25)' as the name of the file"
  send_keys C-z
  expect_stopped_at_shell "$dir" 0
  e2e_pass "Ctrl-Z: less left its screen, the shell has the normal one and its settings; the job is stopped"
  send_text "fg"
  send_keys Enter
  expect_pager_page "$dir" ":"
  [[ $(screen_row 25) == ":" ]] || e2e_fail "less's prompt is not on row 25 after fg"
  send_keys Space
  wait_until 3 _paged_on "$dir" ||
    e2e_fail "less took no key after fg"
  e2e_pass "fg redrew less, which has the keys again"
  send_keys q
  finish_at_return_prompt "$dir"
  e2e_pass "after less the program is on its alternate screen; it quit and gave the terminal back"
}

ctrl_z_in_more() {
  e2e_case "Ctrl-Z in more: the whole program stops, fg brings back more, then the program"
  local dir
  dir=$(e2e_sample_copy more_stop)
  shell_start "$dir" PAGER=more
  shell_run_program
  wait_for_line "$MENU_CHOICE"
  page_intro
  expect_pager_page "$dir" "--More--"
  send_keys C-z
  expect_stopped_at_shell "$dir" 1
  _more_page_in_view "$dir" || e2e_fail "more's page is not in view above the shell's report"
  e2e_pass "Ctrl-Z left more's page in view above the shell, in the shell's settings; the job is stopped"
  send_text "fg"
  send_keys Enter
  # more does not redraw its page on continuing (nor does it from a shell): the page it
  # left must still be there, not a blank screen of the program's.
  wait_for_line '$ fg'
  sleep 0.5
  _more_page_in_view "$dir" || e2e_fail "after fg more's page and prompt are gone"
  [[ $(pane_format '#{alternate_on}') == 1 ]] || e2e_fail "after fg the terminal left the screen more is on"
  e2e_pass "after fg more's page and its --More-- prompt are still in view"
  send_keys Space
  wait_for_text "--More--"
  wait_for_text "$(sed -n 30p "$dir/INTRO" | tr -d '\r' | sed -e 's/[[:space:]]*$//')"
  send_keys q
  finish_at_return_prompt "$dir"
  e2e_pass "more took its keys after fg; the program went on and quit cleanly"
}

pager_with_stderr_in_a_file() {
  e2e_case "standard error sent to a file: the default pager still reads its keys"
  local dir
  dir=$(e2e_sample_copy stderr_file)
  tmux_start 80 25 "$dir" \
    "env -u PAGER $(e2e_program_command "$dir/status" '2>' "$dir/err.log")"
  wait_for_screen "$TITLE_MENU"
  page_intro
  expect_pager_page "$dir" "--More--"
  send_keys Space
  wait_until 3 _paged_on "$dir" ||
    e2e_fail "Space did not page on"
  e2e_pass "Space paged on"
  send_keys q
  wait_for_row 24 "$RETURN_PROMPT"
  send_keys y
  wait_for_screen "$TITLE_MENU"
  send_keys 6
  expect_exit "$dir/status" 0
  [[ ! -s $dir/err.log ]] || e2e_fail "the pager wrote to the program's standard error: $(cat "$dir/err.log")"
  e2e_pass "q ended more, the program went on; nothing went to the redirected standard error"
}

resize_under_the_pager() {
  e2e_case "a resize while less runs: afterwards the program asks to enlarge, then repaints"
  local dir
  dir=$(e2e_sample_copy resize)
  tmux_start 80 25 "$dir" "env PAGER=less LESS= $(e2e_program_command "$dir/status")"
  wait_for_screen "$TITLE_MENU"
  page_intro
  expect_pager_page "$dir" ":"
  resize 70 20
  sleep 0.3
  send_keys q
  wait_for_row 1 "$ENLARGE"
  wait_for_row 2 "It is now 70 x 20."
  e2e_pass "the enlarge request came at once after the pager"
  resize 80 25
  wait_for_row 24 "$RETURN_PROMPT"
  send_keys y
  wait_for_screen "$TITLE_MENU"
  send_keys 6
  expect_exit "$dir/status" 0
  e2e_pass "enlarged, the program repainted its screen and went on"
}

# terminal_closed_under_the_pager <pager> <shell-on-hangup>: the program started by a
# shell that is the session's leader; with "ignores" that shell lives on after the
# hangup to record how the program ended (the program handles SIGHUP itself whatever it
# inherits); with "ends" it ends, and the hangup reaches the pager only, as the kernel
# sends it to the terminal's foreground job.
terminal_closed_under_the_pager() {
  local pager=$1 shell=$2
  e2e_case "the terminal closed while $pager runs, the program under a shell that $shell on hangup"
  local dir tmp pid trap=""
  dir=$(e2e_sample_copy "hangup_${pager}_$shell")
  tmp=$E2E_TMP/hangup_${pager}_$shell.tmp
  mkdir "$tmp"
  [[ $shell == ignores ]] && trap="trap '' HUP; "
  tmux_start 80 25 "$dir" "sh -c \"${trap}env PAGER=$pager LESS= TMPDIR=$tmp \
$(printf '%q' "$E2E_BIN"); echo EXIT=\\\$? >$(printf '%q' "$dir/status"); true\""
  wait_for_screen "$TITLE_MENU"
  pid=$(program_pid)
  page_intro
  local prompt=":"
  [[ $pager == more ]] && prompt="--More--"
  wait_for_text "$prompt"
  tmux_stop
  wait_until 5 _process_gone "$pid" || {
    kill -9 "$pid" 2>/dev/null
    e2e_fail "the program is still running after its terminal was closed"
  }
  [[ $shell == ignores ]] && expect_exit "$dir/status" 129
  [[ -z $(ls -A "$tmp") ]] || e2e_fail "left behind in TMPDIR: $(ls -A "$tmp")"
  pgrep -f "$tmp" >/dev/null && e2e_fail "the pager is still running: $(pgrep -a -f "$tmp")"
  e2e_pass "the program and its pager ended as on SIGHUP with no temporary file left"
}

unusable_terminal_types() {
  e2e_case "terminal types that cannot show the screen: one line and status 2"
  local dir type
  dir=$(e2e_sample_copy terminal_types)
  for type in bogus dumb unset; do
    local setting="TERM=$type"
    [[ $type == unset ]] && setting="-u TERM"
    tmux_start 80 25 "$dir" \
      "env $setting $(e2e_program_command "$dir/$type.status" '2>' "$dir/$type.err")"
    expect_exit "$dir/$type.status" 2
    local wanted
    case $type in
      bogus) wanted='ona-tariff: unknown terminal type "bogus" (TERM); set TERM to the type of your terminal (for example TERM=xterm-256color)' ;;
      dumb) wanted='ona-tariff: the terminal type "dumb" cannot clear the screen or place the cursor; run the program in a full-screen terminal' ;;
      unset) wanted='ona-tariff: the terminal type is not set; set TERM to the type of your terminal (for example TERM=xterm-256color)' ;;
    esac
    expect_file_content "$dir/$type.err" "$wanted"$'\n' "standard error for TERM $type"
    [[ -z $(screen_rows 24) ]] || e2e_fail "TERM $type: something was written on the screen"
  done
  e2e_pass "TERM=bogus, TERM=dumb and TERM unset are refused with one line each and status 2"
}

e2e_section ctrl_z_in_less
e2e_section ctrl_z_in_more
e2e_section pager_with_stderr_in_a_file
e2e_section resize_under_the_pager
for pager in more less; do
  for shell in ignores ends; do e2e_section terminal_closed_under_the_pager "$pager" "$shell"; done
done
e2e_section unusable_terminal_types
e2e_finish terminal_jobs
