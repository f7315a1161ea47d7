// Every stored field reaches the GEDCOM export: a family in which every
// field holds a value is exported, the field map of the documentation
// (docs/field-map.md) is checked against it both ways, the values that are
// easy to lose come out as exact lines, and both exports pass the 5.5.1
// grammar check.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "computations/TGDatabaseSosa.h"
#include "export/GedcomExport.h"
#include "export/SqliteExport.h"
#include "platform/Host.h"
#include "records/TGAdresse.h"
#include "records/TGDocument.h"
#include "records/TGEvenement.h"
#include "records/TGIndividu.h"
#include "records/TGLien.h"
#include "records/TGLienRoot.h"
#include "records/TGLieu.h"
#include "records/TGMedia.h"
#include "records/TGNom.h"
#include "records/TGUnion.h"
#include "records/TVGNote.h"
#include "support/SampleFamily.h"
#include "tests/export/GedcomGrammar.h"
#include "tests/export/GedcomTestSupport.h"
#include "tests/support/DatabaseFixtures.h"

namespace genvora {
namespace {

// The codes of the records the tests look at.
struct Family {
  CodeID person = 0, wife = 0, adopted = 0, couple = 0, birth = 0, marriage = 0, document = 0, archiveless = 0;
};

// The sample family, and beside it a couple whose records hold a value in
// every field a family historian types. Texts are Windows-1252.
Family FillEveryField(TGDatabaseSosa& db) {
  FillSampleFamily(db);
  TGDatabaseTables& t = db.Tables();
  // A user field whose tag the file gives, a word the grammar does not
  // have: it becomes a user tag.
  db.Header.SetUserFieldTagGedcom(1, "Milit");
  TGDatabaseCodes codes(db);
  Family f;

  TGNom nom;
  const CodeID surname = db.GetNextID();
  nom.SetCodeID(surname);
  nom.SetNom("du Bois");
  nom.SetRattachement(surname);
  t.dicoNoms->EcritData(&nom);

  TGLieu lieu;
  const CodeID place = db.GetNextID();
  lieu.SetCodeID(place);
  lieu.SetText(0, "27229");
  lieu.SetText(1, "\xC9vreux");
  lieu.SetText(2, "Eure");
  lieu.SetText(3, "Normandie");
  lieu.SetText(4, "France");
  lieu.SetLatitude(49.0241);
  lieu.SetLongitude(1.1508);
  lieu.SetIsoCountry("FR");
  t.dicoLieux->EcritData(&lieu);

  TGAdresse adresse;
  const CodeID address = db.GetNextID();
  adresse.SetCodeID(address);
  const std::pair<int, const char*> lines[] = {
      {TGAdresse::kNomsIndividus, "Famille du Bois"}, {TGAdresse::kAdresse1, "3 rue Chartraine"},
      {TGAdresse::kAdresse2, "B\xE2timent B"},         {TGAdresse::kCodePostal, "27000"},
      {TGAdresse::kVille, "\xC9vreux"},                {TGAdresse::kPays, "France"},
      {TGAdresse::kTel, "02 32 00 00 01"},            {TGAdresse::kFax, "02 32 00 00 02"},
      {TGAdresse::kEMail, "bois@example.org"},        {TGAdresse::kPageWeb, "https://example.org/bois"},
      {TGAdresse::kDepartement, "Eure"},              {TGAdresse::kEMail2, "famille@example.org"},
      {TGAdresse::kTelPro, "02 32 00 00 03"},         {TGAdresse::kTelPortable, "06 00 00 00 04"},
      {TGAdresse::kAdresse1bis, "1 place du March\xE9"}, {TGAdresse::kAdresse2bis, "Le Bourg"},
      {TGAdresse::kDepartementbis, "Orne"},           {TGAdresse::kCodePostalbis, "61000"},
      {TGAdresse::kVillebis, "Alen\xE7on"},            {TGAdresse::kPaysbis, "France"},
      {TGAdresse::kNote, "Maison familiale"}};
  for (const auto& [which, text] : lines) adresse.SetTexte(which, text);
  adresse.SetPrivate(true);
  t.dicoAdresses->EcritData(&adresse);

  const auto person = [&](const char* given, bool female, CodeID father, CodeID mother) {
    return testing::AddPerson(db, given, female, surname, father, mother);
  };
  f.person = db.GetNextID();
  {
    TGIndividu i;
    i.SetCodeID(f.person);
    i.SetChar(5, "Pierre\r\nMarie @home@");
    i.SetMasculin(true);
    i.SetCodeNom(surname);
    i.SetCodeAdresse(address);
    i.SetChar(6, "tisserand");
    i.SetChar(7, "fils");
    i.SetChar(8, "Pierrot");
    i.SetChar(9, "\xC9" "cuyer");
    i.SetChar(12, "A-17");
    i.SetPrefixe("Me");
    i.SetBool(33, true);
    i.SetFiliation(flNATUREL);
    for (int k = 0; k < TGHeader::kUserFieldCount; ++k) i.SetUserFieldValue(k, "valeur " + std::to_string(k + 1));
    t.individus->EcritData(&i);
  }
  f.wife = person("Jeanne", true, 0, 0);
  f.adopted = person("Louis", false, f.person, f.wife);
  {
    TGIndividu i;
    i.LitDans(f.adopted, t.individus);
    i.SetFiliation(flADOPTE);
    t.individus->EcritData(&i);
  }

  TGUnion u;
  f.couple = db.GetNextID();
  u.SetCodeID(f.couple);
  u.SetEpoux(f.person);
  u.SetEpouse(f.wife);
  u.SetAdresse(address);
  u.SetTypeUnion(ulPACS);
  u.SetConfidentiel(true);
  u.SetChar(10, "Contrat chez Me Leroy");
  u.SetChar(19, "Dixi\xE8me texte");
  t.unions->EcritData(&u);

  // The archive and its document; a second document with a call number
  // but no archive.
  TGDocument registre;
  registre.SetTypeSource(tsActe);
  registre.SetText(TGDocument::kSource, "Registre paroissial de Saint-Taurin");
  registre.SetText(TGDocument::kDocument, "Acte de bapt\xEAme");
  registre.SetText(TGDocument::kCote, "5 MI 1234");
  registre.SetText(TGDocument::kArchive, "Archives de l'Eure");
  registre.SetText(TGDocument::kTexte4, "Le vingt-trois mars...");
  registre.SetText(TGDocument::kNumero, "12");
  registre.SetNatureActe(2);
  registre.SetCertitude(2);
  registre.SetURL("https://archives.example.org/5MI1234");
  registre.SetEMail("archives@example.org");
  registre.SetAuteur("Abb\xE9 Martin");
  registre.GetDate()->SetText("23 MAR 1781");
  f.document = t.documents->MetAJour(registre, &codes);
  TGDocument lettre;
  lettre.SetTypeSource(tsCorrespondance);
  lettre.SetText(TGDocument::kDocument, "Lettre \xE0 sa s\x9Cur");
  lettre.SetText(TGDocument::kCote, "Carton 3");
  f.archiveless = t.documents->MetAJour(lettre, &codes);

  f.birth = testing::AddEvent(db, f.person, evIBAPM, "CAL @#DJULIAN@ 1581", place, [](TGEvenement& e) {
    e.SetText(TGEvenement::kTexte, "Parrain absent");
    e.SetText(TGEvenement::kSubdivision, "paroisse Saint-Taurin, faubourg");
    e.SetText(TGEvenement::kTitre, "Bapt\xEAme sous condition");
    e.SetText(TGEvenement::kAgeSurActe, "2");
    e.SetText(TGEvenement::kCause, "p\xE9ril de mort");
    e.SetText(TGEvenement::kAgeSurActe2, "quelques jours");
    e.SetCertitude("3");
    e.SetConfidentiel(true);
    e.GetDate()->SetTimeFromText("14:05");
  });
  testing::AddEvent(db, f.person, evIDEAT, "ABT @#DFRENCH R@ 3", 0, [](TGEvenement& e) {
    e.SetText(TGEvenement::kSubdivision, "hameau du Buisson");
    e.SetText(TGEvenement::kAgeSurActe, "soixante ans");
  });
  testing::AddEvent(db, f.person, evIBURI, "BET @#DJULIAN@ 1580 AND @#DJULIAN@ 1590", place);
  f.marriage = testing::AddEvent(db, f.couple, evUMARR, "12 JUN 1605", place, [](TGEvenement& e) {
    e.SetText(TGEvenement::kAgeSurActe, "25");
    e.SetText(TGEvenement::kAgeSurActe2, "20");
  });

  TGLienDocument citation;
  citation.SetCodeID(db.GetNextID());
  citation.SetXREFEvenement(f.birth);
  citation.SetXREFDocument(f.document);
  citation.SetCitation("folio 12 verso");
  t.DocumentLiens()->EcritData(&citation);
  TGLienDocument second;
  second.SetCodeID(db.GetNextID());
  second.SetXREFEvenement(f.marriage);
  second.SetXREFDocument(f.archiveless);
  t.DocumentLiens()->EcritData(&second);

  for (const CodeID owner : {f.person, f.couple, f.birth, f.document}) {
    TVGNote note;
    note.NewNote(owner, "{\\rtf1\\ansi Note de " + std::to_string(owner) + "\\par}", false);
    note.EcritDans(owner, t.notes);
  }

  TGMedia media;
  const CodeID medium = db.GetNextID();
  media.SetCodeID(medium);
  media.SetOriginalFullPath("C:\\Photos\\Bapteme.JPG");
  media.SetSecondText("Le registre ouvert");
  media.SetNote("Photographie de l'acte");
  TGDate mediaDate;
  mediaDate.SetText("1990");
  media.SetDateBlock(mediaDate.Block());
  t.medias->EcritData(&media);
  const std::pair<CodeID, ownerMediaT> targets[] = {
      {f.person, omIndividu}, {f.couple, omUnion}, {f.birth, omEvenement}, {f.document, omActe}};
  for (const auto& [target, kind] : targets) {
    TGLienMedia link;
    link.SetCodeID(db.GetNextID());
    link.SetXREFCible(target);
    link.SetXREFMedia(medium);
    link.SetGenre(kind);
    t.MediaLiens()->EcritData(&link);
  }

  // The wife was godmother at her husband's baptism, and knows him.
  TGLien godmother;
  godmother.SetCodeID(db.GetNextID());
  godmother.SetLienDe(f.wife);
  godmother.SetLienVers(f.birth);
  godmother.SetType(102);
  godmother.SetTitre("marraine @ 12 ans");
  godmother.SetNote("Signe d'une croix");
  t.liens->EcritData(&godmother);
  // The adopted son is the file's de cujus: his parents are numbered.
  db.SetDeCujus(f.adopted);
  return f;
}

const std::set<std::string>& EventTags() {
  static const std::set<std::string> tags = {
      "BAPL", "BAPM", "BARM", "BASM", "BIRT", "BLES", "BURI", "CENS", "CHR",  "CHRA", "CONF", "CONL", "ENDL",
      "EVEN", "GRAD", "IMMI", "NATU", "ORDN", "PROB", "RETI", "SLGC", "OCCU", "RESI", "WILL", "FCOM", "TITL",
      "ADOP", "CREM", "DIV",  "DIVF", "ENGA", "MARB", "MARC", "MARL", "MARR", "MARS", "SLGS", "ANUL", "EMIG", "DEAT"};
  return tags;
}

// A tag path in the form the map names it: an event of a person or a
// couple, and what stands below it, is EVENT..., a user field _USER1.
std::string Canonical(std::vector<std::string> path) {
  if (path.size() >= 2 && EventTags().count(path[1]) != 0) {
    path.erase(path.begin());
    path[0] = "EVENT";
  }
  std::string out;
  for (std::string tag : path) {
    if (tag[0] == '_') tag = "_USER1";
    out += (out.empty() ? "" : ".") + tag;
  }
  return out;
}

// The tag paths of a file, as the map names them; continuations left out.
std::set<std::string> PathsOf(const std::vector<std::string>& lines) {
  std::set<std::string> paths;
  std::vector<std::string> stack;
  static const std::regex kLine(R"(^(\d+) (?:@[^@]+@ )?([A-Z_0-9]+)(?: .*)?$)");
  for (const std::string& l : lines) {
    std::smatch m;
    if (!std::regex_match(l, m, kLine)) continue;
    const std::size_t level = std::stoul(m[1]);
    stack.resize(level);
    stack.push_back(m[2]);
    if (stack[0] == "HEAD" || stack[0] == "SUBM" || stack[0] == "TRLR") continue;
    if (stack.back() == "CONT" || stack.back() == "CONC") continue;
    paths.insert(Canonical(stack));
  }
  return paths;
}

struct FieldMap {
  std::set<std::string> gedcom;  // canonical paths
  std::set<std::string> sqlite;  // table.column
};

FieldMap ReadFieldMap() {
  std::ifstream in(std::string(GENVORA_SOURCE_DIR) + "/docs/field-map.md");
  EXPECT_TRUE(in.good()) << "docs/field-map.md";
  FieldMap map;
  static const std::regex kCode("`([^`]+)`");
  // A path, or a record alone.
  static const std::regex kPath(R"(^[A-Z_][A-Z_0-9]*(\.[A-Z_][A-Z_0-9]*)+$|^(INDI|FAM|NOTE|SOUR|REPO|OBJE)$)");
  static const std::regex kColumn(R"(^[a-z_]+\.[a-z_0-9]+$)");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| ", 0) != 0 || line.rfind("| Field", 0) == 0) continue;
    // | field | GEDCOM | SQLite |
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
    if (cells.size() < 3) continue;
    for (std::size_t c = 1; c <= 2; ++c) {
      for (auto it = std::sregex_iterator(cells[c].begin(), cells[c].end(), kCode); it != std::sregex_iterator(); ++it) {
        const std::string code = (*it)[1];
        if (c == 1 && std::regex_match(code, kPath)) {
          std::vector<std::string> path;
          std::stringstream parts(code);
          for (std::string tag; std::getline(parts, tag, '.');) path.push_back(tag);
          // The header is the exporter's own.
          if (path[0] != "HEAD") map.gedcom.insert(Canonical(path));
        }
        if (c == 2 && std::regex_match(code, kColumn)) map.sqlite.insert(code);
      }
    }
  }
  return map;
}

class GedcomFieldMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.SetAsNewFile();
    family = FillEveryField(db);
    // The Gramps round trip (scripts/gramps-roundtrip.sh) takes this family
    // as one of its inputs.
    if (const char* keep = std::getenv("GENVORA_SAVE_EVERY_FIELD")) {
      ASSERT_TRUE(db.FichierEnregistrerSous(keep, false)) << keep << ": " << db.LastReason();
    }
    GedcomExportOptions options;
    options.replace = true;
    options.exportDate = "1 JAN 2026";
    GedcomExportReport report;
    std::string error;
    ASSERT_TRUE(ExportGedcom(db, box.Path("every.ged"), options, report, error)) << error;
    ASSERT_TRUE(report.damaged.empty());
    lines = testing::ReadLines(box.Path("every.ged"));
  }

  std::string Person(CodeID code) const { return testing::Block(lines, "0 @I" + std::to_string(code) + "@ INDI"); }

  testing::DatabaseSandbox box;
  QuietHost quiet;
  TGDatabaseSosa db;
  Family family;
  std::vector<std::string> lines;
};

TEST_F(GedcomFieldMapTest, TheExportOfEveryFieldPassesTheGrammar) {
  for (const testing::GrammarFault& fault : testing::CheckGedcom551(lines))
    ADD_FAILURE() << fault.text;
}

TEST_F(GedcomFieldMapTest, TheFieldMapNamesWhatTheExportWritesAndNothingElse) {
  const FieldMap map = ReadFieldMap();
  ASSERT_GT(map.gedcom.size(), 50u);
  const std::set<std::string> written = PathsOf(lines);
  for (const std::string& path : map.gedcom)
    EXPECT_TRUE(written.count(path) != 0) << "named in the map, never written: " << path;
  // A path written is named, or stands above one that is (a record, a CHAN).
  for (const std::string& path : written) {
    const auto below = map.gedcom.lower_bound(path + ".");
    const bool above = below != map.gedcom.end() && below->rfind(path + ".", 0) == 0;
    EXPECT_TRUE(map.gedcom.count(path) != 0 || above) << "written, not in the map: " << path;
  }

  // Every SQLite column the map names is one the export fills.
  const std::string out = box.Path("every.sqlite");
  SqliteExportOptions options;
  options.replace = true;
  SqliteExportReport report;
  std::string error;
  ASSERT_TRUE(ExportSqlite(db, out, options, report, error)) << error;
  sqlite3* sql = nullptr;
  ASSERT_EQ(sqlite3_open_v2(out.c_str(), &sql, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (const std::string& column : map.sqlite) {
    const std::string table = column.substr(0, column.find('.')), name = column.substr(column.find('.') + 1);
    sqlite3_stmt* st = nullptr;
    const std::string query = "SELECT count(*) FROM " + table + " WHERE " + name + " IS NOT NULL AND " + name + " <> ''";
    ASSERT_EQ(sqlite3_prepare_v2(sql, query.c_str(), -1, &st, nullptr), SQLITE_OK) << column << ": " << sqlite3_errmsg(sql);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_int(st, 0), 0) << "named in the map, never filled: " << column;
    sqlite3_finalize(st);
  }
  sqlite3_close(sql);
}

// The cases that were lost or misread, as exact lines.
TEST_F(GedcomFieldMapTest, TheFieldsThatWereLostComeOutAsExactLines) {
  const std::string person = Person(family.person);
  const std::string p = std::to_string(family.person);
  // One-line values: the line break is a space, the "@" doubled.
  EXPECT_NE(person.find("1 NAME Pierre Marie @@home@@ /du Bois/\n2 NPFX Me\n2 GIVN Pierre Marie @@home@@\n2 SPFX du\n"
                        "2 SURN Bois\n2 NSFX fils\n2 NICK Pierrot\n1 SEX M\n1 TITL \xC3\x89" "cuyer\n1 OCCU tisserand\n"),
            std::string::npos)
      << person;
  // The address as two residences, with every part.
  EXPECT_NE(person.find("1 RESI\n2 ADDR 3 rue Chartraine\n"
                        "3 ADR1 3 rue Chartraine\n3 ADR2 B\xC3\xA2timent B\n3 CITY \xC3\x89vreux\n3 STAE Eure\n3 POST 27000\n"
                        "3 CTRY France\n2 PHON 02 32 00 00 01\n2 PHON 02 32 00 00 03\n2 PHON 06 00 00 00 04\n"
                        "2 EMAIL bois@@example.org\n2 EMAIL famille@@example.org\n2 FAX 02 32 00 00 02\n"
                        "2 WWW https://example.org/bois\n2 NOTE Famille du Bois\n3 CONT Maison familiale\n3 CONT Private: yes\n"
                        "1 RESI\n2 ADDR 1 place du March\xC3\xA9\n"
                        "3 ADR1 1 place du March\xC3\xA9\n3 ADR2 Le Bourg\n3 CITY Alen\xC3\xA7on\n3 STAE Orne\n3 POST 61000\n"
                        "3 CTRY France\n"),
            std::string::npos)
      << person;
  // A Julian "calculated" date, with its place, subdivision and the rest.
  EXPECT_NE(person.find("1 BAPM\n2 TYPE Bapt\xC3\xAAme sous condition\n2 DATE CAL @#DJULIAN@ 1581\n"
                        "2 PLAC paroisse Saint-Taurin faubourg,\xC3\x89vreux,27229,Eure,Normandie,France\n3 MAP\n"
                        "4 LATI N49.024100\n4 LONG E1.150800\n2 CAUS p\xC3\xA9ril de mort\n"
                        "2 NOTE Parrain absent\n3 CONT Time: 14:05\n3 CONT Certainty: 3\n"
                        "3 CONT Subdivision: paroisse Saint-Taurin, faubourg\n3 CONT Confidential: yes\n"
                        "3 CONT Second age: quelques jours\n"
                        "2 NOTE @N" + std::to_string(family.birth) + "@\n"
                        "2 SOUR @S" + std::to_string(family.document) + "@\n3 PAGE folio 12 verso\n3 DATA\n"
                        "4 DATE 23 MAR 1781\n3 QUAY 2\n2 OBJE @M"),
            std::string::npos)
      << person;
  EXPECT_NE(person.find("2 AGE 2y\n"), std::string::npos) << person;
  // A republican "about", a Julian range: the keyword first, an escape per side.
  EXPECT_NE(person.find("1 DEAT\n2 DATE ABT @#DFRENCH R@ 3\n2 PLAC hameau du Buisson,,,,,\n2 NOTE Age: soixante ans\n"),
            std::string::npos)
      << person;
  EXPECT_NE(person.find("1 BURI\n2 DATE BET @#DJULIAN@ 1580 AND @#DJULIAN@ 1590\n2 PLAC ,\xC3\x89vreux,27229,"),
            std::string::npos)
      << person;
  EXPECT_NE(person.find("1 REFN A-17\n1 RESN confidential\n1 NOTE Filiation: natural child\n1 NOTE @N" + p + "@\n"),
            std::string::npos)
      << person;
  EXPECT_NE(person.find("1 _USER1 valeur 1\n1 _MILIT valeur 2\n1 _USER3 valeur 3\n"), std::string::npos) << person;
  EXPECT_NE(person.find("1 _USER13 valeur 13\n"), std::string::npos) << person;
  EXPECT_NE(Person(family.adopted).find("1 FAMC @F" + std::to_string(family.couple) + "@\n2 PEDI adopted\n"),
            std::string::npos)
      << Person(family.adopted);
  // The godmother's role keeps its "@" doubled, the date its escapes.
  EXPECT_NE(Person(family.wife).find("1 ASSO @I" + p + "@\n2 RELA marraine @@ 12 ans: Baptism J calculated 1581\n"
                                     "2 NOTE Signe d'une croix\n"),
            std::string::npos)
      << Person(family.wife);

  // The couple: its ages, address, kind and texts.
  const std::string couple = testing::Block(lines, "0 @F" + std::to_string(family.couple) + "@ FAM");
  EXPECT_NE(couple.find("1 MARR\n2 DATE 12 JUN 1605\n2 PLAC ,\xC3\x89vreux,27229,Eure,Normandie,France\n"), std::string::npos)
      << couple;
  EXPECT_NE(couple.find("2 HUSB\n3 AGE 25y\n2 WIFE\n3 AGE 20y\n1 RESI\n2 ADDR 3 rue Chartraine\n"), std::string::npos)
      << couple;
  EXPECT_NE(couple.find("1 RESN confidential\n1 NOTE Union: "), std::string::npos) << couple;
  EXPECT_NE(couple.find("\n2 CONT Contrat chez Me Leroy\n2 CONT Dixi\xC3\xA8me texte\n"), std::string::npos) << couple;

  // The document with every text; its archive a repository.
  const std::string source = testing::Block(lines, "0 @S" + std::to_string(family.document) + "@ SOUR");
  EXPECT_NE(source.find("1 TITL Registre paroissial de Saint-Taurin, Acte de bapt\xC3\xAAme\n1 AUTH Abb\xC3\xA9 Martin\n"
                        "1 TEXT Le vingt-trois mars...\n"),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("\n1 REPO @R"), std::string::npos) << source;
  EXPECT_NE(source.find("@\n2 CALN 5 MI 1234\n1 NOTE Nature: "), std::string::npos) << source;
  EXPECT_NE(source.find("\n2 CONT Date: 23 MAR 1781\n2 CONT URL: https://archives.example.org/5MI1234\n"
                        "2 CONT E-mail: archives@@example.org\n"),
            std::string::npos)
      << source;
  const std::string xref = source.substr(source.find("1 REPO @") + 7, source.find("@\n2 CALN") - source.find("1 REPO @") - 6);
  EXPECT_EQ(testing::Block(lines, "0 " + xref + " REPO"), "0 " + xref + " REPO\n1 NAME Archives de l'Eure");
  const std::string letter = testing::Block(lines, "0 @S" + std::to_string(family.archiveless) + "@ SOUR");
  EXPECT_NE(letter.find("1 TITL Lettre \xC3\xA0 sa s\xC5\x93ur\n"), std::string::npos) << letter;
  EXPECT_NE(letter.find("1 REPO\n2 CALN Carton 3\n"), std::string::npos) << letter;

  // The header names the six levels of the place lines.
  EXPECT_NE(testing::Block(lines, "1 PLAC"), "(no line 1 PLAC)");
  EXPECT_EQ(testing::Block(lines, "1 PLAC"), "1 PLAC\n2 FORM Subdivision, City, Area code, County, Region, Country");
}

}  // namespace
}  // namespace genvora
