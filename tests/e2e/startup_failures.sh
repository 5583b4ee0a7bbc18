#!/usr/bin/env bash
# End to end: start-ups that cannot go on. No terminal, a data file missing, a data file
# in the wrong format (its fatal screen stays up for ten seconds, so this takes 10+ s).
#
#   bash startup_failures.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

# expect_one_terminal_line <stderr-file>: exactly one line, and it speaks of a terminal.
expect_one_terminal_line() {
  local lines
  lines=$(wc -l <"$1")
  [[ $lines == 1 && $(tail -c 1 "$1" | od -An -c) == *'\n'* ]] ||
    e2e_fail "standard error holds $lines lines, wanted one: '$(cat "$1")'"
  grep -qi 'terminal' "$1" || e2e_fail "standard error does not mention a terminal: '$(cat "$1")'"
}

e2e_case "not a terminal: standard input and output redirected, no tmux"
dir=$(e2e_sample_copy notty)
status=0
(cd "$dir" && "$E2E_BIN" </dev/null >"$E2E_TMP/notty.out" 2>"$E2E_TMP/notty.err") || status=$?
[[ $status == 2 ]] || e2e_fail "exit status $status, wanted 2; stderr: '$(cat "$E2E_TMP/notty.err")'"
expect_one_terminal_line "$E2E_TMP/notty.err"
[[ ! -s $E2E_TMP/notty.out ]] ||
  e2e_fail "standard output is not empty: $(od -c "$E2E_TMP/notty.out" | head -5)"
e2e_pass "status 2, one line on stderr: $(cat "$E2E_TMP/notty.err")"

e2e_case "not a terminal: standard output redirected, standard input a terminal"
tmux_start 80 25 "$dir" "$(e2e_program_command "$E2E_TMP/half.status" \
  '>' "$E2E_TMP/half.out" '2>' "$E2E_TMP/half.err")"
expect_exit "$E2E_TMP/half.status" 2
expect_one_terminal_line "$E2E_TMP/half.err"
[[ ! -s $E2E_TMP/half.out ]] ||
  e2e_fail "standard output is not empty: $(od -c "$E2E_TMP/half.out" | head -5)"
e2e_pass "status 2, one line on stderr"

e2e_case "MASTER.TR missing"
dir=$(e2e_sample_copy missing)
rm "$dir/MASTER.TR"
tmux_start 80 25 "$dir" "$(e2e_program_command "$E2E_TMP/missing.status" '2>' "$E2E_TMP/missing.err")"
expect_exit "$E2E_TMP/missing.status" 2
expect_file_content "$E2E_TMP/missing.err" \
  $'ona-tariff: cannot open MASTER.TR: No such file or directory\n' "standard error"
[[ $(pane_format '#{alternate_on}') == 0 ]] ||
  e2e_fail "the terminal is still on the alternate screen after the program ended"
e2e_pass "status 2 and the exact message on stderr"

e2e_case "MASTER.TR malformed: line 1 without ':' in column 3"
dir=$(e2e_sample_copy malformed)
sed -i '1s/^\(..\):/\1 /' "$dir/MASTER.TR"
[[ $(head -n 1 "$dir/MASTER.TR" | cut -c 3) != ":" ]] ||
  e2e_fail "could not spoil line 1 of the copied MASTER.TR"
[[ $(sed -n 2p "$dir/MASTER.TR" | cut -c 3) == ":" ]] ||
  e2e_fail "line 2 of the copied MASTER.TR should still be well formed"

FATAL_LINES=(
  " The first few lines of input file \`MASTER.TR' has failed a nominal"
  " test for adherence to correct format; please correct."
  ""
  "                   PROGRAM TERMINATES"
)
FATAL_SCREEN=$E2E_TMP/fatal.txt
{
  for _ in {1..4}; do echo; done
  printf '%s\n' "${FATAL_LINES[@]}"
  for _ in {9..25}; do echo; done
} >"$FATAL_SCREEN"

tmux_start 80 25 "$dir" "$(e2e_program_command "$E2E_TMP/malformed.status" '2>' "$E2E_TMP/malformed.err")"
wait_for_screen "$FATAL_SCREEN"
shown_at=$(now_ms)
e2e_pass "the fatal screen shows on rows 5 to 8, the rest blank"

sleep 5  # halfway through the ten seconds: still up, still the same
[[ ! -e $E2E_TMP/malformed.status ]] ||
  e2e_fail "the program ended within 5 s of the fatal screen ($(cat "$E2E_TMP/malformed.status"))"
assert_screen "$FATAL_SCREEN" "the fatal screen changed while it was to stay up"

expect_exit "$E2E_TMP/malformed.status" 1 10
elapsed=$(($(now_ms) - shown_at))
((elapsed >= 9000 && elapsed <= 11500)) ||
  e2e_fail "the program ended $elapsed ms after the fatal screen appeared, wanted about 10 s"
expect_file_content "$E2E_TMP/malformed.err" "$(printf '%s\n' "${FATAL_LINES[@]}")"$'\n' \
  "standard error"
[[ $(pane_format '#{alternate_on}') == 0 ]] ||
  e2e_fail "the terminal is still on the alternate screen after the program ended"
e2e_pass "ended $elapsed ms after the fatal screen with status 1; stderr repeats the lines"

echo "PASS: startup_failures"
