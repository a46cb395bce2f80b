// The built-in self-tests of the collecting release and the reference filter
// of arrays, over the case tables shared with maps.
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_cycles_self_test_support.h"

int U_array::testCycles() { return U_cycleSelfTest::runCycleCases("a"); }

int U_array::testFilterExternalReferences() {
  int failures = U_cycleSelfTest::runFilterCases("api");
  // A text holds nothing to keep: it is emptied.
  U_val text(false, U_array::newStringFromWcs(u"abc"));
  failures += text.u_.array->filterExternalReferences() == Ok ? 0 : 1;
  failures += testStringified(text, u"[]");
  return failures;
}

U_REGISTER_SELF_TEST(U_array, testCycles);
U_REGISTER_SELF_TEST(U_array, testFilterExternalReferences);
