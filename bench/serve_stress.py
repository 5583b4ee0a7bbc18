#!/usr/bin/env python3
"""The web view under a busy office's load, for bench/serve-load --stress.

16 clients read the all-states report's four forms over and over (each its own
connection, Connection: close), 4 of them slowly (64 KB/s through a small receive
buffer); meanwhile one client asks for /states on a kept-alive connection every 50 ms.
Prints the server's peak resident memory (its VmRSS looked at every 20 ms, and VmHWM),
how far that is beyond the data files' size, the small page's p50 and p99 latency, the
all-states forms' time to first byte, and every answer that was not a 200. Then: 16
clients on /report/all.json alone (requests/s, time to first byte, peak memory), HEAD of
it, and a conditional GET of it that is answered 304.

    serve_stress.py PORT PID SECONDS DATA_BYTES
"""
import http.client
import socket
import statistics
import sys
import threading
import time

port, pid, seconds, data_bytes = int(sys.argv[1]), sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
forms = ["/report/all.json", "/report/all.csv", "/report/all.txt", "/report/all"]
end = time.monotonic() + seconds
lock = threading.Lock()
ttfb, small, bad, bodies = [], [], [], [0]


def status_kb(field):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def reader(number):
    slow = number % 4 == 3
    target = forms[number % len(forms)]
    while time.monotonic() < end:
        s = socket.socket()
        if slow:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
        s.settimeout(30)
        try:
            s.connect(("127.0.0.1", port))
            begin = time.monotonic()
            s.sendall(f"GET {target} HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n".encode())
            first = s.recv(16384)
            with lock:
                ttfb.append(time.monotonic() - begin)
                if not first.startswith(b"HTTP/1.1 200"):
                    bad.append((target, first[:40]))
            while time.monotonic() < end:
                chunk = s.recv(16384 if slow else 1 << 20)
                if not chunk:
                    with lock:
                        bodies[0] += 1
                    break
                if slow:
                    time.sleep(0.25)  # 16 KB each quarter second
        except OSError as error:
            with lock:
                bad.append((target, str(error)))
        finally:
            s.close()


def prober():
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    while time.monotonic() < end:
        begin = time.monotonic()
        try:
            connection.request("GET", "/states")
            response = connection.getresponse()
            response.read()
            with lock:
                small.append(time.monotonic() - begin)
                if response.status != 200:
                    bad.append(("/states", response.status))
        except (OSError, http.client.HTTPException) as error:
            with lock:
                bad.append(("/states", str(error)))
            connection.close()
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        time.sleep(0.05)


peak = [status_kb("VmRSS")]
started = peak[0]


def sampler():
    while time.monotonic() < end + 1:
        peak[0] = max(peak[0], status_kb("VmRSS"))
        time.sleep(0.02)


threads = [threading.Thread(target=reader, args=(n,)) for n in range(16)]
threads += [threading.Thread(target=prober), threading.Thread(target=sampler)]
for t in threads:
    t.start()
for t in threads:
    t.join()
hwm = status_kb("VmHWM")


def ms(values, q):
    if not values:
        return float("nan")
    values = sorted(values)
    return 1000 * values[min(len(values) - 1, int(q * len(values)))]


print(f"16 clients on the all-states forms (4 slow) for {seconds:.0f} s; data {data_bytes / 1e6:.1f} MB")
print(f"resident at start {started / 1024:.1f} MB, peak {peak[0] / 1024:.1f} MB (VmHWM {hwm / 1024:.1f} MB), "
      f"{(max(peak[0], hwm) * 1024 - data_bytes) / 2**20:.1f} MB beyond the data")
print(f"/states while they ran: {len(small)} answers, p50 {ms(small, 0.5):.1f} ms, p99 {ms(small, 0.99):.1f} ms, "
      f"max {ms(small, 1.0):.1f} ms")
print(f"all-states forms: {len(ttfb)} requests, {bodies[0]} read to the end, time to first byte "
      f"p50 {ms(ttfb, 0.5):.1f} ms, p99 {ms(ttfb, 0.99):.1f} ms")
print(f"answers other than 200: {len(bad)}", *bad[:5])


# 16 clients on /report/all.json alone, each read as fast as it comes.
def json_reader(times, firsts):
    while time.monotonic() < json_end:
        s = socket.create_connection(("127.0.0.1", port))
        begin = time.monotonic()
        s.sendall(b"GET /report/all.json HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n")
        first = True
        while chunk := s.recv(1 << 20):
            if first:
                firsts.append(time.monotonic() - begin)
                first = False
        s.close()
        times.append(time.monotonic() - begin)


json_seconds = max(5.0, seconds / 2)
json_end = time.monotonic() + json_seconds
before_json = status_kb("VmRSS")
peak = [before_json]
end = json_end
times, firsts = [], []
threads = [threading.Thread(target=json_reader, args=(times, firsts)) for _ in range(16)]
threads.append(threading.Thread(target=sampler))
for t in threads:
    t.start()
for t in threads:
    t.join()
print(f"/report/all.json, 16 clients for {json_seconds:.0f} s: {len(times) / json_seconds:.1f} requests/s, "
      f"time to first byte p50 {ms(firsts, 0.5):.1f} ms, p99 {ms(firsts, 0.99):.1f} ms; "
      f"peak {peak[0] / 1024:.1f} MB ({(peak[0] * 1024 - data_bytes) / 2**20:.1f} MB beyond the data)")


# One client asking again and again on a kept-alive connection.
def repeat(method, target, headers, count):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    spent, status = [], None
    for _ in range(count):
        begin = time.monotonic()
        c.request(method, target, headers=headers)
        r = c.getresponse()
        r.read()
        status = r.status
        spent.append(time.monotonic() - begin)
    return spent, status, r.getheader("ETag")


spent, status, tag = repeat("HEAD", "/report/all.json", {}, 200)
print(f"HEAD /report/all.json: {status}, p50 {ms(spent, 0.5):.2f} ms, p99 {ms(spent, 0.99):.2f} ms")
_, _, tag = repeat("GET", "/states", {}, 1)  # every page of a release has the one tag
spent, status, _ = repeat("GET", "/report/all.json", {"If-None-Match": tag or '"none"'}, 2000)
print(f"conditional GET /report/all.json (If-None-Match): {status}, {len(spent) / sum(spent):.0f} requests/s "
      f"on one connection, p50 {ms(spent, 0.5):.2f} ms")
