// The built-in self-tests of values, arrays, maps, symbols, the lexer, the
// number conversion and the text forms pass, and each is registered under
// its catalogue name.
#include <catch.hpp>

#include <string>

#include "test_support.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_char.h"
#include "u/text/u_format.h"
#include "u/text/u_lexer.h"
#include "u/value/u_collection.h"
#include "u/value/u_val.h"

namespace {

// Pairs the exact text a test is registered under with the function expected behind it. The
// function returns 0 when the test passes.
struct SelfTest {
  const char16_t* name;
  int (*function)();
};

// Walks the linked list of registered tests and lets the first entry with this name decide: it
// must point to the same function, and the name must have an index in the catalogue, a negative
// one meaning it has none. A second entry of the same name is not looked at. Names are compared by
// content, since equal literals in different places may have different addresses.
bool registered(const char16_t* name, int (*function)()) {
  for (const U_unitTest* t = U_unitTest::first_; t; t = t->next_)
    if (std::u16string(t->name_) == name) return t->function_ == function && U_unitTest::catalogueIndex(name) >= 0;
  // The list ended without the name, so the test was never registered.
  return false;
}

// Calls each function through the pointer in the row, not through the registry, so a test with a
// missing registration is still run and both results are reported. The list is a temporary that
// lives until the call is over, long enough for the loop.
void runAll(std::initializer_list<SelfTest> tests) {
  for (const SelfTest& t : tests) {
    // All rows share the same CHECK lines, so the name is what tells which one failed.
    INFO(u8(t.name));
    CHECK(registered(t.name, t.function));
    CHECK(t.function() == 0);
  }
}

}  // namespace

TEST_CASE("the self-tests of array storage and elements pass", "[u_array][self_test]") {
  // The name and the function of a row must belong together: if two names were swapped, both tests
  // would still pass but registered would answer false. A self-test added to the class is not
  // picked up by itself, it needs a row here.
  runAll({
      {u"U_array::testBasics()", &U_array::testBasics},
      {u"U_array::testGratuitousConstructions()", &U_array::testGratuitousConstructions},
      {u"U_array::testEnlargement()", &U_array::testEnlargement},
      {u"U_array::testOptimizedUsage()", &U_array::testOptimizedUsage},
      {u"U_array::testAssignment()", &U_array::testAssignment},
      {u"U_array::testConstructorsWithInitialValues()", &U_array::testConstructorsWithInitialValues},
      {u"U_array::testPointer()", &U_array::testPointer},
      {u"U_array::testArray()", &U_array::testArray},
      {u"U_array::testDouble()", &U_array::testDouble},
      {u"U_array::testBool()", &U_array::testBool},
      {u"U_array::testTypedBuffers()", &U_array::testTypedBuffers},
      {u"U_array::testPhysicalLength()", &U_array::testPhysicalLength},
      {u"U_array::testExtend()", &U_array::testExtend},
      {u"U_array::testArraysContainingArrays()", &U_array::testArraysContainingArrays},
      {u"U_array::testPopFront()", &U_array::testPopFront},
      {u"U_array::testPushNew()", &U_array::testPushNew},
      {u"U_array::testInsertAtIndex()", &U_array::testInsertAtIndex},
      {u"U_array::testInsertAtIndexInt()", &U_array::testInsertAtIndexInt},
      {u"U_array::testInsertAtIndexBinary()", &U_array::testInsertAtIndexBinary},
      {u"U_array::testInsertAtIndexDouble()", &U_array::testInsertAtIndexDouble},
      {u"U_array::testInsertAtIndexPointer()", &U_array::testInsertAtIndexPointer},
      {u"U_array::testRemoveAtIndex()", &U_array::testRemoveAtIndex},
      {u"U_array::testReverse()", &U_array::testReverse},
      {u"U_array::testExplicitResultAccessors()", &U_array::testExplicitResultAccessors},
      {u"U_array::testRemoveIfUndefined()", &U_array::testRemoveIfUndefined},
  });
}

// Shares the tag u_array with the case before, so selecting that tag runs both groups. The tag
// self_test selects all six cases of the file.
TEST_CASE("the self-tests of texts, bytes and array order pass", "[u_array][self_test]") {
  runAll({
      {u"U_array::testAppendTextFromSexpr()", &U_array::testAppendTextFromSexpr},
      {u"U_array::testStringFunctions()", &U_array::testStringFunctions},
      {u"U_array::testBinaryBuffer()", &U_array::testBinaryBuffer},
      {u"U_array::testExtendString()", &U_array::testExtendString},
      {u"U_array::testStringPushFunctions()", &U_array::testStringPushFunctions},
      {u"U_array::testCompareLexicographicWithZeros()", &U_array::testCompareLexicographicWithZeros},
      {u"U_array::testEqualDeep()", &U_array::testEqualDeep},
      {u"U_array::testCompareLexicographic()", &U_array::testCompareLexicographic},
  });
}

TEST_CASE("the self-tests of maps pass", "[u_map][self_test]") {
  // The class prefix and the closing parentheses are part of the name. U_map::testBasics() is told
  // apart by its prefix from the testBasics of other classes, and without the parentheses it would
  // not be found.
  runAll({
      {u"U_map::testBasics()", &U_map::testBasics},
      {u"U_map::testMapOfMaps()", &U_map::testMapOfMaps},
      {u"U_map::testEmptyStringKeys()", &U_map::testEmptyStringKeys},
      {u"U_map::testIteratorCoverage()", &U_map::testIteratorCoverage},
      {u"U_map::testStructSizes()", &U_map::testStructSizes},
      {u"U_map::testBigMaps()", &U_map::testBigMaps},
  });
}

// A failing row does not end the case, so one run shows every value or symbol test that returns
// something other than 0.
TEST_CASE("the self-tests of values and symbols pass", "[u_val][self_test]") {
  runAll({
      {u"U_val::testBasics()", &U_val::testBasics},
      {u"U_val::testCoverage()", &U_val::testCoverage},
      {u"U_val::testStringsOnStack()", &U_val::testStringsOnStack},
      {u"U_val::testInternedStrings()", &U_val::testInternedStrings},
      {u"U_val::testBool()", &U_val::testBool},
      {u"U_val::testEqual()", &U_val::testEqual},
      {u"U_val::testEqualCastingUndefinedToZero()", &U_val::testEqualCastingUndefinedToZero},
      {u"U_val::testCompareNumericalInterpretingUndefinedAsZero()",
       &U_val::testCompareNumericalInterpretingUndefinedAsZero},
      {u"U_val::testLessThan()", &U_val::testLessThan},
      {u"U_val::testNanBoxingAssumptions()", &U_val::testNanBoxingAssumptions},
      {u"U_val::testNanBoxingInternals()", &U_val::testNanBoxingInternals},
      {u"U_symbol::testBasics()", &U_symbol::testBasics},
  });
}

// The two U_char number conversions run under the tag u_lexer too, so a change to them is covered
// by selecting that tag.
TEST_CASE("the self-tests of the lexer and the number conversion pass", "[u_lexer][self_test]") {
  runAll({
      {u"U_lexer::testBasics()", &U_lexer::testBasics},
      {u"U_lexer::testDouble()", &U_lexer::testDouble},
      {u"U_lexer::testInt()", &U_lexer::testInt},
      {u"U_lexer::testString()", &U_lexer::testString},
      {u"U_lexer::testLex()", &U_lexer::testLex},
      {u"U_lexer::testAddress()", &U_lexer::testAddress},
      {u"U_lexer::testBinary()", &U_lexer::testBinary},
      {u"U_char::testFastWcstod()", &U_char::testFastWcstod},
      {u"U_char::testFastWcstoi()", &U_char::testFastWcstoi},
  });
}

// The tag names the text forms, but the less-than comparator and pushEnd are checked here as well
// and have no tag of their own.
TEST_CASE("the self-tests of text forms, comparators and pushEnd pass", "[u_format][self_test]") {
  runAll({
      {u"U::testFormat()", &U::testFormat},
      {u"U::testStringify()", &U::testStringify},
      {u"U::testPrintify()", &U::testPrintify},
      {u"U::testJoin()", &U::testJoin},
      {u"U::testLessThanComparator()", &U::testLessThanComparator},
      {u"U::testPushEnd()", &U::testPushEnd},
  });
}
