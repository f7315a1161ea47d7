#include "tests/export/GedcomGrammar.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <utility>

namespace genvora::testing {
namespace {

using namespace std::string_view_literals;

// One line of the grammar: under `context` each tag of `tags` may stand, with
// a value of the form `value`, and what may stand below it is the context
// `child` ("" when nothing may). A tag written "<<NAME>>" brings in every row
// of the structure NAME, as the standard writes it.
//
// Value forms:
//   ""       no value                 "text"    a one-line text, not empty
//   "text?"  a text or nothing        "y"       Y or nothing (an event known to
//                                               have happened, without date or place)
//   "@FAM"   a pointer to a FAM record, and so on for the other record tags
//   "=a|b"   one of these words, without regard to case
//   "date"   DATE_VALUE   "period"  DATE_PERIOD   "exact"  DATE_EXACT
//   "time"   hh:mm[:ss[.fs]]        "age"     AGE_AT_EVENT
//   "lati"   N18.150944 or S...     "long"    E168.150944 or W...
//   "role"   ROLE_IN_EVENT: one of the role codes or a (phrase)
// A tag with two rows under one context (SOUR, NOTE, OBJE, REPO) has a pointer
// form and a text or empty form, each with its own substructure: the value
// picks the row.
struct Row {
  std::string_view context;
  std::string_view tags;
  std::string_view value = "";
  std::string_view child = "";
};

constexpr std::string_view kResn = "=confidential|locked|privacy";
constexpr std::string_view kMedia =
    "=audio|book|card|electronic|fiche|film|magazine|manuscript|map|newspaper|photo|tombstone|video";
constexpr std::string_view kTail = "<<CHANGE_DATE>> <<NOTE_STRUCTURE>> <<SOURCE_CITATION>> <<MULTIMEDIA_LINK>>";

// clang-format off
const Row kGrammar[] = {
    // The file: the header, the records, the trailer (level 0).
    {"FILE", "HEAD", "", "HEADER"},
    {"FILE", "FAM", "", "FAM_RECORD"},
    {"FILE", "INDI", "", "INDIVIDUAL_RECORD"},
    {"FILE", "OBJE", "", "MULTIMEDIA_RECORD"},
    {"FILE", "NOTE", "text?", "NOTE_RECORD"},
    {"FILE", "REPO", "", "REPOSITORY_RECORD"},
    {"FILE", "SOUR", "", "SOURCE_RECORD"},
    {"FILE", "SUBN", "", "SUBMISSION_RECORD"},
    {"FILE", "SUBM", "", "SUBMITTER_RECORD"},
    {"FILE", "TRLR"},

    {"HEADER", "SOUR", "text", "HEAD.SOUR"},
    {"HEAD.SOUR", "VERS NAME", "text"},
    {"HEAD.SOUR", "CORP", "text", "HEAD.CORP"},
    {"HEAD.CORP", "<<ADDRESS_STRUCTURE>>"},
    {"HEAD.SOUR", "DATA", "text", "HEAD.DATA"},
    {"HEAD.DATA", "DATE", "exact"},
    {"HEAD.DATA", "COPR", "text?", "CONTINUED"},
    {"HEADER", "DEST FILE COPR LANG", "text"},
    {"HEADER", "DATE", "exact", "DATE_TIME"},
    {"HEADER", "SUBM", "@SUBM"},
    {"HEADER", "SUBN", "@SUBN"},
    {"HEADER", "GEDC", "", "HEAD.GEDC"},
    {"HEAD.GEDC", "VERS", "=5.5.1"},
    {"HEAD.GEDC", "FORM", "=LINEAGE-LINKED"},
    {"HEADER", "CHAR", "=ANSEL|UTF-8|UNICODE|ASCII", "HEAD.CHAR"},
    {"HEAD.CHAR", "VERS", "text"},
    {"HEADER", "PLAC", "", "HEAD.PLAC"},
    {"HEAD.PLAC", "FORM", "text"},
    {"HEADER", "NOTE", "text?", "CONTINUED"},
    {"DATE_TIME", "TIME", "time"},
    {"CONTINUED", "CONC CONT", "text?"},
    {"REFN", "TYPE", "text"},

    {"FAM_RECORD", "RESN", kResn},
    {"FAM_RECORD", "<<FAMILY_EVENT_STRUCTURE>> <<LDS_SPOUSE_SEALING>>"},
    {"FAM_RECORD", "HUSB WIFE CHIL", "@INDI"},
    {"FAM_RECORD", "SUBM", "@SUBM"},
    {"FAM_RECORD", "NCHI RIN", "text"},
    {"FAM_RECORD", "REFN", "text", "REFN"},
    {"FAM_RECORD", kTail},

    {"INDIVIDUAL_RECORD", "RESN", kResn},
    {"INDIVIDUAL_RECORD", "SEX", "=M|F|U"},
    {"INDIVIDUAL_RECORD", "<<PERSONAL_NAME_STRUCTURE>> <<INDIVIDUAL_EVENT_STRUCTURE>>"},
    {"INDIVIDUAL_RECORD", "<<INDIVIDUAL_ATTRIBUTE_STRUCTURE>> <<LDS_INDIVIDUAL_ORDINANCE>>"},
    {"INDIVIDUAL_RECORD", "<<CHILD_TO_FAMILY_LINK>> <<SPOUSE_TO_FAMILY_LINK>> <<ASSOCIATION_STRUCTURE>>"},
    {"INDIVIDUAL_RECORD", "SUBM ANCI DESI", "@SUBM"},
    {"INDIVIDUAL_RECORD", "ALIA", "@INDI"},
    {"INDIVIDUAL_RECORD", "RFN AFN RIN", "text"},
    {"INDIVIDUAL_RECORD", "REFN", "text", "REFN"},
    {"INDIVIDUAL_RECORD", kTail},

    {"MULTIMEDIA_RECORD", "FILE", "text", "OBJE.FILE"},
    {"OBJE.FILE", "FORM", "text", "OBJE.FORM"},
    {"OBJE.FORM", "TYPE", kMedia},
    {"OBJE.FILE", "TITL", "text"},
    {"MULTIMEDIA_RECORD", "RIN", "text"},
    {"MULTIMEDIA_RECORD", "REFN", "text", "REFN"},
    {"MULTIMEDIA_RECORD", "<<NOTE_STRUCTURE>> <<SOURCE_CITATION>> <<CHANGE_DATE>>"},

    {"NOTE_RECORD", "CONC CONT", "text?"},
    {"NOTE_RECORD", "RIN", "text"},
    {"NOTE_RECORD", "REFN", "text", "REFN"},
    {"NOTE_RECORD", "<<SOURCE_CITATION>> <<CHANGE_DATE>>"},

    {"REPOSITORY_RECORD", "NAME RIN", "text"},
    {"REPOSITORY_RECORD", "REFN", "text", "REFN"},
    {"REPOSITORY_RECORD", "<<ADDRESS_STRUCTURE>> <<NOTE_STRUCTURE>> <<CHANGE_DATE>>"},

    {"SOURCE_RECORD", "DATA", "", "SOUR.DATA"},
    {"SOUR.DATA", "EVEN", "text", "SOUR.EVEN"},
    {"SOUR.EVEN", "DATE", "period"},
    {"SOUR.EVEN", "PLAC", "text"},
    {"SOUR.DATA", "AGNC", "text"},
    {"SOUR.DATA", "<<NOTE_STRUCTURE>>"},
    {"SOURCE_RECORD", "AUTH TITL PUBL TEXT", "text?", "CONTINUED"},
    {"SOURCE_RECORD", "ABBR RIN", "text"},
    {"SOURCE_RECORD", "REFN", "text", "REFN"},
    {"SOURCE_RECORD", "<<SOURCE_REPOSITORY_CITATION>> <<CHANGE_DATE>> <<NOTE_STRUCTURE>> <<MULTIMEDIA_LINK>>"},

    {"SUBMISSION_RECORD", "SUBM", "@SUBM"},
    {"SUBMISSION_RECORD", "FAMF TEMP ANCE DESC RIN", "text"},
    {"SUBMISSION_RECORD", "ORDI", "=yes|no"},
    {"SUBMISSION_RECORD", "<<NOTE_STRUCTURE>> <<CHANGE_DATE>>"},

    {"SUBMITTER_RECORD", "NAME LANG RFN RIN", "text"},
    {"SUBMITTER_RECORD", "<<ADDRESS_STRUCTURE>> <<MULTIMEDIA_LINK>> <<NOTE_STRUCTURE>> <<CHANGE_DATE>>"},

    // The substructures.
    // The standard wants a first address line; an empty ADDR over its
    // ADR1/CITY/... parts is common and harmless, so it passes.
    {"ADDRESS_STRUCTURE", "ADDR", "text?", "ADDR"},
    {"ADDR", "CONT", "text?"},
    {"ADDR", "ADR1 ADR2 ADR3 CITY STAE POST CTRY", "text"},
    {"ADDRESS_STRUCTURE", "PHON EMAIL FAX WWW", "text"},

    {"ASSOCIATION_STRUCTURE", "ASSO", "@INDI", "ASSO"},
    {"ASSO", "RELA", "text"},
    {"ASSO", "<<SOURCE_CITATION>> <<NOTE_STRUCTURE>>"},

    {"CHANGE_DATE", "CHAN", "", "CHAN"},
    {"CHAN", "DATE", "exact", "DATE_TIME"},
    {"CHAN", "<<NOTE_STRUCTURE>>"},

    {"CHILD_TO_FAMILY_LINK", "FAMC", "@FAM", "FAMC"},
    {"FAMC", "PEDI", "=adopted|birth|foster|sealing"},
    {"FAMC", "STAT", "=challenged|disproven|proven"},
    {"FAMC", "<<NOTE_STRUCTURE>>"},

    {"EVENT_DETAIL", "TYPE AGNC RELI CAUS", "text"},
    {"EVENT_DETAIL", "DATE", "date"},
    {"EVENT_DETAIL", "RESN", kResn},
    {"EVENT_DETAIL", "<<PLACE_STRUCTURE>> <<ADDRESS_STRUCTURE>>"},
    {"EVENT_DETAIL", "<<NOTE_STRUCTURE>> <<SOURCE_CITATION>> <<MULTIMEDIA_LINK>>"},

    {"FAMILY_EVENT_STRUCTURE", "ANUL CENS DIV DIVF ENGA MARB MARC MARR MARL MARS RESI", "y", "FAMILY_EVENT_DETAIL"},
    {"FAMILY_EVENT_STRUCTURE", "EVEN", "text?", "FAMILY_EVENT_DETAIL"},
    {"FAMILY_EVENT_DETAIL", "HUSB WIFE", "", "SPOUSE_AGE"},
    {"SPOUSE_AGE", "AGE", "age"},
    {"FAMILY_EVENT_DETAIL", "<<EVENT_DETAIL>>"},

    {"INDIVIDUAL_ATTRIBUTE_STRUCTURE", "CAST EDUC IDNO NATI NCHI NMR OCCU PROP RELI SSN TITL FACT", "text",
     "INDIVIDUAL_EVENT_DETAIL"},
    {"INDIVIDUAL_ATTRIBUTE_STRUCTURE", "DSCR", "text", "DSCR"},
    {"DSCR", "<<CONTINUED>> <<INDIVIDUAL_EVENT_DETAIL>>"},
    {"INDIVIDUAL_ATTRIBUTE_STRUCTURE", "RESI", "y", "INDIVIDUAL_EVENT_DETAIL"},

    {"INDIVIDUAL_EVENT_STRUCTURE", "BIRT CHR", "y", "BIRT"},
    {"BIRT", "<<INDIVIDUAL_EVENT_DETAIL>>"},
    {"BIRT", "FAMC", "@FAM"},
    {"INDIVIDUAL_EVENT_STRUCTURE", "ADOP", "y", "ADOP"},
    {"ADOP", "<<INDIVIDUAL_EVENT_DETAIL>>"},
    {"ADOP", "FAMC", "@FAM", "ADOP.FAMC"},
    {"ADOP.FAMC", "ADOP", "=HUSB|WIFE|BOTH"},
    {"INDIVIDUAL_EVENT_STRUCTURE", "DEAT BURI CREM BAPM BARM BASM BLES CHRA CONF FCOM ORDN NATU EMIG IMMI CENS PROB "
                                   "WILL GRAD RETI", "y", "INDIVIDUAL_EVENT_DETAIL"},
    {"INDIVIDUAL_EVENT_STRUCTURE", "EVEN", "text?", "INDIVIDUAL_EVENT_DETAIL"},
    {"INDIVIDUAL_EVENT_DETAIL", "<<EVENT_DETAIL>>"},
    {"INDIVIDUAL_EVENT_DETAIL", "AGE", "age"},

    {"LDS_INDIVIDUAL_ORDINANCE", "BAPL CONL ENDL", "", "LDS_ORDINANCE"},
    {"LDS_INDIVIDUAL_ORDINANCE", "SLGC", "", "SLGC"},
    {"SLGC", "<<LDS_ORDINANCE>>"},
    {"SLGC", "FAMC", "@FAM"},
    {"LDS_SPOUSE_SEALING", "SLGS", "", "LDS_ORDINANCE"},
    {"LDS_ORDINANCE", "DATE", "date"},
    {"LDS_ORDINANCE", "TEMP PLAC", "text"},
    {"LDS_ORDINANCE", "STAT", "text", "LDS_STAT"},
    {"LDS_STAT", "DATE", "exact"},
    {"LDS_ORDINANCE", "<<NOTE_STRUCTURE>> <<SOURCE_CITATION>>"},

    {"MULTIMEDIA_LINK", "OBJE", "@OBJE"},
    {"MULTIMEDIA_LINK", "OBJE", "", "OBJE"},
    {"OBJE", "FILE", "text", "OBJE_LINK.FILE"},
    {"OBJE_LINK.FILE", "FORM", "text", "OBJE_LINK.FORM"},
    {"OBJE_LINK.FORM", "MEDI", kMedia},
    {"OBJE", "TITL", "text"},

    // No source citation below a note: 5.5.1 took it out of this structure.
    {"NOTE_STRUCTURE", "NOTE", "@NOTE"},
    {"NOTE_STRUCTURE", "NOTE", "text?", "CONTINUED"},

    {"PERSONAL_NAME_STRUCTURE", "NAME", "text", "NAME"},
    {"NAME", "TYPE", "text"},
    {"NAME", "FONE ROMN", "text", "NAME_VARIATION"},
    {"NAME", "<<PERSONAL_NAME_PIECES>>"},
    {"NAME_VARIATION", "TYPE", "text"},
    {"NAME_VARIATION", "<<PERSONAL_NAME_PIECES>>"},
    {"PERSONAL_NAME_PIECES", "NPFX GIVN NICK SPFX SURN NSFX", "text"},
    {"PERSONAL_NAME_PIECES", "<<NOTE_STRUCTURE>> <<SOURCE_CITATION>>"},

    {"PLACE_STRUCTURE", "PLAC", "text", "PLAC"},
    {"PLAC", "FORM", "text"},
    {"PLAC", "FONE ROMN", "text", "PLACE_VARIATION"},
    {"PLACE_VARIATION", "TYPE", "text"},
    {"PLAC", "MAP", "", "MAP"},
    {"MAP", "LATI", "lati"},
    {"MAP", "LONG", "long"},
    {"PLAC", "<<NOTE_STRUCTURE>>"},

    {"SOURCE_CITATION", "SOUR", "@SOUR", "CITATION"},
    {"CITATION", "PAGE", "text"},
    {"CITATION", "EVEN", "text", "CITATION.EVEN"},
    {"CITATION.EVEN", "ROLE", "role"},
    {"CITATION", "DATA", "", "CITATION.DATA"},
    {"CITATION.DATA", "DATE", "date"},
    {"CITATION.DATA", "TEXT", "text?", "CONTINUED"},
    {"CITATION", "QUAY", "=0|1|2|3"},
    {"CITATION", "<<MULTIMEDIA_LINK>> <<NOTE_STRUCTURE>>"},
    {"SOURCE_CITATION", "SOUR", "text?", "TEXT_CITATION"},
    {"TEXT_CITATION", "CONC CONT", "text?"},
    {"TEXT_CITATION", "TEXT", "text?", "CONTINUED"},
    {"TEXT_CITATION", "QUAY", "=0|1|2|3"},
    {"TEXT_CITATION", "<<MULTIMEDIA_LINK>> <<NOTE_STRUCTURE>>"},

    {"SOURCE_REPOSITORY_CITATION", "REPO", "@REPO", "REPO"},
    {"SOURCE_REPOSITORY_CITATION", "REPO", "", "REPO"},
    {"REPO", "CALN", "text", "CALN"},
    {"CALN", "MEDI", kMedia},
    {"REPO", "<<NOTE_STRUCTURE>>"},

    {"SPOUSE_TO_FAMILY_LINK", "FAMS", "@FAM", "FAMS"},
    {"FAMS", "<<NOTE_STRUCTURE>>"},
};

// The lines a structure cannot go without ({1:1} and {1:M} in the standard).
const std::pair<std::string_view, std::string_view> kRequired[] = {
    {"HEADER", "SOUR"}, {"HEADER", "SUBM"}, {"HEADER", "GEDC"}, {"HEADER", "CHAR"},
    {"HEAD.GEDC", "VERS"}, {"HEAD.GEDC", "FORM"}, {"HEAD.PLAC", "FORM"},
    {"SUBMITTER_RECORD", "NAME"}, {"REPOSITORY_RECORD", "NAME"},
    {"MULTIMEDIA_RECORD", "FILE"}, {"OBJE.FILE", "FORM"}, {"OBJE", "FILE"}, {"OBJE_LINK.FILE", "FORM"},
    {"ASSO", "RELA"}, {"CHAN", "DATE"}, {"SPOUSE_AGE", "AGE"}, {"SLGC", "FAMC"}, {"LDS_STAT", "DATE"},
    {"NAME_VARIATION", "TYPE"}, {"PLACE_VARIATION", "TYPE"}, {"MAP", "LATI"}, {"MAP", "LONG"},
};
// clang-format on

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(s.find(sep, start), s.size());
    out.push_back(s.substr(start, end - start));
    if (end == s.size()) return out;
    start = end + 1;
  }
}

// The rows that may stand under each context, keyed by (context, tag), with
// the structures brought in by "<<...>>" laid out.
using Grammar = std::map<std::pair<std::string_view, std::string_view>, std::vector<const Row*>>;

void AddRows(Grammar& grammar, const std::set<std::string_view>& defined, std::string_view into,
             std::string_view from, int depth) {
  if (depth > 8) throw std::logic_error("the grammar brings in itself: " + std::string(from));
  for (const Row& row : kGrammar) {
    if (row.context != from) continue;
    if (!row.child.empty() && defined.count(row.child) == 0)
      throw std::logic_error("the grammar has no structure " + std::string(row.child));
    for (std::string_view tag : Split(row.tags, ' ')) {
      if (!tag.starts_with("<<")) {
        grammar[{into, tag}].push_back(&row);
        continue;
      }
      const std::string_view name = tag.substr(2, tag.size() - 4);
      if (defined.count(name) == 0) throw std::logic_error("the grammar has no structure " + std::string(name));
      AddRows(grammar, defined, into, name, depth + 1);
    }
  }
}

const Grammar& TheGrammar() {
  static const Grammar grammar = [] {
    std::set<std::string_view> defined;
    for (const Row& row : kGrammar) defined.insert(row.context);
    for (const auto& [context, tag] : kRequired)
      if (defined.count(context) == 0)
        throw std::logic_error("a required line in no structure: " + std::string(context));
    Grammar g;
    for (std::string_view context : defined) AddRows(g, defined, context, context, 0);
    return g;
  }();
  return grammar;
}

// ---- Values ----

bool Digits(std::string_view s, std::size_t min, std::size_t max) {
  return s.size() >= min && s.size() <= max &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view digits) { return std::atoi(std::string(digits).c_str()); }

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool OneOf(std::string_view value, std::string_view words) {
  const auto list = Split(words, '|');
  return std::any_of(list.begin(), list.end(), [&](std::string_view w) { return SameWord(value, w); });
}

// @XREF@: a letter or digit, then anything but "@", at most 22 characters in all.
bool IsPointer(std::string_view v) {
  return v.size() >= 3 && v.size() <= 22 && v.front() == '@' && v.back() == '@' &&
         std::isalnum(static_cast<unsigned char>(v[1])) && v.substr(1, v.size() - 2).find('@') == v.npos;
}

bool LooksLikePointer(std::string_view v) { return v.size() >= 2 && v[0] == '@' && v[1] != '@' && v[1] != '#'; }

// In a text an "@" is written "@@". An escape such as @#DJULIAN@ may open
// the value of a line, nowhere else: a line's value is an escape, a text, or
// an escape, a space and a text. Dates have their own places for escapes.
std::string CheckAts(std::string_view v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '@') continue;
    if (i + 1 < v.size() && v[i + 1] == '@') {
      ++i;
    } else if (i + 1 < v.size() && v[i + 1] == '#') {
      if (i > 0) return "an escape @#...@ inside a text (an escape only opens a value; elsewhere @ is written @@)";
      i = v.find('@', i + 2);
      if (i == v.npos) return "an escape @#... without its closing @";
    } else {
      return "a lone @ in a text (an @ is written @@)";
    }
  }
  return {};
}

struct Calendar {
  std::string_view escape, name, months;
  int lastDay;
  bool bc, dualYear;
};

const Calendar kCalendars[] = {
    {"@#DGREGORIAN@", "Gregorian", "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC", 31, true, true},
    {"@#DJULIAN@", "Julian", "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC", 31, true, false},
    {"@#DHEBREW@", "Hebrew", "TSH CSH KSL TVT SHV ADR ADS NSN IYR SVN TMZ AAV ELL", 30, false, false},
    {"@#DFRENCH R@", "French republican", "VEND BRUM FRIM NIVO PLUV VENT GERM FLOR PRAI MESS THER FRUC COMP", 30,
     false, false},
    // Kept for calendars to come: no form is defined for their dates.
    {"@#DROMAN@", "Roman", "", 0, false, false},
    {"@#DUNKNOWN@", "unknown", "", 0, false, false},
};

constexpr std::string_view kDateKeywords[] = {"FROM", "TO", "BEF", "AFT", "BET", "AND", "ABT", "CAL", "EST", "INT"};

// The words of a date: split at single spaces, an escape (which may hold a
// space, "@#DFRENCH R@") kept whole.
std::string DateWords(std::string_view v, std::vector<std::string_view>& out) {
  for (std::size_t i = 0; i < v.size();) {
    std::size_t end = std::min(v.find(' ', i), v.size());
    if (v.substr(i).starts_with("@#")) {
      end = v.find('@', i + 2);
      if (end++ == v.npos) return "an escape @#... without its closing @";
    }
    if (end == i) return "two spaces in a row or a space at the start";
    out.push_back(v.substr(i, end - i));
    if (end == v.size()) break;
    if (v[end] != ' ') return "no space after " + std::string(v.substr(i, end - i));
    if (end + 1 == v.size()) return "a space at the end";
    i = end + 1;
  }
  return {};
}

// One DATE: [escape] [[day] month] year, or with `exact` day month year in
// the Gregorian calendar. Years take 1 to 4 digits: the standard writes 3 or
// 4, but French republican years (1 to 14) and early years are shorter, and
// readers take them.
std::string OneDate(std::span<const std::string_view> w, bool exact) {
  if (w.empty()) return "a keyword without its date";
  const Calendar* cal = &kCalendars[0];
  bool escaped = false;
  if (w[0].starts_with("@#")) {
    const auto* found = std::find_if(std::begin(kCalendars), std::end(kCalendars),
                                     [&](const Calendar& c) { return c.escape == w[0]; });
    if (found == std::end(kCalendars)) return "an unknown calendar escape " + std::string(w[0]);
    if (exact) return "a calendar escape in an exact date";
    cal = found;
    escaped = true;
    w = w.subspan(1);
    if (w.empty()) return "a calendar escape without its date";
  }
  for (std::string_view word : w) {
    const auto* keyword = std::find_if(std::begin(kDateKeywords), std::end(kDateKeywords),
                                       [&](std::string_view k) { return SameWord(k, word); });
    if (keyword == std::end(kDateKeywords)) continue;
    if (*keyword != word) return "a keyword not in upper case: " + std::string(word);
    return std::string(word) + " out of place" + (escaped ? " (a calendar escape comes after the keyword)" : "");
  }
  if (cal->months.empty()) return {};
  std::string_view year = w.back();
  bool bc = false;
  if (year == "B.C." || (year.size() > 4 && year.ends_with("B.C."))) {  // "44 B.C." or "44B.C."
    bc = true;
    if (year == "B.C.") {
      w = w.first(w.size() - 1);
      if (w.empty()) return "B.C. without its year";
      year = w.back();
    } else {
      year.remove_suffix(4);
    }
  }
  if (w.size() > 3) return "more than day, month and year";
  if (exact && (w.size() != 3 || bc)) return "day, month and year expected";
  if (bc && !cal->bc) return "B.C. in the " + std::string(cal->name) + " calendar";
  const auto slash = year.find('/');
  const std::string_view dual = slash == year.npos ? "" : year.substr(slash + 1);
  if (slash != year.npos) {
    year = year.substr(0, slash);
    if (!cal->dualYear || bc) return "a dual year outside the Gregorian calendar or with B.C.";
  }
  if (!Digits(year, 1, 4) || Number(year) == 0) return "a year of 1 to 4 digits expected: " + std::string(w.back());
  if (slash != year.npos && (!Digits(dual, 2, 2) || Number(dual) != (Number(year) + 1) % 100))
    return "a dual year is the year then the next one's last two digits: " + std::string(w.back());
  if (w.size() >= 2) {
    const std::string_view month = w[w.size() - 2];
    const auto names = Split(cal->months, ' ');
    if (std::find(names.begin(), names.end(), month) == names.end()) {
      const bool lowerCase = std::any_of(names.begin(), names.end(), [&](auto m) { return SameWord(m, month); });
      return std::string(month) + " is not a month of the " + std::string(cal->name) + " calendar" +
             (lowerCase ? " (months are upper case)" : "");
    }
  }
  if (w.size() == 3 && (!Digits(w[0], 1, 2) || Number(w[0]) < 1 || Number(w[0]) > cal->lastDay))
    return "a day of 1 to " + std::to_string(cal->lastDay) + " expected: " + std::string(w[0]);
  return {};
}

enum class DateForm { Value, Period, Exact };

std::string Phrase(std::string_view v) {
  if (v.size() < 3 || v.front() != '(' || v.back() != ')') return "a date phrase is a text in parentheses";
  return CheckAts(v);
}

std::string CheckDate(std::string_view v, DateForm form) {
  if (v.empty()) return "an empty date";
  if (form == DateForm::Value && v.front() == '(') return Phrase(v);
  if (form == DateForm::Value && v.starts_with("INT ")) {
    const auto open = v.find(" (");
    if (open == v.npos) return "INT without its (phrase)";
    if (open < 4) return "INT without its date";
    if (auto why = Phrase(v.substr(open + 1)); !why.empty()) return why;
    std::vector<std::string_view> w;
    if (auto bad = DateWords(v.substr(4, open - 4), w); !bad.empty()) return bad;
    return OneDate(w, false);
  }
  if (v.find('(') != v.npos) return "a date phrase stands alone or after INT and a date";
  std::vector<std::string_view> w;
  if (auto bad = DateWords(v, w); !bad.empty()) return bad;
  const std::span<const std::string_view> all(w);
  if (form == DateForm::Exact) return OneDate(all, true);
  auto both = [&](std::string_view second) -> std::string {
    const auto at = std::find(w.begin() + 1, w.end(), second) - w.begin();
    if (auto why = OneDate(all.subspan(1, static_cast<std::size_t>(at) - 1), false); !why.empty()) return why;
    if (static_cast<std::size_t>(at) == w.size())
      return second == "AND" ? "BET without AND" : std::string();
    return OneDate(all.subspan(static_cast<std::size_t>(at) + 1), false);
  };
  if (w[0] == "FROM") return both("TO");
  if (w[0] == "TO") return OneDate(all.subspan(1), false);
  if (form == DateForm::Period) return "a date period starts with FROM or TO";
  if (w[0] == "BET") return both("AND");
  if (w[0] == "BEF" || w[0] == "AFT" || w[0] == "ABT" || w[0] == "CAL" || w[0] == "EST")
    return OneDate(all.subspan(1), false);
  return OneDate(all, false);
}

// hh:mm[:ss[.fs]]
bool IsTime(std::string_view v) {
  const auto parts = Split(v, ':');
  if (parts.size() < 2 || parts.size() > 3) return false;
  if (!Digits(parts[0], 1, 2) || Number(parts[0]) > 23 || !Digits(parts[1], 2, 2) || Number(parts[1]) > 59)
    return false;
  if (parts.size() == 2) return true;
  const auto seconds = Split(parts[2], '.');
  return seconds.size() <= 2 && Digits(seconds[0], 2, 2) && Number(seconds[0]) <= 59 &&
         (seconds.size() == 1 || Digits(seconds[1], 1, 9));
}

// [< | >] then CHILD, INFANT, STILLBORN, or some of Ny Nm Nd in this order.
bool IsAge(std::string_view v) {
  if (v.starts_with('<') || v.starts_with('>')) v.remove_prefix(v.starts_with("< ") || v.starts_with("> ") ? 2 : 1);
  if (v == "CHILD" || v == "INFANT" || v == "STILLBORN") return true;
  constexpr std::string_view kUnits = "ymd";
  constexpr std::size_t kWidth[] = {3, 2, 3};
  std::size_t next = 0;
  for (std::string_view part : Split(v, ' ')) {
    const std::size_t unit = part.empty() ? kUnits.npos : kUnits.find(part.back());
    if (unit == kUnits.npos || unit < next || !Digits(part.substr(0, part.size() - 1), 1, kWidth[unit])) return false;
    next = unit + 1;
  }
  return true;
}

// N18.150944, E168.150944: a hemisphere letter and decimal degrees.
bool IsCoordinate(std::string_view v, std::string_view hemispheres, int limit) {
  if (v.size() < 2 || hemispheres.find(v[0]) == hemispheres.npos) return false;
  const auto parts = Split(v.substr(1), '.');
  return parts.size() <= 2 && Digits(parts[0], 1, 3) && (parts.size() == 1 || Digits(parts[1], 1, 12)) &&
         std::atof(std::string(v.substr(1)).c_str()) <= limit;
}

// Why `value` does not fit the form, or empty.
std::string CheckValue(std::string_view form, std::string_view v) {
  if (form.empty()) return v.empty() ? "" : "takes no value";
  if (form == "text") return v.empty() ? "needs a value" : CheckAts(v);
  if (form == "text?") return CheckAts(v);
  if (form == "y") return v.empty() || v == "Y" ? "" : "takes Y or nothing";
  if (form[0] == '@')
    return IsPointer(v) ? "" : "takes a pointer @XREF@ to a " + std::string(form.substr(1)) + " record";
  if (form[0] == '=') return OneOf(v, form.substr(1)) ? "" : "takes one of " + std::string(form.substr(1));
  if (form == "date" || form == "period" || form == "exact") {
    const DateForm date = form == "date" ? DateForm::Value : form == "period" ? DateForm::Period : DateForm::Exact;
    const auto why = CheckDate(v, date);
    return why.empty() ? "" : "has a bad " + std::string(form == "exact" ? "exact date" : form) + " (" + why + ")";
  }
  if (form == "time") return IsTime(v) ? "" : "takes a time hh:mm[:ss[.fs]]";
  if (form == "age") return IsAge(v) ? "" : "takes an age such as 3y 2m 10d, < 1y or INFANT";
  if (form == "lati") return IsCoordinate(v, "NS", 90) ? "" : "takes a latitude such as N45.5";
  if (form == "long") return IsCoordinate(v, "EW", 180) ? "" : "takes a longitude such as W73.25";
  if (form == "role")
    return OneOf(v, "CHIL|HUSB|WIFE|MOTH|FATH|SPOU") || Phrase(v).empty() ? "" : "takes a role code or a (phrase)";
  throw std::logic_error("the grammar names an unknown value form " + std::string(form));
}

// ---- Lines ----

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80                ? 1
                          : c >= 0xC2 && c < 0xE0 ? 2
                          : c >= 0xE0 && c < 0xF0 ? 3
                          : c >= 0xF0 && c < 0xF5 ? 4
                                                  : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

struct Line {
  int level = -1;  // -1: no level could be read
  std::string_view xref, tag, value;
  bool spaceWithoutValue = false;
};

// level [@XREF@ ] TAG [value]; the reason when the line does not read so.
std::string ReadLine(std::string_view s, Line& line) {
  std::size_t i = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (i == 0) return "no level at the start of the line";
  if (i > 2) return "a level above 99";
  line.level = Number(s.substr(0, i));
  if (i == 2 && s[0] == '0') return "a level with a leading zero";
  if (i == s.size() || s[i] != ' ') return "no single space after the level";
  if (++i < s.size() && s[i] == '@') {
    const std::size_t end = s.find('@', i + 1);
    line.xref = s.substr(i, end == s.npos ? s.npos : end + 1 - i);
    if (!IsPointer(line.xref)) return "a malformed cross-reference id " + std::string(line.xref);
    i = end + 1;
    if (i == s.size() || s[i] != ' ') return "no single space after the cross-reference id";
    ++i;
  }
  const std::size_t end = std::min(s.find(' ', i), s.size());
  line.tag = s.substr(i, end - i);
  if (line.tag.empty()) return "no tag";
  if (line.tag.size() > 31) return "a tag longer than 31 characters";
  if (!std::all_of(line.tag.begin(), line.tag.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
    return "a tag of other characters than letters, digits and _";
  if (end < s.size()) {
    line.value = s.substr(end + 1);
    line.spaceWithoutValue = line.value.empty();
  }
  return {};
}

std::string Shown(std::string_view line) {
  if (line.size() <= 72) return std::string(line);
  std::size_t cut = 68;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return std::string(line.substr(0, cut)) + " ...";
}

struct Frame {
  int level;
  std::string_view tag;
  std::string_view context;  // "" nothing below, "*" anything (a user tag), "?" not checked (below a fault)
  std::size_t line;
  std::set<std::string_view> seen;  // the tags of the lines below
};

struct PointerUse {
  std::size_t line;
  std::string_view xref, record;
};

}  // namespace

std::string CheckGedcomDate(std::string_view value) { return CheckDate(value, DateForm::Value); }

std::vector<GrammarFault> CheckGedcom551(const std::vector<std::string>& lines) {
  if (lines.empty()) return {{0, "an empty file: no HEAD and no TRLR"}};
  const Grammar& grammar = TheGrammar();
  std::vector<GrammarFault> faults;
  auto fault = [&](std::size_t n, const std::string& reason) {
    faults.push_back({n, "line " + std::to_string(n) + ": " + reason + ": " + Shown(lines[n - 1])});
  };
  auto close = [&](const Frame& f) {
    for (const auto& [context, tag] : kRequired)
      if (context == f.context && f.seen.count(tag) == 0)
        fault(f.line, std::string(f.tag) + " lacks its " + std::string(tag) + " line");
  };
  auto path = [](const std::vector<Frame>& stack) {
    std::string p;
    for (std::size_t k = 1; k < stack.size(); ++k) {
      if (k > 1) p += '.';
      p += stack[k].tag;
    }
    return p;
  };
  std::vector<Frame> stack{{-1, "", "FILE", 0, {}}};
  std::map<std::string_view, std::string_view> records;  // xref -> record tag
  std::vector<PointerUse> pointers;
  bool trailer = false;

  for (std::size_t n = 1; n <= lines.size(); ++n) {
    std::string_view text = lines[n - 1];
    if (n == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (trailer) {
      fault(n, "a line after TRLR");
      break;
    }
    if (text.size() > 255) fault(n, "a line of " + std::to_string(text.size()) + " bytes, above 255");
    if (!ValidUtf8(text)) fault(n, "not valid UTF-8");
    const auto control = std::find_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
    });
    if (control != text.end()) fault(n, "a control character " + std::to_string(static_cast<int>(*control)));

    Line line;
    const std::string unreadable = ReadLine(text, line);
    if (line.level < 0) {
      fault(n, unreadable);
      continue;
    }
    while (stack.back().level >= line.level) {
      close(stack.back());
      stack.pop_back();
    }
    Frame& parent = stack.back();
    Frame frame{line.level, line.tag, "?", n, {}};
    if (n == 1 && (line.level != 0 || line.tag != "HEAD")) fault(n, "the file does not start with HEAD");
    if (!unreadable.empty()) {
      fault(n, unreadable);
    } else if (line.level > parent.level + 1) {
      fault(n, "a level jump from " + std::to_string(parent.level) + " to " + std::to_string(line.level));
    } else if (n > 1 && line.level == 0 && line.tag == "HEAD") {
      fault(n, "a second HEAD");
    } else {
      parent.seen.insert(line.tag);
      if (line.spaceWithoutValue) fault(n, "a space after the tag and no value");
      if (line.level == 0) {
        const bool headOrTrailer = line.tag == "HEAD" || line.tag == "TRLR";
        trailer = line.tag == "TRLR";
        if (headOrTrailer && !line.xref.empty()) fault(n, std::string(line.tag) + " with a cross-reference id");
        if (!headOrTrailer && line.xref.empty() && !line.tag.starts_with('_'))
          fault(n, "a record without its cross-reference id");
        if (!line.xref.empty() && !records.emplace(line.xref, line.tag).second)
          fault(n, "a second record " + std::string(line.xref));
      } else if (!line.xref.empty()) {
        fault(n, "a cross-reference id below level 0");
      }
      const auto found = grammar.find({parent.context, line.tag});
      if (parent.context == "*" || parent.context == "?") {
        frame.context = parent.context;
      } else if (line.tag.starts_with('_')) {
        frame.context = "*";
      } else if (found == grammar.end()) {
        if (line.level == 0)
          fault(n, std::string(line.tag) + " is not a record of the lineage-linked form");
        else if (line.tag == "CONT")
          fault(n, "CONT may not continue " + path(stack) + " (a line break inside a one-line value)");
        else if (line.tag == "CONC")
          fault(n, "CONC may not continue " + path(stack));
        else
          fault(n, std::string(line.tag) + " may not stand under " + path(stack));
      } else {
        // The first row the value fits; failing all, the row of the value's
        // form (pointer or not) tells why.
        const Row* row = nullptr;
        for (const Row* r : found->second) {
          if (CheckValue(r->value, line.value).empty()) {
            row = r;
            break;
          }
        }
        if (row == nullptr) {
          row = found->second.front();
          for (const Row* r : found->second)
            if (r->value.starts_with('@') == LooksLikePointer(line.value)) {
              row = r;
              break;
            }
          fault(n, std::string(line.tag) + " " + CheckValue(row->value, line.value));
        }
        if (row->value.starts_with('@') && IsPointer(line.value))
          pointers.push_back({n, line.value, row->value.substr(1)});
        frame.context = row->child;
      }
    }
    stack.push_back(std::move(frame));
  }
  while (stack.size() > 1) {
    close(stack.back());
    stack.pop_back();
  }
  if (!trailer) fault(lines.size(), "the file does not end with TRLR");
  for (const PointerUse& use : pointers) {
    const auto record = records.find(use.xref);
    if (record == records.end())
      fault(use.line, std::string(use.xref) + " names no record of the file");
    else if (record->second != use.record)
      fault(use.line, std::string(use.xref) + " names a record " + std::string(record->second) + " where " +
                          std::string(use.record) + " is expected");
  }
  std::stable_sort(faults.begin(), faults.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
  return faults;
}

}  // namespace genvora::testing
