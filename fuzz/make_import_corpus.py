#!/usr/bin/env python3
"""Writes the seed corpus of the import fuzz target (fuzz/import_fuzzer.cpp) into
fuzz/corpus/import/: the sample data's five tables as export writes them, a small
release cut from them, the same as a spreadsheet saves them (a byte order mark, LF ends,
every field quoted), and one fault of each kind the import tests name.

    mkdir /tmp/tables && build/ona-tariff -C sample export /tmp/tables
    fuzz/make_import_corpus.py /tmp/tables

Each seed is company.csv, states.csv, tariffs.csv, services.csv and references.csv,
split by the bytes FF FE.
"""

import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "fuzz" / "corpus" / "import"
SEPARATOR = b"\xff\xfe"
NAMES = ["company", "states", "tariffs", "services", "references"]


def spreadsheet(table):
    rows = table.decode().split("\r\n")
    quoted = ['"' + '","'.join(row.split(",")) + '"' for row in rows if row]
    return ("\ufeff" + "\n".join(quoted) + "\n\n").encode()


def main():
    whole = [(Path(sys.argv[1]) / f"{name}.csv").read_bytes() for name in NAMES]
    small = [b"\r\n".join(table.split(b"\r\n")[:3]) + b"\r\n" for table in whole]
    small[1] = b"\r\n".join(whole[1].split(b"\r\n")[:2]) + b"\r\n"  # NY alone
    seeds = [whole, small, [spreadsheet(table) for table in small]]
    faults = [  # (table, text, what takes its place)
        (3, b"1010,", b"10A0,"), (2, b"NY,001", b"NY,01"), (4, b",013,", b",7X7,"),
        (1, b"NY,New", b"N,New"), (3, b",N,", b",n,"), (3, b"Circuit", b"\xe2\x98\x83Circuit"),
        (2, b"P.S.C.", b"\xe2\x86\x92P.S.C."), (2, b"P.S.C.", b"\"a\r\nb\""),
        (0, b"Meridian", b"\xffMeridian"), (3, b"service,", b"code,"), (3, b"1010,", b""),
        (4, b"NY,1010", b"NJ,1010"), (3, b"Circuit", b"Cir\"cuit"), (3, b"Circuit", b"\"C\"x"),
        (0, b"Meridian", b"\"Meridian"), (3, b"Circuit Sw Line BSA", b"C" * 30),
    ]
    for table, old, new in faults:
        seed = list(small)
        seed[table] = seed[table].replace(old, new, 1)
        seeds.append(seed)
    no_company = list(small)
    no_company[0] = small[0].split(b"\r\n")[0] + b"\r\n"
    seeds.append(no_company)
    two_companies = list(small)
    two_companies[0] = small[0] + small[0].split(b"\r\n")[1] + b"\r\n"
    seeds.append(two_companies)
    seeds.append([b""] * 5)

    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.iterdir():
        old.unlink()
    for number, parts in enumerate(seeds, 1):
        (OUT / f"seed-{number}").write_bytes(SEPARATOR.join(parts))
    print(f"{len(seeds)} seeds in {OUT.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
