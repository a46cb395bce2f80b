// The table's built-in self-tests (k_table_self_tests.cpp: the model;
// k_table_edit_self_tests.cpp: the element and editing;
// k_table_input_self_tests.cpp: input). Each answers the number of checks that
// failed (0: passed). The catalogue knows them by the table's name,
// "K_table::test…()".
#pragma once

#include "u/base/u_unit_test.h"

namespace K_tableSelfTests {

// k_table_self_tests.cpp.
int testBasics();
int testPushRows();
int testSort();
int testFilter();
int testTemplateFilter();
int testTranslationTable();
int testUndo();

// k_table_edit_self_tests.cpp.
int testEdit();
int testEditCellInSyntheticRow();
int testPasteBox();
int testNewDomTableElementAndLastDomRowFlags();
int testKmlCells();
int testCopy();
int testCut();
int testNewCsvFromFormattedAssembledRows();

// k_table_input_self_tests.cpp.
int testTableHandlingButtonDownEvent();

}  // namespace K_tableSelfTests

// Registers K_tableSelfTests::test under its catalogue name.
#define K_REGISTER_TABLE_SELF_TEST(test) \
  static U_unitTest registration_K_table_##test(u"K_table::" #test "()", &K_tableSelfTests::test)
