#!/usr/bin/env bash
# The bash completion (doc/ona-tariff.bash-completion), called as bash calls it: for each
# command line of the table, the replies offered at its end, in order.
#
#   bash completion.sh <path-to-ona-tariff> <path-to-sample-dir>
set -euo pipefail
[[ $# == 2 ]] || { echo "usage: $0 <path-to-ona-tariff> <path-to-sample-dir>" >&2; exit 2; }
sample=$(cd "$2" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../../doc/ona-tariff.bash-completion"
[[ $(complete -p ona-tariff) == "complete -F _ona_tariff ona-tariff" ]] ||
  { echo "FAIL: the file does not register _ona_tariff for ona-tariff" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ona-completion.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/work" "$tmp/work/data" "$tmp/damaged"
touch "$tmp/work/notes.txt" "$tmp/work/my report.txt"
cp "$sample"/MASTER.TR "$sample"/MASTER.SVC "$sample"/DETAIL.TR "$tmp/work/"
# States as the program reads them: CR LF, a state listed twice, a Ctrl-Z ending the file.
printf '%s\r\n' "COMP Holding            Operating" "AREA NY New York" "TREF 1010 001" \
  "AREA CA California" "AREA NY New York again" "TREF 1010 002" >"$tmp/damaged/DETAIL.TR"
printf '\032AREA TX Texas\r\n' >>"$tmp/damaged/DETAIL.TR"
printf '%s\r\n' "1010:Line" "2020:Trunk" "1010:Line again" >"$tmp/damaged/MASTER.SVC"
# The tariffs' states differ from those DETAIL.TR lists: `list tariffs` takes these.
printf '%s\r\n' "NJ:001 One" "NJ:002 Two" "NY:001 Three" "NJ:003 Four" >"$tmp/damaged/MASTER.TR"
printf '\032CT:001 After the end\r\n' >>"$tmp/damaged/MASTER.TR"

# The codes of the sample, read independently of the completion.
sample_states=$(grep -a '^AREA' "$sample/DETAIL.TR" | cut -c 6-7 | awk '!seen[$0]++' | xargs)
sample_n_states=$(xargs -n 1 <<<"$sample_states" | grep '^N' | xargs)
sample_tariff_states=$(cut -c 1-2 "$sample/MASTER.TR" | awk '!seen[$0]++' | xargs)
sample_services=$(cut -c 1-4 "$sample/MASTER.SVC" | grep -v '^ *$' | awk '!seen[$0]++' | xargs)
[[ -n $sample_n_states && $(wc -w <<<"$sample_services") -gt 3 ]] ||
  { echo "FAIL: the sample has no state beginning with N or too few services" >&2; exit 1; }

# replies <command line>: what the completion offers at the end of the line, one line,
# words split as bash splits them (blanks; "=" a word of its own).
replies() {
  local line=$1 words=() word
  read -ra words <<<"$line"
  [[ $line == *" " ]] && words+=("")
  COMP_WORDS=()
  for word in "${words[@]}"; do
    if [[ $word == ?*=?* ]]; then
      COMP_WORDS+=("${word%%=*}" "=" "${word#*=}")
    elif [[ $word == ?*= ]]; then
      COMP_WORDS+=("${word%=}" "=")
    else
      COMP_WORDS+=("$word")
    fi
  done
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _ona_tariff ona-tariff "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  echo "${COMPREPLY[*]}"
}

failures=0
# expect <command line> <replies>
expect() {
  local got
  got=$(cd "$tmp/work" && replies "$1")
  if [[ $got == "$2" ]]; then
    echo "ok: '$1' -> '$got'"
  else
    echo "FAIL: '$1' offers '$got', wanted '$2'" >&2
    failures=$((failures + 1))
  fi
}

expect "ona-tariff " "check report find list serve diff export import"
expect "ona-tariff re" "report"
expect "ona-tariff -" "-C -h --help --version"
expect "ona-tariff -C $tmp/damaged " "check report find list serve diff export import"
expect "ona-tariff check -" "--strict -h --help"
expect "ona-tariff report " "service state service-in-state all coverage"
expect "ona-tariff report service-" "service-in-state"
expect "ona-tariff report service " "$sample_services"
expect "ona-tariff report service 1010 " ""
expect "ona-tariff report state " "$sample_states"
expect "ona-tariff report state n" "$sample_n_states"
expect "ona-tariff report state -o out.csv --format csv " "$sample_states"
expect "ona-tariff report service-in-state " "$sample_states"
expect "ona-tariff report service-in-state NY " "$sample_services"
expect "ona-tariff report service-in-state NY 1010 " ""
expect "ona-tariff report all -" "-o --output --format --utf8 -h --help"
expect "ona-tariff report all --format " "text csv json xlsx"
expect "ona-tariff report all --format=c" "csv"
expect "ona-tariff report all --format=" "text csv json xlsx"
expect "ona-tariff report state --format=csv " "$sample_states"
expect "ona-tariff report coverage --format x" "xlsx"
expect "ona-tariff diff --format x" "xlsx"
expect "ona-tariff find --format j" "json"
expect "ona-tariff list states --format " "text csv json"
expect "ona-tariff find -" "--format -h --help"
expect "ona-tariff list " "states services tariffs"
expect "ona-tariff list tariffs " "$sample_tariff_states"
expect "ona-tariff list states " ""
expect "ona-tariff -C " "data"
expect "ona-tariff -C da" "data"
expect "ona-tariff report all -o no" "notes.txt"
expect "ona-tariff report all --output no" "notes.txt"
expect "ona-tariff report state NY -o my" "my report.txt"
expect "ona-tariff -C $tmp/damaged report state " "NY CA"
expect "ona-tariff -C$tmp/damaged list tariffs " "NJ NY"
expect "ona-tariff -C $tmp/damaged list tariffs n" "NJ NY"
expect "ona-tariff -C $tmp/damaged list tariffs NJ " ""
expect "ona-tariff -C $tmp/damaged report service-in-state ny " "1010 2020"
expect "ona-tariff -C $tmp/nowhere report state " ""
expect "ona-tariff export " "data"
expect "ona-tariff import da" "data"
expect "ona-tariff import data " ""
expect "ona-tariff export -" "-h --help"
expect "ona-tariff se" "serve"
expect "ona-tariff serve -" "--listen --previous -h --help"
expect "ona-tariff serve --listen " "127.0.0.1:8080 127.0.0.1:0"
expect "ona-tariff serve --listen=127.0.0.1:0 " ""
expect "ona-tariff serve --listen 127.0.0.1:0 -" "--listen --previous -h --help"
expect "ona-tariff serve --previous da" "data"
expect "ona-tariff -C $tmp serve --previous w" "work/"
expect "ona-tariff d" "diff"
expect "ona-tariff diff -" "--format -h --help"
expect "ona-tariff diff --format " "text csv json xlsx"
expect "ona-tariff diff " "data"
expect "ona-tariff -C $tmp diff " "damaged/ work/"
expect "ona-tariff -C $tmp diff w" "work/"
expect "ona-tariff -C $tmp diff $tmp/d" "$tmp/damaged"
expect "ona-tariff -C $tmp diff work " ""

[[ $failures == 0 ]] || { echo "FAIL: $failures completion cases" >&2; exit 1; }
echo "all completion cases pass"
