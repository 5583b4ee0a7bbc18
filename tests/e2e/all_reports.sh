#!/usr/bin/env bash
# End to end, in a real terminal on the sample data, in one run of the program: every
# menu item once. The intro through PAGER=cat; the state report for NY on the screen
# (first page, then "M") and to REPORT.OUT; the report of service 1010 in NY to
# REPORT.OUT; the all-states report to REPORT.OUT; the service report on the screen, left
# with "M"; then 6. Each REPORT.OUT is checked byte for byte against the report worked
# out in expected/make_reports.py.
#
#   bash all_reports.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

EXPECTED=$(cd "$(dirname "${BASH_SOURCE[0]}")/expected" && pwd)
MENU_CHOICE="         ║   CHOICE:  (select item #)                              ║"
END_PROMPT="      -press Q to quit program, any other key to return to the main menu-"
RETURN_PROMPT="                    -- press any key to return to the menu --"
FILE_NOTICE="                 Output Is Sent to File Named  \`REPORT.OUT'"

# The file notice of the state and service-in-state reports under the end prompt.
FILE_DONE=$(rows_file file_done.txt 10="$FILE_NOTICE" 23="$END_PROMPT")

# choose_state <code>: the state dialog as the sample lists it, the code typed.
choose_state() {
  wait_for_screen "$EXPECTED/state_dialog.txt"
  send_text "$1"
  send_keys Enter
}

# choose_service <code>
choose_service() {
  wait_for_row 6 "                     SELECT 4-DIGIT ONA SERVICE CODE:"
  send_text "$1"
  send_keys Enter
}

# choose_output <key>
choose_output() {
  wait_for_text "OUTPUT OPTION MENU:"
  send_keys "$1"
}

# to_menu <key>: a key at a prompt that leads back to the main menu.
to_menu() {
  send_keys "$1"
  wait_for_line "$MENU_CHOICE"
}

# report_is <file>: REPORT.OUT now holds exactly that file.
report_is() { cmp -s "$dir/REPORT.OUT" "$1"; }

dir=$(e2e_sample_copy run)
status=$E2E_TMP/run.status
tmux_start 80 25 "$dir" \
  "env -u ONA_PRINTER PAGER=cat $(e2e_program_command "$status")"
wait_for_line "$MENU_CHOICE"

e2e_case "1: the intro through PAGER=cat"
send_keys 1
wait_for_row 10 "   character continues with displaying INTRO on the screen: ?"
send_keys Enter
wait_for_row 24 "             - - press any key to continue - -"
send_keys x
# cat leaves the last lines of INTRO on the screen; the return prompt, written on row
# 25, scrolls it up one row.
PAGE_AND_PROMPT=$E2E_TMP/page_and_prompt.txt
{
  tail -n 24 "$dir/INTRO" | head -n 23 | tr -d '\r' | sed -e 's/[[:space:]]*$//'
  printf '%s\n' "$RETURN_PROMPT" ""
} >"$PAGE_AND_PROMPT"
wait_for_screen "$PAGE_AND_PROMPT"
to_menu y
e2e_pass "INTRO paged, the return prompt below its last page, a key gave the menu"

e2e_case "3: the state report for NY on the screen, left at the first pause"
send_keys 3
choose_state NY
choose_output 1
wait_for_screen "$EXPECTED/state_ny_screen1.txt"
e2e_pass "first page: the nine header lines, 9 report lines and the pause prompt"
to_menu M
expect_files "$dir"
e2e_pass "M at the pause gave the menu; no file written"

e2e_case "3: the state report for NY to REPORT.OUT"
send_keys 3
choose_state ny
choose_output 3
wait_for_screen "$FILE_DONE"
expect_bytes "$dir/REPORT.OUT" "$EXPECTED/state_ny.out" "REPORT.OUT of the state report"
expect_files "$dir" REPORT.OUT
e2e_pass "the file notice and the end prompt; REPORT.OUT is the expected report"
to_menu x

e2e_case "4: service 1010 in NY to REPORT.OUT"
send_keys 4
choose_state NY
choose_service 1010
choose_output 3
# The notice stands 1.5 seconds before REPORT.OUT is replaced.
started=$(now_ms)
wait_until 10 report_is "$EXPECTED/service_in_state_ny_1010.out" || true
waited=$(($(now_ms) - started))
wait_for_screen "$FILE_DONE"
expect_bytes "$dir/REPORT.OUT" "$EXPECTED/service_in_state_ny_1010.out" \
  "REPORT.OUT of the service-in-state report"
((waited >= 1500)) || e2e_fail "REPORT.OUT was replaced after ${waited} ms, before the 1.5 s pause ended"
expect_files "$dir" REPORT.OUT
e2e_pass "the file notice, the pause, the end prompt; REPORT.OUT replaced by the expected report"
to_menu x

e2e_case "5: all states to REPORT.OUT"
send_keys 5
choose_output 3
wait_for_screen "$EXPECTED/all_states_done.txt"
expect_bytes "$dir/REPORT.OUT" "$EXPECTED/all_states.out" "REPORT.OUT of the all-states report"
expect_files "$dir" REPORT.OUT
e2e_pass "the notice, the completion line and the end prompt; REPORT.OUT is the expected report"
to_menu x

e2e_case "2: service 1010 on the screen, left at the first pause"
send_keys 2
choose_service 1010
choose_output 1
wait_for_screen "$EXPECTED/service_1010_screen1.txt"
to_menu m
expect_bytes "$dir/REPORT.OUT" "$EXPECTED/all_states.out" "REPORT.OUT after the screen report"
e2e_pass "first page shown; m gave the menu; REPORT.OUT untouched"

e2e_case "6: quit"
send_keys 6
expect_exit "$status" 0 5
expect_files "$dir" REPORT.OUT
e2e_pass "the program ended with status 0"

echo "PASS: all_reports"
