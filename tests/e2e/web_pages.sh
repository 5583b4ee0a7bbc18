#!/usr/bin/env bash
# End to end: `ona-tariff serve` run for real on a free port of the loopback address and
# asked with curl: every page's status and type and the headers every response carries;
# the .txt, .csv and .json forms of the four reports byte for byte what the command line
# writes, on the sample and on a damaged data set; hostile input (markup in the data, dot
# segments, NUL, a 10,000-character target, POST, a client that sends a byte a second,
# more connections than the limit), each with its answer while others are served; the
# data files changed under the running server; the log, and the end on SIGTERM and SIGINT;
# a large generated data set (400,150 TREF lines), whose reports are sent as they are
# made: chunked, the command line's bytes, the server's memory bounded for a slow client,
# the pass ended when its client goes away or the server stops.
#
#   bash web_pages.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/web.bash"
e2e_init "$@"
command -v curl >/dev/null || e2e_fail "curl is not installed (scripts/install-deps installs it)"

data=$(e2e_sample_copy data)

# A damaged data set: references before any state, to a tariff and a service the masters
# lack, an empty first slot, a line of no kind, a state listed twice and one on the last
# line; a tariff name with a comma, quotes and a code page 437 letter, and markup.
damaged=$E2E_TMP/damaged
mkdir -p "$damaged"
printf '%s\r\n' 'NY:001 NY Tariff One Sec. 1' 'NY:002 <script>alert("x")</script> & Co' \
  'PA:001 PA Tariff One Sec. 1' $'PA:003 PA Tariff, "Three" Caf\x82 Sec. 3' \
  'CT:001 CT Tariff One Sec. 1' >"$damaged/MASTER.TR"
printf '%s\r\n' '1010:Circuit Sw Line BSA      BSA N ShoreLine Basic' \
  '2020:Call Forwarding BSE      BSE R Shore<Forward> "&"' >"$damaged/MASTER.SVC"
detail_lines=('COMP Meridian Holdings   Lakeshore Bell         REV 04.2  09/30/91'
  'TREF 1010 001 002' 'AREA NY New York' 'TREF 1010 001 7X7 002' 'TREF 9999 002'
  'TREF 2020 000 001' 'AREA PA Pennsylvania' 'TREF 1010 003 001' 'junk line' 'TREF 2020 001'
  'AREA NY New York Again' 'TREF 2020 002' 'AREA CT Connecticut')
printf '%s\r\n' "${detail_lines[@]}" >"$damaged/DETAIL.TR"

# command_line <name> <args...>: the command line, its output in $E2E_TMP/<name>.out.
command_line() {
  local name=$1
  shift
  "$E2E_BIN" "$@" </dev/null >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" ||
    web_fail "ona-tariff $* ended with status $?: $(cat "$E2E_TMP/$name.err")"
}

# Every fetch is one line of the log.
FETCHES=0
count_fetch() {
  fetch "$@"
  FETCHES=$((FETCHES + 1))
}

# expect_log: one line in the common log format for every request, and nothing else but
# the server's first and last lines.
expect_log() {
  # A head that did not come whole, or that the library refused before its method was
  # known, has "-" for its request line, with the target when it came.
  local clf='^127\.0\.0\.[0-9]+ - - \[[0-9]{2}/[A-Z][a-z]{2}/[0-9]{4}:[0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}\] "([A-Z]+ /[^ ]* HTTP/1\.1|-|- /[^ ]* -)" [0-9]{3} ([0-9]+|-)$'
  local lines
  lines=$(grep -cE "$clf" "$WEB_LOG") || true
  [[ $lines == "$1" ]] || web_fail "the log has $lines request lines, wanted $1"
  [[ $(grep -cvE "$clf|^ona-tariff: (serving |SIG)" "$WEB_LOG") == 0 ]] ||
    web_fail "the log has other lines: $(grep -vE "$clf|^ona-tariff: (serving |SIG)" "$WEB_LOG")"
}

# byte_for_byte <dir> <kind and operands...>: the page's three other forms are what the
# command line writes for the same report.
byte_for_byte() {
  local dir=$1 path=$2
  shift 2
  local suffix
  for suffix in .txt .csv .json; do
    case $suffix in
      .txt) command_line wanted -C "$dir" report "$@" --utf8 ;;
      .csv) command_line wanted -C "$dir" report "$@" --format csv ;;
      .json) command_line wanted -C "$dir" report "$@" --format json ;;
    esac
    count_fetch "$path$suffix" form
    [[ $STATUS == 200 ]] || web_fail "$path$suffix: status $STATUS"
    expect_bytes "$E2E_TMP/form.body" "$E2E_TMP/wanted.out" "$path$suffix"
  done
}

# each_byte_for_byte <dir>: byte_for_byte for every line of standard input, a path and
# the report's operands.
each_byte_for_byte() {
  local path args
  while read -r path args; do
    # shellcheck disable=SC2086 # the operands are words
    byte_for_byte "$1" "$path" $args
  done
}

web_start "$data" sample

e2e_case "every page: status, type, length and the safety headers"
while read -r wanted type target; do
  count_fetch "$target" page
  type=${type//_/ }
  [[ $STATUS == "$wanted" ]] || web_fail "$target: status $STATUS, wanted $wanted"
  [[ $(header page Content-Type) == "$type" ]] ||
    web_fail "$target: Content-Type '$(header page Content-Type)', wanted '$type'"
  [[ $(header page Content-Security-Policy) == "default-src 'self'" ]] ||
    web_fail "$target: no Content-Security-Policy: default-src 'self'"
  [[ $(header page X-Content-Type-Options) == nosniff ]] ||
    web_fail "$target: no X-Content-Type-Options: nosniff"
  [[ $(stat -c %s "$E2E_TMP/page.body") == "$(header page Content-Length)" ]] ||
    web_fail "$target: the body is not as long as Content-Length says"
done <<'EOF'
200 text/html;_charset=utf-8 /
200 text/html;_charset=utf-8 /services
200 text/html;_charset=utf-8 /services?q=call+forward
200 text/html;_charset=utf-8 /states
200 text/html;_charset=utf-8 /intro
200 text/css;_charset=utf-8 /style.css
200 text/html;_charset=utf-8 /report/service/1010
200 text/html;_charset=utf-8 /report/state/NY
200 text/html;_charset=utf-8 /report/service-in-state/NY/1010
200 text/html;_charset=utf-8 /report/all
200 text/plain;_charset=utf-8 /report/all.txt
200 text/csv;_charset=utf-8 /report/state/ny.csv
200 application/json /report/service/1010.json
404 text/html;_charset=utf-8 /report/service/9999
404 text/plain;_charset=utf-8 /report/state/ZZ.csv
404 text/html;_charset=utf-8 /MASTER.TR
404 text/html;_charset=utf-8 /nothing/here
400 text/html;_charset=utf-8 /report/service
400 text/html;_charset=utf-8 /report/state/NY/1010
EOF
count_fetch /report/service/9999 page
grep -qF '<p class="error">service 9999 is not in MASTER.SVC</p>' \
  "$E2E_TMP/page.body" || web_fail "the 404 page does not give the program's message"
e2e_pass "$FETCHES requests, each with its status, type, length and safety headers"

e2e_case "HEAD: the headers of GET without the body"
count_fetch /report/state/NY get
# What comes back on the socket, to the end: the head alone.
python3 - "${WEB_URL##*:}" >"$E2E_TMP/head.out" <<'EOF' || web_fail "HEAD failed"
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(b"HEAD /report/state/NY HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")
got = b""
while chunk := s.recv(65536):
    got += chunk
head, _, body = got.partition(b"\r\n\r\n")
lines = head.decode().split("\r\n")
length = [l.split(": ", 1)[1] for l in lines if l.lower().startswith("content-length: ")]
print(lines[0], length[0] if length else "none", len(body))
EOF
FETCHES=$((FETCHES + 1))
[[ $(cat "$E2E_TMP/head.out") == "HTTP/1.1 200 OK $(header get Content-Length) 0" ]] ||
  web_fail "HEAD gave '$(cat "$E2E_TMP/head.out")', wanted 200, GET's length, no body"
e2e_pass "Content-Length $(header get Content-Length), no body"

e2e_case "keep-alive: one connection for several requests"
connects=$(curl -sS -o /dev/null -o /dev/null -o /dev/null -w '%{num_connects} ' \
  "$WEB_URL/" "$WEB_URL/states" "$WEB_URL/report/service/1010")
FETCHES=$((FETCHES + 3))
[[ $connects == "1 0 0 " ]] || web_fail "three requests took connections '$connects', wanted '1 0 0 '"
e2e_pass "three requests on one connection"

e2e_case ".txt, .csv and .json on the sample: the command line's output byte for byte"
each_byte_for_byte "$data" <<'EOF'
/report/service/1010 service 1010
/report/service/2170 service 2170
/report/state/NY state NY
/report/state/pa state pa
/report/service-in-state/NY/1010 service-in-state NY 1010
/report/all all
EOF
e2e_pass "six reports in three forms"

e2e_case "hostile targets and methods: each its status"
while read -r wanted method target; do
  [[ $target == LONG ]] && target=/report/service/$(head -c 10000 /dev/zero | tr '\0' 1)
  count_fetch "$target" hostile -X "$method"
  [[ $STATUS == "$wanted" ]] || web_fail "$method ${target:0:60}: status $STATUS, wanted $wanted"
done <<'EOF'
400 GET /report/state/../../MASTER.TR
400 GET /report/state/%2e%2e/MASTER.TR
400 GET /report/state/%2E%2E
400 GET /./states
400 GET /report/service/10%0010
400 GET /report/state/N%00
400 GET /report/state/NY%2F..
400 GET /report/state/%ff
414 GET LONG
405 POST /
405 PUT /report/all
405 DELETE /states
EOF
# Header fields past the bound of a request: the library's own 431, logged as any answer.
count_fetch /states big -H "X-Big: $(head -c 40000 /dev/zero | tr '\0' b)"
[[ $STATUS == 431 ]] || web_fail "40,000 bytes of header fields: status $STATUS, wanted 431"
count_fetch / post -X POST --data-binary 'q=1&r=2'
[[ $STATUS == 405 && $(header post Allow) == "GET, HEAD" ]] ||
  web_fail "POST with a body: status $STATUS, Allow '$(header post Allow)'"
count_fetch /states after
[[ $STATUS == 200 ]] || web_fail "the server does not answer after the hostile requests"
e2e_pass "dot segments, NUL, an encoded /, bad UTF-8: 400; 10,000 characters: 414; 40 KB of header fields: 431; POST, PUT, DELETE: 405"

e2e_case "a client that sends a byte a second: 408 after 10 s, others served meanwhile"
python3 - "${WEB_URL##*:}" >"$E2E_TMP/slow.out" 2>&1 <<'EOF' &
import socket, sys, time
start = time.monotonic()
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.settimeout(0.02)
got = b""
for byte in b"GET /states HTTP/1.1\r\nHost: localhost\r\nX-Slow: " + b"." * 40 + b"\r\n\r\n":
    try:
        s.send(bytes([byte]))
    except OSError:
        break
    try:
        chunk = s.recv(4096)
        if not chunk:
            break
        got += chunk
    except socket.timeout:
        pass
    if got:
        break
    time.sleep(1)
try:
    s.settimeout(2)
    while chunk := s.recv(4096):
        got += chunk
except OSError:
    pass
status = got.split(b"\r\n")[0].decode() if got else "nothing"
print(f"{time.monotonic() - start:.1f} {status}")
EOF
slow=$!
sleep 1
for i in $(seq 1 20); do
  begin=$(now_ms)
  count_fetch /report/state/NY meanwhile
  took=$(($(now_ms) - begin))
  [[ $STATUS == 200 ]] || web_fail "request $i during the slow client: status $STATUS"
  ((took < 1000 * E2E_TIME_SCALE)) || web_fail "request $i during the slow client took $took ms"
  sleep 0.3
done
wait "$slow" || web_fail "the slow client failed: $(cat "$E2E_TMP/slow.out")"
FETCHES=$((FETCHES + 1))
read -r seconds line <"$E2E_TMP/slow.out"
[[ $line == "HTTP/1.1 408 Request Timeout" ]] || web_fail "the slow client got: $(cat "$E2E_TMP/slow.out")"
awk -v s="$seconds" -v k="$E2E_TIME_SCALE" 'BEGIN { exit !(s >= 9.5 && s <= 11 + 2 * k) }' ||
  web_fail "the slow client was closed after $seconds s, not 10"
e2e_pass "408 after $seconds s; 20 requests answered meanwhile"

e2e_case "more connections than the limits: of one address refused, of all the next waits"
# Loopback takes any source address of 127/8: 32 connections (the limit of one address)
# from each of 127.0.0.2 to 127.0.0.9 make the 256 of the limit of all.
python3 - "${WEB_URL##*:}" >"$E2E_TMP/limit.out" 2>&1 <<'EOF' || web_fail "$(cat "$E2E_TMP/limit.out")"
import socket, sys, time
port = int(sys.argv[1])
def connect(source):
    s = socket.socket()
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s
def ask(s, wait):
    s.settimeout(wait)
    try:
        s.sendall(b"GET /states HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")
        return s.recv(4096)
    except socket.timeout:
        return None
    except (ConnectionResetError, BrokenPipeError):
        return b""
held = [connect("127.0.0.2") for _ in range(32)]
time.sleep(0.5)
got = ask(connect("127.0.0.2"), 2)
if got != b"":
    sys.exit(f"connection 33 of one address was not refused: {got!r:.60}")
other = ask(connect("127.0.0.3"), 5)
if not other or not other.startswith(b"HTTP/1.1 200 OK"):
    sys.exit(f"another address was not answered while one held its 32: {other!r:.60}")
held += [connect(f"127.0.0.{n}") for n in range(3, 10) for _ in range(32)]
time.sleep(1)
extra = connect("127.0.0.10")
early = ask(extra, 2)
if early is not None:
    sys.exit(f"connection 257 was answered while 256 were open: {early!r:.60}")
for s in held:
    s.close()
extra.settimeout(5)
answer = extra.recv(4096)
if not answer.startswith(b"HTTP/1.1 200 OK"):
    sys.exit(f"connection 257 got {answer[:40]!r} once the others had closed")
print("waited")
EOF
FETCHES=$((FETCHES + 2))
count_fetch /states after
[[ $STATUS == 200 ]] || web_fail "the server does not answer once the connections are closed"
e2e_pass "the 33rd connection of one address refused, another address served; 256 held, the 257th not answered until they close, then answered"

e2e_case "the log and SIGTERM"
web_stop TERM
expect_log "$FETCHES"
e2e_pass "$FETCHES lines in the common log format; status 0 after SIGTERM"

web_start "$damaged" damaged
FETCHES=0

e2e_case ".txt, .csv and .json on the damaged data set: the command line's output byte for byte"
each_byte_for_byte "$damaged" <<'EOF'
/report/service/1010 service 1010
/report/service/2020 service 2020
/report/state/ny state ny
/report/state/PA state PA
/report/service-in-state/NY/1010 service-in-state NY 1010
/report/service-in-state/CT/2020 service-in-state CT 2020
/report/all all
EOF
e2e_pass "seven reports in three forms"

e2e_case "markup, quotes and ampersands in the data are text"
for target in /report/state/NY /report/all/whole /report/service/2020 /services; do
  count_fetch "$target" markup
  [[ $STATUS == 200 ]] || web_fail "$target: status $STATUS"
  ! grep -qi '<script' "$E2E_TMP/markup.body" || web_fail "$target holds a script element"
  if [[ $target != /services ]]; then
    grep -qF '&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; Co' "$E2E_TMP/markup.body" ||
      web_fail "$target does not show the tariff name as text"
  fi
  if [[ $target != /report/state/NY ]]; then
    grep -qF 'Shore&lt;Forward&gt; &quot;&amp;&quot;' "$E2E_TMP/markup.body" ||
      web_fail "$target does not show the product name as text"
  fi
done
e2e_pass "a tariff name with <script>, \" and &, a product with <, > and &, escaped on every page"

e2e_case "data changed under the running server"
# served_within <text>: the home page holds the text within 10 s (a change is read once
# the files have stood for 2 s).
home_holds() {
  count_fetch / home
  grep -qF "$1" "$E2E_TMP/home.body"
}
served_within() { wait_until 10 home_holds "$1" || web_fail "'$1' not served within 10 s"; }
byte_for_byte "$damaged" /report/state/PA state PA
cp "$E2E_TMP/form.body" "$E2E_TMP/before.json"
printf '%s\r\n' 'COMP Meridian Holdings   Lakeshore Bell         REV 04.3  10/31/91' \
  'AREA PA Pennsylvania' 'TREF 2020 001' 'TREF 1010 001 003' >"$damaged/DETAIL.TR.new"
mv "$damaged/DETAIL.TR.new" "$damaged/DETAIL.TR"
served_within '<dd>10/31/91</dd>'
byte_for_byte "$damaged" /report/state/PA state PA
cp "$E2E_TMP/form.body" "$E2E_TMP/released.json"
cmp -s "$E2E_TMP/before.json" "$E2E_TMP/released.json" && web_fail "the new DETAIL.TR was not served"
count_fetch / home
grep -qF '<dd>10/31/91</dd>' "$E2E_TMP/home.body" || web_fail "the new status date is not shown"
printf '%s\r\n' 'AREA PA Pennsylvania' 'TREF 2020 001' >"$damaged/DETAIL.TR"
notice='<p class="notice" role="alert">Serving the release of 10/31/91; the new DETAIL.TR cannot be used at line 1, column 1: line 1 begins with &quot;AREA&quot;, not &quot;COMP&quot;.</p>'
served_within "$notice"
for target in / /states /report/state/PA /report/all /nothing; do
  count_fetch "$target" stale
  grep -qF "$notice" "$E2E_TMP/stale.body" || web_fail "$target does not show the notice"
done
count_fetch /report/state/PA.json stale
expect_bytes "$E2E_TMP/stale.body" "$E2E_TMP/released.json" "the last good data after the damage"
printf '%s\r\n' 'COMP Meridian Holdings   Lakeshore Bell         REV 04.4  11/30/91' \
  'AREA PA Pennsylvania' 'TREF 2020 001' >"$damaged/DETAIL.TR"
served_within '<dd>11/30/91</dd>'
byte_for_byte "$damaged" /report/state/PA state PA
count_fetch / mended
! grep -qF 'class="notice"' "$E2E_TMP/mended.body" || web_fail "the notice stays after the mend"
grep -qF '<dd>11/30/91</dd>' "$E2E_TMP/mended.body" || web_fail "the mended data is not served"
e2e_pass "a new DETAIL.TR served once it has settled; a damaged one leaves the last good data and the notice; mended, the notice goes"

e2e_case "SIGINT"
web_stop INT
expect_log "$FETCHES"
e2e_pass "status 0 after SIGINT"

# A large data set: the sample's DETAIL.TR with each state's TREF lines 2,650 times over,
# 400,150 TREF lines (8.9 MB); its all-states report is 320 MB as JSON.
large=$E2E_TMP/large
large_release "$large" "$data" 2650
web_start "$large" large
FETCHES=0
# status_field <name>: the server's VmRSS or VmHWM (kB), or its Threads.
status_field() { awk -v f="$1:" '$1 == f { print $2 }' "/proc/$WEB_PID/status"; }
threads_back() { [[ $(status_field Threads) == "$threads" ]]; }
# The memory bound is not checked under AddressSanitizer, whose quarantine of freed
# blocks grows whatever the program keeps.
check_memory() { [[ -z ${ASAN_OPTIONS:-} ]]; }
count_fetch /states warm
rss=$(status_field VmRSS)
hwm=$(status_field VmHWM)
threads=$(status_field Threads)

e2e_case "a large report read slowly: sent as it is made, chunked, the server's memory bounded"
# The first 8 MB of /report/all.json at about 4 MB/s through a small receive buffer, the
# server's resident memory looked at after every read; then the client goes away.
python3 - "${WEB_URL##*:}" "$WEB_PID" >"$E2E_TMP/slow.out" <<'EOF' || web_fail "$(cat "$E2E_TMP/slow.out")"
import socket, sys, time
port, pid = int(sys.argv[1]), sys.argv[2]
def rss():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 32768)
s.connect(("127.0.0.1", port))
s.sendall(b"GET /report/all.json HTTP/1.1\r\nHost: localhost\r\n\r\n")
got = b""
while b"\r\n\r\n" not in got:
    got += s.recv(65536)
head, _, body = got.partition(b"\r\n\r\n")
lines = head.decode().split("\r\n")
fields = {l.split(": ", 1)[0].lower(): l.split(": ", 1)[1] for l in lines[1:]}
read, peak = len(body), rss()
while read < 8 << 20:
    chunk = s.recv(32768)
    if not chunk:
        sys.exit(f"the body ended after {read} bytes")
    read += len(chunk)
    peak = max(peak, rss())
    time.sleep(0.008)
s.close()
print(lines[0], fields.get("transfer-encoding", "none"), fields.get("content-length", "none"), peak)
EOF
FETCHES=$((FETCHES + 1))
read -r version code reason coding length peak <"$E2E_TMP/slow.out"
[[ "$version $code $reason $coding $length" == "HTTP/1.1 200 OK chunked none" ]] ||
  web_fail "the slow client got: $(cat "$E2E_TMP/slow.out")"
wait_until 5 threads_back || web_fail "the report's pass goes on after its client has gone"
if check_memory; then
  ((peak - rss < 64 * 1024)) ||
    web_fail "the server grew from $((rss / 1024)) MB to $((peak / 1024)) MB for one slow client"
fi
e2e_pass "chunked, no Content-Length; resident memory $((rss / 1024)) MB before, at most $((peak / 1024)) MB while read; the pass ended with its client"

e2e_case "the large report's forms: the command line's output byte for byte"
# same_as_command <target> <report arguments...>: the body's digest is the output's.
same_as_command() {
  local target=$1 served wanted
  shift
  served=$(curl -sS --max-time 120 "$WEB_URL$target" | sha256sum) || web_fail "curl: $target"
  FETCHES=$((FETCHES + 1))
  wanted=$("$E2E_BIN" -C "$large" report "$@" </dev/null | sha256sum)
  [[ $served == "$wanted" ]] || web_fail "$target is not what report $* writes"
}
same_as_command /report/all.json all --format json
same_as_command /report/all.csv all --format csv
same_as_command /report/all.txt all --utf8
[[ $(curl -sS --max-time 120 "$WEB_URL/report/all" | tail -c 16) == $'</body>\n</html>' ]] ||
  web_fail "/report/all does not end as a page ends"
FETCHES=$((FETCHES + 1))
curl -sS -I "$WEB_URL/report/all.json" | tr -d '\r' >"$E2E_TMP/large.head"
FETCHES=$((FETCHES + 1))
# The length is not known before the body is made: the head has none, and no chunked
# coding either (the library would end it with a last chunk), and the connection closes.
if ! grep -qx 'HTTP/1.1 200 OK' "$E2E_TMP/large.head" ||
  grep -qi '^transfer-encoding:' "$E2E_TMP/large.head" ||
  grep -qi '^content-length:' "$E2E_TMP/large.head"; then
  web_fail "HEAD /report/all.json: $(cat "$E2E_TMP/large.head")"
fi
peak=$(status_field VmHWM)
if check_memory; then
  ((peak - hwm < 64 * 1024)) ||
    web_fail "the server's peak grew from $((hwm / 1024)) MB to $((peak / 1024)) MB"
fi
e2e_pass ".json, .csv and .txt as the command line writes them, the page whole, HEAD without a length; peak memory $((hwm / 1024)) MB before, $((peak / 1024)) MB after"

e2e_case "SIGTERM while a large report is being read"
python3 - "${WEB_URL##*:}" >"$E2E_TMP/cut.out" 2>&1 <<'EOF' &
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 32768)
s.sendall(b"GET /report/all.csv HTTP/1.1\r\nHost: localhost\r\n\r\n")
read = 0
while chunk := s.recv(32768):
    read += len(chunk)
    time.sleep(0.01)
print(read)
EOF
reader=$!
sleep 1
FETCHES=$((FETCHES + 1))
web_stop TERM
wait "$reader" || web_fail "the reader failed: $(cat "$E2E_TMP/cut.out")"
expect_log "$FETCHES"
e2e_pass "status 0; the reader's connection closed after $(cat "$E2E_TMP/cut.out") bytes"

e2e_case "an address that cannot be used: status 2"
while read -r listen message; do
  status=0
  "$E2E_BIN" -C "$data" serve --listen "$listen" </dev/null >"$E2E_TMP/bad.out" \
    2>"$E2E_TMP/bad.err" || status=$?
  [[ $status == 2 ]] || web_fail "--listen $listen: status $status"
  grep -qF "ona-tariff: $message" "$E2E_TMP/bad.err" ||
    web_fail "--listen $listen: '$(cat "$E2E_TMP/bad.err")'"
done <<'EOF'
127.0.0.1 --listen '127.0.0.1': not ADDR:PORT
127.0.0.1: --listen '127.0.0.1:': not ADDR:PORT
localhost:80 --listen 'localhost:80': not ADDR:PORT
127.0.0.1:65536 --listen '127.0.0.1:65536': not ADDR:PORT
[::1 --listen '[::1': not ADDR:PORT
EOF
web_start "$data" busy
port=${WEB_URL##*:}
status=0
"$E2E_BIN" -C "$data" serve --listen "127.0.0.1:$port" </dev/null 2>"$E2E_TMP/busy.err" || status=$?
if [[ $status != 2 ]] ||
  ! grep -qF "ona-tariff: cannot listen on 127.0.0.1:$port: Address already in use" "$E2E_TMP/busy.err"; then
  web_fail "a port in use: status $status, '$(cat "$E2E_TMP/busy.err")'"
fi
status=0
"$E2E_BIN" -C "$E2E_TMP/nowhere" serve --listen 127.0.0.1:0 </dev/null 2>"$E2E_TMP/nodir.err" ||
  status=$?
[[ $status == 2 ]] || web_fail "a data directory that is not there: status $status"
web_stop TERM
e2e_pass "malformed addresses, a port in use and a missing directory end with status 2"
