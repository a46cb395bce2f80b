// The evaluator's built-in self-tests, run under CTest.
#include <catch.hpp>

#include "u/script/u_evaluator.h"

// Runs a table of self-test functions one after another in a single test case and requires each to
// return 0. Any other return value is reported under the name of its row, and the loop then goes
// on to the next row.
TEST_CASE("Evaluator self-tests pass", "[u_evaluator]") {
  struct Test {
    // Text for the failure report only. Nothing ties it to the function beside it, so the two must
    // be kept matching by hand.
    const char* name;
    // A plain function pointer, so a member of a class fits here only if it is static; no
    // evaluator object is passed in.
    int (*run)();
  };
  // Rows run from top to bottom in one process. A self-test without a row here is not run by this
  // test case.
  const Test tests[] = {
      {"testPerformance", U_evaluator::testPerformance},
      {"testBasics", U_evaluator::testBasics},
      {"testKeywordSymbols", U_evaluator::testKeywordSymbols},
      {"testExpressions", U_evaluator::testExpressions},
      {"testQuote", U_evaluator::testQuote},
      {"testFormsThatEvaluateToThemselves", U_evaluator::testFormsThatEvaluateToThemselves},
      {"testMap", U_evaluator::testMap},
      {"testPointer", U_evaluator::testPointer},
      {"testReadAndEvalMap", U_evaluator::testReadAndEvalMap},
      {"testValueAt", U_evaluator::testValueAt},
      {"testSetf", U_evaluator::testSetf},
      {"testTestForCycles", U_evaluator::testTestForCycles},
      {"testLength", U_evaluator::testLength},
      {"testRemoveAtIndex", U_evaluator::testRemoveAtIndex},
      {"testArray", U_evaluator::testArray},
      {"testBackquote", U_evaluator::testBackquote},
      {"testMapInBackquote", U_evaluator::testMapInBackquote},
      {"testLookup", U_evaluator::testLookup},
      {"testComma", U_evaluator::testComma},
      {"testDeepCommas", U_evaluator::testDeepCommas},
      {"testLet", U_evaluator::testLet},
      {"testDoTimes", U_evaluator::testDoTimes},
      {"testCond", U_evaluator::testCond},
      {"testIf", U_evaluator::testIf},
      {"testMacroExpand1", U_evaluator::testMacroExpand1},
      {"testMacroExpand", U_evaluator::testMacroExpand},
      {"testLambda", U_evaluator::testLambda},
      {"testLambdaClosures", U_evaluator::testLambdaClosures},
      {"testSetq", U_evaluator::testSetq},
      {"testRecursion", U_evaluator::testRecursion},
      {"testCycles", U_evaluator::testCycles},
      {"testGarbageCollect", U_evaluator::testGarbageCollect},
      {"testComparisons", U_evaluator::testComparisons},
      {"testSort", U_evaluator::testSort},
      {"testCompare", U_evaluator::testCompare},
      {"testSortMaps", U_evaluator::testSortMaps},
      {"testPrintify", U_evaluator::testPrintify},
      {"testShortCircuitOr", U_evaluator::testShortCircuitOr},
      {"testShortCircuitAnd", U_evaluator::testShortCircuitAnd},
      {"testNot", U_evaluator::testNot},
      {"testHistory", U_evaluator::testHistory},
      {"testEmbeddedObjects", U_evaluator::testEmbeddedObjects},
      {"U::testPprint", U::testPprint},
      {"U::testQprint", U::testQprint},
      {"U::testSprint", U::testSprint},
      {"U::testLogIor", U::testLogIor},
      {"U::testLogXor", U::testLogXor},
      {"U::testLogAnd", U::testLogAnd},
      {"U::testLogNot", U::testLogNot},
      {"U::testZero", U::testZero},
      {"U::testMprint", U::testMprint},
  };
  for (const Test& t : tests) {
    // The message lasts for one pass of the loop, so a failure shows just its own row's name.
    INFO(t.name);
    // CHECK records a failure and continues, where REQUIRE would end the test case: if testMap
    // returned 2, the report would show 2 == 0 with testMap, and testPointer would still run.
    CHECK(t.run() == 0);
  }
}
