// The built-in self-test of array clones: a one-level clone shares what the
// source holds, a deep one keeps its nested arrays as they were.
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/value/u_deep_self_test_support.h"
#include "u/value/u_intern.h"

using U_deepSelfTest::failed;
using U_deepSelfTest::printsAs;

int U_array::testNewCloneDeep() {
  U_val source(false, new U_array(1, 2, 3));
  U_val shallow(false, source.u_.array->newClone());
  U_val deep(false, source.u_.array->newCloneDeep());
  int failures = failed(shallow.u_.array->length() == 3) + failed(deep.u_.array->length() == 3);
  source.u_.array->setAtIndex(1, U::read(u"[4 5 6]"));
  U_val deepAfter(false, source.u_.array->newCloneDeep());
  source.u_.array->arrayAtIndexZ(1)->pushInt(99);
  U_array* nested = deepAfter.u_.array->arrayAtIndexZ(1);
  return failures + failed(deepAfter.u_.array->length() == 3) + failed(nested && nested->length() == 3) +
         printsAs(deepAfter, u"[1 [4 5 6] 3]");
}

U_REGISTER_SELF_TEST(U_array, testNewCloneDeep);
