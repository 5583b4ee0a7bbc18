#!/usr/bin/env bash
# End to end: releases of the data published under a running `ona-tariff serve` while
# clients ask for pages without pause. Two releases of the sample, each with its marker
# (ALPHA, BRAVO) in its company header, its tariff names, its product names and INTRO:
# the files copied over one at a time, half a second apart, in place and by rename; then
# a data directory that is a symbolic link, swapped to the other release. No response
# holds both markers, and each release is served whole once it is in; /changes is what
# `diff` writes, from the release replaced or from --previous. Then a FIFO named
# INTRO and a DETAIL.TR linked to /dev/zero: pages served on, the notice naming each,
# SIGTERM ending the server; and at start, status 2 at once.
#
#   bash web_releases.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/web.bash"
e2e_init "$@"
command -v curl >/dev/null || e2e_fail "curl is not installed (scripts/install-deps installs it)"

# make_release <dir> <marker> <status date>: the sample with the marker in every name.
make_release() {
  mkdir -p "$1"
  python3 - "$E2E_SAMPLE" "$1" "$2" "$3" <<'EOF'
import sys
sample, out, marker, date = sys.argv[1:]
def lines(name):
    return open(f"{sample}/{name}", "rb").read().decode("latin-1").split("\r\n")
def write(name, rows):
    open(f"{out}/{name}", "wb").write("\r\n".join(rows).encode("latin-1"))
# MASTER.TR: the name in columns 8 to 72; MASTER.SVC: the product name in 37 to 60.
write("MASTER.TR", [l[:7] + (marker + " " + l[7:])[:65] if l else l for l in lines("MASTER.TR")])
write("MASTER.SVC", [l[:36] + (marker + " " + l[36:])[:24] if l else l for l in lines("MASTER.SVC")])
detail = lines("DETAIL.TR")
header = detail[0]
detail[0] = (header[:5] + (marker + " Holdings").ljust(19) + " " + (marker + " Bell").ljust(19)
             + header[44:58] + date)
write("DETAIL.TR", detail)
write("INTRO", [marker] + lines("INTRO"))
EOF
}

make_release "$E2E_TMP/releases/alpha" ALPHA 09/30/91
make_release "$E2E_TMP/releases/bravo" BRAVO 10/31/91
for marker in alpha bravo; do
  "$E2E_BIN" -C "$E2E_TMP/releases/$marker" check >/dev/null 2>&1 ||
    [[ $? == 1 ]] || e2e_fail "the $marker release does not load"
done

# The clients: four threads that ask for the pages again and again, each response's
# markers written to $E2E_TMP/<name>.seen, one line a response, until the file
# $E2E_TMP/stop is there.
start_clients() {
  rm -f "$E2E_TMP/stop"
  python3 - "${WEB_URL##*:}" "$E2E_TMP/stop" >"$E2E_TMP/$1.seen" 2>"$E2E_TMP/$1.err" <<'EOF' &
import http.client, os, sys, threading
port, stop = int(sys.argv[1]), sys.argv[2]
targets = ["/report/all", "/intro", "/services", "/report/state/NY", "/report/all.csv", "/"]
out, lock = [], threading.Lock()
def client(first):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=20)
    i = first
    while not os.path.exists(stop):
        target = targets[i % len(targets)]
        i += 1
        conn.request("GET", target)
        response = conn.getresponse()
        body = response.read().decode("utf-8")
        markers = " ".join(m for m in ("ALPHA", "BRAVO") if m in body) or "none"
        with lock:
            out.append(f"{response.status} {target} {markers}")
threads = [threading.Thread(target=client, args=(n,)) for n in range(4)]
for t in threads: t.start()
for t in threads: t.join()
print("\n".join(out))
EOF
  CLIENTS=$!
}

# stop_clients <name> <last marker>: every response whole, of one release, and those at
# the end of the last.
stop_clients() {
  touch "$E2E_TMP/stop"
  wait "$CLIENTS" || web_fail "a client failed: $(tail -n 5 "$E2E_TMP/$1.err")"
  local seen=$E2E_TMP/$1.seen
  ! grep -v '^200 ' "$seen" | head -n 3 | grep . || web_fail "not every response was 200"
  ! grep -E 'ALPHA BRAVO|none' "$seen" | head -n 3 | grep . || web_fail "a response mixes releases"
  [[ $(tail -n 20 "$seen" | grep -c " $2\$") == 20 ]] || web_fail "the last responses are not all of $2"
  RESPONSES="$(grep -c ' ALPHA$' "$seen") of ALPHA, $(grep -c ' BRAVO$' "$seen") of BRAVO"
}

# home_holds <text>: the home page holds the text.
home_holds() {
  fetch / home
  grep -qF "$1" "$E2E_TMP/home.body"
}

# same_changes <new> <old>: /changes.csv and /changes.json are what `diff` writes.
same_changes() {
  local format status
  for format in csv json; do
    fetch "/changes.$format" changes
    [[ $STATUS == 200 ]] || web_fail "/changes.$format: status $STATUS"
    status=0
    "$E2E_BIN" -C "$E2E_TMP/releases/$1" diff "$E2E_TMP/releases/$2" --format "$format" \
      </dev/null >"$E2E_TMP/diff.out" 2>"$E2E_TMP/diff.err" || status=$?
    ((status < 2)) || web_fail "diff: status $status: $(cat "$E2E_TMP/diff.err")"
    expect_bytes "$E2E_TMP/changes.body" "$E2E_TMP/diff.out" "/changes.$format"
  done
}

# serving <marker>: the home page is of that release.
serving() {
  fetch / home
  grep -qF "<dd>$1 Holdings</dd>" "$E2E_TMP/home.body"
}

e2e_case "files copied in one at a time, half a second apart"
data=$E2E_TMP/data
cp -R "$E2E_TMP/releases/alpha" "$data"
web_start "$data" server
start_clients copied
sleep 1
for name in MASTER.TR MASTER.SVC DETAIL.TR INTRO; do
  cp "$E2E_TMP/releases/bravo/$name" "$data/$name"
  sleep 0.5
done
wait_until 10 serving BRAVO || web_fail "the new release was not served"
sleep 1
stop_clients copied BRAVO
e2e_pass "responses $RESPONSES, none of both"

e2e_case "/changes: what the new release changed from the one it replaced"
same_changes bravo alpha
fetch / home
grep -qF '<p class="release">The release of 10/31/91: <a href="/changes">' "$E2E_TMP/home.body" ||
  web_fail "the home page does not link the changes"
e2e_pass "/changes.csv and /changes.json as diff writes them; the home page links them"

e2e_case "files renamed into place one at a time, half a second apart"
start_clients renamed
for name in DETAIL.TR INTRO MASTER.SVC MASTER.TR; do
  cp "$E2E_TMP/releases/alpha/$name" "$data/$name.new"
  mv "$data/$name.new" "$data/$name"
  sleep 0.5
done
wait_until 10 serving ALPHA || web_fail "the new release was not served"
sleep 1
stop_clients renamed ALPHA
web_stop
e2e_pass "responses $RESPONSES, none of both"

e2e_case "a data directory that is a link, swapped to the other release"
ln -s releases/alpha "$E2E_TMP/current"
web_start "$E2E_TMP/current" linked --previous "$E2E_TMP/releases/alpha"
same_changes alpha alpha
start_clients swapped
sleep 1
ln -sfn releases/bravo "$E2E_TMP/current.new"
mv -T "$E2E_TMP/current.new" "$E2E_TMP/current"
swapped=$(now_ms)
wait_until 5 serving BRAVO || web_fail "the release behind the new link was not served"
took=$(($(now_ms) - swapped))
((took < 1500)) || web_fail "the new link was followed after $took ms"
sleep 1
stop_clients swapped BRAVO
same_changes bravo alpha
web_stop
e2e_pass "responses $RESPONSES, none of both; the new directory served after $took ms; /changes from --previous"

e2e_case "a FIFO named INTRO, a DETAIL.TR linked to /dev/zero"
web_start "$data" odd
rm "$data/INTRO"
mkfifo "$data/INTRO"
stale='<p class="notice" role="alert">Serving the release of 09/30/91; the new INTRO is not a regular file.</p>'
wait_until 10 home_holds "$stale" || web_fail "no notice of the FIFO"
ln -sf /dev/zero "$data/DETAIL.TR"
wait_until 10 home_holds "${stale/INTRO/DETAIL.TR}" || web_fail "no notice of /dev/zero"
fetch /report/all all
[[ $STATUS == 200 ]] || web_fail "/report/all: status $STATUS"
grep -qF "${stale/INTRO/DETAIL.TR}" "$E2E_TMP/all.body" || web_fail "/report/all has no notice"
web_stop TERM
status=0
timeout 10 "$E2E_BIN" -C "$data" serve --listen 127.0.0.1:0 </dev/null 2>"$E2E_TMP/odd.err" ||
  status=$?
[[ $status == 2 ]] || web_fail "serve on a FIFO named INTRO: status $status"
expect_file_content "$E2E_TMP/odd.err" $'ona-tariff: DETAIL.TR is not a regular file\n' "standard error"
e2e_pass "pages served with the notice of each; status 0 after SIGTERM; at start, status 2"
