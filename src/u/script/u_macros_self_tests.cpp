// The built-in self-test of value macros: the style-rule definitions below,
// the uses they expand and the definitions they refuse. Answers the number
// of checks that failed; each differing print is logged.
#include "u/base/u_unit_test.h"
#include "u/script/u_macros.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"

namespace {

constexpr const char16_t* kDefinitions[] = {
    u"[macro RED 123]",
    u"[macro BRAND_COLOR RED]",
    u"[macro COLOR_BINDING [myColor BRAND_COLOR]]",
    u"[macro [VAR_COLOR_BINDING _x] [myColor _x]]",
    u"[macro [VAR_COLOR_AND_SIZE_BINDING _x _y] [myColor _x] [size _y]]",
    u"[macro COLOR_AND_SIZE_BINDING [myColor RED] [size 99]]",
};

struct ExpandCase {
  const char16_t* input;
  const char16_t* expected;
};

constexpr ExpandCase kExpansions[] = {
    {u"RED", u"123"},
    {u"BRAND_COLOR", u"123"},
    {u"[BRAND_COLOR BRAND_COLOR]", u"[123 123]"},
    {u"{[key1 BRAND_COLOR] [key2 BRAND_COLOR]}", u"{[key1 123] [key2 123]}"},
    {u"{[COLOR_BINDING []]}", u"{[myColor 123]}"},
    {u"{[VAR_COLOR_BINDING [blue]]}", u"{[myColor blue]}"},
    {u"{[VAR_COLOR_AND_SIZE_BINDING [blue .5]]}", u"{[myColor blue] [size 0.5]}"},
    {u"{[VAR_COLOR_AND_SIZE_BINDING [BRAND_COLOR]]}", u"{[myColor 123] [size undefined]}"},
    {u"[VAR_COLOR_BINDING blue .5]", u"[myColor blue]"},
    {u"{[COLOR_AND_SIZE_BINDING []]}", u"{[myColor 123] [size 99]}"},
    {u"{[foo COLOR_AND_SIZE_BINDING]}", u"{[foo [myColor 123]]}"},
    {u"[foo COLOR_AND_SIZE_BINDING]", u"[foo [myColor 123] [size 99]]"},
    // Uses whose shape does not fit drop the entry; other values pass through.
    {u"{[COLOR_BINDING [1]] [VAR_COLOR_BINDING []] [RED 5] [a 1]}", u"{[a 1]}"},
    {u"[plain \"text\" 1.5 {[a [b RED]]}]", u"[plain \"text\" 1.5 {[a [b 123]]}]"},
    {u"GREEN", u"GREEN"},
};

int expandsTo(const U_map* table, const char16_t* input, const char16_t* expected) {
  U_val error;
  int failures = testStringified(U_macros::expand(U::read(input), table, &error), expected);
  return failures + testStringified(error, u"undefined");
}

int defines(U_map* table, const char16_t* definition, int expected) {
  U_val d = U::read(definition);
  return d.isArray() && U_macros::defineMacro(d.u_.array, table) == expected ? 0 : 1;
}

int emptyTable() {
  U_val table(false, new U_map);
  return expandsTo(table.u_.map, u"[]", u"[]") + testStringified(U_macros::expand(U_val(), table.u_.map), u"undefined");
}

// Definitions with a parameter list but no parameter, or no name, are refused
// and leave the table as it was.
int refusedDefinitions(U_map* table) {
  uint32_t before = table->length();
  int failures = defines(table, u"[macro [COLOR_AND_SIZE_BINDING] [myColor RED] [size 99]]", 1);
  failures += defines(table, u"[macro 12 [a]]", 1) + defines(table, u"[macro [12 _x] [a]]", 1);
  failures += defines(table, u"[macro]", 1);
  return failures + (table->length() == before ? 0 : 1) +
         expandsTo(table, u"{[COLOR_AND_SIZE_BINDING []]}", u"{[myColor 123] [size 99]}");
}

// A macro that uses itself is cut off: the value comes back unexpanded.
int recursionIsCutOff(U_map* table) {
  int failures = defines(table, u"[macro LOOP [a LOOP]]", 0);
  U_val input = U::read(u"[x LOOP]");
  U_val error;
  U_val result = U_macros::expand(input, table, &error);
  failures += testStringified(result, u"[x LOOP]") + testStringified(error, u"\"macro recursion\"");
  return failures + testStringified(input, u"[x LOOP]");
}

}  // namespace

int U_macros::testBasics() {
  U_val table(false, new U_map);
  int failures = 0;
  for (const char16_t* definition : kDefinitions) failures += defines(table.u_.map, definition, 0);
  for (const ExpandCase& c : kExpansions) failures += expandsTo(table.u_.map, c.input, c.expected);
  failures += emptyTable() + refusedDefinitions(table.u_.map);
  return failures + recursionIsCutOff(table.u_.map);
}

U_REGISTER_SELF_TEST(U_macros, testBasics);
