// Children and unions in the order of a full record, whatever the order they
// are stored in: by the date of a child's arrival (a union's start), the
// undated after the dated by code, then the user's order where one is set.
// The numbering, `person`, `descendants`, the chart and the GEDCOM's CHIL
// lines all give that order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "charts/ChartDrawing.h"
#include "charts/ChartLayout.h"
#include "computations/TGDatabaseSosa.h"
#include "platform/Host.h"
#include "records/TGIndividu.h"
#include "records/TGNom.h"
#include "records/TGUnion.h"
#include "tests/export/GedcomTestSupport.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ToolRun.h"

namespace genvora {
namespace {

struct Family {
  CodeID father = 0, wife1 = 0, wife2 = 0, wife3 = 0;
  CodeID union1 = 0, union2 = 0, union3 = 0;
  // Stored in this order: a daughter born 1889, a son born 1887, an
  // undated son, an undated daughter (of the first union), a son born 1881
  // (of the second union, married before the first).
  CodeID daughter1889 = 0, son1887 = 0, undatedSon = 0, undatedDaughter = 0, son1881 = 0;
};

Family WriteFamily(const std::string& path, bool userOrder) {
  TGDatabaseSosa db;
  EXPECT_TRUE(db.SetAsNewFile());
  TGDatabaseTables& t = db.Tables();
  TGNom nom;
  const CodeID surname = db.GetNextID();
  nom.SetCodeID(surname);
  nom.SetNom("Martin");
  t.dicoNoms->EcritData(&nom);
  const auto person = [&](const char* given, bool female, CodeID father, CodeID mother) {
    return testing::AddPerson(db, given, female, surname, father, mother);
  };
  const auto couple = [&](CodeID husband, CodeID wife, const char* married) {
    TGUnion u;
    u.SetCodeID(db.GetNextID());
    u.SetEpoux(husband);
    u.SetEpouse(wife);
    t.unions->EcritData(&u);
    if (married != nullptr) testing::AddEvent(db, u.GetCodeID(), evUMARR, married);
    return u.GetCodeID();
  };
  Family f;
  f.father = person("Jean", false, 0, 0);
  f.wife1 = person("Anne", true, 0, 0);
  f.wife2 = person("Berthe", true, 0, 0);
  f.wife3 = person("Claire", true, 0, 0);
  f.union1 = couple(f.father, f.wife1, "1885");
  f.union2 = couple(f.father, f.wife2, "1880");
  f.union3 = couple(f.father, f.wife3, nullptr);
  f.daughter1889 = person("Louise", true, f.father, f.wife1);
  testing::AddEvent(db, f.daughter1889, evIBIRT, "3 MAR 1889");
  f.son1887 = person("Paul", false, f.father, f.wife1);
  testing::AddEvent(db, f.son1887, evIBIRT, "12 JUN 1887");
  f.undatedSon = person("Marc", false, f.father, f.wife1);
  f.undatedDaughter = person("Rose", true, f.father, f.wife1);
  f.son1881 = person("Henri", false, f.father, f.wife2);
  testing::AddEvent(db, f.son1881, evICHR, "1881");  // a baptism
  if (userOrder) {
    // The user put the daughter born 1889 before her brother born 1887.
    for (const CodeID child : {f.daughter1889, f.son1887}) t.ordreEnfants->AddItem(&child, sizeof child);
  }
  EXPECT_TRUE(db.FichierEnregistrerSous(path, false)) << db.LastReason();
  return f;
}

std::vector<std::string> Column(const std::string& text, std::size_t column, const std::string& startingWith = {}) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!startingWith.empty() && line.rfind(startingWith, 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() > column) out.push_back(cells[column]);
  }
  return out;
}

std::string S(CodeID code) { return std::to_string(code); }

TEST(ChildrenOrderTest, EveryViewGivesTheOrderOfTheFullRecord) {
  for (const bool userOrder : {false, true}) {
    SCOPED_TRACE(userOrder ? "with the user's order" : "without a user's order");
    testing::DatabaseSandbox box;
    const std::string path = box.Path("family.genvora");
    const Family f = WriteFamily(path, userOrder);
    const std::string env = "GENVORA_CONFIG_DIR=" + box.Path("config");
    // By arrival: 1881, 1887, 1889, then the undated by code; the user's
    // order swaps the two it names, in their own places.
    const std::string first = S(userOrder ? f.daughter1889 : f.son1887);
    const std::string second = S(userOrder ? f.son1887 : f.daughter1889);
    const std::vector<std::string> children = {S(f.son1881), first, second, S(f.undatedSon), S(f.undatedDaughter)};

    // The numbering: the rank of the union (by its start: 1880, 1885, the
    // undated last), then a letter per child in that order.
    const ToolRun numbering = RunTool("descendants " + path + " " + S(f.father) + " --numbering pelissier", env);
    ASSERT_EQ(numbering.status, 0) << numbering.err;
    const std::vector<std::string> numbers = Column(numbering.out, 0);
    const std::vector<std::string> codes = Column(numbering.out, 2);
    ASSERT_EQ(codes.size(), 6u) << numbering.out;
    EXPECT_EQ(std::vector<std::string>(codes.begin() + 1, codes.end()), children) << numbering.out;
    const std::vector<std::string> expected = {"", "1A", userOrder ? "2b" : "2B", userOrder ? "2C" : "2c", "2D", "2e"};
    EXPECT_EQ(numbers, expected) << numbering.out;

    // The descendants, depth first: the children in the same order.
    const ToolRun descendants = RunTool("descendants " + path + " " + S(f.father), env);
    const std::vector<std::string> listed = Column(descendants.out, 0);
    ASSERT_GE(listed.size(), 5u) << descendants.out;
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 5), children) << descendants.out;

    // The person: the unions by their start, each union's children and all
    // the children in order.
    const ToolRun person = RunTool("person " + path + " " + S(f.father) + " --json", env);
    ASSERT_EQ(person.status, 0) << person.err;
    const nlohmann::json shown = nlohmann::json::parse(person.out);
    std::vector<std::string> unions, ofUnion1, all;
    for (const auto& u : shown["unions"]) {
      unions.push_back(S(u["code"].get<CodeID>()));
      if (u["code"].get<CodeID>() != f.union1) continue;
      for (const auto& c : u["children"]) ofUnion1.push_back(S(c.get<CodeID>()));
    }
    for (const auto& c : shown["children"]) all.push_back(S(c.get<CodeID>()));
    EXPECT_EQ(unions, (std::vector<std::string>{S(f.union2), S(f.union1), S(f.union3)})) << person.out;
    EXPECT_EQ(ofUnion1, std::vector<std::string>(children.begin() + 1, children.end())) << person.out;
    EXPECT_EQ(all, children) << person.out;

    // The descendancy chart: the children's boxes from left to right.
    {
      QuietHost quiet;
      TGDatabaseSosa db;
      db.ReadOnly = true;
      db.AssigneNomDeFichier(path);
      ASSERT_TRUE(db.FichierOuvrir()) << db.LastReason();
      PangoTextMeasure measure;
      const ChartLayout layout = LayoutDescendants(db, f.father, DescendantNumbering::Pelissier, 2, measure);
      std::vector<std::pair<double, std::string>> boxes;
      for (const ChartBox& box : layout.boxes)
        if (!box.spouse && box.generation == 2) boxes.emplace_back(box.x, S(box.code));
      std::sort(boxes.begin(), boxes.end());
      std::vector<std::string> drawn;
      for (const auto& [x, code] : boxes) drawn.push_back(code);
      EXPECT_EQ(drawn, children);
    }

    // The GEDCOM: the first union's CHIL lines.
    const ToolRun exported = RunTool("export " + path + " " + box.Path("family.ged"), env);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::vector<std::string> lines = testing::ReadLines(box.Path("family.ged"));
    std::vector<std::string> chil;
    std::istringstream block(testing::Block(lines, "0 @F" + S(f.union1) + "@ FAM"));
    for (std::string line; std::getline(block, line);)
      if (line.rfind("1 CHIL @I", 0) == 0) chil.push_back(line.substr(9, line.size() - 10));
    EXPECT_EQ(chil, std::vector<std::string>(children.begin() + 1, children.end()));
  }
}

}  // namespace
}  // namespace genvora
