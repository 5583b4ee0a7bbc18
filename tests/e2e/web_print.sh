#!/usr/bin/env bash
# End to end on paper: Debian's chromium, headless, prints reports of `ona-tariff serve`
# on the sample data to PDF (--print-to-pdf, US letter), and poppler's pdfinfo, pdftoppm
# and pdftotext read the pages back. Each report prints on the fewest pages its rows
# need: every page but the last is filled at least half way down (the first too, under
# the report's heading), and every page after the first begins with the table's head.
# The PDFs are left in the test's output directory (E2E_OUTPUT, else
# test-output/web_print beside the program).
#
#   bash web_print.sh <path-to-ona-tariff> <path-to-sample-dir>
# Exits 77 (skipped) when chromium or poppler-utils is not installed (scripts/install-deps
# installs both).
source "$(dirname "${BASH_SOURCE[0]}")/lib/web.bash"
e2e_init "$@"
source "$(dirname "${BASH_SOURCE[0]}")/lib/chromium.bash"
DOM=$(dirname "${BASH_SOURCE[0]}")/lib/web_dom.py
chromium_find || exit 77
for tool in pdfinfo pdftoppm pdftotext; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps installs poppler-utils)"
    exit 77
  fi
done
out=${E2E_OUTPUT:-$(dirname "$E2E_BIN")/test-output}/web_print
mkdir -p "$out"

data=$(e2e_sample_copy data)
web_start "$data" server

# printed <path> <name> <least pages>: prints the page to $out/<name>.pdf and checks its
# pages; their count on standard output.
printed() {
  local path=$1 name=$2 least=$3 pdf=$out/$2.pdf pages page=0 share head
  rm -f "$pdf" "$E2E_TMP/$name"-*.pgm
  chromium_run "$path" --no-pdf-header-footer "--print-to-pdf=$pdf" "$WEB_URL$path" >/dev/null
  [[ -s $pdf ]] || web_fail "no PDF of $path"
  pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
  ((pages >= least)) || web_fail "$path printed on $pages pages, fewer than its rows fill"
  pdftoppm -r 20 -gray "$pdf" "$E2E_TMP/$name"
  while read -r share; do
    page=$((page + 1))
    if ((page < pages)); then
      awk -v s="$share" 'BEGIN { exit !(s >= 0.5) }' ||
        web_fail "page $page of $pages of $path is filled $share of the way down"
    fi
    if ((page > 1)); then
      head=$(pdftotext -f "$page" -l "$page" -layout "$pdf" - | grep -m 1 .)
      [[ $head =~ ^\ *Service\ +Product\ name\ +Generic\ name\ +Slot\ +Tariff\ +Tariff\ name ]] ||
        web_fail "page $page of $path begins with '$head', not the table's head"
    fi
  # pdftoppm pads the page numbers to one width, so the names sort in page order.
  done < <(python3 "$DOM" fill "$E2E_TMP/$name"-*.pgm)
  ((page == pages)) || web_fail "$path: $page pages read of $pages"
  printf '%s\n' "$pages"
}

e2e_case "New York's report: its rows on the first page under the heading, on to the last"
pages=$(printed /report/state/NY state_ny 2) || exit 1
e2e_pass "$pages pages, each but the last at least half full, the table's head on each"

e2e_case "a service in every state, and the whole all-states report"
service=$(printed /report/service/1010 service_1010 2) || exit 1
all=$(printed /report/all/whole all_states 10) || exit 1
e2e_pass "service 1010 on $service pages, all states on $all, each but the last at least half full"
web_stop
