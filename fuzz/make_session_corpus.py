#!/usr/bin/env python3
"""Writes the seed corpus of the session fuzz target (fuzz/session_fuzzer.cpp) into
fuzz/corpus/session/: a small release cut from the sample data of sample/ with scripted
walks through every menu item and destination, and a few with REPORT.OUT's or
DETAIL.TR's calls failing.

The small release keeps every state of the sample and, under each, its references of
services 1010 and 1050 (the walks' services; 1010's report still fills two screen pages)
and its first other one, with the services and tariffs those name: a quarter of the
sample's size, so that a session spends its time on the keys rather than on reading
data (scripts/fuzz keeps a session's input to 8 KB).

    fuzz/make_session_corpus.py

Each seed is MASTER.TR, MASTER.SVC, DETAIL.TR, the keys and the failures, split by the
bytes FF FE. Keys are bytes ("\\n" is Enter); a failure is three bytes: the call (its
place in the target's kCalls), which call of its kind counting from 0 (bit 7: every later
one too) and the errno value (its place in kErrors). Spaces at the main menu are ignored,
so every walk ends with spaces for the page pauses it may meet, then 6 to quit.
"""

from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SAMPLE = ROOT / "sample"
OUT = ROOT / "fuzz" / "corpus" / "session"
SEPARATOR = b"\xff\xfe"

# Places in the target's kCalls and kErrors.
OPEN, STATUS, READ, CREATE, WRITE = 0, 1, 2, 3, 4
SYNC, CLOSE, LINK_STATUS, MAY_WRITE, RENAME = 7, 8, 9, 10, 11
ENOSPC, EIO, EACCES, EROFS, ENOENT = 0, 1, 2, 3, 5

PAGES = b" " * 12
QUIT = PAGES + b"6"


def lines_of(name):
    return (SAMPLE / name).read_bytes().split(b"\r\n")[:-1]


def small_release():
    """MASTER.TR, MASTER.SVC and DETAIL.TR of the small release."""
    detail, services, tariffs = [], set(), set()
    state, others = None, 0
    for line in lines_of("DETAIL.TR"):
        if line.startswith(b"AREA"):
            state, others = line[5:7], 0
        elif line.startswith(b"TREF"):
            service = line[5:9]
            if service not in (b"1010", b"1050"):
                others += 1
                if others > 1:
                    continue
            services.add(service)
            tariffs.update(state + b":" + code for code in line[10:].split())
        detail.append(line)
    kept = [
        [line for line in lines_of("MASTER.TR") if line[:6] in tariffs],
        [line for line in lines_of("MASTER.SVC") if line[:4] in services],
        detail,
    ]
    return [b"".join(line + b"\r\n" for line in lines) for lines in kept]


SMALL = small_release()


def seed(keys, failures=b"", tariffs=None, services=None, detail=None):
    parts = [
        tariffs if tariffs is not None else SMALL[0],
        services if services is not None else SMALL[1],
        detail if detail is not None else SMALL[2],
        keys,
        failures,
    ]
    return SEPARATOR.join(parts)


def failure(call, nth, error, onward=False):
    return bytes([call, nth | (0x80 if onward else 0), error])


def first_lines(name, count):
    lines = (SAMPLE / name).read_bytes().split(b"\r\n")
    return b"\r\n".join(lines[:count]) + b"\r\n"


SEEDS = {
    # Menu item 1: INTRO on the screen (a key at the pager's prompt), or printed.
    "intro-screen": seed(b"1\nxy" + QUIT),
    "intro-printer": seed(b"1P\ny" + QUIT),
    # Menu item 2 on each destination, the code list, MENU, and an unknown code.
    "service-screen": seed(b"21010\n1" + QUIT),
    "service-printer": seed(b"21010\n2" + QUIT),
    "service-file": seed(b"21010\n3" + QUIT),
    "service-code-list": seed(b"2CODE\n" + b" " * 4 + b"MENU\n" + QUIT),
    "service-unknown": seed(b"29999\n" + QUIT),
    # Menu item 3 on each destination, and a state that is not there first.
    "state-screen": seed(b"3NY\n1" + QUIT),
    "state-printer": seed(b"3PA\n2" + QUIT),
    "state-file": seed(b"3OH\n3" + QUIT),
    "state-asked-again": seed(b"3ZZ\nny\n3" + QUIT),
    # Menu item 4 on each destination.
    "service-in-state-screen": seed(b"4NY\n1010\n1" + QUIT),
    "service-in-state-printer": seed(b"4NY\n1050\n2" + QUIT),
    "service-in-state-file": seed(b"4MI\n1010\n3" + QUIT),
    # Menu item 5 on each destination; M leaves the screen form at its first pause.
    "all-states-screen": seed(b"51" + b" " * 40 + b"6"),
    "all-states-screen-menu": seed(b"51M6"),
    "all-states-printer": seed(b"52" + QUIT),
    "all-states-file": seed(b"53" + QUIT),
    # Function and cursor keys, Escape and Backspace in typed lines, Q at the end.
    "keys": seed(b"\x00\x3b\x00\x48" + b"2\x1b99\x08\x081010\n3Q"),
    # Every report to the file, one after the other.
    "every-file-report": seed(b"21010\n3 3NY\n3 4NY\n1010\n3 53" + QUIT),
    # REPORT.OUT's calls failing: a full disk, fsync, close, the rename, the checks.
    "file-full-disk": seed(b"53" + QUIT, failure(WRITE, 0, ENOSPC, onward=True)),
    "file-sync": seed(b"21010\n3" + QUIT, failure(SYNC, 0, EIO)),
    "file-close": seed(b"3NY\n3" + QUIT, failure(CLOSE, 0, EIO)),
    "file-rename": seed(b"4NY\n1010\n3" + QUIT, failure(RENAME, 0, EROFS)),
    "file-create": seed(b"21010\n3" + QUIT, failure(CREATE, 0, EACCES)),
    "file-not-writable": seed(b"53" + QUIT, failure(MAY_WRITE, 1, EACCES)),
    "file-second-fails": seed(b"21010\n3 53" + QUIT, failure(RENAME, 1, EIO)),
    # DETAIL.TR's calls failing after start-up: at a report's open, and its reads.
    "detail-open": seed(b"21010\n" + QUIT, failure(OPEN, 3, ENOENT)),
    "detail-read": seed(b"53" + QUIT, failure(READ, 6, EIO)),
    # New York alone: the sample's first lines.
    "small-data": seed(
        b"21010\n3 3NY\n1" + QUIT,
        tariffs=first_lines("MASTER.TR", 30),
        services=first_lines("MASTER.SVC", 12),
        detail=first_lines("DETAIL.TR", 40),
    ),
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
