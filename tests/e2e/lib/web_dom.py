#!/usr/bin/env python3
"""What the browser test reads of the pages Chromium loaded, and of its screenshot.

  web_dom.py link DOM TEXT          the href of the first link whose text starts with TEXT
  web_dom.py rows DOM CSV           the report table's rows against `report --format csv`
  web_dom.py png FILE               the screenshot is a PNG that is not blank
  web_dom.py fill PGM...            how far down each printed page (pdftoppm -gray) is filled

The report table is read as a person reads it: the state from the heading row above,
the service, product and generic name from the first row of the group (a row of the
class "group"), the slot, tariff code and tariff name from the row itself. Each row must
equal the CSV row of the same place, the unknown texts standing for the names the CSV
leaves empty.
"""
import csv
import html.parser
import struct
import sys
import zlib


class Dom(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []  # (href, text)
        self.rows = []  # (kind, [cell texts]) of table.report: "state", "group" or "row"
        self._href = None
        self._text = ""
        self._in_report = False
        self._row = None
        self._cell = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "a":
            self._href = attrs.get("href")
            self._text = ""
        elif tag == "table" and "report" in attrs.get("class", "").split():
            self._in_report = True
        elif tag == "tr" and self._in_report:
            classes = attrs.get("class", "").split()
            kind = "state" if "state" in classes else "group" if "group" in classes else "row"
            self._row = (kind, [])
        elif tag in ("td", "th") and self._row is not None:
            self._cell = ""

    def handle_endtag(self, tag):
        if tag == "a" and self._href is not None:
            self.links.append((self._href, self._text.strip()))
            self._href = None
        elif tag in ("td", "th") and self._cell is not None and self._row is not None:
            self._row[1].append(self._cell.strip())
            self._cell = None
        elif tag == "tr" and self._row is not None:
            if self._row[1] and not (self._row[0] == "row" and self._row[1][0] == "Service"):
                self.rows.append(self._row)
            self._row = None
        elif tag == "table":
            self._in_report = False

    def handle_data(self, data):
        if self._href is not None:
            self._text += data
        if self._cell is not None:
            self._cell += data


def read_dom(path):
    dom = Dom()
    with open(path, encoding="utf-8") as f:
        dom.feed(f.read())
    return dom


def link(path, text):
    for href, shown in read_dom(path).links:
        if shown.startswith(text):
            print(href)
            return 0
    print(f"no link whose text starts with {text!r}", file=sys.stderr)
    return 1


def table_rows(dom):
    """The rows as the CSV has them: state code and name, service code, generic name,
    product name, slot, tariff code, tariff name as shown."""
    state = None
    group = None
    out = []
    for kind, cells in dom.rows:
        if kind == "state":
            code, _, name = cells[0].partition(" ")
            state = (code, name.strip())
            group = None
            continue
        if len(cells) != 6:
            raise SystemExit(f"a row of {len(cells)} cells: {cells}")
        if kind == "group":
            group = (cells[0], cells[1], cells[2])
        if state is None or group is None:
            raise SystemExit(f"a row outside a state or a group: {cells}")
        out.append([state[0], state[1], group[0], group[2], group[1], cells[3], cells[4],
                    cells[5]])
    return out


def rows(dom_path, csv_path):
    got = table_rows(read_dom(dom_path))
    with open(csv_path, encoding="utf-8", newline="") as f:
        records = list(csv.DictReader(f))
    wanted = []
    for r in records:
        product = r["productName"]
        if r["serviceFound"] == "no":
            product = f"*UNKNOWN SERVICE {r['serviceCode']}*"
        tariff = r["tariffName"] if r["found"] == "yes" else \
            f"*UNKNOWN TARIFF {r['tariffCode']} FOR {r['stateCode']}*"
        wanted.append([r["stateCode"], r["stateName"], r["serviceCode"], r["genericName"],
                       product, r["slot"], r["tariffCode"], tariff])
    if got != wanted:
        for i in range(max(len(got), len(wanted))):
            g = got[i] if i < len(got) else None
            w = wanted[i] if i < len(wanted) else None
            if g != w:
                print(f"row {i + 1}: page {g}, CSV {w}", file=sys.stderr)
                break
        print(f"the page has {len(got)} rows, the CSV {len(wanted)}", file=sys.stderr)
        return 1
    print(len(got))
    return 0


def png(path):
    """Decodes an 8-bit RGB or RGBA PNG; prints its size, the share of pixels that are
    not white, and whether the state headings' colour (#e8eef4) shows."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        print("not a PNG", file=sys.stderr)
        return 1
    pos = 8
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6):
        print(f"a PNG of depth {depth}, colour type {colour}", file=sys.stderr)
        return 1
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    marked = 0
    heading = False
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        for i in range(0, stride, channels):
            rgb = tuple(line[i:i + 3])
            if rgb != (255, 255, 255):
                marked += 1
            if rgb == (0xE8, 0xEE, 0xF4):
                heading = True
        previous = line
    share = marked / (width * height)
    print(f"{width}x{height} {share:.3f} {'styled' if heading else 'unstyled'}")
    return 0


def fill(paths):
    """For each page (a binary PGM), the share of its height above the bottom of its
    lowest mark: 1.0 for a page printed to its foot."""
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        fields = []
        at = 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P5":
            print(f"{path} is not a binary PGM", file=sys.stderr)
            return 1
        width, height = int(fields[1]), int(fields[2])
        pixels = data[at + 1:at + 1 + width * height]
        lowest = 0
        for y in range(height):
            if min(pixels[y * width:(y + 1) * width]) < 200:
                lowest = y + 1
        print(f"{lowest / height:.3f}")
    return 0


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "link":
        sys.exit(link(sys.argv[2], sys.argv[3]))
    if command == "rows":
        sys.exit(rows(sys.argv[2], sys.argv[3]))
    if command == "png":
        sys.exit(png(sys.argv[2]))
    if command == "fill":
        sys.exit(fill(sys.argv[2:]))
    sys.exit(f"unknown command {command}")
