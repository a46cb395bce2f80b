// Built-in self-tests of the parts import: a table of another program's
// headers through analysis, units and completion, checked cell by cell.
#include <string>

#include "app/partsimport/vey_import_parts_job.h"
#include "app/partsimport/vey_import_table.h"
#include "app/partsimport/vey_parts_import.h"
#include "k/platform/desktop/k_desktop_platform.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "vdl/vdl_builder.h"

namespace Vey_partsImport {

// Runs a small header table through the parts import and counts the cells and figures that differ
// from what is expected. The table goes through prepareImportedPartsTable, which changes it in
// place and fills the analysis; cells are then looked up by column key, so the order of the
// columns does not matter. The result is the number of failed checks, 0 when all pass.
U_REGISTER_SELF_TEST(Vey_partsImporter, testBasics);

namespace {

using U_selfTest::expect;

struct CellCase {
  uint32_t row;
  const char16_t* key;
  const char16_t* text;
};

}  // namespace

int Vey_partsImporter::testBasics() {
  K_platformApi* platform = K_desktopPlatform::newPlatform();
  if (!platform) return 1;
  int failures = 0;
  {
    // The inner block ends before releasePlatform, so the builder, which was set up with the
    // platform, is gone before the platform is.
    Vdl_builder builder;
    builder.init(platform);
    // The DUR column holds seconds and thirtieths: 0105 is 1 + 5/30 = 1.166 and 0229 is 2 + 29/30
    // = 2.966, both cut, not rounded, to three places; 1015 gives 10.5.
    U_val table = U::read(
        u"[[\"Item code\" \"Calibre\" \"Prefire Delay\" \"DUR\" \"Effect Name\" \"Supplier\"]"
        u"[\" A1\" \"3\\\"\" \"\" \"0105\" \"red peony\" \"x\"]"
        u"[\"A2\" \"\" \"1.5\" \"0229\" \"green peony\" \"y\"]"
        u"[\"A1 \" \"\" \"\" \"1015\" \"blue peony\" \"z\"]]");
    ImportAnalysis analysis;
    PartsImportOptions options;
    failures += expect(prepareImportedPartsTable(nullptr, builder, options, &table, &analysis) == 0, u"prepared");
    U_array* rows = table.getArrayZ();
    const CellCase cells[] = {
        {1, u"partNumber", u"A1"},
        {1, u"size", u"3\""},
        {1, u"duration", u"1.166"},
        {1, u"partType", u"shell"},
        {1, u"numDevices", u"1"},
        {2, u"partNumber", u"A2"},
        {2, u"internalDelay", u"1.5"},
        {2, u"duration", u"2.966"},
        {2, u"partType", u"shell"},
        // The repeated part number is left as the file gave it.
        {3, u"partNumber", u"A1 "},
        {3, u"duration", u"10.5"},
        {3, u"partType", u""},
        {3, u"vdl", u""},
    };
    for (const CellCase& c : cells) {
      const char16_t* text = importCell(rows, c.row, importColumnOfKey(rows, c.key));
      // A missing column or cell may come back as null and then counts as a failure, reported
      // under the column's key.
      failures += expect(text && std::u16string(text) == c.text, c.key);
    }
    const char16_t* vdl1 = importCell(rows, 1, importColumnOfKey(rows, u"vdl"));
    failures += expect(vdl1 && std::u16string(vdl1).find(u"Peony") != std::u16string::npos, u"vdl");
    // "A1 " in row 3 repeats " A1" of row 1 once the spaces are ignored.
    failures += expect(analysis.info.numDuplicatePartNumbers == 1, u"duplicates");
    failures += expect(analysis.info.duplicatePartNumbers == u"A1", u"duplicate list");
    failures += expect(analysis.info.ignoredColumns == u"Supplier", u"ignored columns");
    failures += expect(analysis.info.numRows == 3, u"rows");
  }
  K_platformApi::releasePlatform(&platform);
  return failures;
}

}  // namespace Vey_partsImport
