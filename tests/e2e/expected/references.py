#!/usr/bin/env python3
"""Checks the CSV and JSON forms of one `ona-tariff report` against the references worked
out here from the data files, not taken from the program. The CSV is read with the csv
module and the JSON with the json module.

    references.py DIR KIND [OPERAND...] -- REPORT.csv REPORT.json

KIND is service CODE, state STATE, service-in-state STATE CODE or all, the operands as
the program takes them after upper-casing. Prints the number of references checked;
exits 1 with the first difference.

The rules, as the reports follow them:
- A reference is a filled slot of a "TREF" line, in file order, up to the line's first
  empty slot; a slot is filled when it reads as a number other than 0.
- service and all: every "TREF" line after the first "AREA" line, under the state of
  the last "AREA" line before it (service: only the lines of that service code).
- state and service-in-state: the first "AREA" line of the state after line 1, and the
  "TREF" lines right after it up to the first line of another kind (service-in-state:
  only the service's lines, and none at all when the "AREA" line is the file's last).
- The service is the first MASTER.SVC line with the code; the tariff the first
  MASTER.TR line with the code at or after the state's first line, whichever state that
  line is of (tariffState). Names of what is not found are empty. Every text is without
  its leading and trailing blanks.
"""
import csv
import json
import os
import sys

from sample_files import cut, filled

COLUMNS = ["stateCode", "stateName", "serviceCode", "genericName", "productName",
           "serviceFound", "slot", "tariffCode", "tariffName", "tariffState", "found"]


def read_lines(directory, name):
    with open(os.path.join(directory, name), "rb") as f:
        text = f.read().decode("cp437").split("\x1a")[0]
    parts = text.split("\r\n")
    return parts[:-1] if parts[-1] == "" else parts


def slots(line):
    for number, first in enumerate((11, 15, 19, 23), start=1):
        slot = cut(line, first, first + 2)
        if not filled(slot):
            return
        yield number, slot


def is_kind(line, tag):
    return line[:4] == tag


def whole_file_lines(detail, code=None):
    """(area line, TREF line) for every TREF line after an AREA line."""
    area = None
    for line in detail:
        if is_kind(line, "AREA"):
            area = line
        elif is_kind(line, "TREF") and area is not None:
            if code is None or cut(line, 6, 9) == code:
                yield area, line


def state_block_lines(detail, state, code=None):
    rest = detail[1:]
    for i, line in enumerate(rest):
        if is_kind(line, "AREA") and cut(line, 6, 7) == state:
            break
    else:
        return
    if code is not None and i == len(rest) - 1:
        return
    for line in rest[i + 1:]:
        if not is_kind(line, "TREF"):
            return
        if code is None or cut(line, 6, 9) == code:
            yield rest[i], line


def expected_references(directory, kind, operands):
    tariffs = [(cut(l, 1, 2), cut(l, 4, 6), cut(l, 8, 72)) for l in read_lines(directory, "MASTER.TR")]
    services = [(cut(l, 1, 4), cut(l, 6, 29), cut(l, 37, 60))
                for l in read_lines(directory, "MASTER.SVC")]
    detail = read_lines(directory, "DETAIL.TR")
    if kind == "all":
        pairs = whole_file_lines(detail)
    elif kind == "service":
        pairs = whole_file_lines(detail, operands[0])
    elif kind == "state":
        pairs = state_block_lines(detail, operands[0])
    else:
        pairs = state_block_lines(detail, operands[0], operands[1])

    def tariff_line(state, code):
        start = next((i for i, t in enumerate(tariffs) if t[0] == state), len(tariffs))
        return next((t for t in tariffs[start:] if t[1] == code), None)

    references = []
    for area, line in pairs:
        state, service_code = cut(area, 6, 7), cut(line, 6, 9)
        service = next((s for s in services if s[0] == service_code), None)
        for number, slot in slots(line):
            tariff = tariff_line(state, slot)
            references.append({
                "stateCode": state.strip(" "),
                "stateName": cut(area, 9, 27).strip(" "),
                "serviceCode": service_code.strip(" "),
                "genericName": service[1].strip(" ") if service else "",
                "productName": service[2].strip(" ") if service else "",
                "serviceFound": service is not None,
                "slot": number,
                "tariffCode": slot.strip(" "),
                "tariffName": tariff[2].strip(" ") if tariff else "",
                "tariffState": tariff[0].strip(" ") if tariff else "",
                "found": tariff is not None,
            })
    header = detail[0]
    company = {
        "holding": cut(header, 6, 24).strip(" "),
        "operating": cut(header, 26, 44).strip(" "),
        "statusDate": cut(header, 59, 67).strip(" "),
    }
    return company, references


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def compare(what, found, wanted):
    if len(found) != len(wanted):
        fail("%s holds %d references, wanted %d" % (what, len(found), len(wanted)))
    for i, (f, w) in enumerate(zip(found, wanted)):
        if f != w:
            fail("%s, reference %d: %r, wanted %r" % (what, i + 1, f, w))


def main():
    args = sys.argv[1:]
    split = args.index("--")
    directory, kind, operands = args[0], args[1], args[2:split]
    csv_path, json_path = args[split + 1:]
    company, wanted = expected_references(directory, kind, operands)

    with open(csv_path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        if reader.fieldnames != COLUMNS:
            fail("CSV header %r, wanted %r" % (reader.fieldnames, COLUMNS))
        rows = list(reader)
    as_text = [dict(r, slot=str(r["slot"]), serviceFound="yes" if r["serviceFound"] else "no",
                    found="yes" if r["found"] else "no") for r in wanted]
    compare("CSV", rows, as_text)

    with open(json_path, encoding="utf-8") as f:
        document = json.load(f)
    if list(document.keys()) != ["company", "references"]:
        fail("JSON members %r" % list(document.keys()))
    if document["company"] != company:
        fail("JSON company %r, wanted %r" % (document["company"], company))
    compare("JSON", document["references"], wanted)
    print(len(wanted))


main()
