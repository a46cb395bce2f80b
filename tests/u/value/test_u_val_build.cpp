// Building, reading and converting values: the builders, path access,
// indexing that stops, the value-level wrappers over the containers, and the
// conversions to text.
#include <catch.hpp>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "map_test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_collection.h"
#include "u/value/u_intern.h"
#include "u/value/u_val_build.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Four ints are not silently made an array of reals.
template <class T>
concept FourNumberArray = requires(T n) {
  U_val::newArray(n, n, n, n);
};
static_assert(FourNumberArray<double> && !FourNumberArray<int>);

// The readable form, as the writer prints it.
std::string str(const U_val& v) { return U::stringified(v).toStdString(); }

}  // namespace

// ---- Builders ------------------------------------------------------------------------

TEST_CASE("newMap stores the pairs in order and drops refused keys", "[u_val_build]") {
  // Ints and symbols are accepted as keys. A pair whose key is a real, bool, undefined, array or
  // map is skipped along with its value, and the pairs after it still go in. A repeated key
  // overwrites the value but keeps its first position: {1, 10, 2, 20, 1, 11} becomes {[1 11] [2
  // 20]}.
  struct Case {
    const char* what;
    U_val map;
    const char* expected;
  } cases[] = {
      {"a real key is dropped", U_val::newMap({sym(u"a"), 1, 2.5, 3, sym(u"b"), 4}), "{[a 1] [b 4]}"},
      {"no pairs", U_val::newMap(), "{}"},
      {"an empty list", U_val::newMap({}), "{}"},
      {"a later pair replaces in place", U_val::newMap({1, 10, 2, 20, 1, 11}), "{[1 11] [2 20]}"},
      {"refused kinds", U_val::newMap({true, 1, U_val(), 2, U_val::newArray(), 3, U_val::newMap(), 4}), "{}"},
      {"one symbol pair", U_val::newMap(sym(u"k"), U_val(u"v")), "{[k \"v\"]}"},
      {"four symbol pairs",
       U_val::newMap(sym(u"a"), 1, sym(u"b"), 2.5, sym(u"c"), sym(u"x"), sym(u"d"), U_val::newArray({1})),
       "{[a 1] [b 2.5] [c x] [d [1]]}"},
      {"a null symbol is an undefined key", U_val::newMap(static_cast<U_symbol*>(nullptr), 1), "{}"},
  };
  for (Case& c : cases) {
    INFO(c.what);
    REQUIRE(c.map.isMap());
    CHECK(c.map.u_.map->refCount_ == 1);
    CHECK(str(c.map) == c.expected);
  }
}

TEST_CASE("newMap with an odd list stops the program", "[u_val_build]") {
  // Three items leave the key b without a value. Unlike a refused key, which is dropped quietly,
  // an odd count stops the program, and the message prints the whole list.
  std::string err = stopOutput([] { U_val::newMap({sym(u"a"), 1, sym(u"b")}); });
  CHECK(err.find("U_PANIC") != std::string::npos);
  CHECK(err.find("expected list of key-value pairs, got [a 1 b]") != std::string::npos);
}

TEST_CASE("newArray and its convenience forms", "[u_val_build]") {
  // Passing this value to newArray makes it a single element, giving [[1]]. The inner array is
  // shared and not copied, which is why its count is 2 at the end.
  U_val shared = U_val::newArray({1});
  struct Case {
    const char* what;
    U_val array;
    U_array::Kind kind;
    const char* expected;
  } cases[] = {
      {"values", U_val::newArray({1, 2.5, sym(u"x"), U_val(u"t")}), U_array::KindValues, "[1 2.5 x \"t\"]"},
      {"empty", U_val::newArray(), U_array::KindNone, "[]"},
      {"one wide text", U_val::newArray(u"abc"), U_array::KindValues, "[\"abc\"]"},
      {"one value", U_val::newArray(U_val(7)), U_array::KindValues, "[7]"},
      {"an array in an array", U_val::newArray(shared), U_array::KindValues, "[[1]]"},
      {"four doubles", U_val::newArray(1.0, 2.5, -3.0, 0.25), U_array::KindReals, "[1.0 2.5 -3.0 0.25]"},
  };
  for (Case& c : cases) {
    INFO(c.what);
    REQUIRE(c.array.isArray());
    CHECK(c.array.u_.array->refCount() == 1);
    // The storage kind depends on the builder used and not just on the contents: a list or a lone
    // value gives KindValues, even for the int 7, four doubles give KindReals, and an empty array
    // has KindNone.
    CHECK(c.array.u_.array->kind() == c.kind);
    CHECK(str(c.array) == c.expected);
  }
  CHECK(shared.u_.array->refCount() == 2);  // held by the outer array too
}

// The directive ~p writes the plain form and ~s the readable one, so a text b appears bare under
// ~p but in quotes under ~s. Arguments can come as a list or one after another.
TEST_CASE("newFormatted expands the format with its arguments", "[u_val_build]") {
  struct Case {
    U_val text;
    const char* expected;
  } cases[] = {
      {U_val::newFormatted(u"~p and ~p", {1, sym(u"b")}), "1 and b"},
      {U_val::newFormatted(u"n=~p", 42), "n=42"},
      {U_val::newFormatted(u"<~p>", U_val(u"x")), "<x>"},
      {U_val::newFormatted(u"~p~p", 1, 2), "12"},
      {U_val::newFormatted(u"~p ~s ~p ~p", U_val(u"a"), U_val(u"b"), 2.5, sym(u"c")), "a \"b\" 2.5 c"},
      {U_val::newFormatted(u"plain", {}), "plain"},
  };
  for (Case& c : cases) {
    REQUIRE(c.text.isArray());
    CHECK(c.text.u_.array->isString());
    CHECK(c.text.u_.array->refCount() == 1);
    CHECK(c.text.toStdString() == c.expected);
  }
}

TEST_CASE("newText copies up to the first 0 or the length", "[u_val_build]") {
  const char16_t withZero[] = {u'a', u'b', 0, u'c', u'd', 0};
  struct Case {
    const char16_t* text;
    // A negative length means up to the first 0. Otherwise the length is an upper bound, and a 0
    // still ends the copy earlier: 10 on abc gives abc, and 5 on a, b, 0, c, d gives ab. A null
    // text gives the empty text with either sort of length.
    int length;
    const char* expected;
  } cases[] = {
      {u"abc", -1, "abc"}, {u"abcdef", 3, "abc"}, {u"abc", 10, "abc"}, {withZero, 5, "ab"},
      {u"abc", 0, ""},     {u"abc", -7, "abc"},   {nullptr, -1, ""},   {nullptr, 4, ""},
  };
  for (const Case& c : cases) {
    INFO(c.expected << " from length " << c.length);
    U_val t = U_val::newText(c.text, c.length);
    REQUIRE(t.isArray());
    CHECK(t.u_.array->isString());
    CHECK(t.u_.array->refCount() == 1);
    CHECK(u8(t.u_.array->stringBuffer()) == c.expected);
    CHECK(t.length() == std::string(c.expected).size() + 1);
  }
}

TEST_CASE("newTextFromUtf8 decodes and cleans the bytes", "[u_val_build]") {
  struct Case {
    const char* what;
    // A std::string built with a byte count keeps its inner 0 bytes, which two rows need. With an
    // explicit length of 5 the 0 is dropped and decoding goes on, but with -1 the 0 ends the
    // input, so ab, 0, cd gives just ab.
    std::string bytes;
    int length;
    std::u16string expected;
  } cases[] = {
      {"e with acute accent", "\xC3\xA9", -1, u"\u00E9"},
      {"CR LF becomes LF", "ab\r\n", -1, u"ab\n"},
      {"a lone CR becomes LF", "a\rb", -1, u"a\nb"},
      {"0 and ESC are dropped",
       std::string("a\0b\x1b"
                   "c",
                   5),
       5, u"abc"},
      {"a byte-order mark is skipped", "\xEF\xBB\xBFhi", -1, u"hi"},
      {"tab and LF stay", "a\tb\nc", -1, u"a\tb\nc"},
      {"undecodable bytes are dropped", "a\xFF\xC3z", -1, u"az"},
      {"a character beyond the BMP", "\xF0\x9F\x98\x80", -1, u"\U0001F600"},
      {"the length stops the bytes", "abcdef", 2, u"ab"},
      {"length 0", "abc", 0, u""},
      {"-1 stops at the 0 byte", std::string("ab\0cd", 5), -1, u"ab"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_val t = U_val::newTextFromUtf8(c.bytes.data(), c.length);
    REQUIRE(t.isArray());
    CHECK(t.u_.array->isString());
    CHECK(u8(t.u_.array->stringBuffer()) == u8(c.expected));
    // The length is in UTF-16 code units plus the terminator. The character beyond the BMP takes a
    // surrogate pair, so its text has length 3, though it came from 4 bytes.
    CHECK(t.length() == c.expected.size() + 1);
  }
  CHECK(U_val::newTextFromUtf8(nullptr, -1).toStdString().empty());
}

// ---- Conversions ----------------------------------------------------------------------

TEST_CASE("toStdString gives the UTF-8 of a value's text", "[u_val_build]") {
  const char16_t* nullWcs = nullptr;
  struct Case {
    const char* what;
    U_val value;
    std::string expected;
  } cases[] = {
      {"wide text", U_val(u"h\u00E9llo\r\n"), "h\xC3\xA9llo\r\n"},
      {"text array", U_val::newText(u"abc"), "abc"},
      {"symbol", U_val(sym(u"sym\u20AC")), "sym\xE2\x82\xAC"},
      {"pair beyond the BMP", U_val(u"\U0001F600"), "\xF0\x9F\x98\x80"},
      {"int", U_val(5), ""},
      {"null wide text", U_val(nullWcs), ""},
      {"array of ints", U_val(false, new U_array(1, 2)), ""},
      {"undefined", U_val(), ""},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(c.value.toStdString() == c.expected);
  }
}

TEST_CASE("the text forms of a value", "[u_val_build]") {
  U_val v = U_val::newMap({sym(u"a"), U_val(u"x y"), sym(u"b"), U_val::newArray({1, 2.5})});
  CHECK(str(v) == "{[a \"x y\"] [b [1 2.5]]}");
  // printified drops the quotes only from a text at the top level. A text inside a container keeps
  // them, so this map prints the same in both forms.
  CHECK(U::printified(v).toStdString() == "{[a \"x y\"] [b [1 2.5]]}");
  CHECK(U::printified(U_val(u"x y")).toStdString() == "x y");
  CHECK(U::stringified(U_val(u"x y")).toStdString() == "\"x y\"");
  U_val out;
  U::printified(U_val(sym(u"s")), &out);
  CHECK(out.toStdString() == "s");
  U::stringified(U_val(u"q"), &out);
  CHECK(out.toStdString() == "\"q\"");
  CHECK(out.u_.array->refCount() == 1);

  U_val json = U::jsonified(U_val::newArray({1, U_val(u"t")}), 0);
  REQUIRE(json.isArray());
  U_array* expected = U::newJsonText(U_val::newArray({1, U_val(u"t")}), 0);
  CHECK(json.toStdString() == U_val(false, expected).toStdString());
  CHECK(json.toStdString().find("\"t\"") != std::string::npos);

  std::ostringstream os;
  os << v << '|' << U_val(u"\u00E9");
  CHECK(os.str() == "{[a \"x y\"] [b [1 2.5]]}|\"\xC3\xA9\"");
}

TEST_CASE("U_val stringify and read carriage return", "[u][u_val]") {
  U_val text = U_val::newText(u"asdf\r\n", -1);
  std::string written = str(text);
  CHECK(written == "#[\"asdf\\r\\n\"]");
  // The 13 characters are 3 for the opening mark, bracket and quote, 4 for asdf, 2 for each of the
  // two escapes, and 2 for the closing quote and bracket. The wrapper around the quotes tells a
  // text array from a plain wide text, so the reader can build the array again.
  CHECK(written.size() == 13);
  U_val back = U::read(U::stringified(text));
  REQUIRE(back.isArray());
  CHECK(back.u_.array->isString());
  CHECK(back == text);
  CHECK(u8(back.u_.array->stringBuffer()) == "asdf\r\n");
}

// The squares of numbers as reals; anything else 0.0.
U_val squareOrZero(const U_val& v) {
  // doublePermissive takes ints as well as reals, so 3 gives 9.0. The result is a real whatever
  // comes in, since a failed read falls to 0.0.
  double d = 0;
  return U_val(v.doublePermissive(&d) == Ok ? d * d : 0.0);
}

TEST_CASE("U::map array", "[u][u_val]") {
  U_val squares = U::map(U::read(u"[1 2 3 4]"), squareOrZero);
  CHECK(squares == U::read(u"[1.0 4.0 9.0 16.0]"));
}

TEST_CASE("U::map map", "[u][u_val]") {
  U_val squares = U::map(U::read(u"{[a 1] [b 2] [c 3] [d 4]}"), squareOrZero);
  CHECK(squares == U::read(u"{[a 1.0] [b 4.0] [c 9.0] [d 16.0]}"));
  // operator== treats 1 and 1.0 as equal and ignores the order of map entries, so the printed form
  // is checked too: it shows that the values are reals and the keys kept their order.
  CHECK(str(squares) == "{[a 1.0] [b 4.0] [c 9.0] [d 16.0]}");
}

TEST_CASE("U::flatMap", "[u][u_val]") {
  // Nested containers are walked in order and only their leaves reach the function; map keys are
  // left out. The inner [4 5 6] thus adds 16.0, 25.0 and 36.0 to the same flat array.
  U_val leaves = U::flatMap(U::read(u"[1 2 3 {[a 1] [b 2] [c 3] [d [4 5 6]]} ]"), squareOrZero);
  CHECK(leaves == U::read(u"[1.0 4.0 9.0 1.0 4.0 9.0 16.0 25.0 36.0]"));
}

// ---- Reading ------------------------------------------------------------------------------

TEST_CASE("U_val::access", "[u][u_val]") {
  U_val nothing = U_val::access(U_val(), U_val());
  CHECK(nothing.isUndefined());

  U_val m = U::read(u"{[a 1] [b 2] [c 3] [d 4] [submap {[suba 10] [subb 20] [subc 30]}] }");
  REQUIRE(m.isMap());
  U_val found = U_val::access(U_val(), m, sym(u"submap"), sym(u"subb"));
  REQUIRE(found.isInt());
  CHECK(found.getIntZ() == 20);
}

// A key that finds nothing, or a path that ends on a stored undefined, gives the default, even
// with more keys to go. Keys left over at a value that is neither array nor map give undefined
// instead, as with 0 into the int 3. Real keys truncate toward zero on arrays (1.9 picks element
// 1, -0.5 element 0) but find nothing in a map, even where the int key 1 is present.
TEST_CASE("access follows arrays and maps or gives the default", "[u_val_build]") {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  U_val leaf = U_val::newMap({sym(u"x"), 5, sym(u"gone"), U_val(), 1, sym(u"one")});
  U_val base = U_val::newMap({sym(u"list"), U_val::newArray({10, 20, leaf}), sym(u"n"), 3, sym(u"text"),
                              U_val::newText(u"hi"), sym(u"reals"), U_val::newArray(1.5, 2.5, 3.5, 4.5)});
  // The number -1 occurs nowhere in base, so a result of -1 can only be the default.
  const U_val dflt(-1);
  U_symbol* list = sym(u"list");
  struct Case {
    const char* what;
    U_val result;
    // Null stands for the base itself: with no keys, access must give back the same map and not a
    // copy.
    const char* expected;
  } cases[] = {
      {"no keys", U_val::access(dflt, base), nullptr},
      {"no keys, undefined base", U_val::access(dflt, U_val()), "-1"},
      {"int index", U_val::access(dflt, base, list, 1), "20"},
      {"real index truncates", U_val::access(dflt, base, list, 1.9), "20"},
      {"-0.5 selects element 0", U_val::access(dflt, base, list, -0.5), "10"},
      {"index -1", U_val::access(dflt, base, list, -1), "-1"},
      {"index at the length", U_val::access(dflt, base, list, 3), "-1"},
      {"a NaN index", U_val::access(dflt, base, list, nan), "-1"},
      {"a huge real index", U_val::access(dflt, base, list, 1e12), "-1"},
      {"a huge negative real index", U_val::access(dflt, base, list, -1e12), "-1"},
      {"a symbol key into an array", U_val::access(dflt, base, list, sym(u"x")), "-1"},
      {"array, then map", U_val::access(dflt, base, list, 2, sym(u"x")), "5"},
      {"an int key into a map", U_val::access(dflt, base, list, 2, 1), "one"},
      {"a real key into a map finds nothing", U_val::access(dflt, base, list, 2, 1.0), "-1"},
      {"a missing key", U_val::access(dflt, base, sym(u"missing")), "-1"},
      {"missing, then more keys", U_val::access(dflt, base, sym(u"missing"), 1, 2), "-1"},
      {"ends on a stored undefined", U_val::access(dflt, base, list, 2, sym(u"gone")), "-1"},
      {"runs into an int", U_val::access(dflt, base, sym(u"n"), 0), "undefined"},
      {"runs into a symbol", U_val::access(dflt, base, list, 2, 1, 0), "undefined"},
      {"a unit of a text", U_val::access(dflt, base, sym(u"text"), 1), "105"},
      {"a text's terminator", U_val::access(dflt, base, sym(u"text"), 2), "0"},
      {"real storage", U_val::access(dflt, base, sym(u"reals"), 3), "4.5"},
      {"a list of keys", U_val::access(dflt, base, {U_val(list), 2, U_val(sym(u"x"))}), "5"},
      {"a null symbol key", U_val::access(dflt, base, static_cast<U_symbol*>(nullptr)), "-1"},
  };
  for (Case& c : cases) {
    INFO(c.what);
    if (c.expected) {
      CHECK(str(c.result) == c.expected);
    } else {
      CHECK(c.result.u_.map == base.u_.map);
    }
  }
  CHECK(base.u_.map->refCount_ == 2);  // the "no keys" result shares it
}

TEST_CASE("operator[] gives the element or the value at a present key", "[u_val_build]") {
  U_val m = U_val::newMap({sym(u"a"), 1, sym(u"u"), U_val()});
  U_val a = U_val::newArray({7, 8});
  CHECK(m[sym(u"a")].getIntZ() == 1);
  CHECK(m.at(sym(u"a")).getIntZ() == 1);
  // operator[] returns a stored undefined as it is, where access would give the default; what
  // counts is that the key is present.
  CHECK(m[sym(u"u")].isUndefined());
  CHECK(a[1].getIntZ() == 8);
  CHECK(a.at(0).getIntZ() == 7);
  CHECK(U_val::newText(u"ab")[2].getIntZ() == 0);
}

// Indexing is stricter than access: a real key is refused on an array and not truncated, a
// negative index does not count from the end, and a key absent from a map has no default to fall
// back on. Most messages carry the key and the container as text, so a change in how values print
// shows up here as well.
TEST_CASE("operator[] stops the program on anything missing", "[u_val_build]") {
  struct Case {
    const char* message;
    void (*code)();
  } cases[] = {
      {"U_val::operator[] key b not in map {[a 1]}",
       [] {
         (void)U_val::newMap({sym(u"a"), 1})[sym(u"b")];
       }},
      {"U_val::operator[] key 1.0 not in map {[1 2]}",
       [] {
         (void)U_val::newMap({1, 2})[1.0];
       }},
      {"U_val::operator[] on array with non-integer key 1.0",
       [] {
         (void)U_val::newArray({7, 8})[1.0];
       }},
      {"U_val::operator[] index -1 not in array [7 8]",
       [] {
         (void)U_val::newArray({7, 8})[-1];
       }},
      {"U_val::operator[] index 2 not in array [7 8]",
       [] {
         (void)U_val::newArray({7, 8}).at(2);
       }},
      {"U_val::operator[] requires the contained type to be map or array, got 5", [] { (void)U_val(5)[0]; }},
  };
  for (const Case& c : cases) {
    INFO(c.message);
    std::string err = stopOutput(c.code);
    CHECK(err.find("U_PANIC") != std::string::npos);
    CHECK(err.find(c.message) != std::string::npos);
  }
}

TEST_CASE("length, last and popFront", "[u_val_build]") {
  U_val ab = U_val::newText(u"ab");
  CHECK(ab.length() == 3);
  CHECK(ab.last().isInt());
  CHECK(ab.last().getIntZ() == 0);
  CHECK(U_val::newArray().last().isUndefined());
  // last and popFront answer undefined both for an empty array and for a value that is no array,
  // whereas length on a map stops the program.
  CHECK(U_val(5).last().isUndefined());
  CHECK(U_val::newArray({1, sym(u"z")}).last().getSymbolZ() == sym(u"z"));

  U_val a = U_val::newArray({7, 8});
  U_val alias = a;
  CHECK(a.popFront().getIntZ() == 7);
  CHECK(str(alias) == "[8]");
  CHECK(a.popFront().getIntZ() == 8);
  CHECK(a.popFront().isUndefined());
  CHECK(a.length() == 0);
  CHECK(U_val(u"text").popFront().isUndefined());

  std::string err = stopOutput([] { (void)U_val::newMap().length(); });
  CHECK(err.find("BAD U_VERIFY: isArray()") != std::string::npos);
}

// ---- Writing ---------------------------------------------------------------------------------

TEST_CASE("the writing wrappers change the shared container", "[u_val_build]") {
  U_val m = U_val::newMap();
  U_val alias = m;
  CHECK(m.setAtKey(sym(u"k"), 1) == Ok);
  // A real key is refused with status 1 and the map stays as it was, so alias later shows just k
  // and new. getOrSetAtKey keeps a value already there: k stays 1 and the 9 is ignored.
  CHECK(m.setAtKey(2.5, 1) == 1);
  CHECK(m.getOrSetAtKey(sym(u"k"), 9).getIntZ() == 1);
  CHECK(m.getOrSetAtKey(sym(u"new"), 9).getIntZ() == 9);
  CHECK(str(alias) == "{[k 1] [new 9]}");

  U_val a = U_val::newArray({1});
  U_val b = a;
  a.setAtIndex(0, 5);
  a.setAtIndex(1, 6);
  // Writing at the length appends, and writing past it fills the gap with undefined: at length 2,
  // index 3 makes the length 4 and leaves element 2 undefined.
  a.setAtIndex(3, 8);
  CHECK(str(b) == "[5 6 undefined 8]");
  a.setLength(2);
  CHECK(str(b) == "[5 6]");
  // Both extend forms change the receiver and return a value on that same array, so b follows
  // along: [5 6] becomes [5 6 7], then [3 4 5 6 7], with the added elements in front in their own
  // order.
  U_val extended = a.extend(U_val::newArray({7}));
  CHECK(extended.u_.array == a.u_.array);
  U_val front = a.extendFront(U_val::newArray({3, 4}));
  CHECK(front.u_.array == a.u_.array);
  CHECK(str(b) == "[3 4 5 6 7]");
}

// The wrong kind of container stops the program, unlike a refused key, which gives a status.
// extend checks its argument as well: the receiver in that row is an array, and the int 1 is what
// fails.
TEST_CASE("the writing wrappers stop on the wrong kind", "[u_val_build]") {
  struct Case {
    const char* message;
    void (*code)();
  } cases[] = {
      {"BAD U_VERIFY: isMap()", [] { (void)U_val::newArray().setAtKey(1, 2); }},
      {"BAD U_VERIFY: isMap()", [] { (void)U_val(3).getOrSetAtKey(1, 2); }},
      {"BAD U_VERIFY: isArray()", [] { U_val::newMap().setAtIndex(0, 1); }},
      {"BAD U_VERIFY: isArray()", [] { U_val().setLength(0); }},
      {"BAD U_VERIFY: isArray()", [] { (void)U_val::newArray().extend(U_val(1)); }},
      {"BAD U_VERIFY: isArray()", [] { (void)U_val(1).extendFront(U_val::newArray()); }},
  };
  for (const Case& c : cases) {
    INFO(c.message);
    CHECK(stopOutput(c.code).find(c.message) != std::string::npos);
  }
}
