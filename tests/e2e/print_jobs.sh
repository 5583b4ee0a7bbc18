#!/usr/bin/env bash
# End to end, in a real terminal, with a print command that takes its time: the printer
# notice stands on the screen while the command runs (menu items 2 and 3), and a fatal
# signal to the program (SIGINT, SIGHUP, SIGTERM) ends a running print command with all
# its processes, the terminal restored as it was before the start.
#
#   bash print_jobs.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

EXPECTED=$(cd "$(dirname "${BASH_SOURCE[0]}")/expected" && pwd)
MENU_CHOICE="         ║   CHOICE:  (select item #)                              ║"
END_PROMPT="      -press Q to quit program, any other key to return to the main menu-"
PRINTER_NOTICE="                        Output Is Sent to Printer"

# What the user sees while the job prints, and once it has gone through.
PRINTING=$(rows_file printing.txt 10="$PRINTER_NOTICE")
PRINTED=$(rows_file printed.txt 10="$PRINTER_NOTICE" 23="$END_PROMPT")

# A word on the print command's line that no other process here has, to find its shell.
MARK=ona-e2e-print-job-$$

# The print command's shell, by its command line ("sh -c <command>").
job_shell() { pgrep -n -f "^sh -c .*$MARK" || true; }
_job_running() { [[ -n $(job_shell) ]]; }
_job_gone() { [[ -z $(job_shell) ]]; }

# choose_report <menu-item>: the item, its dialogs on the sample data, then the printer.
choose_report() {
  send_keys "$1"
  case $1 in
    2)
      wait_for_row 6 "                     SELECT 4-DIGIT ONA SERVICE CODE:"
      send_text 1010
      send_keys Enter
      ;;
    3)
      wait_for_screen "$EXPECTED/state_dialog.txt"
      send_text NY
      send_keys Enter
      ;;
  esac
  wait_for_text "OUTPUT OPTION MENU:"
  send_keys 2
}

# notice_while_printing <menu-item>: the command sleeps before it reads the job; the
# notice alone must be on the screen all that time, not the screen before it.
notice_while_printing() {
  local item=$1 dir status
  e2e_case "item $item: the printer notice stands while the print command runs"
  dir=$(e2e_sample_copy "notice.$item")
  status=$E2E_TMP/notice.$item.status
  tmux_new_server
  tmux_start 80 25 "$dir" \
    "env ONA_PRINTER=$(printf '%q' "sleep 3; cat >/dev/null; : $MARK") $(e2e_program_command "$status")"
  wait_for_line "$MENU_CHOICE"
  choose_report "$item"
  wait_until 5 _job_running || e2e_fail "the print command did not start"
  wait_for_screen "$PRINTING" 2
  _job_running || e2e_fail "the print command ended before the notice was seen"
  e2e_pass "the notice alone is on the screen while the command runs"
  wait_for_screen "$PRINTED" 10
  _job_gone || e2e_fail "the end prompt came while the print command still ran"
  e2e_pass "the end prompt follows once the command has ended"
  send_keys q
  expect_exit "$status" 0 5
}

declare -A SIGNAL_NUMBER=([INT]=2 [HUP]=1 [TERM]=15)

# No process of the print job's session is left; any that are, are ended here.
_session_gone() { ! pgrep -s "$1" >/dev/null; }
expect_session_gone() {
  wait_until 2 _session_gone "$1" && return 0
  local left
  left=$(pgrep -a -s "$1" | tr '\n' ';')
  pkill -KILL -s "$1" 2>/dev/null
  e2e_fail "processes of the print job were left running: $left"
}

# signal_while_printing <INT|HUP|TERM>: the signal sent to the program alone. (Ctrl-C
# on the terminal sends SIGINT to the program's process group, where the print command
# is not; the shell line that records the program's status is, and would die of it.)
# The program ends with 128 + the signal's number.
signal_while_printing() {
  local sig=$1 dir pid job session wanted
  e2e_case "SIG$sig while a report is printed"
  dir=$(e2e_sample_copy "signal.$sig")
  shell_start "$dir" "ONA_PRINTER=sleep 100; : $MARK"
  shell_run_program
  wait_for_line "$MENU_CHOICE"
  pid=$(program_pid)
  choose_report 2
  wait_until 5 _job_running || e2e_fail "the print command did not start"
  job=$(job_shell)
  session=$(ps -o sid= -p "$job" | tr -d ' ')
  [[ -n $session ]] || e2e_fail "no session found for the print command $job"
  kill -s "$sig" "$pid"
  wanted=$((128 + SIGNAL_NUMBER[$sig]))
  expect_exit "$dir/status" "$wanted" 5
  expect_session_gone "$session"
  e2e_pass "status $wanted; no process of the print command is left"
  expect_shell_back "$dir"
  e2e_pass "the terminal is as before"
}

e2e_section notice_while_printing 2
e2e_section notice_while_printing 3
for sig in INT HUP TERM; do e2e_section signal_while_printing "$sig"; done
e2e_finish print_jobs
