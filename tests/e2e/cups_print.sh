#!/usr/bin/env bash
# End to end through a real spooler: a service report of two sheets printed with the
# default printer command (ONA_PRINTER unset, so "lp -o lpi=7") to a CUPS-PDF queue of a
# cupsd of our own, and the PDF that arrives checked for its pages and their text. One
# tariff name holds a form feed, which must be printed as a character and start no sheet.
#
#   bash cups_print.sh <path-to-ona-tariff> <path-to-sample-dir>
#
# Needs root (or sudo without a password): it installs Debian's cups,
# printer-driver-cups-pdf and poppler-utils when they are missing, runs cupsd, and gives
# the CUPS-PDF backend, which always reads its settings from /etc/cups, a settings file
# for our queue. Exits with 77 (skipped) when that cannot be done here.
#
# The cupsd is private: its own configuration, spool and state in the temporary
# directory, listening on a socket there only, so a system cupsd, its queues and its
# default printer are neither used nor touched. It is stopped when the script ends.
SKIP=77
PACKAGES=(cups printer-driver-cups-pdf poppler-utils)

skip() {
  echo "SKIP: cups_print: $*"
  exit $SKIP
}

if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    exec sudo -n -E bash "${BASH_SOURCE[0]}" "$@"
  fi
  skip "needs root (or sudo without a password) to install CUPS and run cupsd"
fi

PATH=$PATH:/usr/sbin
have_packages() {
  local tool
  for tool in cupsd lpadmin lpinfo lp lpstat pdfinfo pdftotext; do
    command -v "$tool" >/dev/null || return 1
  done
  [[ -x /usr/lib/cups/backend/cups-pdf ]]
}

if ! have_packages; then
  command -v apt-get >/dev/null || skip "${PACKAGES[*]} are missing and there is no apt-get"
  echo "installing ${PACKAGES[*]}"
  apt_log=$(mktemp)
  apt_install() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${PACKAGES[@]}" >"$apt_log" 2>&1
  }
  if ! apt_install && ! { apt-get update -qq >"$apt_log" 2>&1 && apt_install; }; then
    reason=$(tail -n 3 "$apt_log")
    rm -f "$apt_log"
    skip "could not install ${PACKAGES[*]}: $reason"
  fi
  rm -f "$apt_log"
  have_packages || skip "${PACKAGES[*]} installed, but a tool or the cups-pdf backend is missing"
fi

source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

if grep -qs '^/usr/sbin/cupsd (enforce)' /sys/kernel/security/apparmor/profiles; then
  skip "AppArmor confines /usr/sbin/cupsd to the system's own paths; a private cupsd cannot run"
fi

# --- a private cupsd with one CUPS-PDF queue, its default --------------------------------

CUPS=$E2E_TMP/cups
QUEUE=ona-e2e-pdf-$$
PDF_CONF=/etc/cups/cups-pdf-$QUEUE.conf # the backend reads cups-pdf-<uri path>.conf
PDF_OUT=$CUPS/pdf
CUPSD_PID=""

stop_cups() {
  if [[ -n $CUPSD_PID ]]; then
    kill "$CUPSD_PID" 2>/dev/null
    local _
    for _ in {1..50}; do
      kill -0 "$CUPSD_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$CUPSD_PID" 2>/dev/null
    wait "$CUPSD_PID" 2>/dev/null
    CUPSD_PID=""
  fi
  rm -f "$PDF_CONF"
}
trap 'stop_cups; e2e_cleanup' EXIT

# What cupsd and the backend wrote to their logs.
daemon_logs() {
  local log
  for log in "$CUPS"/log/*; do
    [[ -s $log ]] && { echo "== $(basename "$log")"; tail -n 15 "$log"; }
  done
}

# The logs and the jobs left, for a failure message.
cups_logs() {
  echo
  daemon_logs
  echo "== lpstat -o"
  lpstat -o 2>&1
}

# The filters run as user lp, which must be able to reach the spool.
chmod 711 "$E2E_TMP"
mkdir -p "$CUPS"/{etc/ppd,etc/ssl,spool/tmp,cache,state,log,home} "$PDF_OUT"
chmod 755 "$CUPS"
cat >"$CUPS/etc/cupsd.conf" <<EOF
LogLevel warn
Listen $CUPS/cups.sock
Browsing No
WebInterface No
DefaultAuthType Basic
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$CUPS/etc/cups-files.conf" <<EOF
ServerRoot $CUPS/etc
RequestRoot $CUPS/spool
TempDir $CUPS/spool/tmp
CacheDir $CUPS/cache
StateDir $CUPS/state
AccessLog $CUPS/log/access_log
ErrorLog $CUPS/log/error_log
PageLog $CUPS/log/page_log
SystemGroup root
PeerCred on
EOF
[[ -e $PDF_CONF ]] && e2e_fail "$PDF_CONF is there already; is another run going on?"
cat >"$PDF_CONF" <<EOF
Out $PDF_OUT
AnonDirName $PDF_OUT
Spool $CUPS/cups-pdf-spool
Log $CUPS/log
LogType 3
Grp lpadmin
EOF

# Every CUPS client of this script, the program's lp included, talks to our cupsd only,
# and no lpoptions file or variable chooses another queue over its default.
export CUPS_SERVER=$CUPS/cups.sock CUPS_SERVERROOT=$CUPS/etc HOME=$CUPS/home
unset ONA_PRINTER PRINTER LPDEST

cupsd -f -c "$CUPS/etc/cupsd.conf" -s "$CUPS/etc/cups-files.conf" >"$CUPS/log/cupsd.out" 2>&1 &
CUPSD_PID=$!
_cupsd_answers() {
  kill -0 "$CUPSD_PID" 2>/dev/null || return 0 # ended: stop waiting
  lpstat -r 2>/dev/null | grep -q "is running"
}
wait_until 15 _cupsd_answers
if ! kill -0 "$CUPSD_PID" 2>/dev/null || ! lpstat -r 2>/dev/null | grep -q "is running"; then
  reason=$(daemon_logs | tail -n 8)
  skip "cupsd could not run here:${reason:+$'\n'}${reason:-" it wrote nothing"}"
fi

ppd=$(lpinfo -m 2>/dev/null | awk '$1 ~ /cups-pdf\/CUPS-PDF_noopt\.ppd$/ { print $1; exit }')
[[ -n $ppd ]] || ppd=$(lpinfo -m 2>/dev/null | awk '$1 ~ /CUPS-PDF.*\.ppd$/ { print $1; exit }')
[[ -n $ppd ]] || e2e_fail "lpinfo -m lists no CUPS-PDF driver: $(cups_logs)"
# The sheet of a real printer: Letter with half-inch margins at top and bottom, so the
# text filter puts 60 lines on it at 6 lines per inch and 70 at 7; the report's first
# sheet of 61 lines fits only if the job asks for 7 (CUPS-PDF alone has no margins).
# pdftocairo makes the PostScript for the backend: with the other renderers the fonts in
# the PDF have no text that pdftotext can read back.
lpadmin -p "$QUEUE" -E -v "cups-pdf:/$QUEUE" -m "$ppd" -o PageSize=Letter \
  -o page-top-default=36 -o page-bottom-default=36 \
  -o pdftops-renderer-default=pdftocairo 2>"$CUPS/log/lpadmin.err" ||
  e2e_fail "lpadmin could not add the queue: $(cat "$CUPS/log/lpadmin.err")"
lpadmin -d "$QUEUE" || e2e_fail "lpadmin could not make $QUEUE the default"
[[ $(lpstat -d) == *": $QUEUE" ]] || e2e_fail "the default queue is not $QUEUE: $(lpstat -d)"
echo "cupsd $CUPSD_PID runs, queue $QUEUE ($ppd) is the default"

# --- a data set with one service of 56 references in one state ---------------------------

# Reference n (1 to 56) is tariff code n of Texas.
tariff_name() { printf 'Test Tariff %03d Access Service Sec. %d' "$1" "$1"; }
# Tariff 20's name holds a form feed, which is printed as its character: it must not
# start a sheet in the middle of page 1.
FORM_FEED_TARIFF=20
master_tariff_name() {
  if (($1 == FORM_FEED_TARIFF)); then
    printf 'Test Tariff %03d Access\fService Sec. %d' "$1" "$1"
  else
    tariff_name "$1"
  fi
}

dir=$E2E_TMP/data
mkdir -p "$dir"
for n in {1..56}; do printf 'TX:%03d %s\r\n' "$n" "$(master_tariff_name "$n")"; done >"$dir/MASTER.TR"
printf '%s:%-24s %s %s %s\r\n' 9001 "Print Test Generic" BSA N "Print Test Product" \
  >"$dir/MASTER.SVC"
{
  printf 'COMP %-19s %-19s    %-9s %-9s\r\n' "Print Holdings" "Print Telephone" "REV 01" "12/01/99"
  printf 'AREA %s %-19s\r\n' TX Texas
  for first in $(seq 1 4 53); do
    printf 'TREF 9001 %03d %03d %03d %03d\r\n' "$first" $((first + 1)) $((first + 2)) $((first + 3))
  done
} >"$dir/DETAIL.TR"

# --- the report, printed from the program --------------------------------------------------

e2e_case "service report of 56 lines printed through lp to a CUPS-PDF queue"
status=$E2E_TMP/print.status
tmux_start 80 25 "$dir" "env -u ONA_PRINTER $(e2e_program_command "$status")"
wait_for_line "         ║   CHOICE:  (select item #)                              ║"
send_keys 2
wait_for_row 6 "                     SELECT 4-DIGIT ONA SERVICE CODE:"
send_text 9001
send_keys Enter
wait_for_text "OUTPUT OPTION MENU:"
send_keys 2
# The printer notice alone above the end prompt: lp took the job without complaint.
screen=$E2E_TMP/printed.txt
for row in {1..25}; do
  case $row in
    10) echo "                        Output Is Sent to Printer" ;;
    23) echo "      -press Q to quit program, any other key to return to the main menu-" ;;
    *) echo ;;
  esac
done >"$screen"
wait_for_screen "$screen" 20
e2e_pass "the printer notice and the end prompt shown, no printing error"
send_keys x
wait_for_text "CHOICE:  (select item #)"
send_keys 6
expect_exit "$status" 0 5

# The PDF is complete once it is there and the queue has no job left.
_pdf_done() {
  compgen -G "$PDF_OUT/*.pdf" >/dev/null && [[ -z $(lpstat -o 2>/dev/null) ]]
}
wait_until 60 _pdf_done || e2e_fail "no PDF arrived in 60 s: $(cups_logs)"
pdfs=("$PDF_OUT"/*.pdf)
[[ ${#pdfs[@]} -eq 1 ]] || e2e_fail "${#pdfs[@]} PDFs arrived, wanted 1: ${pdfs[*]}"
pdf=${pdfs[0]}
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
[[ $pages == 2 ]] || e2e_fail "the PDF has ${pages:-no} pages, wanted 2: $(pdfinfo "$pdf")"
e2e_pass "one PDF of 2 pages: no empty sheet after the closing form feed, no sheet started by the form feed in a tariff name"

# page_text <n>: the text of page n, one line a row, runs of blanks made one, the ends
# trimmed, empty rows left out.
page_text() {
  pdftotext -layout -f "$1" -l "$1" "$pdf" - |
    tr -d '\f' | sed -e 's/[[:space:]]\{1,\}/ /g' -e 's/^ //' -e 's/ $//' | grep -v '^$'
}
page_text 1 >"$E2E_TMP/page1.txt"
page_text 2 >"$E2E_TMP/page2.txt"

# expect_on_page <n> <line...>: each line is a whole row of page n.
expect_on_page() {
  local page=$1 line
  shift
  for line in "$@"; do
    grep -qxF -- "$line" "$E2E_TMP/page$page.txt" || {
      echo "page $page reads:" >&2
      cat "$E2E_TMP/page$page.txt" >&2
      e2e_fail "page $page has no row '$line'"
    }
  done
}

# expect_not_on_page <n> <text>: the text is nowhere on page n.
expect_not_on_page() {
  if grep -qF -- "$2" "$E2E_TMP/page$1.txt"; then
    cat "$E2E_TMP/page$1.txt" >&2
    e2e_fail "page $1 holds '$2'"
  fi
}

expect_on_page 1 \
  "REPORT ON PRODUCT: Print Test Product (BSA)" \
  "[ Generic Name: Print Test Generic ]" \
  "Holding Company Name: Print Holdings" \
  "Company Name: Print Telephone Status Date: 12/01/99" \
  "State Tariff Name and Section Number" \
  "TX $(tariff_name 1)" \
  "TX $(tariff_name $((FORM_FEED_TARIFF + 1)))" \
  "TX $(tariff_name 51)"
expect_not_on_page 1 "$(tariff_name 52)"
expect_not_on_page 1 "(continued)"
e2e_pass "page 1: the header and reference lines 1 to 51"

expect_on_page 2 \
  "REPORT ON: Texas (continued)" \
  "Product Name Tariff Name and Section Number" \
  "TX $(tariff_name 52)" \
  "TX $(tariff_name 56)"
expect_not_on_page 2 "REPORT ON PRODUCT:"
expect_not_on_page 2 "$(tariff_name 51)"
e2e_pass "page 2: the continuation header and reference lines 52 to 56"

echo "PASS: cups_print"
