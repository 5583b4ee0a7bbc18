#!/usr/bin/env python3
"""Writes the expected results of menu items 3, 4 and 5 on the sample data, worked out
from the sample files and the reports' fixed layouts, not taken from the program; run it
again only when the sample data changes. all_reports.sh checks the program against them.

- state_ny.out: the REPORT.OUT of the state report for NY (item 3);
- state_ny_screen1.txt: the first page of the same report on an 80 x 25 screen;
- service_in_state_ny_1010.out: the REPORT.OUT of item 4 for NY and service 1010;
- all_states.out: the REPORT.OUT of item 5;
- all_states_done.txt: the screen that item 5 leaves when it has written the file;
- state_dialog.txt: the state selection dialog on the sample.

Screen files are as tmux shows them: UTF-8, one line a row, trailing blanks left out.
Report files are code page 437 with CR LF line ends; the trailing blanks of a padded
field are part of the line.

The rules the reports follow:
- A tariff code slot is filled when it reads as a number other than 0 (leading blanks
  skipped, digits up to the first other character): "F03", "000" and blank slots are
  empty, and a record's list of codes ends at its first empty slot.
- A tariff is the first MASTER.TR line at or after the state's first line whose code
  equals the slot text exactly; none gives "*UNKNOWN TARIFF <slot> FOR <state>*". A
  service code missing from MASTER.SVC gives "*UNKNOWN SERVICE <code>*" as the product.
- State report: nine header lines, then the state's first block. A record opens a new
  group when its product name differs from the last written one: an empty line, the
  product (24 wide) and the tariff name (50 wide); every further line of the group is
  28 blanks and the tariff name. On the screen each record counts one for its separator
  position, written or not, and one for each line; the count starts at 8 and the page
  pauses at a multiple of 18.
- Service-in-state report: twelve heading lines (line 5 is 32 blanks and the area name
  as read), then one line per filled slot of the service's records in the block: 17
  blanks and the tariff name (50 wide); with none, four empty lines and the notice.
- All-states report: nine heading lines, then per "AREA" line (unless it is the file's
  last line) an empty line, "  " + the area name, "  " + 17 hyphens; groups by service
  code, cleared at every "AREA" line; an empty line before a new group unless the record
  is the line right after the "AREA" line. "TREF" lines before the first "AREA" line
  belong to no state and are passed over.
"""
import os

from sample_files import HERE, cut, field, filled, lines

STATE = "NY"
SERVICE = "1010"
SINGLE = "\u2500"



def slots(line):
    """The record's filled slot texts, up to the first empty one."""
    found = []
    for first in (11, 15, 19, 23):
        slot = cut(line, first, first + 2)
        if not filled(slot):
            break
        found.append(slot)
    return found


tariffs = [(cut(l, 1, 2), cut(l, 4, 6), cut(l, 8, 72)) for l in lines("MASTER.TR")]
services = [(cut(l, 1, 4), cut(l, 6, 29), cut(l, 37, 60)) for l in lines("MASTER.SVC")]
detail = lines("DETAIL.TR")
unresolved = []


def tariff_name(state, code):
    start = next((i for i, t in enumerate(tariffs) if t[0] == state), len(tariffs))
    for t in tariffs[start:]:
        if t[1] == code:
            return t[2]
    unresolved.append((state, code))
    return "*UNKNOWN TARIFF " + code + " FOR " + state + "*"


def service_entry(code):
    return next((s for s in services if s[0] == code), None)


def product_name(code):
    entry = service_entry(code)
    if entry is None:
        unresolved.append(("service", code))
        return "*UNKNOWN SERVICE " + code + "*"
    return entry[2]


head = detail[0]
HOLDING = "             Holding Company Name: " + field(cut(head, 6, 24), 20)
COMPANY = ("    Company Name: " + field(cut(head, 26, 44).strip(" "), 20)
           + "        Status Date: " + field(cut(head, 59, 67), 11))
PRODUCT_TARIFF_HEADING = "  Product Name              Tariff Name and Section Number"


def product_row(product, tariff):
    return "  " + field(product, 24) + "  " + field(tariff, 50)


def continuation_row(tariff):
    return " " * 28 + field(tariff, 50)


def area_of(line):
    return cut(line, 6, 7), cut(line, 9, 27)


def state_block(state):
    """The first "AREA" line of the state (after line 1) and its "TREF" lines."""
    rest = detail[1:]
    start = next(i for i, l in enumerate(rest) if l.startswith("AREA") and cut(l, 6, 7) == state)
    block = []
    for line in rest[start + 1:]:
        if not line.startswith("TREF"):
            break
        block.append(line)
    return area_of(rest[start]), block


# --- state report ----------------------------------------------------------------------

def state_report(state, rule24, rule50):
    """The header, and the body as (line, separator) items: separator is True for the
    count of a record's separator position, which writes a line only when it is not None."""
    (code, name), block = state_block(state)
    header = ["", HOLDING, "", "                    REPORT ON STATE: " + field(name, 20), "",
              COMPANY, "", PRODUCT_TARIFF_HEADING, product_row(rule24, rule50)]
    body = []
    previous = ""
    for line in block:
        product = product_name(cut(line, 6, 9))
        codes = slots(line)
        if not codes:
            continue
        new_group = product != previous
        body.append(("" if new_group else None, True))
        first = tariff_name(code, codes[0])
        body.append((product_row(product, first) if new_group else continuation_row(first), False))
        for slot in codes[1:]:
            body.append((continuation_row(tariff_name(code, slot)), False))
        previous = product
    return header, body


header, body = state_report(STATE, "-" * 24, "-" * 50)
state_file = header + [line for line, _ in body if line is not None]

# The first screen page: count 8 after the header, one count per body item, a pause when
# the count reaches a multiple of 18.
screen_header, screen_body = state_report(STATE, SINGLE * 24, SINGLE * 50)
page = list(screen_header)
count = 8
for line, _ in screen_body:
    if line is not None:
        page.append(line)
    count += 1
    if count % 18 == 0:
        break
else:
    raise SystemExit("the NY state report ends before its first pause")
state_screen1 = (page + [""] * 25)[:25]
state_screen1[22] = "         ----press M to return to Menu, any other key to continue----"

# --- service-in-state report -----------------------------------------------------------

(ny_code, ny_name), ny_block = state_block(STATE)
svc = service_entry(SERVICE)
service_in_state = [
    HOLDING, "", COMPANY, "",
    " " * 32 + ny_name, "",
    "                 Tariff References for ONA Service Code # " + field(SERVICE, 8), "",
    "                     PRODUCT NAME:  " + field(svc[2], 24),
    "                   [ Generic Name:  " + field(svc[1], 24) + " ]",
    "             " + field("-" * 50, 51), "",
]
found = False
for line in ny_block:
    if cut(line, 6, 9) != SERVICE:
        continue
    for slot in slots(line):
        service_in_state.append(" " * 17 + field(tariff_name(ny_code, slot), 50))
        found = True
if not found:
    service_in_state += ["", "", "", "",
                         "         No effective tariff for this service in this state."]

# --- all-states report -----------------------------------------------------------------

all_states = ["", HOLDING, "", COMPANY, "", "           REFERENCES FOR ALL STATES, ALL PRODUCTS",
              "", PRODUCT_TARIFF_HEADING, product_row("-" * 24, "-" * 50)]
area = None
previous_code = ""
since_area = 0
for number, line in enumerate(detail, 1):
    since_area += 1
    if line.startswith("AREA"):
        area = area_of(line)
        if number == len(detail):
            break
        since_area = 0
        previous_code = ""
        all_states += ["", "  " + area[1], "  " + "-" * 17]
    elif line.startswith("TREF") and area is not None:
        code = cut(line, 6, 9)
        product = product_name(code)
        codes = slots(line)
        if not codes:
            continue
        new_group = code != previous_code
        if new_group and since_area > 1:
            all_states.append("")
        first = tariff_name(area[0], codes[0])
        all_states.append(product_row(product, first) if new_group else continuation_row(first))
        for slot in codes[1:]:
            all_states.append(continuation_row(tariff_name(area[0], slot)))
        previous_code = code

all_states_done = [""] * 25
all_states_done[9] = " " * 9 + "   Output Is Being Written to File Named  `REPORT.OUT'"
all_states_done[12] = " " * 29 + " PROCESSING  COMPLETE" + " " * 22
all_states_done[22] = " " * 5 + " -press Q to quit program, any other key to return to the main menu-"

# --- state dialog ----------------------------------------------------------------------

dialog = ["", "                 STATE ABBREVIATION    --      STATE",
          "                 ------------------            -----------"]
for line in detail[1:]:
    if line.startswith("AREA"):
        code, name = area_of(line)
        dialog.append(" " * 26 + field(code, 2) + " " * 11 + "--" + " " * 6 + field(name, 15))
dialog += ["", "     SELECT STATE ABBREVIATION ? "]
if len(dialog) > 25:
    raise SystemExit("the sample lists too many states for one screen")
dialog = (dialog + [""] * 25)[:25]


def write_report(name, rows):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write("".join(r + "\r\n" for r in rows).encode("cp437"))


def write_screen(name, rows):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write("".join(r.rstrip(" ") + "\n" for r in rows).encode("utf-8"))


write_report("state_ny.out", state_file)
write_report("service_in_state_ny_1010.out", service_in_state)
write_report("all_states.out", all_states)
write_screen("state_ny_screen1.txt", state_screen1)
write_screen("all_states_done.txt", all_states_done)
write_screen("state_dialog.txt", dialog)
print("state NY: %d lines; service 1010 in NY: %d lines; all states: %d lines"
      % (len(state_file), len(service_in_state), len(all_states)))
print("unresolved codes:", sorted(set(unresolved)) or "none")
