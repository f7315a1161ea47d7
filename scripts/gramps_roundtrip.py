#!/usr/bin/env python3
"""What Gramps kept of our GEDCOM export, field by field.

Run by scripts/gramps-roundtrip.sh, which writes the inputs, exports each as
GEDCOM and as SQLite, imports the GEDCOM into Gramps and exports Gramps'
tree as a .gramps file (gzipped XML). For each input this compares Gramps'
XML with the SQLite export, which holds what the engine reads, and prints a
table: field class, kept, total and a few examples of what was lost. Then
the warnings Gramps printed while it imported, and a total line.

    gramps_roundtrip.py MANIFEST

MANIFEST has one tab-separated line per input: name, input file, SQLite
export, GEDCOM export, Gramps XML, Gramps log, status ("ok" or "failed")
and a message. Exit status: 0 when every input was compared (losses or
not), 1 when one could not be, 2 on bad usage.

Only the standard library: sqlite3, gzip and xml.etree.
"""

import gzip
import os
import re
import sqlite3
import sys
import xml.etree.ElementTree as ET
from collections import Counter, defaultdict

# ---------------------------------------------------------------------------
# The table's rows, in the order they are printed.

ROWS = [
    ("given", "person: given names"),
    ("surname", "person: surname"),
    ("particle", "person: particle"),
    ("title", "person: title"),
    ("alias", "person: alias (nickname)"),
    ("sex", "person: sex"),
    ("ev_type", "event: type"),
    ("ev_date", "event: date (calendar, qualifier)"),
    ("ev_town", "event: place town"),
    ("ev_subdivision", "event: place subdivision"),
]
ADDRESS_FIELDS = [
    ("street", "street lines"),
    ("postal", "postal code"),
    ("town", "town"),
    ("country", "country"),
    ("phone", "phone"),
    ("email", "e-mail"),
]
for _owner in ("person", "union"):
    for _key, _label in ADDRESS_FIELDS:
        ROWS.append(("addr_%s_%s" % (_owner, _key), "address of a %s: %s" % (_owner, _label)))
ROWS += [
    ("occupation", "occupations"),
    ("note", "notes (text)"),
    ("src_source", "source: register name"),
    ("src_document", "source: document title"),
    ("src_author", "source: author"),
    ("src_archive", "source: archive"),
    ("src_call", "source: call number"),
    ("cit_source", "citation: event cites source"),
    ("cit_page", "citation: page"),
    ("fam_husband", "family: husband"),
    ("fam_wife", "family: wife"),
    ("fam_child", "family: children"),
]
EXAMPLES = 3

# GEDCOM event tags as Gramps names its event types.
TAG_TYPES = {
    "ADOP": "Adopted", "ANUL": "Annulment", "BAPM": "Baptism", "BARM": "Bar Mitzvah",
    "BASM": "Bas Mitzvah", "BIRT": "Birth", "BLES": "Blessing", "BURI": "Burial",
    "CENS": "Census", "CHR": "Christening", "CHRA": "Adult Christening",
    "CONF": "Confirmation", "CREM": "Cremation", "DEAT": "Death", "DIV": "Divorce",
    "DIVF": "Divorce Filing", "EDUC": "Education", "EMIG": "Emigration",
    "ENGA": "Engagement", "FCOM": "First Communion", "GRAD": "Graduation",
    "IMMI": "Immigration", "MARB": "Marriage Banns", "MARC": "Marriage Contract",
    "MARL": "Marriage License", "MARR": "Marriage", "MARS": "Marriage Settlement",
    "NATU": "Naturalization", "NMR": "Number of Marriages", "OCCU": "Occupation",
    "ORDN": "Ordination", "PROB": "Probate", "PROP": "Property", "RELI": "Religion",
    "RESI": "Residence", "RETI": "Retirement", "TITL": "Nobility Title", "WILL": "Will",
}
# The church ordinances Gramps keeps apart from the events.
LDS_TYPES = {
    "BAPL": "baptism", "CONL": "confirmation", "ENDL": "endowment",
    "SLGC": "sealed_to_parents", "SLGS": "sealed_to_spouse",
}

CALENDARS = {"G": "Gregorian", "J": "Julian", "H": "Hebrew", "R": "French Republican"}
GEDCOM_CALENDARS = {"@#DGREGORIAN@": "G", "@#DJULIAN@": "J", "@#DHEBREW@": "H",
                    "@#DFRENCH_R@": "R"}
MONTHS = {
    "G": ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"],
    "R": ["VEND", "BRUM", "FRIM", "NIVO", "PLUV", "VENT", "GERM", "FLOR", "PRAI", "MESS",
          "THER", "FRUC", "COMP"],
    "H": ["TSH", "CSH", "KSL", "TVT", "SHV", "ADR", "ADS", "NSN", "IYR", "SVN", "TMZ", "AAV",
          "ELL"],
}
MONTHS["J"] = MONTHS["G"]
# The engine's qualifier indexes (the date's keyword) as Gramps' modifier
# and quality of a date.
QUALIFIERS = {
    0: ("regular", "regular"), 1: ("after", "regular"), 2: ("before", "regular"),
    3: ("range", "regular"), 4: ("about", "regular"), 5: ("regular", "calculated"),
    6: ("regular", "estimated"), 7: ("regular", "regular"),
}
QUALIFIER_WORDS = {0: "", 1: "after", 2: "before", 3: "between", 4: "about",
                   5: "calculated", 6: "estimated", 7: "and"}


# ---------------------------------------------------------------------------
# Day numbers, to tell whether the day a date names came back.

def gregorian_sdn(y, m, d):
    if y < 0:
        y += 1
    a = (14 - m) // 12
    yy, mm = y + 4800 - a, m + 12 * a - 3
    return d + (153 * mm + 2) // 5 + 365 * yy + yy // 4 - yy // 100 + yy // 400 - 32045


def julian_sdn(y, m, d):
    if y < 0:
        y += 1
    a = (14 - m) // 12
    yy, mm = y + 4800 - a, m + 12 * a - 3
    return d + (153 * mm + 2) // 5 + 365 * yy + yy // 4 - 32083


def french_sdn(y, m, d):
    return (y * 1461) // 4 + (m - 1) * 30 + d + 2375474


def _hebrew_elapsed(y):
    months = (235 * y - 234) // 19
    parts = 12084 + 13753 * months
    day = months * 29 + parts // 25920
    if (3 * (day + 1)) % 7 < 3:
        day += 1
    return day


def _hebrew_new_year(y):
    before, this, after = _hebrew_elapsed(y - 1), _hebrew_elapsed(y), _hebrew_elapsed(y + 1)
    if after - this == 356:
        return this + 2
    if this - before == 382:
        return this + 1
    return this


def hebrew_sdn(y, m, d):
    # m: 1 Tishri ... 6 Adar (Adar I), 7 Adar II, 8 Nisan ... 13 Elul; in a
    # common year 7 is Adar too.
    start = _hebrew_new_year(y)
    length = _hebrew_new_year(y + 1) - start
    leap = (7 * y + 1) % 19 < 7
    lengths = [30, 30 if length % 10 == 5 else 29, 29 if length % 10 == 3 else 30, 29, 30,
               30 if leap else 29, 29 if leap else 0, 30, 29, 30, 29, 30, 29]
    if not leap and m == 7:
        m = 6
    return 347998 + start + sum(lengths[:m - 1]) + d - 1


SDN = {"G": gregorian_sdn, "J": julian_sdn, "R": french_sdn, "H": hebrew_sdn}


def side_sdn(calendar, y, m, d):
    """The first day a side names (an unknown day or month counts as 1)."""
    if not y:
        return None
    try:
        return SDN[calendar](y, m or 1, d or 1)
    except (KeyError, ValueError, IndexError):
        return None


# ---------------------------------------------------------------------------
# Small helpers.

def norm(text):
    """A text with its runs of blanks made one space, trimmed."""
    return " ".join((text or "").split())


def address_fields(get):
    """{field: [value]} of a Gramps address or location, read through get(name)."""
    fields = defaultdict(list)
    for k in ("street", "locality", "city", "postal", "country", "phone", "state", "county"):
        v = norm(get(k))
        if v:
            fields[k].append(v)
    return fields


def squeeze(text):
    return "".join((text or "").split())


def note_text(text):
    """A note's text with its line ends made plain and trailing blanks gone."""
    lines = (text or "").replace("\r\n", "\n").replace("\r", "\n").split("\n")
    return "\n".join(line.rstrip() for line in lines).strip()


def short(text, width=40):
    text = norm(str(text))
    return text if len(text) <= width else text[:width - 1] + "…"


class Tally:
    """Kept and total per row, with a few examples of what was lost."""

    def __init__(self):
        self.kept = Counter()
        self.total = Counter()
        self.examples = defaultdict(list)
        self.lost = Counter()
        self.where = defaultdict(Counter)

    def check(self, row, ok, example=None, where=None):
        self.total[row] += 1
        if ok:
            self.kept[row] += 1
            if where:
                self.where[row][where] += 1
        else:
            self.lost[row] += 1
            if example and len(self.examples[row]) < EXAMPLES:
                self.examples[row].append(example)


# ---------------------------------------------------------------------------
# The engine's side: the SQLite export.

class Reference:
    def __init__(self, path):
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        db.row_factory = sqlite3.Row
        q = lambda sql: db.execute(sql).fetchall()
        self.surnames = {r["code"]: r for r in q("SELECT * FROM surnames")}
        self.individuals = {r["code"]: r for r in q("SELECT * FROM individuals")}
        self.unions = {r["code"]: r for r in q("SELECT * FROM unions")}
        self.children = q("SELECT * FROM children")
        self.events = {r["code"]: r for r in q("SELECT * FROM events ORDER BY owner, sort_key, code")}
        self.places = {r["code"]: r for r in q("SELECT * FROM places")}
        self.addresses = {r["code"]: r for r in q("SELECT * FROM addresses")}
        self.documents = {r["code"]: r for r in q("SELECT * FROM documents")}
        self.citations = q("SELECT * FROM citations ORDER BY code")
        self.notes = q("SELECT * FROM notes WHERE kind = 'note' ORDER BY owner")
        self.media = {r["code"]: r for r in q("SELECT * FROM media")}
        db.close()
        self.events_of = defaultdict(list)
        for e in self.events.values():
            self.events_of[(e["owner_kind"], e["owner"])].append(e)


# ---------------------------------------------------------------------------
# Gramps' side: its XML.

class GDate:
    """A Gramps date: modifier (regular, before, after, about, range, span or
    text), quality, calendar letter, sides as (year, month, day), text."""

    def __init__(self, element):
        self.modifier, self.quality, self.calendar, self.sides, self.text = "text", "regular", "G", [], ""
        if element is None:
            return
        attrs = element.attrib
        self.quality = attrs.get("quality", "regular")
        names = {v: k for k, v in CALENDARS.items()}
        self.calendar = names.get(attrs.get("cformat", "Gregorian"), "?")
        if element.tag == "datestr":
            self.text = attrs.get("val", "")
        elif element.tag == "dateval":
            self.modifier = attrs.get("type", "regular")
            self.sides = [self.ymd(attrs.get("val", ""))]
        else:
            self.modifier = "range" if element.tag == "daterange" else "span"
            self.sides = [self.ymd(attrs.get("start", "")), self.ymd(attrs.get("stop", ""))]

    @staticmethod
    def ymd(value):
        sign = 1
        if value.startswith("-"):
            sign, value = -1, value[1:]
        parts = (value.split("-") + ["", "", ""])[:3]
        out = []
        for p in parts:
            try:
                out.append(int(p))
            except ValueError:
                out.append(0)
        return (sign * out[0], out[1], out[2])

    def __str__(self):
        if self.modifier == "text":
            return "text %r" % self.text if self.text else "no date"
        cal = "" if self.calendar == "G" else CALENDARS.get(self.calendar, "?") + " "
        mod = "" if self.modifier == "regular" else self.modifier + " "
        qual = "" if self.quality == "regular" else self.quality + " "
        sides = " / ".join("%d%s%s" % (y, "-%02d" % m if m else "", "-%02d" % d if d else "") for y, m, d in self.sides)
        return "%s%s%s%s" % (qual, mod, cal, sides)


class GEvent:
    def __init__(self, element, kind, role=None):
        self.element = element
        self.kind = kind
        self.role = role
        if kind == "lds":
            self.type = "LDS " + element.get("type", "")
            self.description = ""
        else:
            self.type = element.findtext("type") or ""
            self.description = element.findtext("description") or ""
        date = None
        for tag in ("dateval", "daterange", "datespan", "datestr"):
            date = element.find(tag)
            if date is not None:
                break
        self.date = GDate(date)
        self.has_date = date is not None
        place = element.find("place")
        self.place = place.get("hlink") if place is not None else None
        self.citations = [c.get("hlink") for c in element.findall("citationref")]
        self.notes = [n.get("hlink") for n in element.findall("noteref")]
        self.attributes = [(a.get("type", ""), a.get("value", "")) for a in element.findall("attribute")]


class Gramps:
    def __init__(self, path):
        with gzip.open(path, "rb") as f:
            root = ET.parse(f).getroot()
        for el in root.iter():
            if isinstance(el.tag, str) and "}" in el.tag:
                el.tag = el.tag.split("}", 1)[1]
        self.by_handle = {}
        for el in root.iter():
            h = el.get("handle")
            if h:
                self.by_handle[h] = el
        self.people = root.findall("./people/person")
        self.families = root.findall("./families/family")
        self.sources = root.findall("./sources/source")
        self.objects = root.findall("./objects/object")
        self.person_of = self.index(self.people, "I", "attribute")
        self.family_of = self.index(self.families, "F", "attribute")
        self.source_of = self.index(self.sources, "S", "srcattribute")
        self.object_of = self.index(self.objects, "M", "attribute")
        self.code_of_person = {p.get("handle"): c for c, p in self.person_of.items()}
        self.code_of_source = {s.get("handle"): c for c, s in self.source_of.items()}
        self._chains = {}

    @staticmethod
    def index(elements, letter, attribute_tag):
        """Our record code -> element: the RIN Gramps keeps as an attribute,
        else the number in the Gramps id (made from our xref)."""
        out = {}
        pattern = re.compile(r"^%s0*(\d+)$" % letter)
        for el in elements:
            code = None
            for a in el.findall(attribute_tag):
                if a.get("type") == "RIN" and a.get("value", "").strip().isdigit():
                    code = int(a.get("value").strip())
                    break
            if code is None:
                m = pattern.match(el.get("id", ""))
                if m:
                    code = int(m.group(1))
            if code is not None and code not in out:
                out[code] = el
        return out

    def get(self, handle):
        return self.by_handle.get(handle) if handle else None

    def events_of_person(self, person):
        out = []
        for ref in person.findall("eventref"):
            role = ref.get("role", "Primary")
            ev = self.get(ref.get("hlink"))
            if ev is not None and role == "Primary":
                out.append(GEvent(ev, "event", role))
        out += [GEvent(l, "lds") for l in person.findall("lds_ord")]
        return out

    def events_of_family(self, family):
        out = []
        for ref in family.findall("eventref"):
            ev = self.get(ref.get("hlink"))
            if ev is not None:
                out.append(GEvent(ev, "event", ref.get("role", "Family")))
        out += [GEvent(l, "lds") for l in family.findall("lds_ord")]
        return out

    def place_chain(self, handle):
        """The place and its enclosing places: [(name, type)], innermost first."""
        if handle in self._chains:
            return self._chains[handle]
        chain, seen, h = [], set(), handle
        while h and h not in seen and len(chain) < 20:
            seen.add(h)
            place = self.get(h)
            if place is None:
                break
            name = place.find("pname")
            chain.append((name.get("value", "") if name is not None else "", place.get("type", "")))
            ref = place.find("placeref")
            h = ref.get("hlink") if ref is not None else None
        self._chains[handle] = chain
        return chain

    def notes_of(self, element, import_notes=False):
        """The texts of the notes an object points at; Gramps' own notes of
        what it did not import only when asked."""
        out = []
        for ref in element.findall("noteref"):
            note = self.get(ref.get("hlink"))
            if note is None:
                continue
            if (note.get("type") == "GEDCOM import") != import_notes:
                continue
            out.append(note.findtext("text") or "")
        return out

    def person_name(self, person):
        return person.find("name")


# ---------------------------------------------------------------------------
# The engine's dates.

def parse_gedcom_date(text):
    """Sides [(calendar, year, month, day)] of the engine's GEDCOM text of a
    date; None when it is a phrase or does not read."""
    text = (text or "").strip()
    if not text or text.startswith("("):
        return None
    text = text.replace("@#DFRENCH R@", "@#DFRENCH_R@").upper()
    tokens = text.split()
    sides, current = [], []
    for t in tokens:
        if t in ("AND", "TO"):
            sides.append(current)
            current = []
        elif t in ("ABT", "CAL", "EST", "BEF", "AFT", "BET", "FROM", "INT"):
            continue
        else:
            current.append(t)
    sides.append(current)
    out = []
    for side in sides:
        cal = "G"
        if side and side[0] in GEDCOM_CALENDARS:
            cal = GEDCOM_CALENDARS[side.pop(0)]
        bc = False
        if side and side[-1] in ("B.C.", "BC", "BCE", "(B.C.)"):
            bc = True
            side.pop()
        if not side or len(side) > 3:
            return None
        try:
            year = int(side[-1].split("/")[0])
        except ValueError:
            return None
        month = day = 0
        if len(side) >= 2:
            if side[-2] not in MONTHS[cal]:
                return None
            month = MONTHS[cal].index(side[-2]) + 1
        if len(side) == 3:
            try:
                day = int(side[0])
            except ValueError:
                return None
        out.append((cal, -year if bc else year, month, day))
    return out


def describe_expected_date(e):
    """The engine's date as the examples show it: its GEDCOM text, calendar
    and qualifier."""
    words = [CALENDARS.get(e["calendar"] or "G", "?")]
    if QUALIFIER_WORDS.get(e["qualifier"]):
        words.append(QUALIFIER_WORDS[e["qualifier"]])
    return "%r (%s)" % (e["date_gedcom"] or e["date_text"], ", ".join(words))


def date_kept(e, event):
    """Whether the date of Gramps' event is the engine's date of event row e:
    same calendar and qualifier of each side, same day, month and year."""
    if not event.has_date:
        return False
    g = event.date
    sides = parse_gedcom_date(e["date_gedcom"])
    if e["sdn1"] is None and sides is None:
        # A phrase: its text.
        phrase = (e["date_gedcom"] or "").strip()
        if phrase.startswith("(") and phrase.endswith(")"):
            phrase = phrase[1:-1]
        return g.modifier == "text" and norm(g.text).strip("()") in (norm(phrase), norm(e["date_text"]))
    double = e["calendar2"] is not None
    modifier, quality = QUALIFIERS.get(e["qualifier"], ("?", "?"))
    if double:
        modifier = "range" if e["qualifier"] == 3 else "span"
    if g.modifier != modifier or g.quality != quality:
        return False
    calendars = [e["calendar"] or "G"] + ([e["calendar2"]] if double else [])
    if any(c != g.calendar for c in calendars):
        return False
    if len(g.sides) != len(calendars):
        return False
    sdns = [e["sdn1"], e["sdn2"]]
    for i, (y, m, d) in enumerate(g.sides):
        if sides is not None and i < len(sides) and sides[i][1:] != (y, m, d):
            return False
        if sdns[i] is not None and side_sdn(g.calendar, y, m, d) != sdns[i]:
            return False
    return True


# ---------------------------------------------------------------------------
# The comparison of one input.

class Comparison:
    def __init__(self, ref, gramps):
        self.r, self.g = ref, gramps
        self.t = Tally()
        self.matched = {}        # event code -> GEvent
        self.observations = Counter()

    def person(self, code):
        return self.g.person_of.get(code)

    def family(self, code):
        return self.g.family_of.get(code)

    def hint(self, element, value):
        """Where else a lost value is: Gramps' note of what it did not import."""
        if element is None or not value:
            return ""
        for text in self.g.notes_of(element, import_notes=True):
            if norm(value) in norm(text):
                return " [in Gramps' not-imported note]"
        return ""

    def run(self):
        self.persons()
        self.events()
        self.addresses()
        self.notes()
        self.sources()
        self.citations()
        self.families()
        return self.t

    # Names, sex, title, alias, occupations.
    def persons(self):
        t = self.t
        for code, i in self.r.individuals.items():
            p = self.person(code)
            tag = "I%d" % code
            name = self.g.person_name(p) if p is not None else None
            missing = " (person not in Gramps)" if p is None else ""
            first = norm(name.findtext("first")) if name is not None else ""
            surname_el = None
            if name is not None:
                surnames = name.findall("surname")
                primary = [x for x in surnames if x.get("prim", "1") != "0"]
                surname_el = (primary or surnames or [None])[0]
            g_surname = norm(surname_el.text) if surname_el is not None else ""
            g_prefix = norm(surname_el.get("prefix", "")) if surname_el is not None else ""
            want = norm(i["first_names"])
            if want:
                t.check("given", first == want, "%s: %r -> %r%s" % (tag, short(want), short(first), missing))
            sn = self.r.surnames.get(i["surname"]) if i["surname"] is not None else None
            full = norm(sn["surname"]) if sn is not None else ""
            particle = norm(i["particle"] or (sn["particle"] if sn is not None else ""))
            if full:
                got = norm(g_prefix + " " + g_surname)
                t.check("surname", squeeze(got) == squeeze(full),
                        "%s: %r -> %r%s" % (tag, short(full), short(got), missing))
            if particle:
                t.check("particle", g_prefix == particle,
                        "%s: %r -> prefix %r, surname %r%s" % (tag, particle, g_prefix, short(g_surname, 24), missing))
            events = self.g.events_of_person(p) if p is not None else []
            title = norm(i["title"])
            if title:
                where = None
                if any(e.type == "Nobility Title" and norm(e.description) == title for e in events):
                    where = "Nobility Title event"
                elif name is not None and norm(name.findtext("title")) == title:
                    where = "name title"
                t.check("title", where is not None, "%s: %r%s" % (tag, short(title), missing or self.hint(p, title)), where)
            alias = norm(i["alias"])
            if alias:
                where = None
                if name is not None and norm(name.findtext("nick")) == alias:
                    where = "name nickname"
                elif p is not None and any(a.get("type") == "Nickname" and norm(a.get("value")) == alias
                                           for a in p.findall("attribute")):
                    where = "Nickname attribute"
                t.check("alias", where is not None, "%s: %r%s" % (tag, short(alias), missing or self.hint(p, alias)), where)
            sex = {"m": "M", "f": "F"}.get(i["sex"], "U")
            g_sex = p.findtext("gender") if p is not None else ""
            t.check("sex", g_sex == sex, "%s: %s -> %s%s" % (tag, sex, g_sex or "-", missing))
            professions = norm(i["professions"])
            if professions:
                descriptions = [norm(e.description) for e in events if e.type == "Occupation"]
                parts = lambda s: {norm(x).casefold() for x in re.split(r"[,;]", s) if norm(x)}
                have = set()
                for d in descriptions:
                    have |= parts(d)
                ok = professions in descriptions or parts(professions) <= have
                t.check("occupation", ok, "%s: %r -> %r%s" % (
                    tag, short(professions), short("; ".join(descriptions)) if descriptions else "none",
                    missing or self.hint(p, professions)))

    # Events: each of the engine's events is matched with one of Gramps'
    # events of the same person or family, by type, date and town.
    def expected_type_ok(self, e, g):
        tag = (e["gedcom_tag"] or "").strip()
        if tag in TAG_TYPES:
            return g.type == TAG_TYPES[tag]
        if tag in LDS_TYPES:
            return g.type == "LDS " + LDS_TYPES[tag]
        words = {norm(w).casefold() for w in (e["type_name"], e["title"]) if norm(w)}
        return norm(g.type).casefold() in words or norm(g.description).casefold() in words

    def town_of(self, e):
        place = self.r.places.get(e["place"]) if e["place"] is not None else None
        return norm(place["town"]) if place is not None else ""

    def chain_names(self, g):
        return [norm(n) for n, _ in self.g.place_chain(g.place)] if g.place else []

    def events(self):
        t = self.t
        for (kind, owner), expected in self.r.events_of.items():
            if kind == "individual":
                el = self.person(owner)
                gevents = self.g.events_of_person(el) if el is not None else []
                tag = "I%d" % owner
            else:
                el = self.family(owner)
                gevents = self.g.events_of_family(el) if el is not None else []
                tag = "F%d" % owner
            used = set()
            for e in expected:
                has_date = bool((e["date_gedcom"] or e["date_text"] or "").strip())
                town = self.town_of(e)
                best, best_score = None, 0
                for n, g in enumerate(gevents):
                    if n in used:
                        continue
                    type_ok = self.expected_type_ok(e, g)
                    d_ok = has_date and date_kept(e, g)
                    if not type_ok and not d_ok:
                        continue
                    score = 4 * type_ok + 2 * d_ok + (1 if town and town in self.chain_names(g) else 0)
                    if score > best_score:
                        best, best_score = n, score
                what = "%s %s %s" % (tag, e["gedcom_tag"] or "EVEN", short(e["type_name"], 20))
                g = gevents[best] if best is not None else None
                if g is not None:
                    used.add(best)
                    self.matched[e["code"]] = g
                gone = "" if g is not None else (" (owner not in Gramps)" if el is None else " (no such event in Gramps)")
                t.check("ev_type", g is not None and self.expected_type_ok(e, g),
                        "%s -> %s%s" % (what, short(g.type, 24) if g is not None else "-", gone))
                if has_date:
                    ok = g is not None and date_kept(e, g)
                    t.check("ev_date", ok, "%s: %s -> %s%s" % (
                        tag, describe_expected_date(e), str(g.date) if g is not None else "-", gone))
                names = self.chain_names(g) if g is not None else []
                flat = ""
                if g is not None and g.place and len(names) == 1:
                    flat = " (a flat place)"
                if town:
                    t.check("ev_town", town in names, "%s: %r -> %s%s%s" % (
                        what, short(town, 24), short(" < ".join(names) or "no place"), flat, gone))
                subdivision = norm(e["subdivision"])
                if subdivision:
                    t.check("ev_subdivision", subdivision in names, "%s: %r -> %s%s%s" % (
                        what, short(subdivision, 24), short(" < ".join(names) or "no place"), flat, gone))

    # Addresses: Gramps keeps them as a person's addresses, as the places of
    # residence events (their locations), as URLs or as event attributes.
    def containers(self, element, is_person):
        """[(where, {field: [values]})] for one person or family."""
        out = []
        if element is None:
            return out
        if is_person:
            for a in element.findall("address"):
                out.append(("Gramps address", address_fields(a.findtext)))
            urls = defaultdict(list)
            for u in element.findall("url"):
                kind = {"E-mail": "email", "Phone": "phone"}.get(u.get("type", ""))
                if kind:
                    urls[kind].append(norm(u.get("href")))
            if urls:
                out.append(("person URL", urls))
            events = self.g.events_of_person(element)
        else:
            events = self.g.events_of_family(element)
        for ev in events:
            if ev.type != "Residence":
                continue
            attrs = defaultdict(list)
            for k, v in ev.attributes:
                kind = {"Phone": "phone", "EMAIL": "email", "E-mail": "email", "Email": "email"}.get(k)
                if kind:
                    attrs[kind].append(norm(v))
            if attrs:
                out.append(("residence event attribute", attrs))
            place = self.g.get(ev.place)
            if place is None:
                continue
            if place.get("type") != "Address":
                self.observations["a residence's address place read as a place hierarchy (type %s)" % place.get("type")] += 1
            for loc in place.findall("location"):
                out.append(("residence place", address_fields(loc.get)))
        return out

    def addresses(self):
        owners = [("person", "I", code, i["address"]) for code, i in self.r.individuals.items()]
        owners += [("union", "F", code, u["address"]) for code, u in self.r.unions.items()]
        for kind, letter, code, address in owners:
            a = self.r.addresses.get(address) if address is not None else None
            if a is None:
                continue
            el = self.person(code) if kind == "person" else self.family(code)
            boxes = self.containers(el, kind == "person")
            missing = " (%s not in Gramps)" % kind if el is None else ""

            def find(keys, value):
                for where, fields in boxes:
                    if any(value == v for k in keys for v in fields.get(k, [])):
                        return where
                return None

            tag = "%s%d" % (letter, code)
            lines = [norm(a[k]) for k in ("address1", "address2") if norm(a[k])]
            if lines:
                places = [find(("street", "locality"), line) for line in lines]
                ok = all(places)
                self.t.check("addr_%s_street" % kind, ok, "%s: %r%s" % (
                    tag, short(" / ".join(lines)), missing or self.hint(el, lines[0])), places[0] if ok else None)
            for key, column, keys in (("postal", "postal_code", ("postal",)), ("town", "town", ("city",)),
                                      ("country", "country", ("country",)), ("phone", "phone", ("phone",)),
                                      ("email", "email", ("email",))):
                value = norm(a[column])
                if not value:
                    continue
                where = find(keys, value)
                self.t.check("addr_%s_%s" % (kind, key), where is not None,
                             "%s: %r%s" % (tag, short(value), missing or self.hint(el, value)), where)

    # Notes, by the record they belong to.
    def notes(self):
        for n in self.r.notes:
            want = note_text(n["plain_text"])
            if not want:
                continue
            owner = n["owner"]
            el, tag = None, "record %d" % owner
            if owner in self.r.individuals:
                el, tag = self.person(owner), "I%d" % owner
            elif owner in self.r.unions:
                el, tag = self.family(owner), "F%d" % owner
            elif owner in self.r.events:
                g = self.matched.get(owner)
                el, tag = (g.element if g is not None else None), "event %d" % owner
            elif owner in self.r.documents:
                el, tag = self.g.source_of.get(owner), "S%d" % owner
            elif owner in self.r.media:
                el, tag = self.g.object_of.get(owner), "M%d" % owner
            texts = [note_text(x) for x in self.g.notes_of(el)] if el is not None else []
            ok = want in texts
            why = "" if el is not None else " (owner not in Gramps)"
            if not ok and el is not None and norm(want) in [norm(x) for x in texts]:
                why = " (its line breaks changed)"
            self.t.check("note", ok, "%s: %r%s" % (tag, short(want, 36), why))

    # Sources: the texts of each document.
    def sources(self):
        for code, d in self.r.documents.items():
            s = self.g.source_of.get(code)
            tag = "S%d" % code
            missing = " (source not in Gramps)" if s is None else ""
            stitle = norm(s.findtext("stitle")) if s is not None else ""
            author = norm(s.findtext("sauthor")) if s is not None else ""
            repos = []
            if s is not None:
                for ref in s.findall("reporef"):
                    repo = self.g.get(ref.get("hlink"))
                    repos.append((norm(repo.findtext("rname")) if repo is not None else "", norm(ref.get("callno"))))

            def elsewhere(value):
                """Where else in the source a lost text is."""
                if s is None:
                    return missing
                places = [("title", stitle), ("author", author), ("publication info", norm(s.findtext("spubinfo"))),
                          ("abbreviation", norm(s.findtext("sabbrev")))]
                places += [("attribute " + a.get("type", ""), norm(a.get("value"))) for a in s.findall("srcattribute")]
                places += [("a note", norm(x)) for x in self.g.notes_of(s)]
                places += [("a repository", r) for r, _ in repos] + [("a call number", c) for _, c in repos]
                for where, text in places:
                    if value in text:
                        return " [only in the %s]" % where if not where.startswith("a ") else " [only in %s]" % where
                return self.hint(s, value)

            for row, column, ok_of in (
                    ("src_source", "source", lambda v: v in stitle),
                    ("src_document", "document", lambda v: v in stitle),
                    ("src_author", "author", lambda v: v == author),
                    ("src_archive", "archive", lambda v: any(v == r for r, _ in repos)),
                    ("src_call", "call_number", lambda v: any(v == c for _, c in repos))):
                value = norm(d[column])
                if not value:
                    continue
                ok = ok_of(value)
                self.t.check(row, ok, "%s: %r%s" % (tag, short(value, 36), "" if ok else elsewhere(value)))

    # Citations: which event cites which source, and the page.
    def citations(self):
        skipped = 0
        for c in self.r.citations:
            if c["event"] is None or c["event"] not in self.r.events:
                skipped += 1
                continue
            g = self.matched.get(c["event"])
            source = self.g.source_of.get(c["document"])
            tag = "event %d -> S%d" % (c["event"], c["document"])
            cited = []
            if g is not None and source is not None:
                for h in g.citations:
                    cit = self.g.get(h)
                    if cit is None:
                        continue
                    ref = cit.find("sourceref")
                    if ref is not None and ref.get("hlink") == source.get("handle"):
                        cited.append(norm(cit.findtext("page")))
            why = " (event not in Gramps)" if g is None else " (source not in Gramps)" if source is None else ""
            self.t.check("cit_source", bool(cited), tag + why)
            page = norm(c["citation"])
            if page:
                self.t.check("cit_page", page in cited, "%s: %r -> %r%s" % (
                    tag, short(page, 30), short("; ".join(cited), 30) if cited else "-", why))
        if skipped:
            self.observations["citations naming no event (not compared)"] += skipped

    # Families: spouses and children.
    def families(self):
        def code_of(handle):
            return self.g.code_of_person.get(handle)

        for code, u in self.r.unions.items():
            f = self.family(code)
            tag = "F%d" % code
            missing = " (family not in Gramps)" if f is None else ""
            for row, column, tagname in (("fam_husband", "husband", "father"), ("fam_wife", "wife", "mother")):
                if u[column] is None:
                    continue
                el = f.find(tagname) if f is not None else None
                got = code_of(el.get("hlink")) if el is not None else None
                self.t.check(row, got == u[column], "%s: I%d -> %s%s" % (
                    tag, u[column], "I%d" % got if got is not None else "none", missing))
        for c in self.r.children:
            if c["child"] not in self.r.individuals:
                continue
            p = self.person(c["child"])
            want = (c["father"], c["mother"])
            got = []
            if p is not None:
                for ref in p.findall("childof"):
                    fam = self.g.get(ref.get("hlink"))
                    # Both ways: the child names the family, the family the child.
                    if fam is None or p.get("handle") not in [c.get("hlink") for c in fam.findall("childref")]:
                        continue
                    parents = []
                    for tagname in ("father", "mother"):
                        el = fam.find(tagname)
                        parents.append(code_of(el.get("hlink")) if el is not None else None)
                    got.append(tuple(parents))
            show = lambda pair: "%s+%s" % tuple("I%d" % x if x is not None else "?" for x in pair)
            self.t.check("fam_child", want in got, "I%d child of %s -> %s%s" % (
                c["child"], show(want), ", ".join(show(x) for x in got) or "no parents",
                " (person not in Gramps)" if p is None else ""))


# ---------------------------------------------------------------------------
# Gramps' import warnings, from what it printed.

LOGGED = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}: (WARNING|ERROR|CRITICAL): (.*)$")


def logged_warnings(log_text):
    """What Gramps logged beside its report: its warnings and errors, and
    any traceback."""
    out = []
    for line in log_text.split("\n"):
        m = LOGGED.search(line)
        if m:
            out.append("Gramps logged %s: %s" % (m.group(1).lower(), m.group(2).strip()))
        elif line.startswith("Traceback"):
            out.append("Gramps printed a traceback")
    return out


def import_warnings(log_text):
    """(errors Gramps counted, [messages]); None when it printed no report."""
    start = log_text.find("GEDCOM import report:")
    if start < 0:
        return None
    body = log_text[start:]
    end = body.find("\nExporting:")
    if end >= 0:
        body = body[:end]
    first, _, rest = body.partition("\n")
    m = re.match(r"GEDCOM import report: (?:No errors detected|(\d+) errors detected) ?(.*)$", first)
    counted = int(m.group(1)) if m and m.group(1) else 0
    lines = ([m.group(2)] if m and m.group(2).strip() else []) + rest.split("\n")
    messages = []
    for line in lines:
        if not line.strip():
            continue
        if line[:1].isspace() and messages:
            messages[-1] += " | " + line.strip()
        else:
            messages.append(line.rstrip())
    return counted, messages


def split_message(message):
    """(problem, where): Gramps' message and the GEDCOM line it names."""
    m = re.match(r"^(.*?)\s+(Line\s+\d+: .*)$", message)
    if m:
        return norm(m.group(1)), norm(m.group(2))
    return norm(message), ""


# ---------------------------------------------------------------------------
# Printing.

def print_table(tally, observations):
    width = max(len(label) for _, label in ROWS)
    print("  %-*s %7s %7s  %s" % (width, "field", "kept", "total", "lost, for example"))
    for key, label in ROWS:
        total = tally.total[key]
        if total == 0:
            print("  %-*s %7s %7d" % (width, label, "-", 0))
            continue
        line = "  %-*s %7d %7d" % (width, label, tally.kept[key], total)
        if tally.where[key]:
            line += " [kept as: %s]" % ", ".join("%s %d" % (w, n) for w, n in tally.where[key].most_common())
        if tally.lost[key]:
            line += "  " + "; ".join(tally.examples[key])
        print(line.rstrip())
    for what, n in sorted(observations.items()):
        print("  note: %s: %d" % (what, n))


def main(argv):
    if len(argv) != 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    manifest = argv[1]
    entries = []
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                fields = (line.split("\t") + [""] * 8)[:8]
                entries.append(fields)
    failed = 0
    kept_all = total_all = 0
    warnings_all = media_all = 0
    compared = 0
    for name, source, sqlite_path, gedcom, gramps_path, log, status, message in entries:
        print()
        print("== %s (%s)" % (name, os.path.basename(source)))
        if status != "ok":
            print("  COULD NOT RUN: %s" % (message or "see the messages above"))
            failed += 1
            continue
        if message:
            print("  %s" % message)
        try:
            ref = Reference(sqlite_path)
            gramps = Gramps(gramps_path)
            comparison = Comparison(ref, gramps)
            tally = comparison.run()
        except Exception as error:  # a broken input must not hide the others
            print("  COULD NOT RUN: the comparison failed: %s: %s" % (type(error).__name__, error))
            failed += 1
            continue
        compared += 1
        print("  %d persons, %d unions, %d events, %d sources in the engine; %d persons, %d families, "
              "%d sources in Gramps" % (len(ref.individuals), len(ref.unions), len(ref.events), len(ref.documents),
                                        len(gramps.people), len(gramps.families), len(gramps.sources)))
        print_table(tally, comparison.observations)
        kept, total = sum(tally.kept.values()), sum(tally.total.values())
        kept_all += kept
        total_all += total
        print("  %s: %d of %d fields kept (%.1f%%)" % (name, kept, total, 100.0 * kept / total if total else 100.0))
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                log_text = f.read()
        except OSError:
            log_text = ""
        report = import_warnings(log_text)
        if report is None:
            print("  Gramps import warnings: Gramps printed no import report (see %s)" % log)
            failed += 1
            continue
        counted, messages = report
        messages += logged_warnings(log_text)
        media = [m for m in messages if m.startswith("Could not import ")]
        others = [m for m in messages if not m.startswith("Could not import ")]
        warnings_all += len(others)
        media_all += len(media)
        print("  Gramps import warnings: %d (Gramps counted %d), of which %d media files not found%s" % (
            len(messages), counted, len(media),
            " (expected: the media files are not beside the GEDCOM)" if media else ""))
        groups = defaultdict(list)
        for m in others:
            problem, where = split_message(m)
            groups[problem].append(where)
        for problem, wheres in sorted(groups.items(), key=lambda kv: -len(kv[1])):
            examples = [w for w in wheres if w][:3]
            print("    %5d x %s%s" % (len(wheres), problem, (": " + "; ".join(short(w, 60) for w in examples))
                                     if examples else ""))
    print()
    share = 100.0 * kept_all / total_all if total_all else 100.0
    print("TOTAL: %d of %d fields kept (%.1f%%) over %d inputs compared; %d Gramps import warnings besides "
          "%d media files not found; %d inputs could not run" % (
              kept_all, total_all, share, compared, warnings_all, media_all, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
