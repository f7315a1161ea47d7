// GEDCOM date texts from the date's own fields.
#include "export/GedcomDate.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "dates/Calendars.h"
#include "platform/Encoding.h"

namespace genvora {

namespace {

// The grammar's month codes of each calendar, from month 1.
constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::string_view kRepublicanMonths[] = {"VEND", "BRUM", "FRIM", "NIVO", "PLUV", "VENT", "GERM",
                                                  "FLOR", "PRAI", "MESS", "THER", "FRUC", "COMP"};
constexpr std::string_view kHebrewMonths[] = {"TSH", "CSH", "KSL", "TVT", "SHV", "ADR", "ADS",
                                              "NSN", "IYR", "SVN", "TMZ", "AAV", "ELL"};

// Qualifier indexes 1 to 6 as the grammar's keywords.
constexpr std::string_view kKeywords[] = {"", "AFT", "BEF", "BET", "ABT", "CAL", "EST"};

// One side: "[escape ][[day ]month ]year[ B.C.]"; false when the side has
// no form in the grammar.
bool Side(const TGDate& date, bool side, std::string& out) {
  const char calendar = date.GetCalendar(side);
  const int day = date.GetDay(side), month = date.GetMonth(side), year = date.GetYear(side);
  if (year == 0 || (day != 0 && month == 0) || day < 0 || month < 0) return false;
  const std::string_view* months = kMonths;
  int monthCount = 12;
  bool western = true;
  if (calendar == kCalendarFrench) {
    out += "@#DFRENCH R@ ";
    months = kRepublicanMonths;
    monthCount = 13;
    western = false;
  } else if (calendar == kCalendarJewish) {
    out += "@#DHEBREW@ ";
    months = kHebrewMonths;
    monthCount = 13;
    western = false;
  } else if (calendar == kCalendarJulian) {
    out += "@#DJULIAN@ ";
  }
  if (month > monthCount || day > 31) return false;
  // Only the western calendars count years before their era.
  if (year < 0 && !western) return false;
  if (day != 0) {
    out += std::to_string(day);
    out += ' ';
  }
  if (month != 0) {
    out += months[month - 1];
    out += ' ';
  }
  out += std::to_string(std::abs(year));
  if (year < 0) out += " B.C.";
  return true;
}

std::string Phrase(const TGDate& date) {
  std::string text = AnsiToUtf8(date.GetText());
  const auto b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  text = text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
  std::string out = "(";
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      out += ' ';
      continue;
    }
    out += c;
    if (c == '@') out += '@';
  }
  return out + ")";
}

}  // namespace

std::string GedcomDate(const TGDate& date) {
  if (date.EstVide()) return {};
  if (!date.IsValid()) return Phrase(date);
  const int first = date.GetKeywordIndex(false);
  const int second = date.GetKeywordIndex(true);
  if (first < 0 || first > 6) return Phrase(date);
  std::string out;
  if (date.IsDouble()) {
    // Two sides: only "between ... and ..." has a form (a range without
    // its keyword reads as one).
    if ((first != kKeywordBetween && first != kKeywordNone) || second != kKeywordAnd) return Phrase(date);
    out = "BET ";
    if (!Side(date, false, out)) return Phrase(date);
    out += " AND ";
    if (!Side(date, true, out)) return Phrase(date);
    return out;
  }
  if (first == kKeywordBetween) {
    // Both sides the same day: the range is written whole.
    if (second != kKeywordAnd) return Phrase(date);
    out = "BET ";
    std::string side;
    if (!Side(date, false, side)) return Phrase(date);
    return out + side + " AND " + side;
  }
  if (first != kKeywordNone) {
    out = kKeywords[first];
    out += ' ';
  }
  if (!Side(date, false, out)) return Phrase(date);
  return out;
}

std::string GedcomDateTime(const TGDate& date) {
  const int hour = date.GetHour(false), minute = date.GetMinute(false);
  // No time is stored as 0:00; -1 is a time that was refused.
  if (date.EstVide() || (hour <= 0 && minute <= 0) || hour > 24 || minute > 59) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute < 0 ? 0 : minute);
  return text;
}

}  // namespace genvora
