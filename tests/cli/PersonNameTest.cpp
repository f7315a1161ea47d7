// One person, one name: every command that names a person gives the same
// first names and surname, the particle included, and a person without a
// surname is shown with first names only.
#include <gtest/gtest.h>

#include <string>

#include "computations/TGDatabaseSosa.h"
#include "records/TGIndividu.h"
#include "support/SampleFamily.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ToolRun.h"

namespace genvora {
namespace {

// The sample family (François de la Fontaine is 9, his father 6, his
// grandson Noël 14, the de cujus), with a son of Noël who has no surname.
std::string WriteFamily(const std::string& path, CodeID& nameless) {
  TGDatabaseSosa db;
  EXPECT_TRUE(db.SetAsNewFile());
  const CodeID root = FillSampleFamily(db);
  TGIndividu son;
  nameless = db.GetNextID();
  son.SetCodeID(nameless);
  son.SetChar(5, "Pierre");
  son.SetMasculin(true);
  son.SetCodePere(root);
  db.Tables().individus->EcritData(&son);
  EXPECT_TRUE(db.FichierEnregistrerSous(path, false)) << db.LastReason();
  return path;
}

TEST(PersonNameTest, EveryCommandGivesTheSameNameWithItsParticle) {
  testing::DatabaseSandbox box;
  CodeID nameless = 0;
  const std::string path = WriteFamily(box.Path("family.genvora"), nameless);
  const std::string env = "GENVORA_CONFIG_DIR=" + box.Path("config");
  const std::string columns = "9\tFran\xC3\xA7ois\tde la Fontaine\t";  // code, first names, surname
  const std::string display = "Fran\xC3\xA7ois de la Fontaine";
  const struct {
    std::string args, expected;
  } cases[] = {
      {"person " + path + " 9", "9\t" + display + "\n"},
      {"person " + path + " 9 --json", "\"" + display + "\""},
      {"sosa " + path + " 14", "\t3\t" + columns.substr(0, columns.size() - 1) + "\n"},
      {"ancestors " + path + " 14", columns.substr(0, columns.size() - 1) + "\n"},
      {"descendants " + path + " 6", columns.substr(0, columns.size() - 1) + "\n"},
      {"descendants " + path + " 6 --numbering pelissier", "\t2\t" + columns},
      {"coherence " + path + " --accept 9 --dry-run", "9\t" + display + "\t"},
      {"coherence " + path + " --json", "\"name\": \"" + display + "\""},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args, env);
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.args << ":\n" << run.out << run.err;
  }

  // No surname: first names only, everywhere, and no refusal.
  const ToolRun person = RunTool("person " + path + " " + std::to_string(nameless), env);
  EXPECT_EQ(person.status, 0) << person.err;
  EXPECT_EQ(person.err, "");
  EXPECT_EQ(person.out.rfind(std::to_string(nameless) + "\tPierre\n", 0), 0u) << person.out;
  const ToolRun descendants = RunTool("descendants " + path + " 14", env);
  EXPECT_NE(descendants.out.find(std::to_string(nameless) + "\tPierre\t\n"), std::string::npos) << descendants.out;
}

// The tool's refusals are in the language in force.
TEST(ToolMessagesTest, RefusalsOfFilesAndCodesAreInTheLanguageInForce) {
  testing::DatabaseSandbox box;
  CodeID nameless = 0;
  const std::string path = WriteFamily(box.Path("family.genvora"), nameless);
  const struct {
    std::string args, french, english;
  } cases[] = {
      {"person " + path + " 999", ": aucun enregistrement de code 999\n", ": no record with code 999\n"},
      {"person " + path + " 11", ": le code 11 n'est pas un individu : c'est une union\n",
       ": code 11 is a union, not an individual\n"},
      {"person " + box.Path("absent.genvora") + " 9", ": fichier introuvable\n", ": no such file\n"},
      {"sosa " + box.Dir() + " 9", ": ce n'est pas un fichier ordinaire\n", ": not a regular file\n"},
  };
  const std::string env = "GENVORA_CONFIG_DIR=" + box.Path("config");
  for (const auto& c : cases) {
    const ToolRun french = RunTool(c.args, env + " LANG=fr_FR.UTF-8");
    EXPECT_EQ(french.status, 1) << c.args;
    EXPECT_TRUE(french.err.ends_with(c.french)) << c.args << ": " << french.err;
    const ToolRun english = RunTool(c.args, env + " LANG=C");
    EXPECT_TRUE(english.err.ends_with(c.english)) << c.args << ": " << english.err;
  }
}

}  // namespace
}  // namespace genvora
