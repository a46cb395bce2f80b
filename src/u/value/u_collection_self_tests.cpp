// The built-in self-tests of the value order as a comparator and of
// appending while handing the value on, natively and through the script
// built-ins. Each answers the number of failed checks (0 passed); every
// failure is logged.
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_self_test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_collection.h"
#include "u/value/u_comparator.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

using U_evaluatorSelfTest::runCases;

int U::testLessThanComparator() {
  U_comparator0 less = U_comparator0::compareValues();
  U_val apple(U::internSymbol(u"apple"));
  U_val text(false, U_array::newStringFromWcs(u"pie"));
  struct Case {
    U_val a;
    U_val b;
    int expected;
  } cases[] = {{U_val(1), U_val(1.5), -1}, {U_val(1.5), U_val(2), -1},      {U_val(2), U_val(1), 1},
               {U_val(99), apple, -1},     {U_val(false), U_val(true), -1}, {U_val(u"pie"), text, 0},
               {U_val(), U_val(), 0},      {U_val(1), U_val(1.0), 0}};
  int failures = 0;
  for (const Case& c : cases) {
    failures += testInt(less.compare(c.a, c.b), c.expected, u"compareValues");
    failures += testInt(less.compare(c.b, c.a), -c.expected, u"compareValues swapped");
  }
  U_val array = U::readTrusted(u"[2 apple 1.5 false 1]");
  array.u_.array->sort(&less);
  failures += testStringified(array, u"[1 1.5 2 false apple]");
  failures += runCases(u"testLessThanComparator", {
                                                      {u"[sort '[5 4 3 2 1] <]", u"[1 2 3 4 5]"},
                                                      {u"[sort '[2 1.5 1] <]", u"[1 1.5 2]"},
                                                      {u"[< 1 2]", u"true"},
                                                      {u"[< 2 1]", u"false"},
                                                  });
  return failures;
}

int U::testPushEnd() {
  int failures = 0;
  U_val array = U_val::newArray({1, 2});
  U_val holder = array;
  U_val answer = U::pushAndReturn(array.u_.array, U_val(u"three"));
  failures += testSame(answer, U_val(u"three"), u"pushAndReturn answers the value");
  failures += testStringified(holder, u"[1 2 \"three\"]");
  U_val ints(false, new U_array(1, 2));
  U::pushAndReturn(ints.u_.array, U_val(3));
  failures += testStringified(ints, u"[1 2 3]");
  U_val map = U_val::newMap();
  U::pushAndReturn(ints.u_.array, map);
  failures += testInt(map.u_.map->refCount_, 2, u"a pushed map gains a reference");
  failures += runCases(u"testPushEnd", {
                                           {u"[progn [setq a '[1 2]] [pushEnd a 3] a]", u"[1 2 3]"},
                                           {u"[pushEnd '[1] 5]", u"5"},
                                           {u"[pushEnd 5 3]", u"error"},
                                           {u"[pushEnd '[1]]", u"error"},
                                           {u"[pushEnd '[1] 2 3]", u"error"},
                                       });
  return failures;
}

U_REGISTER_SELF_TEST(U, testLessThanComparator);
U_REGISTER_SELF_TEST(U, testPushEnd);
