#!/usr/bin/env bash
# End to end, in a real terminal on the sample data: the service report for 1010 (menu
# item 2) to REPORT.OUT, to the printer through an ONA_PRINTER command that keeps the job,
# and on the screen, each checked against the report worked out in expected/.
#
#   bash service_report.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

EXPECTED=$(cd "$(dirname "${BASH_SOURCE[0]}")/expected" && pwd)
REPORT=$EXPECTED/service_1010.out
unset ONA_PRINTER

MENU_CHOICE="         ║   CHOICE:  (select item #)                              ║"
END_PROMPT="      -press Q to quit program, any other key to return to the main menu-"

# notice_screen <row-10-text>: a cleared screen with the destination's notice on row 10
# and the end-of-report prompt on row 23, as left by a report to the printer or the file.
notice_screen() {
  local file=$E2E_TMP/notice.$RANDOM.txt row
  for row in {1..25}; do
    case $row in
      10) echo "$1" ;;
      23) echo "$END_PROMPT" ;;
      *) echo ;;
    esac
  done >"$file"
  printf '%s\n' "$file"
}

# start_report <case-dir> <status-file> <output-key> [env-assignment]: starts the program,
# asks for the service report of 1010 and picks the destination.
start_report() {
  local dir=$1 status=$2 key=$3 env=${4:-}
  tmux_start 80 25 "$dir" "${env:+env $(printf '%q' "$env") }$(e2e_program_command "$status")"
  wait_for_line "$MENU_CHOICE"
  send_keys 2
  wait_for_row 6 "                     SELECT 4-DIGIT ONA SERVICE CODE:"
  send_text 1010
  send_keys Enter
  wait_for_text "OUTPUT OPTION MENU:"
  send_keys "$key"
}

# leave_after_prompt <status-file>: any key at the end prompt, then 6 from the main menu.
leave_after_prompt() {
  send_keys x
  wait_for_line "$MENU_CHOICE"
  send_keys 6
  expect_exit "$1" 0 5
}

e2e_case "service 1010 to REPORT.OUT"
dir=$(e2e_sample_copy file)
start_report "$dir" "$E2E_TMP/file.status" 3
wait_for_screen "$(notice_screen "                 Output Is Sent to File Named  \`REPORT.OUT'")"
expect_bytes "$dir/REPORT.OUT" "$REPORT" "REPORT.OUT"
expect_files "$dir" REPORT.OUT
e2e_pass "the notice and the end prompt shown; REPORT.OUT is byte for byte the expected report"
leave_after_prompt "$E2E_TMP/file.status"
e2e_pass "any key at the end prompt gives the main menu; 6 ends with status 0"

e2e_case "service 1010 to the printer through ONA_PRINTER"
dir=$(e2e_sample_copy printer)
job=$E2E_TMP/job
start_report "$dir" "$E2E_TMP/printer.status" 2 "ONA_PRINTER=cat > $(printf '%q' "$job")"
wait_for_screen "$(notice_screen "                        Output Is Sent to Printer")"
# 17 lines after the header do not fill a sheet: no page break, only the closing form
# feed, sent without a line end.
{
  cat "$REPORT"
  printf '\f'
} >"$E2E_TMP/job.wanted"
expect_bytes "$job" "$E2E_TMP/job.wanted" "the print job"
expect_files "$dir"
e2e_pass "the printer notice shown; the job is the report and a form feed; no REPORT.OUT"
leave_after_prompt "$E2E_TMP/printer.status"

e2e_case "service 1010 on the screen"
dir=$(e2e_sample_copy screen)
start_report "$dir" "$E2E_TMP/screen.status" 1
wait_for_screen "$EXPECTED/service_1010_screen1.txt"
e2e_pass "first page: the header, 10 lines and the pause prompt"
send_keys Space
wait_for_screen "$EXPECTED/service_1010_screen2.txt"
e2e_pass "second page: the other 7 lines and the end prompt"
expect_files "$dir"
leave_after_prompt "$E2E_TMP/screen.status"

echo "PASS: service_report"
