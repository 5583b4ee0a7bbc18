#!/usr/bin/env python3
"""Writes the seed corpus of the web fuzz target (fuzz/web_fuzzer.cpp) into
fuzz/corpus/web/: a request for every route of the site and every form of each report,
the hostile targets of tests/web and tests/e2e/web_pages.sh, other methods, long
targets and header fields, all on the sample data; heads the server refuses (a space,
NUL or control byte in the target, no Host or two, Content-Lengths that differ) and odd
header fields; a few on a small data set of the input's own whose names hold markup; and
the changes pages against earlier releases that differ, and one that cannot be used.

    fuzz/make_web_corpus.py

Each seed is the request (method, target and header fields, a line each; a line without
a colon the version), then MASTER.TR, MASTER.SVC, DETAIL.TR and INTRO of the release
served, then the same of the earlier release, split by the bytes FF FE; the release
served is the sample data when its data parts are all empty; there is no earlier release
when its are, and any other of its empty parts is the sample's file. Every request has "Host: localhost" unless it names its own Host
fields.
"""

from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "fuzz" / "corpus" / "web"
SEPARATOR = b"\xff\xfe"

PAGES = ["/", "/services", "/services?q=call+forward", "/services?q=%3Cscript%3E",
         "/services?q=%00", "/services?q=%FF", "/services?q=%26%3D&&r=1", "/states",
         "/intro", "/style.css", "/changes", "/changes.csv", "/changes.json", "/report/all", "/report/all/NY", "/report/all/ny",
         "/report/all/whole", "/report/all/ZZ", "/report/all/NY/1010",
         "/report/service-in-state/=NY/=1010"]
REPORTS = ["/report/service/1010", "/report/service/2020", "/report/service/9999",
           "/report/service/abcd", "/report/service/101", "/report/state/NY",
           "/report/state/ny", "/report/state/ZZ", "/report/state/=ny", "/report/state/=NY",
           "/report/service-in-state/NY/1010", "/report/service-in-state/NY/777",
           "/report/service-in-state/ZZ/1010", "/report/all"]
HOSTILE = ["/..", "/...", "/../MASTER.TR", "//", "/MASTER.TR", "/%2e%2E/x", "/%C0%AF",
           "/%C3", "/%ED%A0%80", "/a%", "/a%00b", "/a%1b", "/a%2fb", "/a%4", "/a%7F",
           "/a%g0", "/a+b", "/a/", "/a/./b", "/caf%C3%A9", "/nothing", "/report",
           "/report/", "/report/%2E/1010", "/report/all/", "/report/all.csv/x",
           "/report/other/1010", "/report/service", "/report/service/",
           "/report/service/%2e%2e", "/report/service/%C3", "/report/service/%zz",
           "/report/service/..", "/report/service/.csv", "/report/service/10%",
           "/report/service/10%00", "/report/service/10%0a", "/report/service/10%2F10",
           "/report/service/10%0010", "/report/service/1010/1020",
           "/report/service/=abcd.csv", "/report/service/%3Cb%3E",
           "/report/state/=%25C3", "/report/state/=%E2%82%AC", "/report/state/=N%25",
           "/report/state/=N%2559", "/report/state/=N%25zz", "/report/state/N%59",
           "/report/state/%2E%2E", "/report/state/%2e%2e/MASTER.TR", "/report/state/%ff",
           "/report/state/../../MASTER.TR", "/report/state/N%00", "/report/state/NY%2F..",
           "/report/state/NY/1010", "/report/state/%22%3E%3Cscript%3E", "/services;",
           "report/state/NY", "*", "", "/" + "a" * 2048, "/report/service/" + "1" * 2100]


def request(target, method="GET", fields=(), host=True):
    fields = list(fields)
    if host and not any(field.lower().startswith("host:") for field in fields):
        fields.insert(0, "Host: localhost")
    return "\n".join([method, target, *fields]).encode()


EMPTY = (b"", b"", b"", b"")


def seed(req, data=EMPTY, earlier=EMPTY):
    parts = [req, *data]
    if earlier != EMPTY:
        parts += earlier
    return SEPARATOR.join(parts)


def main():
    seeds = []
    for target in PAGES + HOSTILE:
        seeds.append(seed(request(target)))
    for target in REPORTS:
        for suffix in ["", ".txt", ".csv", ".json"]:
            seeds.append(seed(request(target + suffix)))
    # A report's spreadsheet, and one whose choice is rejected.
    for target in ["/report/service/1010", "/report/state/NY", "/report/service-in-state/NY/1010",
                   "/report/state/ZZ"]:
        seeds.append(seed(request(target + ".xlsx")))
    for method in ["HEAD", "POST", "PUT", "DELETE", "OPTIONS", "get", "BREW", ""]:
        seeds.append(seed(request("/report/state/NY", method)))
    seeds.append(seed(request("/report/all.txt", "HEAD")))
    fields = ["Host: localhost", "If-None-Match: \"x\"", "Accept-Encoding: gzip, br;q=0",
              "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT"]
    seeds.append(seed(request("/report/state/NY.csv", fields=fields)))
    seeds.append(seed(request("/", "HEAD", fields=fields[:2] + ["Accept-Encoding: *"])))
    seeds.append(seed(request("/states", fields=["Host: a", "Host: b", "If-None-Match: *"])))
    for target in ["http://localhost:8080/report/state/NY.csv", "HTTP://x", "https://h/?q=1",
                   "http://h/services?q=%3C"]:
        seeds.append(seed(request(target, fields=["Accept-Encoding: x-gzip;q=0.5"])))
    for date in ["Tue, 14 Nov 2023 22:13:20 GMT", "Sun, 06 Nov 1994 08:49:37 GMT",
                 "Thu, 31 Dec 9999 23:59:59 GMT", "Sunday, 06-Nov-94 08:49:37 GMT"]:
        seeds.append(seed(request("/", fields=["If-Modified-Since: " + date,
                                               "If-None-Match: W/\"a\", \"b\""])))

    sample = [(ROOT / "sample" / name).read_bytes()
              for name in ["MASTER.TR", "MASTER.SVC", "DETAIL.TR", "INTRO"]]
    # The sample with markup and quotes in a service's name and the company's.
    marked = [part.replace(b"Lakeshore Bell", b"<Lake>&\"Bell'").replace(
        b"Meridian", b"<b>eridia") for part in sample]
    for target in ["/", "/services", "/report/all/whole", "/report/state/NY",
                   "/report/service/1010", "/intro"]:
        seeds.append(seed(request(target), marked))
    # Data that the start-up checks refuse: nothing is served.
    seeds.append(seed(request("/"), [b"x", b"y", b"z", b""]))

    # Heads refused before routing, and odd ones taken.
    for req in [b"GET\n/sta tes", b"GET\n/sta\x00tes", b"GET\n/sta\x01tes", b"GET\n/sta\ttes",
                b"GET\n/sta\x7ftes", b"GET\n/states\nConnection: close",
                b"GET\n/states\nHTTP/1.0", b"GET\n/states\nHTTP/1.0\nHost: a\nhost: b",
                b"GET\n/states\nHost: a\nHOST: a",
                b"GET\n/states\nHost: a\nContent-Length: 1\nContent-Length: 2",
                b"GET\n/states\nContent-Length: 0\nHost: a\ncontent-length: 0",
                b"GET\n/states\nHost : a\nX-Host: b\nHosts: c\n: empty",
                b"GET\n/states\nhOsT:\nX-\x80\xff: \xff\x00\r\nAccept-Encoding: gzip",
                b"POST\n/a b\nHost: a\nHost: b\nContent-Length: x"]:
        seeds.append(seed(req))

    # The changes pages: the sample against earlier releases that differ from it (a
    # service named with markup, DETAIL.TR's lines fewer), one alike, and one that cannot
    # be used.
    lines = sample[2].split(b"\r\n")
    changes = ["/changes", "/changes.csv", "/changes.json", "/changes.xlsx"]
    # The earlier release's parts hold only the files that differ from the sample's.
    renamed = (b"", sample[1].replace(b"ShoreLine Basic", b"<i>Line\" &amp;"), b"", b"")
    fewer = (b"", b"", b"\r\n".join(lines[:3] + lines[5:]), b"")
    same = (b"", b"", b"", sample[3])
    for target in changes:
        seeds.append(seed(request(target), EMPTY, renamed))
        seeds.append(seed(request(target), EMPTY, fewer))
    for target in changes[1:3]:
        seeds.append(seed(request(target), EMPTY, same))
        seeds.append(seed(request(target, "HEAD"), EMPTY, [b"x", b"y", b"z", b""]))
    seeds.append(seed(request("/"), EMPTY, fewer))

    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.iterdir():
        old.unlink()
    for number, data in enumerate(seeds, 1):
        (OUT / f"seed-{number}").write_bytes(data)
    print(f"{len(seeds)} seeds in {OUT.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
