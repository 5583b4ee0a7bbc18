#!/usr/bin/env bash
# End to end: where `report -o` may write, with the real binary on the real file system.
# The data files are refused by every name; device nodes, a FIFO, /dev/stdout and a
# process substitution are written into and stay what they were; -o - is standard
# output; a report killed with SIGKILL leaves nothing beside its target; a terminal gets
# the text in UTF-8 with no data byte as a control; arguments are UTF-8 in the C locale.
# Device nodes and FIFOs are made in the test's own directory only.
#
#   bash report_targets.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

data=$(e2e_sample_copy data)
scratch=$E2E_TMP/scratch
mkdir -p "$scratch"

source "$(dirname "${BASH_SOURCE[0]}")/lib/commands.bash"
E2E_RUN_DIR=$scratch
sums() { (cd "$data" && md5sum MASTER.TR MASTER.SVC DETAIL.TR INTRO); }

run all -C "$data" report all
expect_status 0 all
run json -C "$data" report all --format json
expect_status 0 json

e2e_case "a data file is never the output, by any name"
before=$(sums)
ln -s "$data/DETAIL.TR" "$scratch/link-to-detail"
ln "$data/MASTER.SVC" "$scratch/hard-link"
while read -r given refused; do
  run refused -C "$data" report all -o "$given"
  expect_status 2 refused
  expect_err refused "ona-tariff: cannot write $given: it is $refused, a data file the report reads"
  [[ $(sums) == "$before" ]] || e2e_fail "-o $given changed the data files"
done <<EOF
DETAIL.TR DETAIL.TR
./MASTER.TR MASTER.TR
$data/MASTER.SVC MASTER.SVC
INTRO INTRO
$scratch/link-to-detail DETAIL.TR
$scratch/hard-link MASTER.SVC
EOF
[[ -L $scratch/link-to-detail ]] || e2e_fail "the link is gone"
e2e_pass "six names of four data files refused with status 2; the files unchanged"

e2e_case "a FIFO's reader gets the report; the FIFO stays"
mkfifo "$scratch/fifo"
cat "$scratch/fifo" >"$E2E_TMP/from-fifo" &
reader=$!
run fifo -C "$data" report all -o "$scratch/fifo"
expect_status 0 fifo
wait "$reader"
expect_bytes "$E2E_TMP/from-fifo" "$E2E_TMP/all.out" "what the FIFO's reader got"
[[ -p $scratch/fifo ]] || e2e_fail "the FIFO is no longer one"
e2e_pass "the FIFO's reader got the report byte for byte"

e2e_case "/dev/stdout, a process substitution and -o -"
status=0
(cd "$scratch" && "$E2E_BIN" -C "$data" report all -o /dev/stdout | cat >"$E2E_TMP/stdout-pipe") ||
  status=$?
[[ $status == 0 ]] || e2e_fail "-o /dev/stdout into a pipe ended with $status"
expect_bytes "$E2E_TMP/stdout-pipe" "$E2E_TMP/all.out" "-o /dev/stdout into a pipe"
status=0
(cd "$scratch" && "$E2E_BIN" -C "$data" report all --format json -o >(gzip >"$E2E_TMP/x.gz")) ||
  status=$?
[[ $status == 0 ]] || e2e_fail "-o >(gzip) ended with $status"
for _ in {1..100}; do gzip -t "$E2E_TMP/x.gz" 2>/dev/null && break; sleep 0.05; done
gzip -dc "$E2E_TMP/x.gz" >"$E2E_TMP/from-gzip"
expect_bytes "$E2E_TMP/from-gzip" "$E2E_TMP/json.out" "-o >(gzip > x.gz)"
run dash -C "$data" report all -o -
expect_status 0 dash
expect_bytes "$E2E_TMP/dash.out" "$E2E_TMP/all.out" "-o -"
[[ ! -e $scratch/- && ! -e $data/- ]] || e2e_fail "-o - made a file named -"
e2e_pass "each is the report on standard output, byte for byte"

e2e_case "device nodes are written into and stay device nodes"
if [[ $(id -u) != 0 ]]; then
  echo "skipped: making device nodes needs root"
else
  mknod "$scratch/null" c 1 3
  mknod "$scratch/full" c 1 7
  run null -C "$data" report all -o "$scratch/null"
  expect_status 0 null
  run full -C "$data" report all --format csv -o "$scratch/full"
  expect_status 2 full
  expect_err full "ona-tariff: cannot write $scratch/full: No space left on device"
  [[ -c $scratch/null && -c $scratch/full ]] || e2e_fail "a device node became another file"
  e2e_pass "the null device took the report, the full one failed it; both are devices still"
fi

e2e_case "SIGKILL while the report is written leaves nothing beside its target"
big=$(e2e_sample_copy big)
python3 - "$big/DETAIL.TR" <<'EOF'
import sys
with open(sys.argv[1], "ab") as detail:
    detail.write(b"AREA NY New York           \r\n" + b"TREF 1010 013 001 002 003\r\n" * 400000)
EOF
printf 'last week\r\n' >"$scratch/k.json"
(cd "$scratch" && exec "$E2E_BIN" -C "$big" report all --format json -o "$scratch/k.json") &
writer=$!
# Until the report has written a megabyte into its temporary file (the descriptor of the
# writer that leads into $scratch, named or not).
written=0
for _ in {1..250}; do
  for fd in "/proc/$writer/fd/"*; do
    [[ $(readlink "$fd" 2>/dev/null) == "$scratch/"* ]] && written=$(stat -L -c %s "$fd" 2>/dev/null)
  done
  [[ ${written:-0} -gt 1000000 ]] && break
  sleep 0.02
done
[[ ${written:-0} -gt 1000000 ]] || e2e_fail "the report wrote no megabyte into $scratch"
kill -9 "$writer"
wait "$writer" 2>/dev/null
[[ $(ls -A "$scratch" | grep -c '^k\.json') == 1 ]] ||
  e2e_fail "files beside k.json: $(ls -A "$scratch" | tr '\n' ' ')"
expect_file_content "$scratch/k.json" $'last week\r\n' "the earlier k.json"
e2e_pass "k.json as it was and no temporary file beside it"

e2e_case "a terminal gets the text in UTF-8, with no data byte as a control"
tty_data=$(e2e_sample_copy tty)
python3 - "$tty_data/DETAIL.TR" <<'EOF'
import sys
path = sys.argv[1]
lines = open(path, "rb").read().split(b"\r\n")
for i, line in enumerate(lines):
    if line.startswith(b"AREA "):
        lines[i] = line[:8] + b"\x1b[31mRed\x1b[0m"
        code = line[5:7] + b" " + lines[i + 1][5:9]  # the state and its first service
        break
open(path, "wb").write(b"\r\n".join(lines))
open(path + ".code", "wb").write(code)
EOF
code=$(cat "$tty_data/DETAIL.TR.code")
rm "$tty_data/DETAIL.TR.code"
shell_start "$tty_data" LANG=C.UTF-8 LC_ALL=C.UTF-8
send_text "$(printf '%q' "$E2E_BIN") report service-in-state $code; echo DONE"
send_keys Enter
wait_for_line "DONE"
tmux_q capture-pane -p -e -t "$E2E_SESSION" >"$E2E_TMP/pane-escapes"
capture >"$E2E_TMP/pane"
grep -qF "←[31mRed←[0m" "$E2E_TMP/pane" || e2e_fail "the name's ESC bytes are not shown as ←"
grep -q $'\e\\[31m' "$E2E_TMP/pane-escapes" && e2e_fail "the terminal was coloured red"
# shellcheck disable=SC2086 # the state and the service
run piped -C "$tty_data" report service-in-state $code
grep -q $'\e\\[31m' "$E2E_TMP/piped.out" || e2e_fail "into a file the bytes are not REPORT.OUT's"
tmux_stop
e2e_pass "on a terminal ESC is ←; into a file the bytes stay REPORT.OUT's"

e2e_case "arguments are UTF-8 in the C locale"
accent=$(e2e_sample_copy accent)
python3 - "$accent/MASTER.SVC" <<'EOF'
import sys
path = sys.argv[1]
lines = open(path, "rb").read().split(b"\r\n")
lines[0] = lines[0][:36] + b"Pr\x94duct Finder".ljust(24) + lines[0][60:]
open(path, "wb").write(b"\r\n".join(lines))
EOF
wanted=$(head -c 4 "$accent/MASTER.SVC")
for locale in C C.UTF-8; do
  status=0
  found=$(cd "$scratch" && LC_ALL=$locale LANG=$locale "$E2E_BIN" -C "$accent" find --format csv \
    "pröduct" | sed -n 2p | cut -d, -f1) || status=$?
  [[ $status == 0 && $found == "$wanted" ]] ||
    e2e_fail "find pröduct in $locale gave status $status and '$found', wanted $wanted"
done
e2e_pass "find pröduct finds service $wanted in C as in C.UTF-8"
