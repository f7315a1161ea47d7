// The GEDCOM date of both exporters: the keyword first, a calendar escape on
// each side, and a phrase for what the grammar has no form for; every
// result that is not a phrase passes the grammar's own check.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "export/GedcomDate.h"
#include "platform/Host.h"
#include "tests/export/GedcomGrammar.h"

namespace genvora {
namespace {

TEST(GedcomDateTest, DatesReadFromTextComeOutInTheGrammar) {
  QuietHost quiet;
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"12 MAR 1850", "12 MAR 1850"},
      {"MAR 1850", "MAR 1850"},
      {"ABT 1850", "ABT 1850"},
      {"BEF 12 MAR 1850", "BEF 12 MAR 1850"},
      {"BET 1850 AND 1860", "BET 1850 AND 1860"},
      {"CAL @#DJULIAN@ 1581", "CAL @#DJULIAN@ 1581"},
      {"@#DJULIAN@ CAL 1581", "CAL @#DJULIAN@ 1581"},
      {"ABT @#DFRENCH R@ 3", "ABT @#DFRENCH R@ 3"},
      {"BET @#DJULIAN@ 1580 AND @#DJULIAN@ 1590", "BET @#DJULIAN@ 1580 AND @#DJULIAN@ 1590"},
      {"3 brumaire an II", "@#DFRENCH R@ 3 BRUM 2"},
      {"AFT @#DHEBREW@ TSH 5760", "AFT @#DHEBREW@ TSH 5760"},
      {"EST @#DJULIAN@ 1 JAN 1700", "EST @#DJULIAN@ 1 JAN 1700"},
      {"-50", "@#DJULIAN@ 50 B.C."},
      // No real date: the date as the engine shows it, as a phrase.
      {"31/02/1850", "(31/2/1850)"},
  };
  for (const Case& c : cases) {
    TGDate date;
    date.SetText(c.text);
    const std::string out = GedcomDate(date);
    EXPECT_EQ(out, c.expected) << c.text;
    EXPECT_EQ(testing::CheckGedcomDate(out), "") << c.text << " -> " << out;
  }
}

// Blocks the reader does not make, as a damaged or older file may hold
// them: each either has a form in the grammar or becomes a phrase.
TEST(GedcomDateTest, BlocksWithoutAFormBecomeAPhrase) {
  QuietHost quiet;
  struct Case {
    const char* name;
    std::function<void(TGDate&)> set;
    const char* expected;
  };
  const auto valid = [](TGDate& d) {
    d.GetDateTriApp(false);
    d.GetDateTriApp(true);
  };
  const Case cases[] = {
      {"a Gregorian day", [&](TGDate& d) { d.SetText("1 MAY 1900"); }, "1 MAY 1900"},
      {"between, both sides the same day",
       [&](TGDate& d) {
         d.SetText("1900");
         d.SetKeywordIndex(kKeywordBetween, false);
         d.SetKeywordIndex(kKeywordAnd, true);
       },
       "BET 1900 AND 1900"},
      {"two sides, about and and",
       [&](TGDate& d) {
         d.SetText("BET 1850 AND 1860");
         d.SetKeywordIndex(kKeywordAbout, false);
       },
       "(about 1850 and 1860)"},
      {"a day without its month",
       [&](TGDate& d) {
         d.SetText("1850");
         d.SetDay(12, false);
         d.SetDay(12, true);
         valid(d);
       },
       nullptr},
      {"a time of day is no part of the date", [&](TGDate& d) { d.SetText("14 JUL 1789"); d.SetTimeFromText("14:05"); },
       "14 JUL 1789"},
  };
  for (const Case& c : cases) {
    TGDate date;
    c.set(date);
    const std::string out = GedcomDate(date);
    if (c.expected != nullptr) {
      EXPECT_EQ(out, c.expected) << c.name;
    }
    EXPECT_EQ(testing::CheckGedcomDate(out), "") << c.name << " -> " << out;
  }
  TGDate timed;
  timed.SetText("14 JUL 1789");
  EXPECT_EQ(GedcomDateTime(timed), "");
  timed.SetTimeFromText("14:05");
  EXPECT_EQ(GedcomDateTime(timed), "14:05");
  EXPECT_EQ(GedcomDate(TGDate()), "");
}

}  // namespace
}  // namespace genvora
