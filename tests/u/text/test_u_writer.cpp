// The text form writer: display, readable, pretty and JSON forms, cycle
// marks, handles, abbreviated forms, hexadecimal digits and the print flags.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "u/text/u_lexer.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

U_val arr(std::initializer_list<U_val> elements) { return U_val(false, new U_array(elements)); }
U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }
U_val textArray(const char16_t* text) { return U_val(false, new U_array(text)); }
U_val map(std::initializer_list<std::pair<U_val, U_val>> entries) {
  U_map* m = new U_map;
  for (const auto& [key, value] : entries) REQUIRE(m->setAtKey(key, value) == Ok);
  return U_val(false, m);
}

struct Flags {
  bool display = false;
  bool abbreviate = true;
  bool handles = true;
  bool pretty = false;
  bool noCycleMap = false;
};

std::string printed(const U_val& v, Flags f = {}) {
  U_writer w(f.display, f.abbreviate, f.handles, f.pretty, f.noCycleMap);
  w.print(v);
  return u8(w.stringBuffer());
}

std::string taken(U_array* text) {
  std::string s = u8(text->stringBuffer());
  U_array::release(text);
  return s;
}

std::string readable(const U_val& v) { return printed(v); }
std::string display(const U_val& v) { return printed(v, {.display = true}); }
std::string pretty(const U_val& v) { return printed(v, {.pretty = true}); }

U_val ints(int from, int to) {
  U_array* a = new U_array;
  for (int i = from; i <= to; ++i) a->setAtIndex(a->length(), U_val(i));
  return U_val(false, a);
}

}  // namespace

TEST_CASE("scalars in readable and display form", "[u_writer]") {
  struct Case {
    U_val v;
    const char* readable;
    const char* display;
  } cases[] = {
      {U_val(), "undefined", "undefined"},
      {U_val(true), "true", "true"},
      {U_val(false), "false", "false"},
      {U_val(0), "0", "0"},
      {U_val(-2147483647 - 1), "-2147483648", "-2147483648"},
      {sym(u"foo"), "foo", "foo"},
      {U_val(u"foo"), "\"foo\"", "foo"},
      {U_val(u""), "\"\"", ""},
      {U_val(static_cast<const char16_t*>(nullptr)), "#<NULLSTRING>", "#<NULLSTRING>"},
      {U_val(u"a\"b\\c\nd\te"), "\"a\\\"b\\\\c\\nd\\te\"", "a\"b\\c\nd\te"},
      {U_val(reinterpret_cast<void*>(0x600)), "#<0x600>", "#<0x600>"},
      {U_val(static_cast<void*>(nullptr)), "#<0x0>", "#<0x0>"},
      {textArray(u"pie"), "#[\"pie\"]", "pie"},
      {textArray(u""), "#[\"\"]", ""},
  };
  for (const Case& c : cases) {
    INFO(c.readable);
    CHECK(readable(c.v) == c.readable);
    CHECK(display(c.v) == c.display);
  }
}

// Every digit count, both signs, the ends of the range and the numbers
// either side of each power of ten.
TEST_CASE("int units are the decimal digits, signed, terminated", "[u_writer]") {
  std::vector<int32_t> values = {0, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                 std::numeric_limits<int32_t>::min() + 1};
  for (int64_t p = 1; p <= 1000000000; p *= 10)
    for (int64_t d : {int64_t(-1), int64_t(0), int64_t(1)})
      values.push_back(int32_t(p + d)), values.push_back(int32_t(-p - d));
  for (int32_t v = -1234; v <= 1234; v += 7) values.push_back(v);
  for (int32_t v : values) {
    char16_t units[U_writer::kIntUnits];
    for (char16_t& u : units) u = u'#';
    size_t n = U_writer::intUnits(v, units);
    std::string expected = std::to_string(v);
    INFO(expected);
    REQUIRE(n == expected.size());
    CHECK(int(units[n]) == 0);
    CHECK(std::string(units, units + n) == expected);
    CHECK(display(U_val(v)) == expected);
  }
}

TEST_CASE("reals print with 15 digits, tidied, never as integers", "[u_writer]") {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double d;
    const char* text;
  } cases[] = {
      {2.6, "2.6"},
      {1.0, "1.0"},
      {0.0, "0.0"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.000123, "0.000123"},
      {15000000.0, "15000000.0"},
      {1e-5, "1.0e-5"},
      {1e15, "1.0e15"},
      {1.5e18, "1.5e18"},
      {-1e100, "-1.0e100"},
      {1e-100, "1.0e-100"},
      {123456789012345.0, "1.23456789012345e14"},
      {1e14, "1.00000000000000e14"},
      {12345678901234.5, "12345678901234.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {0.1 + 0.2, "0.3"},
      {std::nan(""), "nan"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    CHECK(readable(U_val(c.d)) == c.text);
    CHECK(display(U_val(c.d)) == c.text);
  }
}

TEST_CASE("symbols print bare only when they read back as one symbol", "[u_writer]") {
  struct Case {
    const char16_t* name;
    const char* readable;
  } cases[] = {
      {u"apple", "apple"},  {u"apple\"pie", "#<\"apple\\\"pie\">"},
      {u"10", "#<\"10\">"}, {u"a-b", "#<\"a-b\">"},
      {u"", "#<\"\">"},     {u"a\rb", "#<\"a\\rb\">"},
      {u"*", "*"},          {u"_foo", "_foo"},
  };
  for (const Case& c : cases) {
    INFO(c.readable);
    CHECK(readable(sym(c.name)) == c.readable);
    CHECK(display(sym(c.name)) == u8(c.name));
  }
  U_writer w(false, true, true, false);
  w.printSymbol(nullptr);
  w.printArray(nullptr);
  w.printMap(nullptr);
  w.appendWcs(nullptr);
  CHECK(u8(w.stringBuffer()) == "#<NULLSYMBOL>#<NULLARRAY>#<NULLMAP>#<NULLSTRING>");
}

TEST_CASE("texts escape every character the reader would refuse raw", "[u_writer]") {
  struct Case {
    const char16_t* text;
    const char* inArray;
    const char* borrowed;
  } cases[] = {
      {u"3\n pie", "#[\"3\\n pie\"]", "\"3\\n pie\""},
      {u"3\t pie", "#[\"3\\t pie\"]", "\"3\\t pie\""},
      {u"3\" pie", "#[\"3\\\" pie\"]", "\"3\\\" pie\""},
      {u"a\rb", "#[\"a\\rb\"]", "\"a\\rb\""},
      {u"\x01\x1F\x7F", "#[\"\\u0001\\u001F\\u007F\"]", "\"\\u0001\\u001F\\u007F\""},
      {u"\u00E9\u20AC", "#[\"\u00E9\u20AC\"]", "\"\u00E9\u20AC\""},
  };
  for (const Case& c : cases) {
    INFO(c.borrowed);
    CHECK(readable(textArray(c.text)) == c.inArray);
    CHECK(readable(U_val(c.text)) == c.borrowed);
  }
}

TEST_CASE("long text arrays are cut into quoted chunks of 80 units", "[u_writer]") {
  std::u16string text(170, u'a');
  text[79] = u'"';
  std::string expected =
      "#[\"" + std::string(79, 'a') + "\\\"\" \"" + std::string(80, 'a') + "\" \"" + std::string(10, 'a') + "\"]";
  CHECK(readable(textArray(text.c_str())) == expected);
  std::u16string exact(80, u'b');
  CHECK(readable(textArray(exact.c_str())) == "#[\"" + std::string(80, 'b') + "\"]");
}

TEST_CASE("byte arrays print as hexadecimal pairs in groups of 32", "[u_writer]") {
  uint8_t four[] = {1, 1, 1, 1};
  CHECK(readable(U_val(false, new U_array(four, 4))) == "#[01010101]");
  uint8_t many[65];
  for (int i = 0; i < 65; ++i) many[i] = static_cast<uint8_t>(i * 4);
  std::string s = readable(U_val(false, new U_array(many, 65)));
  CHECK(s.size() == 2 + 130 + 2 + 1);
  CHECK(s.substr(0, 6) == "#[0004");
  CHECK(s[2 + 64] == ' ');
  CHECK(s[2 + 64 + 1 + 64] == ' ');
  CHECK(s.substr(s.size() - 3) == "00]");
  uint8_t thirtyTwo[32] = {};
  CHECK(readable(U_val(false, new U_array(thirtyTwo, 32))) == "#[" + std::string(64, '0') + "]");
}

TEST_CASE("arrays: texts inside are quoted even in display form", "[u_writer]") {
  U_val v = arr({U_val(u"hello"), arr({U_val(1), U_val(u"hello")})});
  CHECK(display(v) == "[\"hello\" [1 \"hello\"]]");
  CHECK(display(arr({textArray(u"x"), sym(u"a-b")})) == "[#[\"x\"] #<\"a-b\">]");
  CHECK(readable(arr({})) == "[]");
  CHECK(readable(U_val(false, new U_array(1, 2, 3))) == "[1 2 3]");
  CHECK(readable(U_val(false, new U_array(1.5, 2.0))) == "[1.5 2.0]");
  // Symbols the reader would take for punctuation or constants are marked.
  CHECK(readable(arr({sym(u"'"), sym(u"a"), sym(u","), sym(u"b"), sym(u"@")})) == "[#<\"'\"> a #<\",\"> b #<\"@\">]");
  CHECK(readable(arr({sym(u"`"), sym(u"."), sym(u"true"), sym(u"false"), sym(u"undefined")})) ==
        "[#<\"`\"> #<\".\"> #<\"true\"> #<\"false\"> #<\"undefined\">]");
  CHECK(display(sym(u"true")) == "true");
  U_array* none = new U_array;
  none->setLength(2);
  CHECK(readable(U_val(false, none)) == "[undefined undefined]");
}

TEST_CASE("shared objects print their type and address", "[u_writer]") {
  auto object = std::make_shared<int>(5);
  std::string s = readable(U_val(object));
  CHECK(s.substr(0, 13) == "#{shared_ptr<");
  CHECK(s.back() == '}');
}

TEST_CASE("pretty printing breaks before complex elements and every tenth", "[u_writer]") {
  struct Case {
    U_val v;
    const char* flat;
    const char* pretty;
  } cases[] = {
      {arr({U_val(1), U_val(2), U_val(3), arr({U_val(1), U_val(U_val(false, new U_array(2, 2)))})}),
       "[1 2 3 [1 [2 2]]]", "[1 2 3 \n [1 \n  [2 2]]]"},
      {arr({U_val(1), U_val(2), U_val(3),
            arr({U_val(false, new U_array(1, 1)), U_val(false, new U_array(2, 2)), U_val(false, new U_array(3)),
                 U_val(false, new U_array(4, 4, 4))})}),
       "[1 2 3 [[1 1] [2 2] [3] [4 4 4]]]", "[1 2 3 \n [[1 1] \n  [2 2] [3] \n  [4 4 4]]]"},
      {arr({U_val(1), U_val(2), U_val(3), U_val(false, new U_array(1))}), "[1 2 3 [1]]", "[1 2 3 [1]]"},
      {arr({U_val(1), U_val(2), U_val(3), arr({})}), "[1 2 3 []]", "[1 2 3 []]"},
      {ints(1, 21), "[1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21]",
       "[1 2 3 4 5 6 7 8 9 10 \n 11 12 13 14 15 16 17 18 19 20 \n 21]"},
      {arr({U_val(1), textArray(u"ab"), textArray(u"cd")}), "[1 #[\"ab\"] #[\"cd\"]]", "[1 #[\"ab\"] #[\"cd\"]]"},
      {map({{sym(u"x"), map({{sym(u"a"), U_val(1)}, {sym(u"b"), U_val(1)}})}}), "{[x {[a 1] [b 1]}]}",
       "{[x {[a 1] \n  [b 1]}]}"},
      {arr({U_val(1), U_val(2), U_val(3), map({{sym(u"a"), U_val(1)}, {sym(u"b"), U_val(1)}})}),
       "[1 2 3 {[a 1] [b 1]}]", "[1 2 3 \n {[a 1] \n  [b 1]}]"},
      {map({{sym(u"a"), U_val(1)}}), "{[a 1]}", "{[a 1]}"},
  };
  for (const Case& c : cases) {
    INFO(c.flat);
    CHECK(readable(c.v) == c.flat);
    CHECK(pretty(c.v) == c.pretty);
  }
  U_map* inner = new U_map;
  std::string expected = "{[x {";
  const char16_t* keys[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k"};
  for (const char16_t* k : keys) {
    inner->setAtKey(sym(k), U_val(1));
    if (k != keys[0]) expected += " \n  ";
    expected += "[" + u8(k) + " 1]";
  }
  expected += "}]}";
  CHECK(pretty(map({{sym(u"x"), U_val(false, inner)}})) == expected);
}

TEST_CASE("maps print entries in insertion order with keys as values", "[u_writer]") {
  U_val m = map({{sym(u"str"), U_val(1)},
                 {U_val(u"banana"), U_val(u"val")},
                 {U_val(reinterpret_cast<void*>(0x1234)), U_val(u"banana")},
                 {U_val(777), U_val(123.123)}});
  CHECK(readable(m) == "{[str 1] [\"banana\" \"val\"] [#<0x1234> \"banana\"] [777 123.123]}");
  CHECK(display(m) == readable(m));
}

TEST_CASE("repeated arrays and maps print as numbered marks", "[u_writer]") {
  U_array* empty = new U_array;
  U_val twice = arr({U_val(empty), U_val(empty)});
  U_array::release(empty);
  CHECK(readable(twice) == "[[] #<@1>]");
  CHECK(printed(twice, {.noCycleMap = true}) == "[[] []]");

  U_array* self = new U_array;
  self->setAtIndex(0, U_val(1));
  self->setAtIndex(1, U_val(self));
  U_val selfValue(false, self);
  CHECK(readable(selfValue) == "[1 #<@0>]");
  CHECK(printed(selfValue, {.noCycleMap = true}) == "[1 #<CYCLE>]");
  CHECK(pretty(selfValue) == "[1 #<@0>]");

  U_map* m = new U_map;
  m->setAtKey(sym(u"me"), U_val(m));
  U_val mapValue(false, m);
  CHECK(readable(mapValue) == "{[me #<@0>]}");

  U_val text = textArray(u"t");
  CHECK(readable(arr({text, text})) == "[#[\"t\"] #<@1>]");
  // Each join element is numbered afresh.
  U_val shared = arr({U_val(1)});
  U_val both = arr({shared, shared});
  CHECK(taken(U::join(both.u_.array, u", ")) == "[1], [1]");
  // Break the cycles so the values can be freed.
  self->setAtIndex(1, U_val());
  m->setAtKey(sym(u"me"), U_val());
}

TEST_CASE("maps wrapping native objects print as handles", "[u_writer]") {
  U_val object = map({{sym(u"u_objectType"), sym(u"table")},
                      {sym(u"u_objectPointer"), U_val(reinterpret_cast<void*>(0x600))},
                      {sym(u"u_objectApi"), U_val(reinterpret_cast<void*>(0x700))}});
  CHECK(readable(object) == "#{table 0x0600}");
  CHECK(printed(object, {.handles = false}) ==
        "{[u_objectType table] [u_objectPointer #<0x600>] [u_objectApi #<0x700>]}");
  U_val named = map({{sym(u"u_objectType"), sym(u"table")}, {sym(u"u_name"), sym(u"myTable")}});
  CHECK(readable(named) == "#{myTable 0x00}");
  // A handle is never complex: no line break before it.
  CHECK(pretty(arr({U_val(1), object})) == "[1 #{table 0x0600}]");
  U_val plain = map({{sym(u"u_objectType"), U_val(3)}});
  CHECK(readable(plain) == "{[u_objectType 3]}");
}

TEST_CASE("value access, quote and backquote print in their short forms", "[u_writer]") {
  U_val x = sym(u"x");
  auto va = [](U_val subject, U_val key) { return arr({sym(u"U_valueAt"), subject, key}); };
  auto vaq = [](U_val k) { return arr({sym(u"U_vaQuote"), k}); };
  struct Case {
    U_val v;
    const char* text;
  } cases[] = {
      {va(x, vaq(U_val(10))), "x.10"},
      {va(x, vaq(sym(u"foo"))), "x.foo"},
      {va(x, vaq(U_val(u"bar"))), "x.\"bar\""},
      {va(x, vaq(U_val(reinterpret_cast<void*>(0x500)))), "x.#<0x500>"},
      {va(x, sym(u"i")), "x.[i]"},
      {va(x, arr({sym(u"getIndex")})), "x.[[getIndex]]"},
      {va(x, va(sym(u"y"), vaq(sym(u"z")))), "x.[y.z]"},
      {va(va(x, vaq(sym(u"y"))), vaq(sym(u"z"))), "x.y.z"},
      {arr({sym(u"U_quote"), sym(u"apple")}), "'apple"},
      {arr({sym(u"U_quote"), arr({sym(u"U_backquote"), sym(u"apple")})}), "'`apple"},
      {arr({sym(u"U_quote"), sym(u"apple"), sym(u"banana")}), "[U_quote apple banana]"},
      {arr({sym(u"U_quote"), U_val(u"s")}), "'\"s\""},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    CHECK(readable(c.v) == c.text);
    CHECK(display(c.v) == c.text);
  }
  CHECK(printed(cases[0].v, {.abbreviate = false}) == "[U_valueAt x [U_vaQuote 10]]");
  CHECK(printed(cases[8].v, {.abbreviate = false}) == "[U_quote apple]");
  // Value access is never complex; a quote form is as complex as what it quotes.
  CHECK(pretty(arr({U_val(1), va(x, sym(u"i"))})) == "[1 x.[i]]");
  CHECK(pretty(arr({U_val(1), arr({sym(u"U_quote"), ints(1, 2)})})) == "[1 \n '[1 2]]");
}

TEST_CASE("backquote forms print in their source form", "[u_writer]") {
  auto q = [](U_val v) { return arr({sym(u"U_bqQuote"), v}); };
  auto ae = [](std::initializer_list<U_val> rest) {
    U_array* a = new U_array{sym(u"U_bqArrayEval")};
    for (const U_val& v : rest) a->setAtIndex(a->length(), v);
    return U_val(false, a);
  };
  auto form = [](const char16_t* head, std::initializer_list<U_val> rest) {
    U_array* a = new U_array{sym(head)};
    for (const U_val& v : rest) a->setAtIndex(a->length(), v);
    return U_val(false, a);
  };
  auto bqa = [](U_val v) { return arr({sym(u"U_bqArray"), v}); };
  U_val apple = sym(u"apple");
  U_val listApple = arr({apple});
  struct Case {
    U_val v;
    const char* text;  // after the leading backquote
  } cases[] = {
      {ae({q(apple)}), "[apple]"},
      {ae({apple}), "[,apple]"},
      {ae({q(listApple)}), "[[apple]]"},
      {ae({q(ae({listApple}))}), "[[,[apple]]]"},
      {ae({ae({listApple})}), "[[,[apple]]]"},
      {form(u"U_bqArrayEvalAndConcat", {apple}), "[,@apple]"},
      {form(u"U_bqArrayEvalAndConcat", {bqa(q(apple)), sym(u"banana"), bqa(sym(u"orange"))}),
       "[apple ,@banana ,orange]"},
      {form(u"U_bqMapEval", {ae({q(U_val(0)), q(apple)})}), "{[0 apple]}"},
      {form(u"U_bqMapEval", {ae({q(U_val(0)), apple})}), "{[0 ,apple]}"},
      {form(u"U_bqMapEval", {listApple}), "{,[apple]}"},
      {form(u"U_bqMapEval", {listApple, ae({q(sym(u"grape"))})}), "{,[apple] [grape]}"},
      {form(u"U_bqMapEvalAndConcat", {listApple}), "{,@[apple]}"},
      {form(u"U_bqMapEvalAndConcat",
            {listApple, bqa(arr({sym(u"banana")})), bqa(ae({q(sym(u"grape"))})), bqa(q(U_val(9)))}),
       "{,@[apple] ,[banana] [grape] 9}"},
      {ae({form(u"U_bqMapEval", {ae({q(sym(u"x")), q(U_val(1))})})}), "[{[x 1]}]"},
      {ae({form(u"U_bqMapEval", {arr({sym(u"getPair")})})}), "[{,[getPair]}]"},
      {ae({form(u"U_bqMapEvalAndConcat", {arr({sym(u"getPairs")})})}), "[{,@[getPairs]}]"},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    CHECK(readable(c.v) == std::string("`") + c.text);
  }
  CHECK(taken(U::newPrintifiedText(arr({sym(u"U_quote"), cases[0].v}))) == "'`[apple]");
  U_val qprinted = U::qprint(cases[0].v);
  CHECK(u8(qprinted.u_.array->stringBuffer()) == "[U_bqArrayEval \n [U_bqQuote apple]]");

  U_val access = ae({q(sym(u"U_valueAt")), q(sym(u"y")), sym(u"a")});
  CHECK(readable(access) == "`y.[,a]");
  U_val vaKey = ae({q(sym(u"U_vaQuote")), q(sym(u"a"))});
  CHECK(readable(ae({q(sym(u"U_valueAt")), q(sym(u"y")), vaKey})) == "`y.a");
  U_val listKey = ae({q(sym(u"foo")), q(sym(u"bar"))});
  CHECK(readable(ae({q(sym(u"U_valueAt")), q(sym(u"y")), listKey})) == "`y.[[foo bar]]");
  CHECK(readable(ae({q(sym(u"U_valueAt")), q(sym(u"y")), q(sym(u"k"))})) == "`y.[k]");
  // Inside a backquote form the access takes no second backquote.
  CHECK(readable(ae({access})) == "`[y.[,a]]");

  // Elements after every tenth and complex ones start a new line.
  U_array* many = new U_array{sym(u"U_bqArrayEval")};
  for (int i = 0; i < 11; ++i) many->setAtIndex(many->length(), q(U_val(i)));
  CHECK(pretty(U_val(false, many)) == "`[0 1 2 3 4 5 6 7 8 9 \n 10]");
  CHECK(pretty(ae({q(U_val(1)), q(ints(1, 2))})) == "`[1 \n [1 2]]");
}

TEST_CASE("JSON form", "[u_writer]") {
  U_val m = map({{sym(u"str"), U_val(1)},
                 {U_val(u"banana"), U_val(u"val")},
                 {U_val(reinterpret_cast<void*>(0x1234)), U_val(u"banana")},
                 {U_val(777), U_val(123.123)},
                 {U_val(999), textArray(u"stringTypeArray")},
                 {U_val(888), U_val(false, new U_array(1, 2))}});
  CHECK(taken(U::newJsonText(m, 0)) ==
        "{\"str\":1,\"banana\":\"val\",\"#<0x1234>\":\"banana\",\"777\":123.123,\"999\":\"stringTypeArray\",\"888\":[1,"
        "2]}");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    U_val v;
    const char* json;
  } cases[] = {
      {U_val(2.75), "2.75"},
      {U_val(0.0), "0.0"},
      {U_val(std::nan("")), "null"},
      {U_val(inf), "null"},
      {U_val(-inf), "null"},
      {U_val(true), "true"},
      {sym(u"a b"), "\"a b\""},
      {U_val(u"q\"\\\n\t\r\x01"), "\"q\\\"\\\\\\n\\t\\r\\u0001\""},
      {U_val(), "\"#JSON-undefined\""},
      {U_val(reinterpret_cast<void*>(0xABC)), "\"#JSON-pointer-abc\""},
      {arr({U_val(1), U_val(u"a"), arr({})}), "[1,\"a\",[]]"},
      {map({}), "{}"},
  };
  for (const Case& c : cases) {
    INFO(c.json);
    CHECK(taken(U::newJsonText(c.v, 2)) == c.json);
  }
  U_val object =
      map({{sym(u"u_objectType"), sym(u"table")}, {sym(u"u_objectPointer"), U_val(reinterpret_cast<void*>(0x600))}});
  CHECK(taken(U::newJsonText(object, 0)) == "\"#JSON-namedMap-table-600\"");

  U_array* self = new U_array;
  self->setAtIndex(0, U_val(1));
  self->setAtIndex(1, U_val(self));
  U_val selfValue(false, self);
  CHECK(taken(U::newJsonText(selfValue, 0)) == "[1,\"#JSON-cycle\"]");
  // Shared but not cyclic values print in full each time.
  U_val shared = arr({U_val(1)});
  CHECK(taken(U::newJsonText(arr({shared, shared}), 0)) == "[[1],[1]]");
  self->setAtIndex(1, U_val());
}

TEST_CASE("hexadecimal digits in whole groups", "[u_writer]") {
  struct Case {
    uint64_t value;
    int minDigits;
    int group;
    size_t capacity;
    int status;
    const char* digits;
  } cases[] = {
      {15, 2, 2, 32, Ok, "0F"},
      {15, 5, 2, 32, Ok, "00000F"},
      {15, 32, 2, 32, 1, ""},
      {0, 0, 0, 32, Ok, "0"},
      {0, 0, 2, 32, Ok, "00"},
      {0x600, 2, 2, 32, Ok, "0600"},
      {0xFFFFFFFFFFFFFFFFull, 0, 1, 32, Ok, "FFFFFFFFFFFFFFFF"},
      {0x1234, 0, 1, 5, Ok, "1234"},
      {0x1234, 0, 1, 4, 1, ""},
      {1, 31, 1, 32, Ok, "0000000000000000000000000000001"},
      {1, 31, 2, 40, 1, ""},
  };
  for (const Case& c : cases) {
    char16_t out[40] = {};
    INFO(c.digits);
    CHECK(U_string::formatHex(out, c.capacity, c.value, c.minDigits, c.group) == c.status);
    if (c.status == Ok) CHECK(u8(out) == c.digits);
  }
}

TEST_CASE("front ends follow the print flags and restore them", "[u_writer]") {
  U_val quoted = arr({sym(u"U_quote"), arr({U_val(1), U_val(u"a")})});
  CHECK(taken(U::newPrintifiedText(U_val(u"apple"))) == "apple");
  CHECK(taken(U::newStringifiedText(U_val(u"apple"))) == "\"apple\"");
  CHECK(taken(U::newPrintifiedText(quoted)) == "'[1 \"a\"]");
  CHECK(U::printAbbreviate());
  CHECK(U::printHandles());
  CHECK_FALSE(U::printPretty());

  U_val object =
      map({{sym(u"u_objectType"), sym(u"table")}, {sym(u"u_objectPointer"), U_val(reinterpret_cast<void*>(0x600))}});
  U_val nested = arr({U_val(1), object, quoted});
  struct Case {
    U_val (*fn)(const U_val&);
    const char* text;
  } cases[] = {
      {U::mprint, "[1 \n {[u_objectType table] \n  [u_objectPointer #<0x600>]} \n '[1 \"a\"]]"},
      {U::pprint, "[1 #{table 0x0600} \n '[1 \"a\"]]"},
      {U::qprint, "[1 #{table 0x0600} \n [U_quote \n  [1 \"a\"]]]"},
      {U::sprint, "[1 {[u_objectType table] [u_objectPointer #<0x600>]} '[1 \"a\"]]"},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    U_val text = c.fn(nested);
    REQUIRE(text.isArray());
    CHECK(u8(text.u_.array->stringBuffer()) == c.text);
    CHECK(U::printAbbreviate());
    CHECK(U::printHandles());
    CHECK_FALSE(U::printPretty());
  }
  CHECK(u8(U::sprint(U_val(u"x")).u_.array->stringBuffer()) == "\"x\"");

  U::setPrintPretty(1);
  CHECK(taken(U::newPrintifiedText(arr({U_val(1), ints(1, 2)}))) == "[1 \n [1 2]]");
  U::setPrintPretty(0);
  U::setPrintAbbreviate(0);
  CHECK(taken(U::newPrintifiedText(quoted)) == "[U_quote [1 \"a\"]]");
  U::setPrintAbbreviate(1);

  U_val parts = arr({U_val(u"a"), sym(u"b"), U_val(3), U_val(u"c\"")});
  CHECK(taken(U::join(parts.u_.array, u", ")) == "a, b, 3, c\"");
  CHECK(taken(U::join(parts.u_.array, nullptr)) == "a#<NULLSTRING>b#<NULLSTRING>3#<NULLSTRING>c\"");
  CHECK(taken(U::join(arr({}).u_.array, u", ")) == "");
}

TEST_CASE("a pretty-print scope sets the flag inside and puts the old one back, also past an exception", "[u_writer]") {
  U_val nested = arr({U_val(1), ints(1, 2)});
  for (bool before : {false, true}) {
    INFO("before " << before);
    U::setPrintPretty(before ? 1 : 0);
    for (bool inside : {false, true}) {
      {
        U::PrettyPrintScope scope(inside);
        CHECK(taken(U::newPrintifiedText(nested)) == (inside ? "[1 \n [1 2]]" : "[1 [1 2]]"));
      }
      CHECK(U::printPretty() == before);
      try {
        U::PrettyPrintScope scope(inside);
        throw std::runtime_error("passing");
      } catch (const std::runtime_error&) {}
      CHECK(U::printPretty() == before);
    }
  }
  U::setPrintPretty(0);
}

TEST_CASE("a writer can be reset and its text copied", "[u_writer]") {
  U_writer w(false, true, true, false);
  U_array* empty = new U_array;
  U_val twice = arr({U_val(empty), U_val(empty)});
  U_array::release(empty);
  w.print(twice);
  w.reset();
  w.print(twice);
  CHECK(u8(w.stringBuffer()) == "[[] #<@1>]");
  U_array copy;
  w.copyText(&copy);
  CHECK(u8(copy.stringBuffer()) == "[[] #<@1>]");
  CHECK(w.depth_ == 0);
}

TEST_CASE("readable form as UTF-8 bytes", "[u_writer]") {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  U_val v = arr({U_val(u"caf\u00E9"), sym(u"a-b"), U_val(1.0)});
  REQUIRE(U_string::newStandardEncodedTextFromVal(&bytes, &size, v) == Ok);
  CHECK(std::string(reinterpret_cast<char*>(bytes), size) == "[\"caf\xC3\xA9\" #<\"a-b\"> 1.0]");
  U_string::releaseChars(&bytes);
  CHECK(U::internStringified(v) == U::internStringified(arr({U_val(u"caf\u00E9"), sym(u"a-b"), U_val(1.0)})));
  CHECK(u8(U::internStringified(U_val(u"x"))) == "\"x\"");
}

TEST_CASE("the lexer reads every written text back unchanged", "[u_writer]") {
  std::u16string all;
  for (char16_t c = 1; c < 0x100; ++c) all += c;
  all += u"\u20AC\xD83D\xDE00";
  std::u16string longer;
  for (int i = 0; i < 3; ++i) longer += all;

  for (const std::u16string& text : {all, longer}) {
    // A borrowed text: one string token.
    U_array* written = U::newStringifiedText(U_val(text.c_str()));
    U_lexer lexer(written->stringBuffer());
    U_val token;
    REQUIRE(lexer.nextToken(token) == U_lexer::TokenString);
    REQUIRE(token.isWcs());
    CHECK(token.u_.wcs == std::u16string_view(text));
    CHECK(lexer.nextToken(token) == U_lexer::TokenEnd);
    U_array::release(written);

    // A text array: #[ then one chunk per 80 units, then ].
    written = U::newStringifiedText(textArray(text.c_str()));
    U_lexer chunks(written->stringBuffer());
    REQUIRE(chunks.nextToken(token) == U_lexer::TokenHashBracket);
    int kind;
    while ((kind = chunks.nextToken(token)) == U_lexer::TokenTextChunk) {}
    CHECK(kind == U_lexer::TokenCloseBracket);
    const char16_t* read = nullptr;
    uint32_t length = 0;
    REQUIRE(chunks.textBuffer(&read, &length) == Ok);
    CHECK(std::u16string_view(read, length) == std::u16string_view(text));
    U_array::release(written);
  }

  // A marked symbol reads back as the name in quotes after #<.
  U_array* written =
      U::newStringifiedText(sym(u"a\rb\x01"
                                u"c\"d"));
  U_lexer lexer(written->stringBuffer());
  U_val token;
  CHECK(lexer.nextToken(token) == U_lexer::TokenHashAngle);
  REQUIRE(lexer.nextToken(token) == U_lexer::TokenString);
  CHECK(token.u_.wcs == std::u16string_view(u"a\rb\x01"
                                            u"c\"d"));
  CHECK(lexer.nextToken(token) == U_lexer::TokenGreater);
  U_array::release(written);
}
