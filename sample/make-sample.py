#!/usr/bin/env python3
"""Generate the bundled demo data set for ona-tariff.

Writes MASTER.TR, MASTER.SVC, DETAIL.TR and INTRO into the directory that
holds this script.  All names, companies, services and tariffs are invented.
Output is deterministic (fixed random seed).  Every line ends in CR LF.

The data checks clean (`ona-tariff -C sample check --strict`): every tariff code is
three digits (the federal books' tariffs are numbered from 901 in each state), every
tariff name fits the 50 columns the reports print, and every reference resolves within
its state.  The reports' edge cases (long names, unknown codes, codes that read as 0)
are left to the tests' own data.  Service 1010's report fills two screen pages (10
lines, then 11 to 27 more), which the end-to-end tests of the pause rely on.
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
rnd = random.Random(19910930)

HOLDING = "Meridian Holdings"
COMPANY = "Lakeshore Bell"
REVISION = "REV 04.2 "
STATUS_DATE = "09/30/91 "

BIG_SERVICE = "1010"
BIG_STATE = "NY"

# ---------------------------------------------------------------- services
# code, generic name (<=24), classification, scope, product name (<=24)
SERVICES = [
    ("1010", "Circuit Sw Line BSA",      "BSA", "N", "ShoreLine Basic Access"),
    ("1020", "Circuit Sw Trunk BSA",     "BSA", "N", "ShoreTrunk Basic Access"),
    ("1030", "Packet Switched BSA",      "BSA", "N", "ShorePak Basic Access"),
    ("1040", "Dedicated Network BSA",    "BSA", "N", "ShoreDirect Basic Access"),
    ("1050", "Dial-Up Data BSA",         "BSA", "R", "ShoreDial Data Access"),
    ("2010", "Call Forward Busy Line",   "BSE", "N", "ShoreForward Busy"),
    ("2020", "Call Fwd Don't Answer",    "BSE", "N", "ShoreForward No Answer"),
    ("2030", "Call Forwarding Variable", "BSE", "N", "ShoreForward Remote"),
    ("2040", "Msg Waiting Ind Audible",  "BSE", "N", "ShoreNotice Tone"),
    ("2050", "Msg Waiting Ind Visual",   "BSE", "N", "ShoreNotice Lamp"),
    ("2060", "Calling Number Delivery",  "BSE", "N", "ShoreCaller Number"),
    ("2070", "Calling Name Delivery",    "BSE", "R", "ShoreCaller Name"),
    ("2080", "Simplified Msg Desk Intf", "BSE", "N", "ShoreDesk Link"),
    ("2090", "Message Desk Interface",   "BSE", "N", "ShoreDesk Interface"),
    ("2100", "Three-Way Calling",        "BSE", "N", "ShoreConference Three"),
    ("2110", "Distinctive Ringing",      "BSE", "R", "ShoreRing Two-Tone"),
    ("2120", "Series Hunting",           "BSE", "N", "ShoreHunt Series"),
    ("2130", "Circular Hunting",         "BSE", "R", "ShoreHunt Circle"),
    ("2140", "Uniform Call Distrib",     "BSE", "R", "ShoreQueue Distributor"),
    ("2150", "Answer Supervision Line",  "BSE", "N", "ShoreAnswer Line"),
    ("2160", "Answer Supervision Trunk", "BSE", "N", "ShoreAnswer Trunk"),
    ("2170", "Automatic Number ID",      "BSE", "N", "ShoreOrigin Number"),
    ("2180", "Called Directory Number",  "BSE", "N", "ShoreDialed Number"),
    ("2190", "Remote Call Forwarding",   "BSE", "R", "ShoreForward Anywhere"),
    ("2200", "X.25 Dedicated Port",      "BSE", "N", "ShorePak Direct Port"),
    ("2210", "X.25 Dial Port",           "BSE", "N", "ShorePak Dial Port"),
    ("2220", "X.75 Gateway",             "BSE", "R", "ShorePak Gateway"),
    ("2230", "Digital Data 56 Kbps",     "BSE", "N", "ShoreData 56"),
    ("2240", "Voice Grade Channel",      "BSE", "N", "ShoreVoice Channel"),
    ("2250", "Multiline Hunt Group",     "BSE", "R", "ShoreHunt Group"),
    ("2260", "Stutter Dial Tone",        "BSE", "N", "ShoreNotice Stutter"),
    ("2270", "Call Transfer",            "BSE", "R", "ShoreTransfer"),
    ("3010", "Call Waiting",             "CNS", "N", "ShoreWait"),
    ("3020", "Speed Calling",            "CNS", "N", "ShoreSpeed Dial"),
    ("3030", "Call Fwd Customer Ctrl",   "CNS", "N", "ShoreForward Select"),
    ("3040", "Automatic Callback",       "CNS", "R", "ShoreReturn Call"),
    ("3050", "Automatic Recall",         "CNS", "R", "ShoreRepeat Dial"),
    ("3060", "Selective Call Blocking",  "CNS", "R", "ShoreScreen"),
    ("3070", "Cust Originated Trace",    "CNS", "R", "ShoreTrace"),
    ("3080", "Touch-Tone Signaling",     "CNS", "N", "ShoreTone Dialing"),
    ("3090", "Directory Listing",        "CNS", "N", "ShoreListing Plus"),
    ("3100", "Priority Ringing",         "CNS", "R", "ShoreRing Priority"),
    ("4010", "Billing Name & Address",   "ANC", "N", "ShoreBill Name Service"),
    ("4020", "Line Info Database Query", "ANC", "N", "ShoreQuery Line Info"),
    ("4030", "800 Database Query",       "ANC", "N", "ShoreToll-Free Query"),
    ("4040", "Common Channel Signaling", "ANC", "N", "ShoreSignal Link"),
    ("4050", "Collocation Arrangement",  "ANC", "R", "ShoreSpace Collocate"),
    ("4060", "Network Usage Reports",    "ANC", "R", "ShoreReport Usage"),
    ("4070", "Directory Assistance DB",  "ANC", "R", "ShoreDirectory Data"),
    ("4080", "Network Reconfiguration",  "ANC", "R", "ShoreControl Reconfig"),
]
SVC_CLASS = {s[0]: s[2] for s in SERVICES}

# ------------------------------------------------------------------ states
# Book kinds and which classifications they usually carry.
KIND_CLASSES = {
    "GE":  {"BSE", "CNS"},  # end-user features
    "AC":  {"BSA", "BSE", "ANC"},
    "PL":  {"BSA", "BSE"},
    "PK":  {"BSA", "BSE"},
    "FCC": {"BSA", "BSE", "ANC"},
    "ONA": {"BSA", "BSE", "ANC"},
}
# chapters that make sense for each kind of book
KIND_CHAPTERS = {
    "GE":  [2, 3, 4, 5, 6, 7, 9, 11, 13],
    "AC":  [6, 7, 8, 13, 16, 18],
    "PL":  [4, 5, 9],
    "PK":  [3, 4],
    "FCC": [6, 7, 8, 13, 17],
    "ONA": [2, 3, 4, 5],
}

# code, area name, number of tariffs, number of TREF lines,
# slot counts of the big service records, books (kind, book title)
STATES = [
    ("NY", "New York", 25, 28, [4, 2], [
        ("GE",  "P.S.C. N.Y. No. 900 General Exchange"),
        ("AC",  "P.S.C. N.Y. No. 914 Access Service"),
        ("PL",  "P.S.C. N.Y. No. 916 Private Line"),
        ("PK",  "P.S.C. N.Y. No. 918 Packet Service"),
        ("FCC", "F.C.C. No. 7 Access Service"),
        ("ONA", "F.C.C. No. 9 Open Network Service"),
    ]),
    ("PA", "Pennsylvania", 20, 20, [3, 2], [
        ("GE",  "Pa. P.U.C. No. 180 General Exchange"),
        ("AC",  "Pa. P.U.C. No. 182 Access Service"),
        ("PL",  "Pa. P.U.C. No. 185 Private Line"),
        ("FCC", "F.C.C. No. 7 Access Service"),
        ("ONA", "F.C.C. No. 9 Open Network Service"),
    ]),
    ("OH", "Ohio", 18, 18, [2], [
        ("GE",  "P.U.C.O. No. 22 General Exchange"),
        ("AC",  "P.U.C.O. No. 24 Access Service"),
        ("PK",  "P.U.C.O. No. 27 Packet Service"),
        ("FCC", "F.C.C. No. 7 Access Service"),
    ]),
    ("MI", "Michigan", 17, 16, [2], [
        ("GE",  "M.P.S.C. No. 20R General Exchange"),
        ("AC",  "M.P.S.C. No. 21R Access Service"),
        ("PL",  "M.P.S.C. No. 23R Private Line"),
        ("FCC", "F.C.C. No. 7 Access Service"),
    ]),
    ("IN", "Indiana", 15, 12, [1], [
        ("GE",  "I.U.R.C. No. 17 General Exchange"),
        ("AC",  "I.U.R.C. No. 19 Access Service"),
        ("FCC", "F.C.C. No. 7 Access Service"),
    ]),
    ("IL", "Illinois", 19, 19, [3], [
        ("GE",  "I.C.C. No. 16 General Exchange"),
        ("AC",  "I.C.C. No. 15 Access Service"),
        ("PK",  "I.C.C. No. 18 Packet Service"),
        ("FCC", "F.C.C. No. 7 Access Service"),
        ("ONA", "F.C.C. No. 9 Open Network Service"),
    ]),
    ("WI", "Wisconsin", 15, 10, [2], [
        ("GE",  "P.S.C.W. No. 8 General Exchange"),
        ("AC",  "P.S.C.W. No. 10 Access Service"),
        ("FCC", "F.C.C. No. 7 Access Service"),
    ]),
    ("MN", "Minnesota", 16, 14, [2], [
        ("GE",  "M.P.U.C. No. 5 General Exchange"),
        ("AC",  "M.P.U.C. No. 6 Access Service"),
        ("PL",  "M.P.U.C. No. 7 Private Line"),
        ("FCC", "F.C.C. No. 7 Access Service"),
    ]),
    ("IA", "Iowa", 15, 8, [1], [
        ("GE",  "I.U.B. No. 2 General Exchange"),
        ("AC",  "I.U.B. No. 3 Access Service"),
        ("FCC", "F.C.C. No. 7 Access Service"),
    ]),
    ("KY", "Kentucky", 16, 6, [1, 1], [
        ("GE",  "K.P.S.C. No. 11 General Exchange"),
        ("AC",  "K.P.S.C. No. 12 Access Service"),
        ("FCC", "F.C.C. No. 7 Access Service"),
    ]),
]


def random_section(kind, used):
    for _ in range(1000):
        ch = rnd.choice(KIND_CHAPTERS[kind])
        parts = [ch, rnd.randint(1, 9)]
        if rnd.random() < 0.45:
            parts.append(rnd.randint(1, 6))
        sec = ".".join(str(p) for p in parts)
        if sec not in used:
            used.add(sec)
            return parts
    raise RuntimeError("out of sections")


def make_tariffs(code, count, books):
    """Return list of (tariffCode, name, kind) for one state."""
    # spread the count over the books, every book gets at least 2
    share = {i: 2 for i in range(len(books))}
    left = count - 2 * len(books)
    weights = [4 if k == "GE" else 3 if k in ("AC", "FCC") else 1
               for k, _ in books]
    while left > 0:
        i = rnd.choices(range(len(books)), weights)[0]
        share[i] += 1
        left -= 1
    out = []
    num = 1
    federal = 901
    for i, (kind, title) in enumerate(books):
        used = set()
        secs = sorted(random_section(kind, used) for _ in range(share[i]))
        for parts in secs:
            sec = ".".join(str(p) for p in parts)
            name = "%s Sec. %s" % (title, sec)
            assert len(name) <= 50, name  # the width the reports print
            if kind in ("FCC", "ONA"):
                tcode = "%03d" % federal
                federal += 1
            else:
                tcode = "%03d" % num
                num += 1
                if rnd.random() < 0.12:       # withdrawn number: leave a gap
                    num += 1
            out.append((tcode, name, kind))
    return out


# data and dedicated services are carried by the private line and packet
# books; the voice features are not
DATA_SERVICES = {"1030", "1040", "1050", "2200", "2210", "2220", "2230",
                 "2240", "4080"}


def pick_slots(tariffs, svc, n):
    cls = SVC_CLASS[svc]
    def fits(kind):
        if cls not in KIND_CLASSES[kind]:
            return False
        if kind in ("PL", "PK"):
            return svc in DATA_SERVICES
        return True
    pool = [t[0] for t in tariffs if fits(t[2])]
    if len(pool) < n:
        pool = [t[0] for t in tariffs]
    return sorted(rnd.sample(pool, n))


def main():
    tr_lines, detail_lines = [], []
    detail_lines.append("COMP %-19s %-19s    %-9s %-9s"
                        % (HOLDING, COMPANY, REVISION, STATUS_DATE))
    others = [s[0] for s in SERVICES if s[0] != BIG_SERVICE]
    for si, (st, area, ntar, ntref, big_slots, books) in enumerate(STATES):
        tariffs = make_tariffs(st, ntar, books)
        for tcode, name, _ in tariffs:
            tr_lines.append("%s:%s %s" % (st, tcode, name))

        # records: big service first, then the others in code order
        records = [(BIG_SERVICE, n) for n in big_slots]
        n_other = ntref - len(big_slots)
        n_pairs = 0 if n_other < 8 else (1 if n_other < 15 else 3)
        chosen = sorted(rnd.sample(others, n_other - n_pairs))
        paired = set(rnd.sample(chosen, n_pairs))
        for svc in chosen:
            for _ in range(2 if svc in paired else 1):
                n = rnd.choices([1, 2, 3, 4], [25, 35, 25, 15])[0]
                records.append((svc, n))

        detail_lines.append("AREA %s %-19s" % (st, area))
        for ri, (svc, n) in enumerate(records):
            slots = pick_slots(tariffs, svc, n)
            line = "TREF %s " % svc + " ".join(slots)
            # show both styles: some lines keep the blank unused slots
            if si % 3 == 1 or (si == 0 and ri % 4 == 3):
                line = line.ljust(25)
            detail_lines.append(line)

    svc_lines = ["%s:%-24s %s %s %s" % (c, g, cl, sc, p)
                 for c, g, cl, sc, p in SERVICES]

    write("MASTER.TR", tr_lines)
    write("MASTER.SVC", svc_lines)
    write("DETAIL.TR", detail_lines)
    write("INTRO", INTRO.splitlines())


INTRO = r'''
                     LAKESHORE BELL  -  ONA TARIFF REFERENCE
                     ---------------------------------------

 Welcome to the ONA Tariff Reference, a quick guide to where each Lakeshore
 Bell Open Network Architecture (ONA) service can be found in our tariffs.

 WHAT ONA SERVICES ARE

 Open Network Architecture is the framework under which Lakeshore Bell
 offers the basic building blocks of its network to enhanced service
 providers and other customers on equal terms.  The services fall into
 four classes:

   BSA  Basic Serving Arrangement - the access link and transport into
        the network (for example circuit switched line or packet access).
   BSE  Basic Service Element - an optional network capability used with
        a BSA (for example call forwarding or calling number delivery).
   CNS  Complementary Network Service - an end-user feature ordered on
        the customer's own line (for example call waiting).
   ANC  Ancillary service - a support function such as billing name and
        address, database query or collocation.

 Each service is offered nationally (N) or in some regions only (R).

 THE DATA FILES

   MASTER.SVC  lists every ONA service: its four-digit service code, its
               generic name, its class, its scope and the Lakeshore Bell
               product name under which it is marketed.
   MASTER.TR   lists the tariffs of each state: state, tariff code and the
               tariff name with the section number where rates and
               regulations appear.
   DETAIL.TR   ties the two together: for each state it names the tariffs
               (up to four on one record) that carry each service.

 USING THE MENU

   1  Display this introduction.
   2  Tariff references for one service, in every state.  Enter the
      four-digit service code, for example 1010.
   3  Tariff references for one state, for every service.  Enter the
      two-letter state code, for example NY.
   4  Tariff references for one service in one state.
   5  Tariff references for all states and all services.
   6  Quit the program.

 After choosing items 2 to 5 you are asked where the report should go:
 to the screen, to the printer, or to the file REPORT.OUT in the current
 directory.  On the screen a long report is shown one page at a time;
 press a key to see the next page.  REPORT.OUT is replaced each time a
 report is written to it, so rename it first if you want to keep it.

 This reference tells you where to look; it does not replace the tariffs.
 Always confirm rates and terms in the current tariff pages before quoting
 them to a customer.

 QUESTIONS AND CORRECTIONS

 If a service or tariff appears to be missing or wrong, please contact:

   Marjorie T. Vance, ONA Tariff Coordinator
   Lakeshore Bell Regulatory Affairs, Room 14-210
   400 Harbor Point Drive, Cleveland, OH 44199
   Telephone (216) 555-0147

 For help running the program, call the Lakeshore Bell Help Desk at
 (216) 555-0100, Monday to Friday, 8 a.m. to 5 p.m. Eastern time.
'''.strip("\n")


def write(name, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        for ln in lines:
            f.write(ln.encode("ascii") + b"\r\n")


if __name__ == "__main__":
    main()
