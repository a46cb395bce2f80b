// The parts import in one go: the importer's self-test, part-type policy,
// given units and the completion of skipped rows.
#include <catch.hpp>

#include <string>

#include "app/partsimport/vey_import_parts_job.h"
#include "app/partsimport/vey_parts_import.h"
#include "import_table_support.h"
#include "k/win32/k_win32_platform.h"
#include "u/self_test_table.h"
#include "vdl/vdl_builder.h"

using namespace Vey_partsImport;
using import_test::cellsOf;
using import_test::columnCells;
using import_test::tableOf;

TEST_CASE("Built-in self-test of the parts importer", "[selfTests]") {
  // Another self-test needs only a further row here, pairing its printed name with its function.
  static const SelfTestEntry kTests[] = {
      {u"Vey_partsImporter::testBasics()", &Vey_partsImporter::testBasics},
  };
  checkSelfTests(kTests);
}

TEST_CASE("Parts import options: part-type policy, given units and skipped rows", "[parts_import]") {
  K_platformApi* platform = newWin32Platform();
  REQUIRE(platform);
  {
    // The inner block destroys the builder, which was initialised with the platform, before the
    // platform is released.
    Vdl_builder builder;
    REQUIRE(builder.init(platform) == 0);
    // Both rows carry part number A1, so the second is a repeat. Its blank type shows how it was
    // treated: still "" when skipped, "shell" when completed.
    const char16_t* text =
        u"[[\"Part Number\" \"Description\" \"Type\" \"Duration\" \"PFT\"]"
        u"[\"A1\" \"red peony\" \"cake\" \"25\" \"25\"][\"A1\" \"red peony\" \"\" \"30\" \"30\"]]";
    struct Case {
      PartsImportOptions options;
      std::vector<std::string> types;
      std::vector<std::string> durations;
      std::vector<std::string> prefires;
    };
    PartsImportOptions guessTypes;
    guessTypes.partTypePolicy = PartTypeGuess;
    // Only the duration's units are given, yet this case expects the prefires scaled too: 25
    // becomes 2.5 and 30 becomes 3.0 in both columns, the skipped row included.
    guessTypes.durationUnits = UnitsTenths;
    PartsImportOptions all;
    all.completeSkipped = true;
    all.prefireUnits = UnitsIgnore;
    const Case cases[] = {
        // The file's part type is dropped and guessed; the repeated row stays
        // as it was.
        {guessTypes, cellsOf({"shell", ""}), cellsOf({"2.5", "3.0"}), cellsOf({"2.5", "3.0"})},
        // Guessed durations of 25 and 30 are seconds; ignored prefires are 0.
        {all, cellsOf({"cake", "shell"}), cellsOf({"25", "30"}), cellsOf({"0", "0"})},
    };
    for (const Case& c : cases) {
      // Parsed afresh for each case, because the preparation changes the table in place and the
      // second case would otherwise start from durations already scaled to 2.5 and 3.0.
      U_val table = tableOf(text);
      ImportAnalysis analysis;
      REQUIRE(prepareImportedPartsTable(nullptr, builder, c.options, &table, &analysis) == 0);
      CHECK(columnCells(table, analysis.info.partTypeColumn) == c.types);
      CHECK(columnCells(table, analysis.info.durationColumn) == c.durations);
      CHECK(columnCells(table, analysis.info.internalDelayColumn) == c.prefires);
    }
    // An empty array lacks even a heading row, and the preparation answers 1 instead of 0.
    U_val empty = U_val::newArray();
    ImportAnalysis analysis;
    CHECK(prepareImportedPartsTable(nullptr, builder, PartsImportOptions(), &empty, &analysis) == 1);
  }
  K_platformApi::releasePlatform(&platform);
}
