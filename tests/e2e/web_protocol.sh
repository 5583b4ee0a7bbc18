#!/usr/bin/env bash
# End to end: `ona-tariff serve` as a careless script and a busy office use it. Requests
# sent as raw bytes, each with its answer (RFC 9112's refusals, the library's own) and
# its line in the log; a kept-alive connection left idle, closed without a word; ETag,
# Last-Modified, 304 and gzip; the release header of a stale release; an error stream
# nobody reads; the response cache under many bad targets; on a large data set, a
# transfer cut short and logged with what was sent, HEAD and gzip of the largest page,
# small pages while large reports are made, and SIGTERM with requests queued; a damaged
# data set at start.
#
#   bash web_protocol.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/web.bash"
e2e_init "$@"

data=$(e2e_sample_copy data)
web_start "$data" sample
port=${WEB_URL##*:}

e2e_case "requests as raw bytes: each its status, the safety headers on the server's own"
# Each line: the status wanted, whether the answer is the server's own (with its safety
# headers) or the library's, the log's request line, and the request as Python bytes.
python3 - "$port" >"$E2E_TMP/raw.out" 2>&1 <<'EOF' || web_fail "$(cat "$E2E_TMP/raw.out")"
import socket, sys
port = int(sys.argv[1])
H = b"Host: localhost\r\nConnection: close\r\n"
cases = [
    (200, "own", b"GET http://127.0.0.1:%d/states HTTP/1.1\r\n" % port + H + b"\r\n"),
    (200, "own", b"GET HTTP://localhost/states?x=1 HTTP/1.1\r\n" + H + b"\r\n"),
    (200, "own", b"GET /states HTTP/1.0\r\n\r\n"),
    (400, "own", b"GET /states HTTP/1.1\r\nConnection: close\r\n\r\n"),
    (400, "own", b"GET /states HTTP/1.1\r\n" + H + b"Host: other\r\n\r\n"),
    (400, "own", b"GET /states HTTP/1.1\r\n" + H + b"Content-Length: 1\r\nContent-Length: 2\r\n\r\nab"),
    (400, "own", b"GET /sta tes HTTP/1.1\r\n" + H + b"\r\n"),
    (400, "own", b"GET /sta\x00tes HTTP/1.1\r\n" + H + b"\r\n"),
    (400, "own", b"GET /sta\x01tes HTTP/1.1\r\n" + H + b"\r\n"),
    (400, "library", b"GET /states HTTP/1.1\r\n" + H + b"Content-Length: abc\r\n\r\n"),
    (400, "library", b"GET /states\r\n\r\n"),
    (505, "library", b"GET /states HTTP/2.0\r\n" + H + b"\r\n"),
    (414, "library", b"GET /" + b"a" * 40000 + b" HTTP/1.1\r\n" + H + b"\r\n"),
]
failed = []
for status, whose, raw in cases:
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(raw)
    s.settimeout(5)
    got = b""
    try:
        while chunk := s.recv(65536):
            got += chunk
    except (socket.timeout, ConnectionResetError):
        pass
    head = got.partition(b"\r\n\r\n")[0].decode("latin-1").split("\r\n")
    fields = {l.split(": ", 1)[0].lower(): l.split(": ", 1)[1] for l in head[1:] if ": " in l}
    wanted = f"HTTP/1.1 {status} "
    if not head[0].startswith(wanted):
        failed.append(f"{raw[:50]!r}: {head[0]!r}, wanted {wanted!r}")
    elif whose == "own" and (fields.get("content-security-policy") != "default-src 'self'"
                             or fields.get("x-content-type-options") != "nosniff"
                             or not fields.get("content-type", "").startswith("text/html")):
        failed.append(f"{raw[:50]!r}: without the safety headers: {head}")
if failed:
    sys.exit("\n".join(failed))
EOF
# The log: one line for each, the library's refusals and the refused heads with "-"
# for what the server did not see.
sed -n 's/^127\.0\.0\.1 - - \[[^]]*\] \(".*"\) \([0-9]*\) \([0-9-]*\)$/\1 \2/p' "$WEB_LOG" >"$E2E_TMP/raw.log"
cat >"$E2E_TMP/raw.wanted" <<EOF
"GET http://127.0.0.1:$port/states HTTP/1.1" 200
"GET HTTP://localhost/states?x=1 HTTP/1.1" 200
"GET /states HTTP/1.0" 200
"GET /states HTTP/1.1" 400
"GET /states HTTP/1.1" 400
"GET /states HTTP/1.1" 400
"GET /sta tes HTTP/1.1" 400
"GET /sta HTTP/1.1" 400
"GET /sta\x01tes HTTP/1.1" 400
"- /states -" 400
"-" 400
"-" 505
"-" 414
EOF
wait_until 5 cmp -s "$E2E_TMP/raw.log" "$E2E_TMP/raw.wanted" ||
  web_fail "the log's lines: $(diff "$E2E_TMP/raw.wanted" "$E2E_TMP/raw.log")"
e2e_pass "13 requests: absolute form and HTTP/1.0 200; no Host, two, Content-Lengths that differ, a space, NUL or control byte in the target 400 with the safety headers; the library's 400, 505 and 414; each logged"

e2e_case "a kept-alive connection left idle: no unsolicited answer, closed without a word"
python3 - "$port" >"$E2E_TMP/idle.out" 2>&1 <<'EOF' || web_fail "$(cat "$E2E_TMP/idle.out")"
import http.client, select, sys, time
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]))
c.request("GET", "/states")
r = c.getresponse()
r.read()
time.sleep(11)
if select.select([c.sock], [], [], 0)[0]:
    sys.exit(f"after 11 s idle the server sent {c.sock.recv(200)!r}")
c.request("GET", "/intro")
r = c.getresponse()
r.read()
if r.status != 200:
    sys.exit(f"the next request on the connection: {r.status}")
time.sleep(17)
if not select.select([c.sock], [], [], 0)[0]:
    sys.exit("the connection is still open after 17 s idle")
got = c.sock.recv(200)
if got:
    sys.exit(f"the idle connection was closed with {got!r}")
print("closed")
EOF
e2e_pass "11 s idle: nothing sent and the next request answered; 17 s idle: closed with no bytes"

e2e_case "validators, 304 and gzip"
fetch /report/state/NY plain
tag=$(header plain ETag)
modified=$(header plain Last-Modified)
[[ $tag =~ ^\"[0-9a-f]{16}\"$ ]] || web_fail "ETag '$tag'"
newest=$(ls -t "$data"/{MASTER.TR,MASTER.SVC,DETAIL.TR,INTRO} | head -n 1)
[[ $modified == "$(LC_ALL=C TZ=UTC date -r "$newest" '+%a, %d %b %Y %H:%M:%S GMT')" ]] ||
  web_fail "Last-Modified '$modified', the newest file's time is $(date -r "$newest")"
[[ $(header plain Vary) == Accept-Encoding ]] || web_fail "Vary '$(header plain Vary)'"
for condition in "If-None-Match: $tag" "If-None-Match: \"other\", W/$tag" "If-Modified-Since: $modified"; do
  fetch /report/state/NY conditional -H "$condition"
  [[ $STATUS == 304 && ! -s $E2E_TMP/conditional.body && $(header conditional ETag) == "$tag" &&
    $(header conditional X-Content-Type-Options) == nosniff ]] ||
    web_fail "$condition: status $STATUS, ETag '$(header conditional ETag)', $(wc -c <"$E2E_TMP/conditional.body") bytes"
done
fetch /report/state/NY other -H 'If-None-Match: "0000000000000000"'
[[ $STATUS == 200 ]] || web_fail "another tag: status $STATUS"
# A page that is not there is not "not modified".
fetch /report/state/ZZ missing -H "If-None-Match: $tag"
[[ $STATUS == 404 ]] || web_fail "If-None-Match on a page that is not there: status $STATUS"
fetch /report/state/NY zipped -H 'Accept-Encoding: gzip'
[[ $(header zipped Content-Encoding) == gzip && $(header zipped ETag) == "${tag%\"}-gzip\"" ]] ||
  web_fail "gzip: Content-Encoding '$(header zipped Content-Encoding)', ETag '$(header zipped ETag)'"
gunzip -c <"$E2E_TMP/zipped.body" | cmp -s - "$E2E_TMP/plain.body" || web_fail "the gzipped page is not the page"
((($(wc -c <"$E2E_TMP/zipped.body") * 3) < $(wc -c <"$E2E_TMP/plain.body"))) ||
  web_fail "the gzipped page is $(wc -c <"$E2E_TMP/zipped.body") bytes of $(wc -c <"$E2E_TMP/plain.body")"
fetch /report/state/NY unzipped -H 'Accept-Encoding: gzip;q=0, br'
[[ -z $(header unzipped Content-Encoding) ]] && cmp -s "$E2E_TMP/unzipped.body" "$E2E_TMP/plain.body" ||
  web_fail "gzip;q=0 was given gzip"
touch -d '2001-02-03 04:05:06 UTC' "$data/INTRO"
touch -d '2001-02-03 04:05:06 UTC' "$data/MASTER.TR" "$data/MASTER.SVC" "$data/DETAIL.TR"
# The release is read again once its files have stood for 2 s: within 10 s.
changed_release_served() {
  fetch /report/state/NY changed -H "If-None-Match: $tag"
  [[ $STATUS == 200 && $(header changed ETag) != "$tag" &&
    $(header changed Last-Modified) == "Sat, 03 Feb 2001 04:05:06 GMT" ]]
}
wait_until 10 changed_release_served ||
  web_fail "after the files changed: status $STATUS, ETag '$(header changed ETag)', Last-Modified '$(header changed Last-Modified)'"
e2e_pass "ETag $tag and Last-Modified; If-None-Match and If-Modified-Since 304; gzip $(wc -c <"$E2E_TMP/zipped.body") bytes for $(wc -c <"$E2E_TMP/plain.body"); a new release a new tag"

e2e_case "the release header: on every form of a stale release, and only then"
fetch /report/state/NY.csv fresh
[[ -z $(header fresh X-Ona-Release) ]] || web_fail "a fresh release has X-Ona-Release: $(header fresh X-Ona-Release)"
printf '%s\r\n' 'AREA PA Pennsylvania' 'TREF 2020 001' >"$data/DETAIL.TR"
# The damaged file is read once it has stood for 2 s: within 10 s the release is stale.
stale_release_served() {
  fetch /states stale
  [[ -n $(header stale X-Ona-Release) ]]
}
wait_until 10 stale_release_served || web_fail "the damaged DETAIL.TR was not read within 10 s"
for target in /report/state/NY.csv /report/state/NY.json /report/all.txt /states /nothing; do
  fetch "$target" stale
  value=$(header stale X-Ona-Release)
  [[ $value == 'stale; reason="'*'"' ]] || web_fail "$target: X-Ona-Release '$value'"
  LC_ALL=C grep -q '[^ -~]' <<<"$value" && web_fail "$target: X-Ona-Release is not ASCII: $value"
done
e2e_pass "X-Ona-Release: ${value:0:60}..."
web_stop TERM
cp "$E2E_SAMPLE/DETAIL.TR" "$data/DETAIL.TR"

e2e_case "an error stream nobody reads does not stop the server"
mkfifo "$E2E_TMP/err.fifo"
# Held open for reading, never read: the pipe fills after 64 KB.
exec {holder}<>"$E2E_TMP/err.fifo"
"$E2E_BIN" -C "$data" serve --listen 127.0.0.1:0 </dev/null >/dev/null 2>"$E2E_TMP/err.fifo" &
WEB_PID=$!
first=$(timeout 10 head -n 1 <&"$holder") || web_fail "the server did not start"
[[ $first == "ona-tariff: serving "* ]] || web_fail "the server did not start: $first"
WEB_URL=$(sed -n 's|^ona-tariff: serving .* on \(http://127\.0\.0\.1:[0-9]*\)/$|\1|p' <<<"$first")
begin=$(now_ms)
# 8,000 requests: 700 KB of log lines, past the pipe and the log's queue.
python3 - "${WEB_URL##*:}" >"$E2E_TMP/flood.out" 2>&1 <<'EOF' || web_fail "$(cat "$E2E_TMP/flood.out")"
import http.client, sys
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=5)
for i in range(8000):
    c.request("GET", "/nothing/%d" % i)
    r = c.getresponse()
    r.read()
    if r.status != 404:
        sys.exit(f"request {i}: {r.status}")
EOF
took=$(($(now_ms) - begin))
((took < 30000 * E2E_TIME_SCALE)) || web_fail "8,000 requests took $took ms"
cat <&"$holder" >"$E2E_TMP/err.log" &
reader=$!
sleep 1
curl -sS -o /dev/null "$WEB_URL/states"
sleep 1
kill -s TERM "$WEB_PID"
status=0
wait "$WEB_PID" || status=$?
WEB_PID=""
sleep 0.5
kill "$reader"
exec {holder}<&-
[[ $status == 0 ]] || web_fail "the server ended with status $status"
grep -qE '^ona-tariff: [0-9]+ lines of the log dropped: the error stream could not take them$' \
  "$E2E_TMP/err.log" || web_fail "no count of the dropped lines: $(tail -n 3 "$E2E_TMP/err.log")"
[[ $(tail -n 1 "$E2E_TMP/err.log") == "ona-tariff: SIGTERM: stopped" ]] ||
  web_fail "the last line: $(tail -n 1 "$E2E_TMP/err.log")"
# SIGTERM while the pipe is still full: the server ends all the same.
exec {holder}<>"$E2E_TMP/err.fifo"
"$E2E_BIN" -C "$data" serve --listen 127.0.0.1:0 </dev/null >/dev/null 2>"$E2E_TMP/err.fifo" &
WEB_PID=$!
first=$(timeout 10 head -n 1 <&"$holder") || web_fail "the server did not start"
WEB_URL=$(sed -n 's|^ona-tariff: serving .* on \(http://127\.0\.0\.1:[0-9]*\)/$|\1|p' <<<"$first")
python3 - "${WEB_URL##*:}" <<'EOF' || web_fail "the second server did not answer"
import http.client, sys
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=5)
for i in range(8000):
    c.request("GET", "/nothing/%d" % i)
    c.getresponse().read()
EOF
begin=$(now_ms)
kill -s TERM "$WEB_PID"
status=0
wait "$WEB_PID" || status=$?
WEB_PID=""
stopped=$(($(now_ms) - begin))
exec {holder}<&-
[[ $status == 0 ]] || web_fail "with the log's pipe full the server ended with status $status"
((stopped < 2000 * E2E_TIME_SCALE)) || web_fail "with the log's pipe full SIGTERM took $stopped ms"
e2e_pass "8,000 requests answered in $took ms with the log's pipe full; $(grep -E 'lines of the log dropped' "$E2E_TMP/err.log" | cut -d' ' -f2) lines dropped and counted; SIGTERM with the pipe full ended in $stopped ms"

e2e_case "the response cache: error pages are not kept"
# Under AddressSanitizer freed memory waits in its quarantine and would count as kept:
# a sanitized server frees at once here (other builds ignore the variable).
saved_asan_options=${ASAN_OPTIONS-}
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"
web_start "$data" cache
ASAN_OPTIONS=$saved_asan_options
python3 - "${WEB_URL##*:}" "$WEB_PID" >"$E2E_TMP/cache.out" 2>&1 <<'EOF' || web_fail "$(cat "$E2E_TMP/cache.out")"
import http.client, sys
port, pid = int(sys.argv[1]), sys.argv[2]
def hwm():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
def ask(target):
    c.request("GET", target)
    r = c.getresponse()
    r.read()
    return r.status
ask("/nothing")
before = hwm()
for i in range(4000):
    if ask("/nothing/%05d/" % i + "x" * 2000) != 404:
        sys.exit("not a 404")
grew = hwm() - before
if grew > 6 * 1024:
    sys.exit(f"4,000 404s of 2 KB targets took the server's peak {grew} kB higher")
print(grew)
EOF
web_stop TERM
e2e_pass "4,000 targets of 2 KB that are not pages: the peak $(cat "$E2E_TMP/cache.out") kB higher"

# A large data set: the sample's DETAIL.TR with each state's TREF lines 1,000 times over;
# its all-states report is 120 MB as JSON.
large=$E2E_TMP/large
large_release "$large" "$data" 1000

web_start "$large" large

e2e_case "a transfer cut short: logged with the bytes sent"
python3 - "${WEB_URL##*:}" >"$E2E_TMP/cut.out" 2>&1 <<'EOF' || web_fail "$(cat "$E2E_TMP/cut.out")"
import socket, struct, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.connect(("127.0.0.1", int(sys.argv[1])))
s.sendall(b"GET /report/all.json HTTP/1.1\r\nHost: localhost\r\n\r\n")
got = s.recv(1024)
time.sleep(0.5)
s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
s.close()
EOF
size=$(curl -sS "$WEB_URL/report/all.json" | wc -c)
wait_until 5 grep -qF '"GET /report/all.json HTTP/1.1" 200 '"$size" "$WEB_LOG" ||
  web_fail "the whole body is not logged as $size bytes"
cut=$(grep -F '"GET /report/all.json HTTP/1.1" 200 ' "$WEB_LOG" | head -n 1 | awk '{ print $NF }')
# What the client's system took beyond the 1 KB read: its receive buffer of 4 KB and
# what was on the way; far less than the body's buffer in the server (256 KiB).
[[ $cut != "-" ]] && ((cut < 128 << 10)) ||
  web_fail "a client that read 1 KB of $size bytes is logged with $cut"
e2e_pass "read 1 KB of $size bytes: logged as $cut"

e2e_case "the largest page: HEAD without its body made, gzip as it is made"
begin=$(now_ms)
curl -sS -I "$WEB_URL/report/all.json" | tr -d '\r' >"$E2E_TMP/large.head"
took=$(($(now_ms) - begin))
grep -qx 'HTTP/1.1 200 OK' "$E2E_TMP/large.head" || web_fail "HEAD: $(cat "$E2E_TMP/large.head")"
((took < 500 * E2E_TIME_SCALE)) || web_fail "HEAD /report/all.json took $took ms"
# Nothing after the head: a client that goes on on the same connection reads no stray
# bytes as its next answer.
python3 - "${WEB_URL##*:}" >"$E2E_TMP/heads.out" 2>&1 <<'EOF' || web_fail "$(cat "$E2E_TMP/heads.out")"
import http.client, sys
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=10)
for target in ["/report/all.json", "/report/all.json", "/states"]:
    c.request("HEAD", target)
    r = c.getresponse()
    if r.status != 200 or r.read() != b"":
        sys.exit(f"HEAD {target}: {r.status}")
EOF
curl -sS -H 'Accept-Encoding: gzip' -D "$E2E_TMP/zipped.head" "$WEB_URL/report/all.json" >"$E2E_TMP/zipped.gz"
grep -qix 'content-encoding: gzip' <(tr -d '\r' <"$E2E_TMP/zipped.head") || web_fail "not gzipped"
[[ $(gunzip -c <"$E2E_TMP/zipped.gz" | sha256sum) == "$(curl -sS "$WEB_URL/report/all.json" | sha256sum)" ]] ||
  web_fail "the gzipped /report/all.json is not the report"
e2e_pass "HEAD in $took ms; gzip $(wc -c <"$E2E_TMP/zipped.gz") bytes for $size"

e2e_case "small pages while large reports are made, then SIGTERM with requests queued"
python3 - "${WEB_URL##*:}" >"$E2E_TMP/busy.out" 2>&1 <<'EOF' || web_fail "$(cat "$E2E_TMP/busy.out")"
import http.client, socket, sys, time
port = int(sys.argv[1])
readers = []
for _ in range(8):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /report/all.json HTTP/1.1\r\nHost: localhost\r\n\r\n")
    readers.append(s)  # never read: each holds its maker at a full buffer
time.sleep(0.2)
slowest = 0
for _ in range(6):
    begin = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=20)
    c.request("GET", "/states")
    r = c.getresponse()
    r.read()
    took = time.monotonic() - begin
    if r.status != 200:
        sys.exit(f"/states while 8 large reports were made: {r.status} after {took:.1f} s")
    slowest = max(slowest, took)
if slowest > 1:
    sys.exit(f"/states took {slowest:.1f} s while 8 large reports were made")
print(f"{slowest * 1000:.0f}")
EOF
slowest=$(cat "$E2E_TMP/busy.out")
# 24 connections, each with a request sent and more of the reports: then SIGTERM.
python3 - "${WEB_URL##*:}" >"$E2E_TMP/queued.out" 2>&1 <<'EOF' &
import socket, sys, time
port = int(sys.argv[1])
held = []
for n in range(24):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /report/all%s HTTP/1.1\r\nHost: localhost\r\n\r\n" % [b".json", b".csv", b".txt", b""][n % 4])
    held.append(s)
time.sleep(30)
EOF
queued=$!
sleep 1
begin=$(now_ms)
web_stop TERM
took=$(($(now_ms) - begin))
kill "$queued" 2>/dev/null || true
wait "$queued" 2>/dev/null || true
((took < 2000 * E2E_TIME_SCALE)) || web_fail "SIGTERM with 24 reports queued took $took ms"
e2e_pass "/states within $slowest ms while 8 reports were held; SIGTERM with 24 queued ended in $took ms"

e2e_case "a damaged data set at start: the command line's one line"
damaged=$E2E_TMP/damaged
mkdir -p "$damaged"
cp "$data/MASTER.TR" "$data/MASTER.SVC" "$data/INTRO" "$damaged/"
printf '%s\r\n' 'XXXX not a header' 'AREA NY New York' >"$damaged/DETAIL.TR"
status=0
"$E2E_BIN" -C "$damaged" serve --listen 127.0.0.1:0 </dev/null >/dev/null 2>"$E2E_TMP/damaged.err" ||
  status=$?
"$E2E_BIN" -C "$damaged" report state NY </dev/null >/dev/null 2>"$E2E_TMP/command.err" || true
[[ $status == 2 ]] || web_fail "serve on a damaged DETAIL.TR: status $status"
[[ $(wc -l <"$E2E_TMP/damaged.err") == 1 ]] && cmp -s "$E2E_TMP/damaged.err" "$E2E_TMP/command.err" ||
  web_fail "serve said '$(cat "$E2E_TMP/damaged.err")', the command line '$(cat "$E2E_TMP/command.err")'"
e2e_pass "status 2: $(cat "$E2E_TMP/damaged.err")"
