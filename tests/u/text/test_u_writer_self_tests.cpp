// The writer's built-in self-tests, run under CTest.
#include <catch.hpp>

#include "u/text/u_writer.h"

// Checks the writer's built-in self-tests by walking a table of function pointers and expecting 0
// from each call. CHECK records a failure and lets the loop go on, so one failing self-test does
// not hide the results of those after it.
TEST_CASE("Writer self-tests pass", "[u_writer]") {
  struct Test {
    const char* name;
    int (*run)();
  };
  // A self-test runs here only if it has a row. The name serves just the INFO line, which tells
  // failures apart because they share one CHECK.
  const Test tests[] = {
      {"testBasics", U_writer::testBasics},
      {"testJsonify", U_writer::testJsonify},
      {"testNotExpandingReferences", U_writer::testNotExpandingReferences},
      {"testArrayIndentation", U_writer::testArrayIndentation},
      {"testMapIndentation", U_writer::testMapIndentation},
      {"testHex", U_writer::testHex},
      {"testNewlineAndTab", U_writer::testNewlineAndTab},
      {"testStringArray", U_writer::testStringArray},
      {"testBinaryArray", U_writer::testBinaryArray},
      {"testSymbols", U_writer::testSymbols},
      {"testPointers", U_writer::testPointers},
      {"testDouble", U_writer::testDouble},
      {"testBackquote", U_writer::testBackquote},
      {"testPrettyPrint", U_writer::testPrettyPrint},
      {"testValueAt", U_writer::testValueAt},
      {"testBackquoteMapNoConcat", U_writer::testBackquoteMapNoConcat},
      {"testBackquoteMapConcat", U_writer::testBackquoteMapConcat},
      {"testMapInsideBackquoteArray", U_writer::testMapInsideBackquoteArray},
  };
  for (const Test& t : tests) {
    INFO(t.name);
    CHECK(t.run() == 0);
  }
}
