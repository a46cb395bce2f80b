// The reader's built-in self-tests, run under CTest.
#include <catch.hpp>

#include "u/text/u_reader.h"

TEST_CASE("Reader self-tests pass", "[reader]") {
  // The local type pairs each self-test with its name, because a function pointer alone could not
  // tell the report which one failed.
  struct Test {
    const char* name;
    int (*run)();
  };
  const Test tests[] = {
      {"testBasics", U_reader::testBasics},
      {"testInternAllStrings", U_reader::testInternAllStrings},
      {"testArray", U_reader::testArray},
      {"testMap", U_reader::testMap},
      {"testBinaryArray", U_reader::testBinaryArray},
      {"testStringArray", U_reader::testStringArray},
      {"testSymbols", U_reader::testSymbols},
      {"testPointers", U_reader::testPointers},
      {"testAngleBrackets", U_reader::testAngleBrackets},
      {"testBackquote", U_reader::testBackquote},
      {"testBackquoteConcat", U_reader::testBackquoteConcat},
      {"testQuote", U_reader::testQuote},
      {"testReadAll", U_reader::testReadAll},
      {"testMapInsideComma", U_reader::testMapInsideComma},
      {"testBackquoteMaps", U_reader::testBackquoteMaps},
      {"testValueAt", U_reader::testValueAt},
      {"testDoubleCharacterSymbols", U_reader::testDoubleCharacterSymbols},
      {"testValueAtInBackquote", U_reader::testValueAtInBackquote},
      {"testReadHeader", U_reader::testReadHeader},
  };
  for (const Test& t : tests) {
    // INFO messages are scoped, so a failed check shows only the name of the self-test run in the
    // same turn of the loop.
    INFO(t.name);
    // Zero means success. CHECK records a failure and goes on, so one failing self-test does not
    // hide the results of those after it.
    CHECK(t.run() == 0);
  }
}
