#!/usr/bin/env python3
"""Writes service_1010.out, the REPORT.OUT that menu item 2 must give for service 1010
on the sample data, and service_1010_screen1.txt and _screen2.txt, the two pages of the
same report on an 80 x 25 screen (as tmux shows them: UTF-8, trailing blanks left out).
Worked out from the sample files and the report's fixed layout, not taken from the
program; run it again only when the sample data changes.

What the report is made of:
- ten header lines: product and classification, generic name, holding company, company
  (blanks stripped) and status date, the column heading and its hyphen rules;
- one line per filled tariff code slot of every "TREF 1010" line, in file order, with the
  state of the "AREA" line above it. A slot is filled when it reads as a number other
  than 0, so blank slots are empty and end their record;
- on the screen the rules are drawn with single lines; the first page holds the header
  and 10 lines, then the "press M" prompt on row 23; the next page an empty row 1, the
  other 7 lines and the end-of-report prompt on row 23, column 6;
- the tariff is the first MASTER.TR entry with that code at or after the state's first
  entry; its name is cut to 52 characters.

For the sample this gives 26 lines (6 NY, 5 PA, 2 OH, 2 MI, 1 IN, 3 IL, 2 WI, 2 MN,
1 IA, 2 KY), all of them resolved within their own state: 10 on the first page, 16 on
the second.
"""
import os

from sample_files import HERE, cut, field, filled, lines

CODE = "1010"



tariffs = [(cut(l, 1, 2), cut(l, 4, 6), cut(l, 8, 72)) for l in lines("MASTER.TR")]
service = next(l for l in lines("MASTER.SVC") if cut(l, 1, 4) == CODE)
detail = lines("DETAIL.TR")


def tariff_name(state, code):
    start = next(i for i, t in enumerate(tariffs) if t[0] == state)
    return next(t[2] for t in tariffs[start:] if t[1] == code)


head = detail[0]
out = [
    "",
    "         REPORT ON PRODUCT: " + field(cut(service, 37, 60), 24) + "         ("
    + field(cut(service, 31, 33), 3) + ")",
    "            [ Generic Name: " + field(cut(service, 6, 29), 24) + " ]",
    "",
    "             Holding Company Name: " + field(cut(head, 6, 24), 20),
    "",
    "    Company Name: " + field(cut(head, 26, 44).strip(" "), 20) + "        Status Date: "
    + field(cut(head, 59, 67), 11),
    "",
    "         State    Tariff Name and Section Number",
    "         " + "-" * 5 + "    " + field("-" * 50, 51),
]
state = None
for line in detail:
    if line.startswith("AREA"):
        state = cut(line, 6, 7)
    elif line.startswith("TREF") and cut(line, 6, 9) == CODE:
        for first in (11, 15, 19, 23):
            slot = cut(line, first, first + 2)
            if not filled(slot):
                break
            out.append("           " + field(state, 2) + "     "
                       + field(tariff_name(state, slot), 52))

with open(os.path.join(HERE, "service_1010.out"), "wb") as f:
    f.write("".join(l + "\r\n" for l in out).encode("cp437"))


def screen(name, rows):
    rows = [r.replace("-" * 5 + "    " + "-" * 50, "\u2500" * 5 + "    " + "\u2500" * 50)
            for r in rows]
    rows = (rows + [""] * 25)[:25]
    rows[22] = PROMPTS[name]
    with open(os.path.join(HERE, name), "wb") as f:
        f.write("".join(r.rstrip(" ") + "\n" for r in rows).encode("utf-8"))


PROMPTS = {
    "service_1010_screen1.txt":
        "         ----press M to return to Menu, any other key to continue----",
    "service_1010_screen2.txt":
        "      -press Q to quit program, any other key to return to the main menu-",
}
if not 20 < len(out) <= 37:
    raise SystemExit("service 1010's report no longer fills exactly two screen pages")
screen("service_1010_screen1.txt", out[:20])
screen("service_1010_screen2.txt", [""] + out[20:])
