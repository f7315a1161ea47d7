// genvora demo: writes a small real family as files of several generations,
// then runs the main job on each: open, upgrade, save in the current
// layout, reopen and compare; the upgraded family is also written as GEDCOM.
#include <filesystem>
#include <iostream>

#include "cli/Commands.h"
#include "cli/DatabaseSupport.h"
#include "computations/TGDatabaseSosa.h"
#include "database/LegacyWriter.h"
#include "export/GedcomExport.h"
#include "support/SampleFamily.h"

namespace genvora::cli {

int UpgradeFile(const std::string& in, const std::string& out, bool quiet);

void RegisterDemoCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand("demo", "Write the demo family in several generations and upgrade each");
  static std::string dir;
  cmd->add_option("DIR", dir, "Folder for the demo files (default: a new temporary folder)");
  cmd->callback([] {
    if (dir.empty()) {
      char templ[] = "/tmp/genvora-demo-XXXXXX";
      const char* made = mkdtemp(templ);
      if (made == nullptr) {
        PrintFailure("/tmp", ToolMessage("Tool.DemoFolder"));
        throw ExitRequest{kExitFailure};
      }
      dir = made;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    TGDatabaseSosa family;
    FillSampleFamily(family);
    std::printf("demo family: %u individuals over four generations, %u unions, %u surnames, %u places, in %s\n",
                family.Tables().individus->GetCount(), family.Tables().unions->GetCount(),
                family.Tables().dicoNoms->GetCount(), family.Tables().dicoLieux->GetCount(), dir.c_str());
    int failures = 0;
    for (Generation g : {Generation::GV5, Generation::GV8, Generation::G11, Generation::G12, Generation::Current}) {
      std::string name = std::string("famille") + ExtensionOf(g);
      std::string in = dir + "/" + name;
      std::string out = dir + "/famille-" + (ExtensionOf(g) + 1) + "-upgraded.genvora";
      if (!EcritGeneration(family, in, g)) {
        PrintFailure(in, ToolMessage("Tool.CannotBeWritten"));
        ++failures;
        continue;
      }
      if (UpgradeFile(in, out, false) != kExitOk) {
        ++failures;
        continue;
      }
      std::string reason;
      auto before = OpenForReading(in, false, reason);
      auto after = OpenForReading(out, false, reason);
      // The union pair table is not kept by a read; every other record is.
      bool same = before && after;
      if (same) {
        nlohmann::json a = RecordsByTable(*before), b = RecordsByTable(*after);
        a.erase("TGTableUnion-Liens");
        b.erase("TGTableUnion-Liens");
        same = a == b;
      }
      std::printf("%s: reopened, %s\n", out.c_str(), same ? "same records as the input" : "RECORDS DIFFER");
      if (!same) ++failures;
    }
    // The upgraded family, carried to other programs.
    const std::string upgraded = dir + "/famille-GV5-upgraded.genvora";
    const std::string ged = dir + "/famille.ged";
    std::string reason;
    if (auto db = OpenForReading(upgraded, false, reason)) {
      GedcomExportOptions options;
      options.replace = true;
      GedcomExportReport report;
      std::string error;
      if (ExportGedcom(*db, ged, options, report, error)) {
        std::printf("%s: GEDCOM 5.5.1, %llu lines: %llu individuals, %llu families, %llu sources, %llu media, %llu notes\n",
                    ged.c_str(), static_cast<unsigned long long>(report.lines),
                    static_cast<unsigned long long>(report.individuals), static_cast<unsigned long long>(report.families),
                    static_cast<unsigned long long>(report.sources), static_cast<unsigned long long>(report.media),
                    static_cast<unsigned long long>(report.notes));
      } else {
        PrintError(ged, error);
        ++failures;
      }
    } else {
      PrintFailure(upgraded, reason);
      ++failures;
    }
    if (failures != 0) throw ExitRequest{kExitFailure};
  });
}

}  // namespace genvora::cli
