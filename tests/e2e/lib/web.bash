# Helpers for the end-to-end scripts of the web view: start `ona-tariff serve` on a free
# port of the loopback address, fetch its pages with curl, stop it with a signal.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/lib/web.bash"
#   e2e_init "$@"
#   web_start "$dir" server        # $WEB_URL, $WEB_PID, the log in $E2E_TMP/server.log
#   fetch /report/state/NY page    # $STATUS; $E2E_TMP/page.body and page.head
#   web_stop                       # SIGTERM; the server must end with status 0
source "$(dirname "${BASH_SOURCE[0]}")/tmux.bash"

WEB_PID=""
WEB_LOG=""
WEB_URL=""

web_cleanup() {
  if [[ -n $WEB_PID ]] && kill -0 "$WEB_PID" 2>/dev/null; then
    kill -KILL "$WEB_PID" 2>/dev/null || true
    wait "$WEB_PID" 2>/dev/null || true
  fi
}
# web_fail <message...>: the failure, with the end of the server's log.
web_fail() {
  if [[ -n $WEB_LOG && -f $WEB_LOG ]]; then
    echo "server log (last lines):" >&2
    tail -n 15 "$WEB_LOG" >&2
  fi
  e2e_fail "$@"
}

# web_start <data-dir> <name> [serve options...]: starts the server on 127.0.0.1, port 0
# (the system's choice of a free port), and waits for the line that names its address.
web_start() {
  local dir=$1 name=$2
  shift 2
  WEB_LOG=$E2E_TMP/$name.log
  # e2e_init's trap, with the server ended first.
  trap 'web_cleanup; e2e_cleanup' EXIT
  "$E2E_BIN" -C "$dir" serve --listen 127.0.0.1:0 "$@" </dev/null >/dev/null 2>"$WEB_LOG" &
  WEB_PID=$!
  wait_until 10 grep -q '^ona-tariff: serving .* on http://' "$WEB_LOG" ||
    web_fail "the server did not start: $(cat "$WEB_LOG")"
  WEB_URL=$(sed -n 's|^ona-tariff: serving .* on \(http://127\.0\.0\.1:[0-9]*\)/$|\1|p' "$WEB_LOG")
  [[ -n $WEB_URL ]] || web_fail "no address in the server's first line: $(head -n 1 "$WEB_LOG")"
}

# web_stop [signal]: sends SIGTERM (or the signal) and expects status 0 and the closing line.
web_stop() {
  local signal=${1:-TERM} status=0
  kill -s "$signal" "$WEB_PID"
  wait "$WEB_PID" || status=$?
  WEB_PID=""
  [[ $status == 0 ]] || web_fail "the server ended with status $status after SIG$signal"
  [[ $(tail -n 1 "$WEB_LOG") == "ona-tariff: SIG$signal: stopped" ]] ||
    web_fail "the server's last line is '$(tail -n 1 "$WEB_LOG")'"
}

# fetch <target> <name> [curl options...]: the target as sent (no "." or ".." resolved);
# the status in $STATUS, the body and the header lines in $E2E_TMP/<name>.body and .head.
fetch() {
  local target=$1 name=$2
  shift 2
  STATUS=$(curl -sS --path-as-is --max-time 20 -o "$E2E_TMP/$name.body" -D "$E2E_TMP/$name.head" \
    -w '%{http_code}' "$@" "$WEB_URL$target") || web_fail "curl could not fetch $target"
}

# header <name> <header-name>: the header's value in the last fetch of that name.
header() {
  tr -d '\r' <"$E2E_TMP/$1.head" | sed -n "s/^$2: //Ip" | tail -n 1
}

# large_release <dir> <sample-dir> <times>: a large data set in dir, the sample's masters
# and INTRO with its DETAIL.TR holding each state's TREF lines <times> times over.
large_release() {
  mkdir -p "$1"
  cp "$2/MASTER.TR" "$2/MASTER.SVC" "$2/INTRO" "$1/"
  python3 - "$2/DETAIL.TR" "$1/DETAIL.TR" "$3" <<'PYTHON'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")[:-1]
out, refs = [lines[0]], []
for line in lines[1:] + [b"AREA"]:
    if line.startswith(b"AREA"):
        out += refs * int(sys.argv[3])
        refs = []
        out.append(line)
    else:
        refs.append(line)
open(sys.argv[2], "wb").write(b"".join(line + b"\r\n" for line in out[:-1]))
PYTHON
}
