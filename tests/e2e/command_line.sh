#!/usr/bin/env bash
# End to end: the commands of the command line, the binary run for real without a
# terminal, from a directory that is not the data directory (-C names that). The text
# reports are checked byte for byte against the REPORT.OUT files worked out in
# expected/make_reports.py; the CSV and JSON forms are read back with Python's csv and
# json modules and compared with the references worked out from the data files
# (expected/references.py); then find, list, the statuses and their messages; last, -C
# for the interactive program, whose REPORT.OUT is written in the data directory.
#
#   bash command_line.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

EXPECTED=$(cd "$(dirname "${BASH_SOURCE[0]}")/expected" && pwd)
data=$(e2e_sample_copy data)
elsewhere=$E2E_TMP/elsewhere
mkdir -p "$elsewhere"
source "$(dirname "${BASH_SOURCE[0]}")/lib/commands.bash"
E2E_RUN_DIR=$elsewhere

# expect_empty <file> <what>
expect_empty() { [[ ! -s $1 ]] || e2e_fail "$2 is not empty: $(head -c 300 "$1")"; }

e2e_case "--version and --help"
run version --version
expect_status 0 version
expect_file_content "$E2E_TMP/version.out" $'ona-tariff 1.0.0\n' "the version"
run help --help
expect_status 0 help
for command in check report find list; do
  grep -q "^  $command " "$E2E_TMP/help.out" || e2e_fail "--help does not list $command"
done
e2e_pass "the version line; --help lists every command"

e2e_case "report: the text form is the interactive program's REPORT.OUT"
while read -r expected args; do
  # shellcheck disable=SC2086 # the arguments are words
  run text -C "$data" report $args
  expect_status 0 text
  expect_bytes "$E2E_TMP/text.out" "$EXPECTED/$expected" "report $args on standard output"
  # shellcheck disable=SC2086
  run file -C "$data" report $args -o "report.txt"
  expect_status 0 file
  expect_empty "$E2E_TMP/file.out" "standard output with -o"
  expect_bytes "$data/report.txt" "$EXPECTED/$expected" "report $args -o report.txt"
  expect_files "$data" report.txt
  rm "$data/report.txt"
done <<'EOF'
service_1010.out service 1010
state_ny.out state ny
service_in_state_ny_1010.out service-in-state NY 1010
all_states.out all
EOF
run long_file -C "$data" report state ny --output "report.txt"
expect_status 0 long_file
expect_bytes "$data/report.txt" "$EXPECTED/state_ny.out" "report state ny --output report.txt"
rm "$data/report.txt"
[[ -z $(ls -A "$elsewhere") ]] || e2e_fail "files were written where the program was started"
e2e_pass "four reports, on standard output and in -o FILE (from the data directory), byte for byte; --output FILE"

e2e_case "report --utf8: the same lines in UTF-8 with LF ends"
run utf8 -C "$data" report state NY --utf8
expect_status 0 utf8
python3 -c 'import sys; sys.stdout.write(open(sys.argv[1], "rb").read().decode("cp437").replace("\r\n", "\n"))' \
  "$EXPECTED/state_ny.out" >"$E2E_TMP/utf8.wanted"
expect_bytes "$E2E_TMP/utf8.out" "$E2E_TMP/utf8.wanted" "report state NY --utf8"
e2e_pass "the state report in UTF-8"

# check_forms <dir> <kind and operands...>: the CSV and JSON of the report, read back and
# compared with the references worked out from the files; prints how many.
check_forms() {
  local dir=$1
  shift
  run csv -C "$dir" report "$@" --format csv
  expect_status 0 csv
  run json -C "$dir" report "$@" --format json
  expect_status 0 json
  python3 "$EXPECTED/references.py" "$dir" "$@" -- "$E2E_TMP/csv.out" "$E2E_TMP/json.out" \
    >"$E2E_TMP/count" || e2e_fail "report $* --format csv/json differs from the data files"
  cat "$E2E_TMP/count"
}

e2e_case "report --format csv and json on the sample"
counts=""
for args in "all" "service 1010" "state NY" "service-in-state NY 1010" "service 2170"; do
  # shellcheck disable=SC2086
  count=$(check_forms "$data" $args) || exit 1
  ((count > 0)) || e2e_fail "report $args has no references; the check says nothing"
  counts+="$args: $count; "
done
e2e_pass "every record as worked out from the files ($counts)"

e2e_case "report --format csv and json: unknown codes, another state's tariff, quoting, code page 437"
awkward=$E2E_TMP/awkward
mkdir -p "$awkward"
printf 'NY:001 Tariff, "One" Caf\x82 Sec. 1\r\nNY:002 Tariff Two\r\nCT:005 CT Tariff Five\r\n' \
  >"$awkward/MASTER.TR"
printf '1010:Circuit Sw Line BSA      BSA N ShoreLine Basic\r\n' >"$awkward/MASTER.SVC"
printf '%s\r\n' "COMP Meridian Holdings   Lakeshore Bell         REV 04.2  09/30/91" \
  "TREF 1010 002" "AREA NY New York" "TREF 1010 001 7X7 002 005" "TREF 9999 002" \
  "AREA PA Pennsylvania" >"$awkward/DETAIL.TR"
for args in "all" "state NY" "service 1010"; do
  # shellcheck disable=SC2086
  check_forms "$awkward" $args >/dev/null || exit 1
done
# The last CSV, of service 1010, holds the name with a comma and quotes, and NY's
# reference to 005 found on CT's line.
grep -qF ',"Tariff, ""One"" Café Sec. 1",NY,yes' "$E2E_TMP/csv.out" ||
  e2e_fail "the CSV does not quote the tariff name with a comma and quotes"
grep -qF $'NY,New York,1010,Circuit Sw Line BSA,ShoreLine Basic,yes,4,005,CT Tariff Five,CT,yes\r' \
  "$E2E_TMP/csv.out" || e2e_fail "the CSV does not say NY's tariff 005 is CT's"
run unknown_service -C "$awkward" report all --format csv
grep -qF $'NY,New York,9999,,,no,1,002,Tariff Two,NY,yes\r' "$E2E_TMP/unknown_service.out" ||
  e2e_fail "the CSV does not say service 9999 was not found"
e2e_pass "read back as worked out, the awkward name quoted, tariffState and serviceFound"

e2e_case "find"
run find -C "$data" find --format csv shore access
expect_status 0 find
python3 - "$data" "$E2E_TMP/find.out" shore access <<'EOF' || e2e_fail "find's CSV differs"
import csv, sys
directory, found_path, words = sys.argv[1], sys.argv[2], sys.argv[3:]
with open(directory + "/MASTER.SVC", "rb") as f:
    lines = [l for l in f.read().decode("cp437").split("\r\n") if l]
wanted = []
for l in lines:
    fields = [l[0:4], l[5:29], l[36:60]]
    if all(any(w.upper() in field.upper() for field in fields) for w in words):
        wanted.append(l[0:4])
with open(found_path, newline="", encoding="utf-8") as f:
    found = [row["serviceCode"] for row in csv.DictReader(f)]
if not wanted or found != wanted:
    sys.exit("found %r, wanted %r" % (found, wanted))
EOF
run find_text -C "$data" find SHORE Access
expect_status 0 find_text
[[ $(wc -l <"$E2E_TMP/find_text.out") -eq $(($(wc -l <"$E2E_TMP/find.out") + 2)) ]] ||
  e2e_fail "the text form is not the code list's heading and one line per service"
run find_none -C "$data" find nothing-like-this
expect_status 1 find_none
expect_empty "$E2E_TMP/find_none.out" "standard output of a find that matched nothing"
e2e_pass "every service holding both words, in the code list's columns; status 1 for none"

e2e_case "list"
run states -C "$data" list states --format json
expect_status 0 states
python3 - "$data/DETAIL.TR" "$E2E_TMP/states.out" <<'EOF' || e2e_fail "list states differs"
import json, sys
lines = open(sys.argv[1], "rb").read().decode("cp437").split("\r\n")[1:]
wanted = [{"stateCode": l[5:7].strip(), "stateName": l[8:27].strip()} for l in lines if l[:4] == "AREA"]
found = json.load(open(sys.argv[2], encoding="utf-8"))
if not wanted or found != wanted:
    sys.exit("found %r, wanted %r" % (found, wanted))
EOF
run tariffs -C "$data" list tariffs oh --format csv
expect_status 0 tariffs
[[ $(($(wc -l <"$E2E_TMP/tariffs.out") - 1)) -eq $(grep -c '^OH:' "$data/MASTER.TR") ]] ||
  e2e_fail "list tariffs OH does not give one row per OH line of MASTER.TR"
run no_tariffs -C "$data" list tariffs ZZ
expect_status 1 no_tariffs
e2e_pass "the states of the AREA lines, a state's tariffs, status 1 for a state without any"

e2e_case "check"
run check -C "$data" check
expect_status 0 check
tail -n 1 "$E2E_TMP/check.out" | grep -q ' in 4 files$' || e2e_fail "no summary line after check"
e2e_pass "the sample has no error: status 0 and a summary line"

e2e_case "diff: what a new release changed, from the older one beside it"
newer=$(e2e_sample_copy newer)
sed -i '1s|09/30/91|12/31/91|' "$newer/DETAIL.TR"
sed -i '1s|Sec\. 2\.4\.3|Sec. 2.4.4|' "$newer/MASTER.TR"
run changes -C "$newer" diff ../data
expect_status 1 changes
expect_file_content "$E2E_TMP/changes.out" 'company statusDate changed: "09/30/91" -> "12/31/91"
tariff NY 001 changed: "P.S.C. N.Y. No. 900 General Exchange Sec. 2.4.3" -> "P.S.C. N.Y. No. 900 General Exchange Sec. 2.4.4"
' "diff's text"
run changes_json -C "$newer" diff ../data --format json
expect_status 1 changes_json
python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
assert d["from"]["statusDate"] == "09/30/91" and d["to"]["statusDate"] == "12/31/91", d
assert [c["kind"] for c in d["changes"]] == ["company", "tariff-changed"], d["changes"]
' "$E2E_TMP/changes_json.out" || e2e_fail "diff --format json does not hold the two changes"
run same -C "$data" diff "$data"
expect_status 0 same
expect_empty "$E2E_TMP/same.out" "diff of a release with itself"
rm "$(e2e_sample_copy unusable)/MASTER.SVC"
run damaged -C "$data" diff ../unusable
expect_status 2 damaged
expect_err damaged "ona-tariff: cannot open MASTER.SVC: No such file or directory
ona-tariff: diff: the release in ../unusable cannot be loaded"
e2e_pass "two changes in text and JSON with status 1, none with status 0, a damaged older release with status 2"

e2e_case "statuses: a rejected choice, a usage error, trouble"
run no_match -C "$data" report service 9999 -o out.txt
expect_status 1 no_match
expect_err no_match "ona-tariff: service 9999 is not in MASTER.SVC"
run improper -C "$data" report state ZZ --format csv -o out.csv
expect_status 1 improper
expect_err improper "ona-tariff: state ZZ is not listed in DETAIL.TR"
expect_files "$data"
expect_empty "$E2E_TMP/improper.out" "standard output of a rejected choice"
run usage -C "$data" report state
expect_status 2 usage
expect_err usage "ona-tariff: STATE is required
usage: ona-tariff [-C DIR] report state STATE [-o FILE] [--format text|csv|json|xlsx] [--utf8]"
run interactive_argument banana
expect_status 2 interactive_argument
grep -q '^usage: ona-tariff \[-C DIR\]$' "$E2E_TMP/interactive_argument.err" ||
  e2e_fail "no usage line for a stray argument: $(cat "$E2E_TMP/interactive_argument.err")"
[[ $(head -n 1 "$E2E_TMP/interactive_argument.err") == "ona-tariff: unexpected argument 'banana'" ]] ||
  e2e_fail "a stray argument: $(head -n 1 "$E2E_TMP/interactive_argument.err")"
usage_all="usage: ona-tariff [-C DIR] report all [-o FILE] [--format text|csv|json|xlsx] [--utf8]"
run empty_output -C "$data" report all -o ""
expect_status 2 empty_output
expect_err empty_output "ona-tariff: -o needs a file name
$usage_all"
run early_format -C "$data" report --format csv all
expect_status 2 early_format
expect_err early_format "ona-tariff: --format goes after 'report all'
$usage_all"
run twice -C "$data" report all --format csv --format json
expect_status 2 twice
expect_err twice "ona-tariff: --format given more than once
$usage_all"
run no_dir -C "$E2E_TMP/gone" list services
expect_status 2 no_dir
expect_err no_dir "ona-tariff: cannot use the data directory $E2E_TMP/gone: No such file or directory"
broken=$(e2e_sample_copy broken)
rm "$broken/MASTER.SVC"
run missing -C "$broken" find shore
expect_status 2 missing
expect_err missing "ona-tariff: cannot open MASTER.SVC: No such file or directory"
run missing_check -C "$broken" check
expect_status 1 missing_check
grep -qx 'MASTER.SVC: error: cannot open: No such file or directory; the program will not start' \
  "$E2E_TMP/missing_check.out" || e2e_fail "check does not report the missing MASTER.SVC as an error"
tail -n 1 "$E2E_TMP/missing_check.out" | grep -qx '1 error in 3 files' ||
  e2e_fail "the summary after check does not count the 3 files read"
status=0
(cd "$elsewhere" && "$E2E_BIN" -C "$data" report all >/dev/full 2>"$E2E_TMP/full.err") || status=$?
expect_status 2 full
expect_err full "ona-tariff: cannot write standard output: No space left on device"
for args in --help --version "report all --help" "list states"; do
  status=0
  # shellcheck disable=SC2086 # the arguments are words
  (cd "$elsewhere" && "$E2E_BIN" -C "$data" $args >/dev/full 2>"$E2E_TMP/full.err") || status=$?
  expect_status 2 full
  [[ $args == "list states" ]] || expect_err full "ona-tariff: write error: No space left on device"
done
e2e_pass "1 for a rejected choice (no file made), 2 for usage, a missing directory or file, a full disk (--help and --version too)"

e2e_case "-C for the interactive program: REPORT.OUT in the data directory"
MENU_CHOICE="         ║   CHOICE:  (select item #)                              ║"
run_status=$E2E_TMP/interactive.status
tmux_start 80 25 "$elsewhere" \
  "env -u ONA_PRINTER $(e2e_program_command "$run_status" '-C ' "$data")"
wait_for_line "$MENU_CHOICE"
send_keys 3
wait_for_screen "$EXPECTED/state_dialog.txt"
send_text NY
send_keys Enter
wait_for_text "OUTPUT OPTION MENU:"
send_keys 3
wait_for_text "-press Q to quit program"
send_keys q
expect_exit "$run_status" 0 5
expect_bytes "$data/REPORT.OUT" "$EXPECTED/state_ny.out" "REPORT.OUT in the data directory"
[[ -z $(ls -A "$elsewhere") ]] || e2e_fail "the interactive program wrote where it was started"
e2e_pass "the state report to file went to the -C directory"

echo "PASS: command_line"
