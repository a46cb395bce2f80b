// Built-in self-tests of the hbs show conversion: a small show of a chain,
// a cake and a shell made into script rows, and prefire notes cut from cake
// and candle names.
#include <string>

#include "app/partsimport/vey_import_parts_job.h"
#include "app/showimport/hbs/vey_hbs_rows.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"

namespace Vey_partsImport {

// A test needs its registration here as well as its definition below. Each returns the sum of its
// failed checks, 0 meaning a pass.
U_REGISTER_SELF_TEST(Vey_partsImporter, testNewDoItYourselfCsvFromCorvelBusinessSexpr);
U_REGISTER_SELF_TEST(Vey_partsImporter, testRemoveCakeAndCandlePrefireFromDescription);

namespace {

// The cells of a row of texts joined with "|".
std::u16string joinedCells(const U_val& row) {
  // An empty or null cell adds nothing between its bars, so "Banana||1" has an empty cell in the
  // middle. Comparing a whole row this way also catches a cell too many or in the wrong column.
  std::u16string joined;
  for (uint32_t i = 0; i < row.length(); ++i) {
    const char16_t* cell = row[int(i)].stringOrArrayStringBuffer();
    joined += (i ? u"|" : u"") + std::u16string(cell ? cell : u"");
  }
  return joined;
}

int testCells(const U_val& row, const char16_t* expected) { return testWcscmp(joinedCells(row).c_str(), expected); }
int testCell(const U_val& cell, const char16_t* expected) {
  return testWcscmp(cell.stringOrArrayStringBuffer(), expected);
}

}  // namespace

// The launch keys 11880 and 13680 must come out as 6.6 and 7.6, which is a division by 1800. The
// four Banana forms make one chain of three rows, and the Peony shell makes the fourth.
int Vey_partsImporter::testNewDoItYourselfCsvFromCorvelBusinessSexpr() {
  U_val rows = Vey_showImport::newShowRowsFromScriptCsv(
      U::read(u"[script [appData [launchPositions [\"P1\" 7 [1.0 2.0 -91.44]]]]"
              u" [launches [11880"
              u"  [sobInstance [launchPosId 7] [isFieldChain true] [childSobInstanceRefList 1 2]"
              u"   [variation [:name \"Banana\"] [:prefire 3.4] [:category shells]]]"
              u"  [sobInstance [launchPosId 7] [isFieldChain true] [parentSobInstanceRef 0]"
              u"   [variation [:name \"Banana\"] [:category shells]]]"
              u"  [sobInstance [launchPosId 7] [isFieldChain true] [parentSobInstanceRef 0]"
              u"   [variation [:name \"Banana\"] [:category shells]]]]"
              u"  [13680 [sobInstance [isFieldChain true] [parentSobInstanceRef 0] [variation [:name \"Banana\"]]]"
              u"   [sobInstance [:fountainAngle [-1 1]] [variation [:name \"Peony\"] [:caliber \"0.076 3\\\"\"]"
              u"    [:category shells] [:productIdentifier \"P-3\"]]]]]]"));
  // The count includes the header row, so 5 means four items. A wrong count returns at once
  // because the checks below index the rows directly.
  int failures = testCheck(rows.isArray() && rows.length() == 5, u"one row per launched item");
  if (failures) return failures;
  // The third coordinate goes in as -91.44 and is expected 80 higher, as -11.44.
  failures += testCells(rows[1], u"6.6|0.0|3.4|Banana||1|shells||P1||||1.0 2.0 -11.44");
  failures += testCell(rows[2][1], u"0.0");
  // The chain part of the later launch keeps the chain's time 6.6 and carries the difference, 7.6
  // - 6.6 = 1.0, in the second cell. Its prefire 3.4 is the parent's, as it has none itself.
  failures += testCells(rows[3], u"6.6|1.0|3.4|Banana||1|||||||");
  // The script gives this shell no prefire, so 2.8 must be supplied by the conversion. The
  // fountain angle [-1 1] becomes -45.0, and the caliber keeps just its 3" part.
  failures += testCells(rows[4], u"7.6|0.0|2.8|Peony|3\"||shells|-45.0|||P-3||");
  return failures;
}

int Vey_partsImporter::testRemoveCakeAndCandlePrefireFromDescription() {
  U_val rows = Vey_showImport::newShowRowsFromScriptCsv(
      U::read(u"[script [launches [0"
              u" [sobInstance [variation [:name \"Gold Cake 3.4s PFT\"] [:category cakes] [:prefire 3.4]"
              u"  [:vdl \"10 Shot 5s Gold Chrys Cake [Angle, 3.4s PFT]\"]]]"
              u" [sobInstance [variation [:name \"Roman Candle (2 pft)\"] [:category candles]]]"
              u" [sobInstance [variation [:name \"Shell 3.4s PFT\"] [:category shells] [:prefire 1.5]]]]]]"));
  int failures = testCheck(rows.isArray() && rows.length() == 4, u"three rows");
  if (failures) return failures;
  // A cake's prefire becomes 0.0 although the script says 3.4, and the note leaves both the name
  // and the vdl, taking its comma along but keeping "[Angle]".
  failures += testCell(rows[1][2], u"0.0");
  failures += testCell(rows[1][3], u"Gold Cake");
  failures += testCell(rows[1][9], u"10 Shot 5s Gold Chrys Cake [Angle]");
  failures += testCell(rows[2][3], u"Roman Candle");
  // A shell keeps its note and its own prefire.
  failures += testCell(rows[3][2], u"1.5");
  failures += testCell(rows[3][3], u"Shell 3.4s PFT");
  std::u16string text = u"abc (1 x pft)";
  // Called directly: the number must stand right before "pft", and here the x comes between, so 1
  // reports that no note was removed.
  failures += testInt(Vey_showImport::removePftNote(&text), 1, u"no number before the note");
  return failures;
}

}  // namespace Vey_partsImport
