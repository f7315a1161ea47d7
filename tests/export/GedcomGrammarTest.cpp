// The GEDCOM 5.5.1 grammar checker the export tests lean on: the dates it
// takes and refuses, the files it passes, and for each kind of fault a small
// file holding just that fault, reported once on its line.
#include "tests/export/GedcomGrammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using genvora::testing::CheckGedcom551;
using genvora::testing::CheckGedcomDate;
using genvora::testing::GrammarFault;
using Lines = std::vector<std::string>;

const Lines kHead = {"0 HEAD",  "1 SOUR GENVORA",         "2 VERS 1.0",   "1 SUBM @U1@",
                     "1 GEDC",  "2 VERS 5.5.1",           "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8"};
// The records the cases' pointers name.
const Lines kRecords = {"0 @U1@ SUBM", "1 NAME Submitter", "0 @I1@ INDI",   "0 @F1@ FAM",      "0 @S1@ SOUR",
                        "0 @N1@ NOTE A shared note",      "0 @M1@ OBJE",   "1 FILE photo.jpg", "2 FORM jpg",
                        "0 @R1@ REPO", "1 NAME Archives"};

// A whole file: the header, `body`, the records above, the trailer.
Lines File(const Lines& body) {
  Lines file = kHead;
  file.insert(file.end(), body.begin(), body.end());
  file.insert(file.end(), kRecords.begin(), kRecords.end());
  file.push_back("0 TRLR");
  return file;
}

std::string Shown(const std::vector<GrammarFault>& faults) {
  std::string all;
  for (const GrammarFault& f : faults) all += "\n  " + f.text;
  return all.empty() ? "\n  (none)" : all;
}

TEST(GedcomDateTest, TakesTheFormsOfTheDateGrammar) {
  const char* const valid[] = {
      "1900", "JAN 1900", "1 JAN 1900", "31 DEC 1999", "05 MAY 1805", "1", "476", "44 B.C.", "1 MAR 44 B.C.",
      "1699/00", "10 MAR 1699/00", "1799/00",
      "ABT 1900", "CAL 1900", "EST 1900", "BEF 1 JAN 1900", "AFT 1900", "BET 1900 AND 1910",
      "FROM 1900", "TO 1900", "FROM 1900 TO 1910", "FROM JAN 1900 TO 3 FEB 1900",
      "INT 1900 (about that year)", "INT 1 JAN 1900 (the parish says so)", "(in the spring of the flood)",
      "@#DGREGORIAN@ 1 JAN 1900", "@#DJULIAN@ 1581", "@#DJULIAN@ 44 B.C.", "CAL @#DJULIAN@ 1581",
      "BET @#DJULIAN@ 1580 AND @#DJULIAN@ 1590", "FROM @#DJULIAN@ 1 MAR 1700 TO 1750", "ABT @#DFRENCH R@ 3",
      "@#DFRENCH R@ 1 VEND 3", "@#DFRENCH R@ 30 FRUC 12", "@#DFRENCH R@ 5 COMP 2", "@#DHEBREW@ 15 NSN 5600",
      "@#DHEBREW@ ADS 5784", "INT @#DJULIAN@ 1600 (old style)", "@#DUNKNOWN@ 7 MOON 12",
  };
  for (const char* date : valid) EXPECT_EQ(CheckGedcomDate(date), "") << date;
}

TEST(GedcomDateTest, RefusesWhatTheGrammarHasNot) {
  struct Case {
    const char* date;
    const char* reason;  // a part of the reason given
  };
  const Case cases[] = {
      {"", "empty"},
      {"@#DJULIAN@ CAL 1581", "CAL out of place (a calendar escape comes after the keyword)"},
      {"@#DJULIAN@ BET 1580 AND 1590", "BET out of place"},
      {"abt 1900", "not in upper case: abt"},
      {"1 jan 1900", "months are upper case"},
      {"1 JANUARY 1900", "JANUARY is not a month of the Gregorian calendar"},
      {"32 JAN 1900", "a day of 1 to 31"},
      {"0 JAN 1900", "a day of 1 to 31"},
      {"123 JAN 1900", "a day of 1 to 31"},
      {"@#DFRENCH R@ 31 VEND 3", "a day of 1 to 30"},
      {"1 JAN 0", "a year of 1 to 4 digits"},
      {"12345", "a year of 1 to 4 digits"},
      {"JAN", "a year of 1 to 4 digits"},
      {"1900 JAN", "a year of 1 to 4 digits"},
      {"1/2/1900", "a dual year is the year then the next one's"},
      {"1 VEND 3", "VEND is not a month of the Gregorian calendar"},
      {"@#DFRENCH R@ 1 JAN 3", "JAN is not a month of the French republican calendar"},
      {"@#DHEBREW@ 1 JAN 5600", "JAN is not a month of the Hebrew calendar"},
      {"@#DJULIAN@ 1 VEND 1600", "VEND is not a month of the Julian calendar"},
      {"@#DJULIAN@ 1699/00", "a dual year outside the Gregorian calendar"},
      {"1699/01", "a dual year is the year then the next one's"},
      {"1699/0", "a dual year is the year then the next one's"},
      {"1699/", "a dual year is the year then the next one's"},
      {"1699/00 B.C.", "a dual year outside the Gregorian calendar or with B.C."},
      {"@#DFRENCH R@ 3 B.C.", "B.C. in the French republican calendar"},
      {"B.C.", "B.C. without its year"},
      {"1 2 JAN 1900", "more than day, month and year"},
      {"BET 1900", "BET without AND"},
      {"BET 1900 AND", "a keyword without its date"},
      {"BET AND 1910", "a keyword without its date"},
      {"FROM 1900 AND 1910", "AND out of place"},
      {"FROM 1900 TO 1910 TO 1920", "TO out of place"},
      {"ABT", "a keyword without its date"},
      {"ABT ABT 1900", "ABT out of place"},
      {"ABT 1900 (about)", "a date phrase stands alone or after INT"},
      {"1  JAN 1900", "two spaces"},
      {" 1900", "two spaces in a row or a space at the start"},
      {"1900 ", "a space at the end"},
      {"@#DCHINESE@ 1900", "an unknown calendar escape @#DCHINESE@"},
      {"@#DJULIAN@1581", "no space after @#DJULIAN@"},
      {"@#DJULIAN 1581", "without its closing @"},
      {"@#DJULIAN@", "a calendar escape without its date"},
      {"INT 1900", "INT without its (phrase)"},
      {"INT (no date)", "INT without its date"},
      {"INT BET 1900 AND 1910 (either)", "BET out of place"},
      {"(unclosed", "a date phrase is a text in parentheses"},
      {"()", "a date phrase is a text in parentheses"},
      {"(cousin @home)", "a lone @"},
  };
  for (const Case& c : cases) {
    const std::string why = CheckGedcomDate(c.date);
    EXPECT_NE(why.find(c.reason), std::string::npos) << '"' << c.date << "\" gave \"" << why << '"';
  }
}

// Files the grammar allows, most of its structures used at least once.
TEST(GedcomGrammarTest, PassesFilesTheGrammarAllows) {
  struct Case {
    const char* what;
    Lines file;
  };
  const Case cases[] = {
      {"the least file", File({})},
      {"a line of 255 bytes", File({"0 @N2@ NOTE " + std::string(243, 'x')})},
      {"a header in full",
       {"0 HEAD", "1 SOUR GENVORA", "2 VERS 1.0", "2 NAME Genvora", "2 CORP The Genvora team", "3 ADDR 1 rue Haute",
        "4 CITY Paris", "3 PHON +33 1 00 00 00 00", "2 DATA Sample data", "3 DATE 1 JAN 2024", "3 COPR Free",
        "4 CONT for everyone", "1 DEST ANY", "1 DATE 2 JAN 2024", "2 TIME 10:00", "1 SUBM @U1@", "1 SUBN @B1@",
        "1 FILE family.ged", "1 COPR Copyright 2024", "1 GEDC", "2 VERS 5.5.1", "2 FORM LINEAGE-LINKED",
        "1 CHAR UTF-8", "2 VERS 1", "1 LANG French", "1 PLAC", "2 FORM City, Country", "1 NOTE Made for",
        "2 CONT tests",
        "0 @U1@ SUBM", "1 NAME S", "0 @B1@ SUBN", "0 TRLR"}},
      {"a byte order mark before the header", [] {
         Lines f = File({});
         f[0] = "\xEF\xBB\xBF" + f[0];
         return f;
       }()},
      {"a person's names, events and attributes",
       File({"0 @I2@ INDI", "1 RESN privacy", "1 NAME Marie /Dupont/", "2 TYPE birth", "2 NPFX Mme", "2 GIVN Marie",
             "2 NICK Mimi", "2 SPFX de", "2 SURN Dupont", "2 NSFX fille", "2 NOTE about the name", "2 SOUR @S1@",
             "3 PAGE p. 12", "2 FONE Mari /Dyupon/", "3 TYPE kana", "3 GIVN Mari", "2 ROMN Mari", "3 TYPE romaji",
             "1 SEX F", "1 BIRT Y", "2 DATE ABT 1900", "2 PLAC Lyon, France", "3 FORM City, Country", "3 FONE Lion",
             "4 TYPE kana", "3 ROMN Lyon", "4 TYPE pinyin", "3 MAP", "4 LATI N45.76", "4 LONG E4.84", "3 NOTE @N1@",
             "2 FAMC @F1@", "2 AGE 0d", "1 CHR", "2 AGNC Parish", "2 RELI Catholic", "2 RESN locked", "1 DEAT",
             "2 DATE @#DJULIAN@ 1 MAR 1950", "2 CAUS fever", "2 AGE > 49y 11m", "1 BURI Y", "2 OBJE @M1@",
             "1 ADOP", "2 FAMC @F1@", "3 ADOP BOTH", "1 EVEN Emigration attempt", "2 TYPE Voyage", "1 GRAD",
             "1 RESI", "2 ADDR 5 rue des Lilas", "3 CONT 69000 Lyon", "3 ADR1 5 rue des Lilas", "3 ADR2 second floor",
             "3 ADR3 left", "3 CITY Lyon", "3 STAE Rhone", "3 POST 69000", "3 CTRY France", "2 PHON +33 4 00",
             "2 EMAIL marie@@example.org", "2 FAX +33 4 01", "2 WWW https://example.org", "1 OCCU Weaver",
             "2 DATE FROM 1920 TO 1940", "1 DSCR Tall", "2 CONC , dark hair", "2 CONT Blue eyes", "2 DATE 1930",
             "1 TITL Countess", "1 NATI French", "1 NCHI 2", "1 NMR 1", "1 IDNO 12", "1 SSN 3", "1 PROP a house",
             "1 EDUC reading", "1 CAST none", "1 FACT Left-handed", "2 TYPE Hand", "1 RELI Protestant"})},
      {"a person's links, identifiers, notes, citations and media",
       File({"0 @I2@ INDI", "1 FAMC @F1@", "2 PEDI birth", "2 STAT proven", "2 NOTE child link", "1 FAMS @F1@",
             "2 NOTE @N1@", "1 ASSO @I1@", "2 RELA godmother", "2 SOUR @S1@", "2 NOTE n", "1 ALIA @I1@",
             "1 SUBM @U1@", "1 ANCI @U1@", "1 DESI @U1@", "1 RFN 1", "1 AFN 2", "1 REFN 42", "2 TYPE file number",
             "1 RIN 7", "1 CHAN", "2 DATE 1 JAN 2024", "3 TIME 12:30:05.25", "2 NOTE changed",
             "1 NOTE Line one", "2 CONT line two with @@ written twice", "2 CONT @#DJULIAN@ an escape opens this line",
             "2 CONC tinued",
             "1 NOTE", "2 CONT begins with a line break",
             "1 SOUR @S1@", "2 PAGE 3", "2 EVEN BIRT", "3 ROLE MOTH", "2 DATA", "3 DATE 2 FEB 1901",
             "3 TEXT Born the", "4 CONC  2nd", "4 CONT of February", "2 QUAY 3", "2 OBJE @M1@", "2 NOTE cited",
             "1 SOUR @S1@", "2 EVEN MARR", "3 ROLE (witness)", "1 SOUR Parish book of Lyon", "2 CONT volume 3",
             "2 CONC , page 2", "2 TEXT the entry", "3 CONT in full", "2 QUAY 0", "2 NOTE n", "2 OBJE @M1@",
             "1 OBJE", "2 FILE portrait.jpg", "3 FORM jpg", "4 MEDI photo", "2 TITL Portrait", "1 OBJE @M1@"})},
      {"LDS ordinances",
       File({"0 @I2@ INDI", "1 BAPL", "2 DATE 1 JAN 1990", "2 TEMP SLAKE", "2 PLAC Salt Lake", "2 STAT COMPLETED",
             "3 DATE 2 JAN 1990", "2 NOTE n", "2 SOUR @S1@", "1 CONL", "1 ENDL", "1 SLGC", "2 FAMC @F1@",
             "2 DATE BEF 1991", "0 @F2@ FAM", "1 SLGS", "2 STAT CANCELED", "3 DATE 1 JAN 1991"})},
      {"a family",
       File({"0 @F2@ FAM", "1 RESN confidential", "1 HUSB @I1@", "1 WIFE @I1@", "1 CHIL @I1@", "1 NCHI 1",
             "1 MARR Y", "2 DATE 12 JUN 1920", "2 HUSB", "3 AGE 25y", "2 WIFE", "3 AGE < 21y", "2 PLAC Lyon",
             "1 ENGA", "1 MARB", "1 MARC", "1 MARL", "1 MARS", "1 ANUL", "1 CENS", "1 DIVF", "1 DIV Y",
             "1 EVEN", "2 TYPE Separation", "1 RESI", "2 ADDR", "3 ADR1 5 rue", "1 SUBM @U1@", "1 REFN x",
             "1 RIN 1", "1 CHAN", "2 DATE 1 JAN 2020", "1 NOTE n", "1 SOUR @S1@", "1 OBJE @M1@"})},
      {"source, repository, note, medium, submitter and submission records",
       File({"0 @S2@ SOUR", "1 DATA", "2 EVEN BIRT, DEAT", "3 DATE FROM 1800 TO 1900", "3 PLAC Lyon",
             "2 AGNC Parish", "2 NOTE data note", "1 AUTH Priest", "2 CONT of Lyon", "1 TITL Registers",
             "2 CONC  of births", "1 ABBR Reg", "1 PUBL Lyon, 1900", "2 CONT reprinted", "1 TEXT text",
             "2 CONT more", "1 REPO @R1@", "2 CALN 3E 45", "3 MEDI book", "2 NOTE shelf", "1 REPO", "2 CALN 12",
             "1 REFN s", "2 TYPE t", "1 RIN 1", "1 CHAN", "2 DATE 3 MAR 2021", "1 NOTE @N1@", "1 OBJE @M1@",
             "0 @R2@ REPO", "1 NAME Archives of Lyon", "1 ADDR 2 place", "2 CITY Lyon", "1 PHON 0",
             "1 EMAIL a@@b.fr", "1 NOTE n", "1 REFN r", "1 RIN 2", "1 CHAN", "2 DATE 1 JAN 2000",
             "0 @N2@ NOTE First line", "1 CONC  continued", "1 CONT second line", "1 REFN n", "1 RIN 3",
             "1 SOUR @S1@", "1 CHAN", "2 DATE 1 JAN 2000", "0 @N3@ NOTE", "1 CONT starts with a line break",
             "0 @M2@ OBJE", "1 FILE a.png", "2 FORM png", "3 TYPE photo", "2 TITL Scan", "1 REFN m", "1 RIN 4",
             "1 NOTE n", "1 SOUR @S1@", "1 CHAN", "2 DATE 1 JAN 2000", "0 @U2@ SUBM", "1 NAME Someone",
             "1 ADDR x", "1 OBJE @M1@", "1 LANG French", "1 RFN 1", "1 RIN 5", "1 NOTE n", "1 CHAN",
             "2 DATE 1 JAN 2000", "0 @B1@ SUBN", "1 SUBM @U1@", "1 FAMF fam", "1 TEMP SLAKE", "1 ANCE 3",
             "1 DESC 2", "1 ORDI yes", "1 RIN 6", "1 NOTE n"})},
      {"user tags anywhere, nothing below them checked",
       File({"0 @I2@ INDI", "1 _MILT Served", "2 _WHERE anywhere", "3 CONT a lone @ here", "3 BOGUS",
             "1 NAME Jean", "2 _RUFNAME Jean", "3 ADDR", "2 GIVN Jean", "3 _NOTE x",
             "0 _PLACES", "1 ANYTHING @X9@", "0 @P1@ _LOC", "1 NAME Lyon"})},
  };
  for (const Case& c : cases) {
    const auto faults = CheckGedcom551(c.file);
    EXPECT_TRUE(faults.empty()) << c.what << ":" << Shown(faults);
  }
}

// Each body holds one fault; it is reported once, on its line.
TEST(GedcomGrammarTest, ReportsEachFaultOnItsLine) {
  struct Case {
    const char* what;
    Lines body;
    std::size_t at;      // index in `body` of the line reported
    const char* reason;  // a part of the fault's text
  };
  const Case cases[] = {
      // A tag where the grammar has none.
      {"an address directly under a person", {"0 @I2@ INDI", "1 ADDR 5 rue des Lilas"}, 1,
       "ADDR may not stand under INDI"},
      {"a given name directly under a person", {"0 @I2@ INDI", "1 GIVN Marie"}, 1, "GIVN may not stand under INDI"},
      {"a source citation below a note", {"0 @I2@ INDI", "1 NOTE text", "2 SOUR @S1@"}, 2,
       "SOUR may not stand under INDI.NOTE"},
      {"ADOP below the FAMC of a birth", {"0 @I2@ INDI", "1 BIRT", "2 FAMC @F1@", "3 ADOP BOTH"}, 3,
       "ADOP may not stand under INDI.BIRT.FAMC"},
      {"a family link below a death", {"0 @I2@ INDI", "1 DEAT", "2 FAMC @F1@"}, 2,
       "FAMC may not stand under INDI.DEAT"},
      {"an age directly under a family event", {"0 @F2@ FAM", "1 MARR", "2 AGE 30y"}, 2,
       "AGE may not stand under FAM.MARR"},
      {"a place's parts below a name", {"0 @I2@ INDI", "1 NAME Jean", "2 PLAC Lyon"}, 2,
       "PLAC may not stand under INDI.NAME"},
      {"anything below a pointer to a medium", {"0 @I2@ INDI", "1 OBJE @M1@", "2 TITL x"}, 2,
       "TITL may not stand under INDI.OBJE"},
      {"an unknown record", {"0 @X1@ FOO"}, 0, "FOO is not a record of the lineage-linked form"},
      // Continuation lines where the value is one line.
      {"a line break in a given name", {"0 @I2@ INDI", "1 NAME Marie /Dupont/", "2 GIVN Marie", "3 CONT Louise"}, 3,
       "CONT may not continue INDI.NAME.GIVN (a line break inside a one-line value)"},
      {"a line break in a person's title", {"0 @I2@ INDI", "1 TITL Count", "2 CONT of Lyon"}, 2,
       "CONT may not continue INDI.TITL"},
      {"a line break in a page", {"0 @I2@ INDI", "1 SOUR @S1@", "2 PAGE 12", "3 CONT 13"}, 3,
       "CONT may not continue INDI.SOUR.PAGE"},
      {"CONC in an address", {"0 @I2@ INDI", "1 RESI", "2 ADDR 5 rue", "3 CONC des Lilas"}, 3,
       "CONC may not continue INDI.RESI.ADDR"},
      {"CONC below a note pointer", {"0 @I2@ INDI", "1 NOTE @N1@", "2 CONC more"}, 2,
       "CONC may not continue INDI.NOTE"},
      {"a source's abbreviation continued", {"0 @S2@ SOUR", "1 ABBR Reg", "2 CONC isters"}, 2,
       "CONC may not continue SOUR.ABBR"},
      // "@" in texts.
      {"a lone @ in a given name", {"0 @I2@ INDI", "1 NAME Marie", "2 GIVN Marie @home@"}, 2, "GIVN a lone @"},
      {"a lone @ in an e-mail address", {"0 @U2@ SUBM", "1 NAME S", "1 EMAIL marie@example.org"}, 2,
       "EMAIL a lone @"},
      {"a lone @ in a note's continuation", {"0 @N2@ NOTE x", "1 CONT a@b"}, 1, "CONT a lone @"},
      {"an escape never closed", {"0 @N2@ NOTE @#DJULIAN see"}, 0, "without its closing @"},
      {"an escape inside a text", {"0 @I2@ INDI", "1 ASSO @I1@", "2 RELA witness: Birth @#DFRENCH R@ 3 BRUM 2"}, 2,
       "RELA an escape @#...@ inside a text"},
      {"an escape inside a note's line", {"0 @N2@ NOTE Born", "1 CONT on @#DJULIAN@ 1 MAR 1700"}, 1,
       "CONT an escape @#...@ inside a text"},
      // Pointers.
      {"a pointer without its @", {"0 @I2@ INDI", "1 FAMC F1"}, 1, "FAMC takes a pointer @XREF@ to a FAM record"},
      {"a pointer not closed", {"0 @I2@ INDI", "1 FAMS @F1"}, 1, "FAMS takes a pointer"},
      {"a pointer not opened by a letter or digit", {"0 @I2@ INDI", "1 FAMS @_F1@"}, 1, "FAMS takes a pointer"},
      {"a malformed note pointer", {"0 @I2@ INDI", "1 NOTE @N1"}, 1, "NOTE takes a pointer @XREF@ to a NOTE record"},
      {"a pointer to no record", {"0 @I2@ INDI", "1 FAMC @F9@"}, 1, "@F9@ names no record of the file"},
      {"a pointer to the wrong kind of record", {"0 @I2@ INDI", "1 FAMC @I1@"}, 1,
       "@I1@ names a record INDI where FAM is expected"},
      {"a husband who is a family", {"0 @F2@ FAM", "1 HUSB @F1@"}, 1, "@F1@ names a record FAM where INDI"},
      {"an alias written as a name", {"0 @I2@ INDI", "1 ALIA Jean Dupont"}, 1, "ALIA takes a pointer"},
      {"a repository named in text", {"0 @S2@ SOUR", "1 REPO Archives of Lyon"}, 1, "REPO takes no value"},
      {"a pointer where a text is due", {"0 @I2@ INDI", "1 NAME @I1@"}, 1, "NAME a lone @"},
      // Values.
      {"a value on a birth", {"0 @I2@ INDI", "1 BIRT yes"}, 1, "BIRT takes Y or nothing"},
      {"a date as the value of a marriage", {"0 @F2@ FAM", "1 MARR 1900"}, 1, "MARR takes Y or nothing"},
      {"a value on CHAN", {"0 @I2@ INDI", "1 CHAN 1 JAN 2000", "2 DATE 1 JAN 2000"}, 1, "CHAN takes no value"},
      {"a value on MAP", {"0 @I2@ INDI", "1 BIRT", "2 PLAC Lyon", "3 MAP here", "4 LATI N1", "4 LONG E1"}, 3,
       "MAP takes no value"},
      {"an empty name", {"0 @I2@ INDI", "1 NAME"}, 1, "NAME needs a value"},
      {"an empty occupation", {"0 @I2@ INDI", "1 OCCU"}, 1, "OCCU needs a value"},
      {"a sex outside M F U", {"0 @I2@ INDI", "1 SEX X"}, 1, "SEX takes one of M|F|U"},
      {"an unknown pedigree", {"0 @I2@ INDI", "1 FAMC @F1@", "2 PEDI natural"}, 2, "PEDI takes one of"},
      {"a quality above 3", {"0 @I2@ INDI", "1 SOUR @S1@", "2 QUAY 4"}, 2, "QUAY takes one of 0|1|2|3"},
      {"an unknown restriction", {"0 @I2@ INDI", "1 RESN secret"}, 1, "RESN takes one of confidential"},
      {"a role outside the codes", {"0 @I2@ INDI", "1 SOUR @S1@", "2 EVEN BIRT", "3 ROLE godmother"}, 3,
       "ROLE takes a role code"},
      {"a medium type outside the list", {"0 @S2@ SOUR", "1 REPO @R1@", "2 CALN 1", "3 MEDI scroll"}, 3,
       "MEDI takes one of"},
      {"a latitude without its hemisphere",
       {"0 @I2@ INDI", "1 BIRT", "2 PLAC Lyon", "3 MAP", "4 LATI 45.76", "4 LONG E4.84"}, 4, "LATI takes a latitude"},
      {"a longitude beyond 180", {"0 @I2@ INDI", "1 BIRT", "2 PLAC Lyon", "3 MAP", "4 LATI N1", "4 LONG E181"}, 5,
       "LONG takes a longitude"},
      {"an age in words", {"0 @I2@ INDI", "1 DEAT", "2 AGE 3 years"}, 2, "AGE takes an age"},
      {"an age's parts out of order", {"0 @I2@ INDI", "1 DEAT", "2 AGE 3d 2y"}, 2, "AGE takes an age"},
      {"a bad time", {"0 @I2@ INDI", "1 CHAN", "2 DATE 1 JAN 2000", "3 TIME 25:00"}, 3, "TIME takes a time"},
      // Dates.
      {"a calendar escape before its keyword", {"0 @I2@ INDI", "1 BIRT", "2 DATE @#DJULIAN@ CAL 1581"}, 2,
       "DATE has a bad date (CAL out of place"},
      {"an unknown calendar", {"0 @I2@ INDI", "1 BIRT", "2 DATE @#DCHINESE@ 1900"}, 2, "unknown calendar escape"},
      {"a lower case month", {"0 @I2@ INDI", "1 BIRT", "2 DATE 1 jan 1900"}, 2, "months are upper case"},
      {"an approximate change date", {"0 @I2@ INDI", "1 CHAN", "2 DATE ABT 2000"}, 2, "DATE has a bad exact date"},
      {"a change date without its day", {"0 @I2@ INDI", "1 CHAN", "2 DATE JAN 2000"}, 2, "DATE has a bad exact date"},
      {"an ordinance status date not exact", {"0 @I2@ INDI", "1 BAPL", "2 STAT COMPLETED", "3 DATE 1990"}, 3,
       "DATE has a bad exact date"},
      {"a plain date where a period is due", {"0 @S2@ SOUR", "1 DATA", "2 EVEN BIRT", "3 DATE 1900"}, 3,
       "DATE has a bad period (a date period starts with FROM or TO)"},
      // Lines a structure needs.
      {"a change without its date", {"0 @I2@ INDI", "1 CHAN", "2 NOTE n"}, 1, "CHAN lacks its DATE line"},
      {"a map without its longitude", {"0 @I2@ INDI", "1 BIRT", "2 PLAC Lyon", "3 MAP", "4 LATI N45.76"}, 3,
       "MAP lacks its LONG line"},
      {"a spouse's age line without its AGE", {"0 @F2@ FAM", "1 MARR", "2 HUSB"}, 2, "HUSB lacks its AGE line"},
      {"an association without its relation", {"0 @I2@ INDI", "1 ASSO @I1@"}, 1, "ASSO lacks its RELA line"},
      {"an embedded medium without its file", {"0 @I2@ INDI", "1 OBJE", "2 TITL x"}, 1, "OBJE lacks its FILE line"},
      {"a medium's file without its format", {"0 @M2@ OBJE", "1 FILE a.jpg"}, 1, "FILE lacks its FORM line"},
      {"a child sealing without its family", {"0 @I2@ INDI", "1 SLGC", "2 DATE 1900"}, 1, "SLGC lacks its FAMC line"},
      {"a repository without its name", {"0 @R2@ REPO", "1 RIN 1"}, 0, "REPO lacks its NAME line"},
      {"a phonetic name without its type", {"0 @I2@ INDI", "1 NAME Jean", "2 FONE Jan"}, 2, "FONE lacks its TYPE line"},
      // Line syntax.
      {"a level jump", {"0 @I2@ INDI", "2 GIVN Marie"}, 1, "a level jump from 0 to 2"},
      {"a leading zero on the level", {"0 @I2@ INDI", "01 SEX M"}, 1, "a level with a leading zero"},
      {"a level above 99", {"0 @I2@ INDI", "100 SEX M"}, 1, "a level above 99"},
      {"no level", {"0 @I2@ INDI", "SEX M"}, 1, "no level at the start of the line"},
      {"a line indented", {"0 @I2@ INDI", " 1 SEX M"}, 1, "no level at the start of the line"},
      {"two spaces after the level", {"0 @I2@ INDI", "1  SEX M"}, 1, "no tag"},
      {"no tag", {"0 @I2@ INDI", "1"}, 1, "no single space after the level"},
      {"a tag with a hyphen", {"0 @I2@ INDI", "1 NA-ME Jean"}, 1, "a tag of other characters than letters"},
      {"a tag too long", {"0 @I2@ INDI", "1 _" + std::string(31, 'X')}, 1, "a tag longer than 31 characters"},
      {"a space after the tag and no value", {"0 @I2@ INDI", "1 BIRT "}, 1, "a space after the tag and no value"},
      {"a cross-reference id below level 0", {"0 @I2@ INDI", "1 @X1@ SEX M"}, 1, "a cross-reference id below level 0"},
      {"a malformed cross-reference id", {"0 @I 2 INDI"}, 0, "a malformed cross-reference id"},
      {"a record without its id", {"0 INDI"}, 0, "a record without its cross-reference id"},
      {"a record written twice", {"0 @I2@ INDI", "0 @I2@ INDI"}, 1, "a second record @I2@"},
      {"a line above 255 bytes", {"0 @N2@ NOTE " + std::string(244, 'x')}, 0, "a line of 256 bytes, above 255"},
      {"bytes that are not UTF-8", {"0 @N2@ NOTE caf\xC3("}, 0, "not valid UTF-8"},
      {"an overlong UTF-8 encoding", {"0 @N2@ NOTE \xC0\xAF"}, 0, "not valid UTF-8"},
      {"a UTF-8 surrogate", {"0 @N2@ NOTE \xED\xA0\x80"}, 0, "not valid UTF-8"},
      {"a carriage return left at the end", {"0 @I2@ INDI", "1 NAME Jean\r"}, 1, "a control character 13"},
  };
  for (const Case& c : cases) {
    const Lines file = File(c.body);
    const std::size_t line = kHead.size() + c.at + 1;
    const auto faults = CheckGedcom551(file);
    ASSERT_EQ(faults.size(), 1u) << c.what << ":" << Shown(faults);
    EXPECT_EQ(faults[0].line, line) << c.what << ":" << Shown(faults);
    EXPECT_NE(faults[0].text.find(c.reason), std::string::npos) << c.what << ":" << Shown(faults);
    EXPECT_EQ(faults[0].text.rfind("line " + std::to_string(line) + ": ", 0), 0u) << c.what << ":" << Shown(faults);
  }
}

// Faults of the file as a whole: its first and last lines, the header.
TEST(GedcomGrammarTest, ReportsFaultsOfTheFileAndItsHeader) {
  struct Case {
    const char* what;
    Lines file;
    std::size_t line;
    const char* reason;
  };
  auto without = [](std::size_t index, std::size_t count = 1) {
    Lines f = File({});
    const auto from = f.begin() + static_cast<std::ptrdiff_t>(index);
    f.erase(from, from + static_cast<std::ptrdiff_t>(count));
    return f;
  };
  auto with = [](std::size_t index, const std::string& line) {
    Lines f = File({});
    f[index] = line;
    return f;
  };
  auto trailing = [](const Lines& more) {
    Lines f = File({});
    f.insert(f.end(), more.begin(), more.end());
    return f;
  };
  const Case cases[] = {
      {"an empty file", {}, 0, "an empty file"},
      {"a file that starts with a record", without(0, kHead.size()), 1, "the file does not start with HEAD"},
      {"a file without its trailer", without(kHead.size() + kRecords.size()), kHead.size() + kRecords.size(),
       "the file does not end with TRLR"},
      {"a line after the trailer", trailing({"0 @I9@ INDI"}), kHead.size() + kRecords.size() + 2, "a line after TRLR"},
      {"a line below the trailer", trailing({"1 NOTE x"}), kHead.size() + kRecords.size() + 2, "a line after TRLR"},
      {"a second header", File({"0 HEAD"}), kHead.size() + 1, "a second HEAD"},
      {"a header with a cross-reference id", with(0, "0 @H1@ HEAD"), 1, "HEAD with a cross-reference id"},
      {"a header without its source", without(1, 2), 1, "HEAD lacks its SOUR line"},
      {"a header without its submitter", without(3), 1, "HEAD lacks its SUBM line"},
      {"a header without GEDC", without(4, 3), 1, "HEAD lacks its GEDC line"},
      {"a header without its character set", without(7), 1, "HEAD lacks its CHAR line"},
      {"GEDC without its form", without(6), 5, "GEDC lacks its FORM line"},
      {"GEDCOM 5.5 announced", with(5, "2 VERS 5.5"), 6, "VERS takes one of 5.5.1"},
      {"another form than lineage-linked", with(6, "2 FORM EVENT-BASED"), 7, "FORM takes one of LINEAGE-LINKED"},
      {"an unknown character set", with(7, "1 CHAR LATIN1"), 8, "CHAR takes one of ANSEL|UTF-8|UNICODE|ASCII"},
      {"a header submitter as text", with(3, "1 SUBM Jean"), 4, "SUBM takes a pointer @XREF@ to a SUBM record"},
      {"a header date with the time in it", File({"1 DATE 1 JAN 2024 10:00"}), kHead.size() + 1,
       "DATE has a bad exact date"},
      {"a header date approximated", File({"1 DATE ABT 2024"}), kHead.size() + 1, "DATE has a bad exact date"},
      {"a line break in the header's copyright", File({"1 COPR Me", "2 CONT and you"}),
       kHead.size() + 2, "CONT may not continue HEAD.COPR"},
  };
  for (const Case& c : cases) {
    const auto faults = CheckGedcom551(c.file);
    ASSERT_EQ(faults.size(), 1u) << c.what << ":" << Shown(faults);
    EXPECT_EQ(faults[0].line, c.line) << c.what << ":" << Shown(faults);
    EXPECT_NE(faults[0].text.find(c.reason), std::string::npos) << c.what << ":" << Shown(faults);
  }
}

TEST(GedcomGrammarTest, FaultTextNamesTheLineAndShowsIt) {
  auto faults = CheckGedcom551(File({"0 @I2@ INDI", "1 ADDR 5 rue des Lilas"}));
  ASSERT_EQ(faults.size(), 1u) << Shown(faults);
  EXPECT_EQ(faults[0].text, "line 10: ADDR may not stand under INDI: 1 ADDR 5 rue des Lilas");

  // A long line is cut when shown, never inside a UTF-8 sequence.
  const std::string accents = "\xC3\xA9\xC3\xA9\xC3\xA9 end";
  faults = CheckGedcom551(File({"0 @I2@ INDI", "1 ADDR " + std::string(59, 'x') + accents}));
  ASSERT_EQ(faults.size(), 1u) << Shown(faults);
  EXPECT_EQ(faults[0].text, "line 10: ADDR may not stand under INDI: 1 ADDR " + std::string(59, 'x') + "\xC3\xA9 ...");
  faults = CheckGedcom551(File({"0 @I2@ INDI", "1 ADDR " + std::string(60, 'x') + accents}));
  ASSERT_EQ(faults.size(), 1u) << Shown(faults);
  EXPECT_EQ(faults[0].text, "line 10: ADDR may not stand under INDI: 1 ADDR " + std::string(60, 'x') + " ...");
}

TEST(GedcomGrammarTest, ReportsSeveralFaultsInLineOrder) {
  // The pointer is checked once the whole file is read, yet comes first.
  const auto faults =
      CheckGedcom551(File({"0 @I2@ INDI", "1 FAMC @F9@", "1 SEX X", "1 BIRT", "2 DATE 31 FEB 1900 1901", "1 NAME"}));
  ASSERT_EQ(faults.size(), 4u) << Shown(faults);
  const std::size_t first = kHead.size() + 2;
  const std::size_t lines[] = {first, first + 1, first + 3, first + 4};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(faults[k].line, lines[k]) << Shown(faults);
}

TEST(GedcomGrammarTest, DoesNotCheckBelowALineInFault) {
  // Below a tag the grammar does not know, nothing more is reported.
  const auto faults = CheckGedcom551(File({"0 @I2@ INDI", "1 WIFE @I1@", "2 BOGUS x", "3 CONT y", "1 SEX M"}));
  ASSERT_EQ(faults.size(), 1u) << Shown(faults);
  EXPECT_EQ(faults[0].line, kHead.size() + 2);
}

}  // namespace
