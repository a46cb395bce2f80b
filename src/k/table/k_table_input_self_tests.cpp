// Built-in self-tests of table input: a press in a laid-out headless window
// reaches the table through its element's action and hits the cell under it.
#include "k/table/k_table.h"
#include "k/table/k_table_input_self_test_support.h"
#include "k/table/k_table_self_tests.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"

using namespace U_selfTest;

namespace K_tableSelfTests {

int testTableHandlingButtonDownEvent() {
  int failures = 0;
  // Two columns of half the width each, 200 points wide, rows 10 points high.
  K_tableTestWindow w(u"{[tableColumns [{[name \"a\"] [propertyKey a]} {[name \"b\"] [propertyKey b]}]]}",
                      u"[{[a \"a0\"] [b \"b0\"]} {[a \"a1\"] [b \"b1\"]} {[a \"a2\"] [b \"b2\"]}]", 200, 10);
  w.press(150, 15);
  failures += expectInt(w.table->input().hitDomCellIndex(), 1, u"the second cell");
  failures += expectInt(w.table->input().hitDomRowIndex(), 1, u"the first data row");
  failures += expectInt(w.table->firstSelectedAssembledRow(), 0, u"its row selected");
  failures += expectInt(w.table->input().interactionMode(), 5, u"a row drag under way");
  w.release(150, 15);
  w.press(50, 25);
  failures += expectInt(w.table->input().hitDomCellIndex(), 0, u"the first cell");
  failures += expectInt(w.table->input().hitDomRowIndex(), 2, u"the second data row");
  failures += expectInt(w.table->firstSelectedAssembledRow(), 1, u"the second row selected");
  w.release(50, 25);
  return failures;
}

}  // namespace K_tableSelfTests

K_REGISTER_TABLE_SELF_TEST(testTableHandlingButtonDownEvent);
