#!/usr/bin/env bash
# The command lines of the benchmark programs and of the scripts (scripts/, and
# bench/serve-load): each answers --help (and -h) with its help on standard output and
# status 0, and ends with status 2 and a usage error on standard error for an option it
# does not have, in both cases having done nothing (a benchmark once took --help for the
# directory to write its data into). Then the data writers write what their options ask
# for.
#
#   bash command_lines_test.sh <ona_bench_data> <ona_process_bench> [<ona_bench>]
set -euo pipefail
[[ $# == 2 || $# == 3 ]] ||
  { echo "usage: $0 <ona_bench_data> <ona_process_bench> [<ona_bench>]" >&2; exit 2; }
bench_data=$1
process_bench=$2
bench=${3:-}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ona-bench-command-lines.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/cwd"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run <program> <argument...>: in the empty directory $tmp/cwd; the status in $status,
# the outputs in $tmp/out and $tmp/err. Whatever it leaves in the directory is a fault.
run() {
  status=0
  (cd "$tmp/cwd" && "$@" </dev/null >"$tmp/out" 2>"$tmp/err") || status=$?
  if [[ -n $(ls -A "$tmp/cwd") ]]; then
    fail "'$(basename "$1") ${*:2}' left in its directory: $(ls -A "$tmp/cwd" | tr '\n' ' ')"
    rm -rf "${tmp:?}/cwd" && mkdir "$tmp/cwd"
  fi
}

# expect_help <usage line> <program> <argument...>: --help and -h after the arguments
# print the same help, with this usage line, on standard output alone; status 0.
expect_help() {
  local usage=$1 name
  shift
  name=$(basename "$1")
  (($# > 1)) && name+=" ${*:2}"
  run "$@" --help
  cp "$tmp/out" "$tmp/help"
  if [[ $status != 0 || -s $tmp/err ]]; then
    fail "'$name --help' ended with status $status, stderr '$(head -c 300 "$tmp/err")'"
  elif ! grep -qxF -- "$usage" "$tmp/help"; then
    fail "'$name --help' has no line '$usage': $(head -c 300 "$tmp/help")"
  else
    echo "ok: '$name --help': $usage"
  fi
  run "$@" -h
  [[ $status == 0 ]] && cmp -s "$tmp/out" "$tmp/help" ||
    fail "'$name -h' (status $status) does not print what --help prints"
}

# expect_usage_error <stderr> <program> <argument...>: status 2, nothing on standard
# output, exactly these lines on standard error.
expect_usage_error() {
  local wanted=$1 name
  shift
  name=$(basename "$1")
  (($# > 1)) && name+=" ${*:2}"
  run "$@"
  if [[ $status != 2 || -s $tmp/out || $(cat "$tmp/err") != "$wanted" ]]; then
    fail "'$name' ended with status $status, stdout '$(head -c 300 "$tmp/out")', stderr" \
      "'$(cat "$tmp/err")'; wanted status 2 and stderr '$wanted'"
  else
    echo "ok: '$name': status 2, $(head -n 1 "$tmp/err")"
  fi
}

unexpected="The following argument was not expected:"
expect_help "Usage: ona_bench_data [OPTIONS] DIR" "$bench_data"
expect_usage_error "ona_bench_data: $unexpected --no-such-option
Usage: ona_bench_data [OPTIONS] DIR" "$bench_data" --no-such-option
expect_usage_error "ona_bench_data: $unexpected --no-such-option
Usage: ona_bench_data [OPTIONS] DIR" "$bench_data" --no-such-option "$tmp/cwd/data"
expect_usage_error "ona_bench_data: DIR is required
Usage: ona_bench_data [OPTIONS] DIR" "$bench_data"
expect_usage_error "ona_bench_data: $unexpected two
Usage: ona_bench_data [OPTIONS] DIR" "$bench_data" one two

expect_help "Usage: ona_process_bench [OPTIONS] [SUBCOMMAND]" "$process_bench"
expect_help "Usage: ona_process_bench data [OPTIONS] DIR" "$process_bench" data
expect_help "Usage: ona_process_bench floor [map FILE...] read FILE[:LIMIT]... [write COUNT FILE [sync]]" \
  "$process_bench" floor
expect_usage_error "ona_process_bench: $unexpected --no-such-option
Usage: ona_process_bench [OPTIONS] [SUBCOMMAND]" "$process_bench" --no-such-option
expect_usage_error "ona_process_bench: --runs: Value 0 not in range 1 to 2147483647
Usage: ona_process_bench [OPTIONS] [SUBCOMMAND]" "$process_bench" --runs 0
expect_usage_error "ona_process_bench: $unexpected --no-such-option
Usage: ona_process_bench data [OPTIONS] DIR" "$process_bench" data --no-such-option
expect_usage_error "ona_process_bench: DIR is required
Usage: ona_process_bench data [OPTIONS] DIR" "$process_bench" data
# Each of the data set's 50 states needs a tariff line.
expect_usage_error "ona_process_bench: --tariff-lines: Value 49 not in range 50 to 2147483647
Usage: ona_process_bench data [OPTIONS] DIR" "$process_bench" data "$tmp/cwd/data" --tariff-lines 49
expect_usage_error "ona_process_bench: floor has no option --no-such-option
Usage: ona_process_bench floor [map FILE...] read FILE[:LIMIT]... [write COUNT FILE [sync]]" \
  "$process_bench" floor read --no-such-option

if [[ -n $bench ]]; then
  # Google Benchmark's options are its options; the help lists them after its own lines.
  expect_help "Usage: ona_bench [--benchmark_OPTION=VALUE]..." "$bench"
  grep -q -- '--benchmark_filter=' "$tmp/help" || fail "'ona_bench --help' lists no --benchmark_filter"
  grep -q 'Peak memory' "$tmp/help" && fail "'ona_bench --help' measured a session first"
  expect_usage_error "ona_bench: unknown option --no-such-option
Usage: ona_bench [--benchmark_OPTION=VALUE]... (--help lists them)" "$bench" --no-such-option
else
  echo "skipped: ona_bench (not built without Google Benchmark)"
fi

# The scripts, which build, install packages or run for minutes before anything else:
# each answers through scripts/lib/command_line.bash before its first step (one that
# does not is not run here), with its opening comment as help.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for script in "$root"/scripts/* "$root"/bench/serve-load; do
  [[ -f $script && -x $script ]] || continue
  name=${script#"$root"/}
  if ! grep -q '^source .*/lib/command_line\.bash"$' "$script" ||
    ! grep -q '^script_options ' "$script"; then
    fail "$name does not read its command line with scripts/lib/command_line.bash"
    continue
  fi
  expect_help "$(sed -n '2s/^# //p' "$script")" "$script"
  usage=$(sed -n '2,/^[^#]/{s/^#   \(\(scripts\|bench\)\/.*\)/\1/p}' "$script")
  expect_usage_error "$(basename "$script"): unknown option --no-such-option
$(sed '1s/^/usage: /; 2,$s/^/       /' <<<"${usage:-$name}")" "$script" --no-such-option
done

# The data writers: the directory named, made with its parents; the options' sizes.
status=0
"$bench_data" "$tmp/made/data" >"$tmp/out" 2>&1 || status=$?
if [[ $status != 0 ]]; then
  fail "'ona_bench_data DIR' ended with status $status: $(cat "$tmp/out")"
elif [[ $(ls "$tmp/made/data" | xargs) != "DETAIL.TR INTRO MASTER.SVC MASTER.TR" ]]; then
  fail "'ona_bench_data DIR' wrote: $(ls "$tmp/made/data" | xargs)"
else
  echo "ok: ona_bench_data DIR writes $(ls "$tmp/made/data" | xargs), $(wc -l <"$tmp/made/data/MASTER.TR") tariff lines"
fi
status=0
"$process_bench" data "$tmp/small" --tariff-lines 60 --detail-lines 500 >"$tmp/out" 2>&1 || status=$?
tariffs=$(wc -l <"$tmp/small/MASTER.TR" 2>/dev/null || echo none)
references=$(grep -c '^TREF' "$tmp/small/DETAIL.TR" 2>/dev/null || echo none)
# 500 reference lines shared by the default shape's 50 states: 10 each.
if [[ $status != 0 || $tariffs != 60 || $references != 500 ]]; then
  fail "'ona_process_bench data DIR --tariff-lines 60 --detail-lines 500' (status $status)" \
    "wrote $tariffs tariff lines and $references reference lines, wanted 60 and 500: $(cat "$tmp/out")"
else
  echo "ok: ona_process_bench data DIR --tariff-lines 60 --detail-lines 500: 60 and 500 lines"
fi

[[ $failures == 0 ]] || { echo "FAIL: $failures cases" >&2; exit 1; }
echo "all command line cases pass"
