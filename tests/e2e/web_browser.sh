#!/usr/bin/env bash
# End to end in a real browser: Debian's chromium, headless, loads the first page of
# `ona-tariff serve` on the sample data and follows its links, as a person would, to a
# service report, and through the list of states to a state report and from there to a
# service in that state; the table cells of each report equal the rows of
# `report --format csv` for the same choice. A screenshot of the state report is written
# to the test's output directory (E2E_OUTPUT, else test-output/web_browser beside the
# program) and checked not to be blank, and to show the stylesheet's colours (which the
# page's Content-Security-Policy allows). On data whose codes are in small letters or hold
# "/" and ".", the links of the states and of a state report lead, in the browser too, to
# the report of the code they show.
#
#   bash web_browser.sh <path-to-ona-tariff> <path-to-sample-dir>
# Exits 77 (skipped) when no chromium is installed (scripts/install-deps installs it).
source "$(dirname "${BASH_SOURCE[0]}")/lib/web.bash"
e2e_init "$@"
source "$(dirname "${BASH_SOURCE[0]}")/lib/chromium.bash"
DOM=$(dirname "${BASH_SOURCE[0]}")/lib/web_dom.py
chromium_find || exit 77
out=${E2E_OUTPUT:-$(dirname "$E2E_BIN")/test-output}/web_browser
mkdir -p "$out"

# load <path> <name>: the page's DOM as chromium built it, in $E2E_TMP/<name>.html.
load() {
  chromium_run "$1" --dump-dom "$WEB_URL$1" >"$E2E_TMP/$2.html"
  [[ -s $E2E_TMP/$2.html ]] || web_fail "chromium gave no DOM for $1"
}

# follow <name> <link text>: the href of the page's link, checked to stay on the server.
follow() {
  local href
  href=$(python3 "$DOM" link "$E2E_TMP/$1.html" "$2") || web_fail "$1 has no link '$2'"
  [[ $href == /* ]] || web_fail "the link '$2' leads off the server: $href"
  printf '%s\n' "$href"
}

# same_rows <name> <report operands...>: the page's table against the command line's CSV.
same_rows() {
  local name=$1 count
  shift
  "$E2E_BIN" -C "$data" report "$@" --format csv >"$E2E_TMP/$name.csv" ||
    web_fail "report $* --format csv failed"
  count=$(python3 "$DOM" rows "$E2E_TMP/$name.html" "$E2E_TMP/$name.csv" 2>&1) ||
    web_fail "the table of $name differs from report $* --format csv: $count"
  ((count > 0)) || web_fail "the table of $name has no rows"
  printf '%s\n' "$count"
}

data=$(e2e_sample_copy data)
web_start "$data" server

e2e_case "the first page, and on to the report of service 1010"
load / home
grep -qF 'Meridian Holdings' "$E2E_TMP/home.html" || web_fail "the first page has no company"
services=$(follow home "Tariff references for one service") || exit 1
load "$services" services
report=$(follow services 1010) || exit 1
[[ $report == /report/service/1010 ]] || web_fail "1010 leads to $report"
load "$report" service
rows=$(same_rows service service 1010) || exit 1
e2e_pass "/ -> $services -> $report: $rows rows, each that of the CSV"

e2e_case "on through the states to New York's report, and to a service in it"
states=$(follow home "Tariff references for every service in one state") || exit 1
load "$states" states
report=$(follow states NY) || exit 1
load "$report" state
rows=$(same_rows state state NY) || exit 1
inner=$(follow state 2010) || exit 1
[[ $inner == /report/service-in-state/NY/2010 ]] || web_fail "2010 leads to $inner"
load "$inner" inner
inner_rows=$(same_rows inner service-in-state NY 2010) || exit 1
e2e_pass "/ -> $states -> $report: $rows rows; -> $inner: $inner_rows rows"

e2e_case "a screenshot of the state report"
shot=$out/state_ny.png
rm -f "$shot"
chromium_run screenshot --window-size=1200,1400 --hide-scrollbars "--screenshot=$shot" \
  "$WEB_URL$report" >/dev/null
[[ -s $shot ]] || web_fail "no screenshot at $shot"
read -r size share styled < <(python3 "$DOM" png "$shot") || web_fail "$shot is not a PNG"
awk -v s="$share" 'BEGIN { exit !(s > 0.02 && s < 0.9) }' ||
  web_fail "the screenshot is blank or filled: $share of its pixels are not white"
[[ $styled == styled ]] || web_fail "the screenshot does not show the stylesheet's colours"
e2e_pass "$shot: $size, $share of it not white, styled"
web_stop

e2e_case "codes in small letters or holding / and . reach their own reports"
odd=$(e2e_sample_copy odd)
printf '%s\r\n' 'NY:001 Capitals One' 'ny:001 Small One' 'N/:001 Slash One' '..:001 Dots One' \
  >"$odd/MASTER.TR"
printf '%s\r\n' '1010:Circuit Sw Line BSA      BSA N ShoreLine Basic Access' \
  'ab/.:Small Slash Dot          BSA N Odd Access' >"$odd/MASTER.SVC"
printf '%s\r\n' 'COMP Meridian Holdings   Lakeshore Bell         REV 04.2  09/30/91' \
  'AREA NY New York' 'TREF 1010 001' 'AREA ny Small' 'TREF ab/. 001' 'AREA N/ Slash' \
  'TREF 1010 001' 'AREA .. Dots' 'TREF ab/. 001' >"$odd/DETAIL.TR"
web_start "$odd" odd
load /states odd_states
for code in ny N/ ..; do
  href=$(follow odd_states "$code") || exit 1
  load "$href" odd_state
  grep -qF "<h1>Every service in $code <span" "$E2E_TMP/odd_state.html" ||
    web_fail "the link of $code ($href) leads to $(grep -o '<h1>[^<]*' "$E2E_TMP/odd_state.html")"
  reached+="$code -> $href; "
done
href=$(follow odd_state ab/.) || exit 1
load "$href" odd_inner
grep -qF '<h1>Service ab/. in .. <span' "$E2E_TMP/odd_inner.html" ||
  web_fail "the link of ab/. ($href) leads to $(grep -o '<h1>[^<]*' "$E2E_TMP/odd_inner.html")"
e2e_pass "${reached}ab/. -> $href"
web_stop
