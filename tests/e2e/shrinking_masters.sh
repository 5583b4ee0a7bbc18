#!/usr/bin/env bash
# End to end: the master files truncated or written over by another program while the
# program runs. Whatever holds them (a mapping kept still, or a copy), the program goes
# on with the files as it loaded them and never dies of it: the interactive program, its
# menu up, writes the all-states report that the untouched files give; `report all`,
# stopped on a full pipe, writes the rest of the same report; `check`, stopped the same
# way, the same findings; the web view, the last good data with its notice, and it ends
# on SIGTERM as ever.
#
#   bash shrinking_masters.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/web.bash"
e2e_init "$@"
command -v curl >/dev/null || e2e_fail "curl is not installed (scripts/install-deps installs it)"

MENU_CHOICE="         ║   CHOICE:  (select item #)                              ║"
END_PROMPT="      -press Q to quit program, any other key to return to the main menu-"

# A data set whose outputs are far larger than a pipe holds: 40,000 tariffs, and 30,000
# references to a tariff no state has (a finding of check each).
big=$E2E_TMP/big
mkdir -p "$big"
cp "$E2E_SAMPLE/MASTER.SVC" "$E2E_SAMPLE/INTRO" "$big/"
awk 'BEGIN { for (i = 0; i < 40000; i++)
  printf "%s:%03d Tariff %05d of the large set Sec. %d\r\n", i < 20000 ? "NY" : "PA", i % 1000, i, i % 9 }' \
  >"$big/MASTER.TR"
{
  head -n 1 "$E2E_SAMPLE/DETAIL.TR"
  printf 'AREA NY New York\r\n'
  awk 'BEGIN { for (i = 0; i < 30000; i++) printf "TREF 1010 %03d\r\n", i % 7 == 0 ? 999 : i % 1000 }' \
    | sed 's/^TREF 1010 999/TREF 1010 99X/'
} >"$big/DETAIL.TR"

# fresh <name>: a copy of the large set, untouched.
fresh() {
  rm -rf "${E2E_TMP:?}/$1"
  cp -R "$big" "$E2E_TMP/$1"
  printf '%s\n' "$E2E_TMP/$1"
}

# wanted <name> <args...>: what the command writes on the untouched files, and its status.
wanted() {
  local name=$1 status=0
  shift
  "$E2E_BIN" -C "$big" "$@" </dev/null >"$E2E_TMP/$name.wanted" 2>&1 || status=$?
  echo "$status" >"$E2E_TMP/$name.wanted-status"
}

# under_a_full_pipe <name> <change> <args...>: runs the command into a pipe that is not
# read until its first byte has come and the change (a shell command run in the data
# directory) is made; then the rest is read. The output and the status, against what the
# untouched files give.
under_a_full_pipe() {
  local name=$1 change=$2 dir
  shift 2
  wanted "$name" "$@"
  dir=$(fresh "$name")
  { "$E2E_BIN" -C "$dir" "$@" </dev/null 2>&1; echo $? >"$E2E_TMP/$name.status"; } |
    { dd bs=1 count=1 status=none; (cd "$dir" && eval "$change"); cat; } >"$E2E_TMP/$name.out"
  expect_bytes "$E2E_TMP/$name.out" "$E2E_TMP/$name.wanted" "ona-tariff $* with the masters changed"
  [[ $(cat "$E2E_TMP/$name.status") == $(cat "$E2E_TMP/$name.wanted-status") ]] ||
    e2e_fail "ona-tariff $* ended with status $(cat "$E2E_TMP/$name.status")"
}

e2e_case "report all: MASTER.TR truncated, then MASTER.SVC written over, under the running command"
under_a_full_pipe report ': >MASTER.TR; printf "1010:x\r\n" >MASTER.SVC' report all
[[ ! -s $E2E_TMP/report/MASTER.TR ]] || e2e_fail "MASTER.TR was not truncated"
e2e_pass "the whole report of the masters as they were loaded, status 0"

e2e_case "report all: MASTER.TR written over in place (no truncation) under the running command"
under_a_full_pipe report-in-place \
  'printf "NY:000 Changed\r\n" | dd of=MASTER.TR conv=notrunc status=none' report all
e2e_pass "the report as loaded"

e2e_case "check: MASTER.TR truncated under the running check"
under_a_full_pipe check ': >MASTER.TR' check
e2e_pass "the same findings and status as on the untouched files"

e2e_case "the interactive program: both masters truncated while its menu is up"
dir=$(fresh interactive)
wanted all_states report all
status=$E2E_TMP/interactive.status
tmux_start 80 25 "$dir" "$(e2e_program_command "$status")"
wait_for_line "$MENU_CHOICE"
: >"$dir/MASTER.TR"
: >"$dir/MASTER.SVC"
send_keys 5
wait_for_text "OUTPUT OPTION MENU:"
send_keys 3
wait_for_line "$END_PROMPT"
send_keys Q
expect_exit "$status" 0
expect_bytes "$dir/REPORT.OUT" "$E2E_TMP/all_states.wanted" "REPORT.OUT of the all-states report"
e2e_pass "REPORT.OUT names every tariff as the masters were loaded; status 0"

e2e_case "serve: MASTER.TR truncated under the running server"
dir=$(fresh served)
web_start "$dir" served
fetch /report/all.txt before
[[ $STATUS == 200 ]] || web_fail "/report/all.txt: status $STATUS"
: >"$dir/MASTER.TR"
fetch /report/all.txt after
[[ $STATUS == 200 ]] || web_fail "/report/all.txt after the truncation: status $STATUS"
expect_bytes "$E2E_TMP/after.body" "$E2E_TMP/before.body" "the last good all-states report"
# A change is read once the files have stood for 2 s: the notice comes within 10 s.
notice='<p class="notice" role="alert">Serving the release of 09/30/91; the new MASTER.TR cannot be used at line 1, column 1: MASTER.TR holds no lines.</p>'
home_holds_notice() {
  fetch / home
  grep -qF "$notice" "$E2E_TMP/home.body"
}
wait_until 10 home_holds_notice || web_fail "the home page does not show the notice"
fetch /report/all.txt later
expect_bytes "$E2E_TMP/later.body" "$E2E_TMP/before.body" "the last good all-states report"
web_stop
e2e_pass "the last good data and the notice; the server ends on SIGTERM with status 0"
