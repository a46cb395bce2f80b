// Value macros: definitions, expansion of constants, calls and map entries,
// and the expansions that are cut off instead of running away.
#include <catch.hpp>

#include <string>

#include "u/script/u_macros.h"
#include "value_test_support.h"

namespace {

// Owns a map of macros and lets the cases work in text: define reads a definition and stores it in
// the map, expand reads a form, expands it against the same map and prints the result for
// comparison. Cases that need the raw values or a null argument go past it and call U_macros with
// map.u_.map.
struct Table {
  U_val map{false, new U_map};
  // Returns defineMacro's own code, Ok when stored and 1 when refused. The REQUIRE comes first
  // because u_.array may be used only if the text was read as an array.
  int define(const char16_t* text) {
    U_val d = U::read(text);
    REQUIRE(d.isArray());
    return U_macros::defineMacro(d.u_.array, map.u_.map);
  }
  // An error is returned in printed form, so a string keeps its quotes ("\"macro recursion\"");
  // success sets it to "", clearing what an earlier call left there.
  std::string expand(const char16_t* text, std::string* error = nullptr) {
    U_val err;
    std::string result = shown(U_macros::expand(U::read(text), map.u_.map, &err));
    if (error) *error = err.isUndefined() ? "" : shown(err);
    return result;
  }
};

Table styleTable() {
  Table t;
  t.define(u"[macro RED 123]");
  // Defined through RED, so a use takes two expansions: BRAND_COLOR, RED, 123.
  t.define(u"[macro BRAND_COLOR RED]");
  t.define(u"[macro [VAR_COLOR_BINDING _x] [myColor _x]]");
  t.define(u"[macro [VAR_COLOR_AND_SIZE_BINDING _x _y] [myColor _x] [size _y]]");
  t.define(u"[macro COLOR_AND_SIZE_BINDING [myColor RED] [size 99]]");
  return t;
}

// "[a [a [ ... 1 ... ]]]" nested n deep around the text inside.
std::u16string nested(int n, const std::u16string& inside) {
  // nested(2, u"1") gives "[a [a 1]]"; with n of 0 the inside comes back as it is.
  std::u16string s;
  for (int i = 0; i < n; ++i) s += u"[a ";
  s += inside;
  for (int i = 0; i < n; ++i) s += u"]";
  return s;
}

}  // namespace

TEST_CASE("Value macros self-test passes", "[u_macros]") { CHECK(U_macros::testBasics() == 0); }

TEST_CASE("Value macros expand constants, calls and entries", "[u_macros]") {
  Table t = styleTable();
  struct Case {
    const char16_t* input;
    const char* expected;
  };
  // In a map the entry's value is the argument list: [blue .5] binds _x to blue and _y to 0.5,
  // while [BRAND_COLOR] leaves _y undefined. A body of two forms is spliced into a surrounding
  // array or map, but where a single value must stand, at the top or as an entry's value, just its
  // first form is kept.
  const Case cases[] = {
      {u"{[VAR_COLOR_AND_SIZE_BINDING [blue .5]]}", "{[myColor blue] [size 0.5]}"},
      {u"{[VAR_COLOR_AND_SIZE_BINDING [BRAND_COLOR]]}", "{[myColor 123] [size undefined]}"},
      {u"[VAR_COLOR_AND_SIZE_BINDING red 2]", "[myColor red]"},
      {u"[x [VAR_COLOR_AND_SIZE_BINDING red 2] y]", "[x [myColor red] [size 2] y]"},
      {u"[VAR_COLOR_BINDING [VAR_COLOR_BINDING RED]]", "[myColor [myColor 123]]"},
      {u"{[a {[b BRAND_COLOR]}] [c [RED [RED]]]}", "{[a {[b 123]}] [c [123 [123]]]}"},
      {u"{[a COLOR_AND_SIZE_BINDING] [b 2]}", "{[a [myColor 123]] [b 2]}"},
      {u"{[COLOR_AND_SIZE_BINDING []] [myColor blue]}", "{[myColor blue] [size 99]}"},
      {u"#[\"RED\"]", "#[\"RED\"]"},
      {u"[1 2 3]", "[1 2 3]"},
      {u"\"RED\"", "\"RED\""},
      {u"unknown", "unknown"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.input));
    std::string error;
    CHECK(t.expand(c.input, &error) == c.expected);
    CHECK(error.empty());
  }
}

TEST_CASE("Value macros leave the input and the table unchanged", "[u_macros]") {
  Table t = styleTable();
  U_val input = U::read(u"[x BRAND_COLOR {[VAR_COLOR_BINDING [y]]}]");
  std::string tableBefore = shown(t.map);
  CHECK(shown(U_macros::expand(input, t.map.u_.map)) == "[x 123 {[myColor y]}]");
  CHECK(shown(input) == "[x BRAND_COLOR {[VAR_COLOR_BINDING [y]]}]");
  CHECK(shown(t.map) == tableBefore);

  // The table holds its own copy of a definition.
  U_val definition = U::read(u"[macro BLUE 7]");
  REQUIRE(U_macros::defineMacro(definition.u_.array, t.map.u_.map) == Ok);
  // Index 2 is the body, 7; were the array shared with the table, BLUE would now expand to 8.
  definition.u_.array->setAtIndex(2, U_val(8));
  CHECK(t.expand(u"BLUE") == "7");
}

TEST_CASE("Value macros: definitions", "[u_macros]") {
  Table t;
  CHECK(t.define(u"[macro A 1]") == Ok);
  CHECK(t.expand(u"A") == "1");
  CHECK(t.define(u"[macro A 2 3]") == Ok);  // a later definition replaces
  CHECK(t.expand(u"[A]") == "[2 3]");
  CHECK(t.define(u"[macro EMPTY]") == Ok);  // an empty body
  // An empty body vanishes among array elements, but leaves undefined where one value has to
  // stand.
  CHECK(t.expand(u"[x EMPTY y]") == "[x y]");
  CHECK(t.expand(u"EMPTY") == "undefined");
  CHECK(t.expand(u"{[k EMPTY]}") == "{[k undefined]}");
  for (const char16_t* bad : {u"[macro]", u"[macro 1 2]", u"[macro [F] x]", u"[macro [1 _x] x]", u"[macro \"A\" 1]",
                              u"[macro #[\"AB\"] 1]"}) {
    INFO(u8(bad));
    CHECK(t.define(bad) == 1);
  }
  // A and EMPTY: the second A replaced the first, and the refused definitions added nothing.
  CHECK(t.map.u_.map->length() == 2);
  U_val d = U::read(u"[macro B 1]");
  CHECK(U_macros::defineMacro(d.u_.array, nullptr) == 1);
  CHECK(U_macros::defineMacro(nullptr, t.map.u_.map) == 1);
  CHECK(shown(U_macros::expand(U::read(u"[A]"), nullptr)) == "[A]");
}

TEST_CASE("Value macros that use themselves are cut off", "[u_macros]") {
  Table t;
  REQUIRE(t.define(u"[macro LOOP LOOP]") == Ok);
  REQUIRE(t.define(u"[macro PING [p PONG]]") == Ok);
  REQUIRE(t.define(u"[macro PONG [q PING]]") == Ok);
  // The argument gains a level on each round, [GROW 1], [GROW [1]], [GROW [[1]]], so no call
  // equals an earlier one.
  REQUIRE(t.define(u"[macro [GROW _x] [GROW [_x]]]") == Ok);
  REQUIRE(t.define(u"[macro [PAIRS _x] [k [PAIRS _x]]]") == Ok);
  REQUIRE(t.define(u"[macro OK 1]") == Ok);
  const char16_t* inputs[] = {u"LOOP", u"[OK LOOP]", u"{[a PING]}", u"[GROW 1]", u"{[PAIRS [1]]}", u"[OK [x [PONG]]]"};
  for (const char16_t* input : inputs) {
    INFO(u8(input));
    std::string error;
    // A cut-off gives back the whole input, not a partial result: [OK LOOP] stays so and does not
    // become [1 LOOP].
    CHECK(t.expand(input, &error) == shown(U::read(input)));
    CHECK(error == "\"macro recursion\"");
  }

  // Without an error place the reason goes to the log.
  LogCapture log;
  // Called directly, since Table::expand passes an error place every time.
  CHECK(shown(U_macros::expand(U::read(u"[LOOP]"), t.map.u_.map)) == "[LOOP]");
  CHECK(log.count("macro recursion") == 1);
}

TEST_CASE("Value macros whose output explodes or nests too deep are cut off", "[u_macros]") {
  Table t;
  REQUIRE(t.define(u"[macro M0 a a]") == Ok);
  // Each macro doubles the one before, so Mi yields 2^(i+1) elements: 32 for M4, over 33 million
  // for M24. The chain ends at M0, so size stops it, not recursion.
  for (int i = 1; i <= 24; ++i) {
    std::string name = "M" + std::to_string(i), previous = "M" + std::to_string(i - 1);
    std::string text = "[macro " + name + " " + previous + " " + previous + "]";
    // The array read here lives until the end of the full expression, long enough for defineMacro
    // to copy it.
    REQUIRE(U_macros::defineMacro(U::read(text.c_str()).u_.array, t.map.u_.map) == Ok);
  }
  std::string error;
  CHECK(t.expand(u"[M4]") == "[a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a]");
  CHECK(t.expand(u"[M24]", &error) == "[M24]");
  CHECK(error == "\"macro expansion too large\"");

  // Each use of W wraps its argument 600 levels deep; two uses nest too deep.
  std::u16string wrap = u"[macro [W _x] " + nested(600, u"_x") + u"]";
  REQUIRE(t.define(wrap.c_str()) == Ok);
  std::string once = t.expand(u"[W 1]", &error);
  CHECK(error.empty());
  // 600 openings of "[a " alone take 1800 characters.
  CHECK(once.size() > 1800);
  // 600 levels passed above; these 1200 do not.
  CHECK(t.expand(u"[W [W 1]]", &error) == "[W [W 1]]");
  CHECK(error == "\"macro expansion too deep\"");
}
