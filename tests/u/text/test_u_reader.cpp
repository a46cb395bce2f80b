// The text form reader: values, arrays, maps, byte and text arrays, marked
// symbols and pointers, quote, accessor and backquote forms, the map-building
// of evaluated backquote elements, read errors and stray closers, the read
// family's entry points, the nesting limit and re-attaching native objects.
#include <catch.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_live_objects.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

namespace {

// Readable form with the quote forms written out, as the cases spell them.
std::string shown(const U_val& v) {
  // The second flag is the one that differs from shownShort. With it off, a quoted foo comes out
  // as [U_quote foo], which exposes the structure the reader built.
  U_writer w(false, false, false, false);
  w.print(v);
  return u8(w.stringBuffer());
}

// Readable form with the quote forms abbreviated (the default flags).
std::string shownShort(const U_val& v) {
  U_writer w(false, true, false, false);
  w.print(v);
  return u8(w.stringBuffer());
}

std::string readShown(const char16_t* text) { return shown(U::read(text)); }

// Copies char by char without decoding, so it suits ASCII text; a multibyte UTF-8 sequence would
// turn into several wrong characters.
std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The expected text is what shown prints for the value read, so it can differ from the input in
// spacing, in letter case of hex digits and in forms that are written out.
struct ReadCase {
  const char16_t* text;
  const char* expected;
};

void checkCases(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    // INFO is scoped to one pass of the loop, so a failed check reports the text that caused it.
    INFO("text: " << u8(c.text));
    CHECK(readShown(c.text) == c.expected);
  }
}

U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }

}  // namespace

TEST_CASE("reader: scalars read as their kinds", "[reader]") {
  U_val i = U::read(u"123");
  REQUIRE(i.isInt());
  CHECK(i.u_.i == 123);
  U_val d = U::read(u"3.14");
  REQUIRE(d.isDouble());
  CHECK(d.u_.d == 3.14);
  U_val text = U::read(u"\"apple\"");
  REQUIRE(text.isWcs());
  CHECK(u8(text.u_.wcs) == "apple");
  U_val s = U::read(u"apple");
  REQUIRE(s.isSymbol());
  // Symbols are interned: equal names give the same pointer, so comparing pointers is enough.
  CHECK(s.u_.sym == U::internSymbol(u"apple"));
  CHECK(U::read(u"undefined").isUndefined());
  REQUIRE(U::read(u"false").isBool());
  CHECK_FALSE(U::read(u"false").u_.b);
  REQUIRE(U::read(u"true").isBool());
  CHECK(U::read(u"true").u_.b);
  CHECK(U::read(u"-7").u_.i == -7);
  // The newline ends the first comment, and the value after it is still found. A comment after the
  // value does no harm.
  CHECK(U::read(u"  // a comment\n 5 // another").u_.i == 5);
}

TEST_CASE("reader: a string read from a text array does not point into it", "[reader]") {
  U_array* source = new U_array(u"\"apple\"");
  U_val holder(false, source);
  U_val read = U::read(holder);
  REQUIRE(read.isWcs());
  // Replacing the source text after the read would change the first result if that result still
  // pointed into the buffer. It has to stay "apple" while a new read of the same holder gives
  // "grape".
  source->setEmptyString();
  source->appendWcs(u"\"grape\"");
  CHECK(u8(read.u_.wcs) == "apple");
  CHECK(U::read(holder).isWcs());
  CHECK(u8(U::read(holder).u_.wcs) == "grape");
  CHECK(U::read(U_val(u"[1 2]")).isArray());
  // A value that is not text, such as an int or an array of values, gives undefined; it is not
  // printed and then read.
  CHECK(U::read(U_val(5)).isUndefined());
  CHECK(U::read(U_val(false, new U_array{U_val(1)})).isUndefined());
}

// Parentheses and angle brackets are symbols, not containers, so they need no partner and split
// without spaces: "[><<<>]" holds five symbols. Since read stops after the first value, "<=a"
// gives "<=" and the a is left unread. A lone "]" or "[" gives undefined.
TEST_CASE("reader: arrays, parentheses and angle symbols", "[reader]") {
  // clang-format off
  checkCases({
      {u"[]", "[]"},
      {u"[123]", "[123]"},
      {u"[1 2 3]", "[1 2 3]"},
      {u"[1 2 [3 4 5]]", "[1 2 [3 4 5]]"},
      {u"[1 2 [ 3\tundefined  5 ]]", "[1 2 [3 undefined 5]]"},
      {u"[1 2.5 \"x\" y true]", "[1 2.5 \"x\" y true]"},
      {u"]", "undefined"},
      {u"[", "undefined"},
      {u"(", "("},
      {u")", ")"},
      {u"[[[apple ( a b c )]]]", "[[[apple ( a b c )]]]"},
      {u"[(())]", "[( ( ) )]"},
      {u"<", "<"},
      {u">", ">"},
      {u"[<]", "[<]"},
      {u"[><<<>]", "[> < < < >]"},
      {u"<=", "<="},
      {u"<=a", "<="},
      {u"!=", "!="},
      {u"!=a", "!="},
  });
  // clang-format on
  U_val paren = U::read(u"(");
  CHECK(paren.u_.sym == U::internSymbol(u"("));
  CHECK(U::read(u"<").u_.sym == U::lessThanSymbol());
  CHECK(U::read(u">").u_.sym == U::greaterThanSymbol());
}

// The kind follows from all of the elements together. Ints alone or reals alone get typed storage,
// but "[1 2.5]" falls back to general values, so the 1 stays an int and is not widened to a real.
// An empty array has no kind yet.
TEST_CASE("reader: arrays keep typed storage while their elements allow", "[reader]") {
  struct Case {
    const char16_t* text;
    U_array::Kind kind;
  };
  // clang-format off
  const Case cases[] = {
      {u"[1 2 3]", U_array::KindInts},
      {u"[1.5 2.5]", U_array::KindReals},
      {u"[1 2.5]", U_array::KindValues},
      {u"[a 1]", U_array::KindValues},
      {u"[]", U_array::KindNone},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    U_val v = U::read(c.text);
    REQUIRE(v.isArray());
    CHECK(v.u_.array->kind() == c.kind);
  }
}

// An entry is an array of exactly two elements whose key is a symbol, a string or an int; reals,
// booleans, undefined, arrays and maps are refused as keys. "[x.y 1]" fails for the same reason,
// since x.y reads as an array. For a repeated key the last value wins: "{[a 1][a 2]}" gives "{[a
// 2]}". In "{}}" the map is complete before the extra closer is reached.
TEST_CASE("reader: maps", "[reader]") {
  // clang-format off
  checkCases({
      {u"{}", "{}"},
      {u"{[a 1]}", "{[a 1]}"},
      {u"{[a 1] [b 2]}", "{[a 1] [b 2]}"},
      {u"{[a [1 1 1]] [b [2 3 4]]}", "{[a [1 1 1]] [b [2 3 4]]}"},
      {u"{[a 1][a 2]}", "{[a 2]}"},
      {u"{[\"k\" 1] [7 x]}", "{[\"k\" 1] [7 x]}"},
      {u"{[[1 1 1] a] [b [2 3 4]]}", "undefined"},
      {u"{[1.23 a] [b [2 3 4]]}", "undefined"},
      {u"{[true a]}", "undefined"},
      {u"{[undefined a]}", "undefined"},
      {u"{[{} a]}", "undefined"},
      {u"{[a 1 2]}", "undefined"},
      {u"{[a]}", "undefined"},
      {u"{[a 1}", "undefined"},
      {u"{{}", "undefined"},
      {u"{a}", "undefined"},
      {u"{1}", "undefined"},
      {u"{}}", "{}"},
      {u"{[a 1]", "undefined"},
      {u"{[x.y 1]}", "undefined"},
  });
  // clang-format on
  U_val text = U::read(u"{[\"key\" 1]}");
  REQUIRE(text.isMap());
  U_mapIterator it = text.u_.map->begin();
  REQUIRE(it.getKey().isWcs());
  // Comparing pointers, not characters: a string key read from text is interned, so it has the
  // same address as internString gives for that name.
  CHECK(it.getKey().u_.wcs == U::internString(u"key"));
}

// "#[" holds either hex digits or strings, and mixing the two is an error in both orders. Strings
// are joined into one text, while an empty "#[]" has nothing to choose a kind by and reads as a
// plain empty array. "#<" takes one quoted name; the marks are printed back just when the name
// needs them, so "#< \"apple\" >" comes out as apple.
TEST_CASE("reader: byte arrays, text arrays and marked symbols", "[reader]") {
  // clang-format off
  checkCases({
      {u"#[fffe]", "#[FFFE]"},
      {u"#[fffe 010102 03]", "#[FFFE01010203]"},
      {u"#[\"apple\"   \"pie\"]", "#[\"applepie\"]"},
      {u"#[\"\"]", "#[\"\"]"},
      {u"#[]", "[]"},
      {u"#[ ]", "[]"},
      {u"#[ff \"a\"]", "undefined"},
      {u"#[\"a\" ff]", "undefined"},
      {u"#[fff]", "undefined"},
      {u"#[ff", "undefined"},
      {u"#<\"apple\\\"pie\">", "#<\"apple\\\"pie\">"},
      {u"#< \"apple\" >", "apple"},
      {u"#<\"a b\">", "#<\"a b\">"},
      {u"#<\"a\" b>", "undefined"},
      {u"#<\"a\">=", "undefined"},
      {u"#<a>", "undefined"},
      {u"#<>", "undefined"},
  });
  // clang-format on
  U_val bytes = U::read(u"#[fffe 010102 03]");
  REQUIRE(bytes.isArray());
  REQUIRE(bytes.u_.array->kind() == U_array::KindBytes);
  const uint8_t expected[] = {0xFF, 0xFE, 0x01, 0x01, 0x02, 0x03};
  // Groups of digits may differ in length as long as they hold whole pairs: fffe, 010102 and 03
  // give 2 + 3 + 1 = 6 bytes. "#[fff]" leaves half a byte and is refused.
  REQUIRE(bytes.u_.array->length() == 6);
  for (uint32_t i = 0; i < 6; ++i) CHECK(bytes.u_.array->elementAsValue(i).u_.i == expected[i]);
  U_val odd = U::read(u"#<\"apple\\\"pie\">");
  REQUIRE(odd.isSymbol());
  // The backslash belongs to the text form; the symbol's own name holds the bare quote.
  CHECK(u8(odd.u_.sym->name_) == "apple\"pie");
  U_val text = U::read(u"#[\"apple\" \"pie\"]");
  REQUIRE(text.isArray());
  CHECK(text.u_.array->isString());
}

TEST_CASE("reader: pointer literals only in trusted reads", "[reader]") {
  // clang-format off
  const ReadCase cases[] = {
      {u"#< 0x600>", "#<0x600>"},
      {u"#< 0x00>", "#<0x0>"},
      {u"#< 0xf00>", "#<0xf00>"},
      {u"[1 #<0x10>]", "[1 #<0x10>]"},
      {u"x.[#<0x500>]", "[U_valueAt x #<0x500>]"},
  };
  // clang-format on
  for (const ReadCase& c : cases) {
    INFO("text: " << u8(c.text));
    CHECK(shown(U::readTrusted(c.text)) == c.expected);
    // The same text through the ordinary read is an error and not an undefined value: readStatus
    // returns 1 as well.
    CHECK(U::read(c.text).isUndefined());
    // Starts as an int so that the check below can tell that the failed read left the target
    // alone.
    U_val out(7);
    CHECK(U::readStatus(c.text, &out) == 1);
    CHECK(out.isInt());
  }
  U_val p = U::readTrusted(u"#<0x600>");
  REQUIRE(p.isPointer());
  // The address is compared and not followed, so no object needs to exist there.
  CHECK(p.u_.ptr == reinterpret_cast<void*>(0x600));
  // A space before the closing bracket is accepted, but a literal that is cut off or has a sign
  // within its digits is refused even here.
  CHECK(U::readTrusted(u"#<0x600 >").isPointer());
  CHECK(U::readTrusted(u"#<0x600").isUndefined());
  CHECK(U::readTrusted(u"#<0x-6>").isUndefined());
  // A reader built without naming a mode refuses pointers like U::read does, and reports it
  // through its error flag.
  U_reader reader(u"#<0x10>");
  U_val v;
  reader.readValue(&v);
  CHECK(reader.hasError());
}

// The opener counts only as the very first characters. With a space in front, the same letters
// read as an ordinary symbol and become the first value. With nothing after the opener there is no
// value to return.
TEST_CASE("reader: U_MULTILINE( is skipped at the start", "[reader]") {
  // clang-format off
  checkCases({
      {u"U_MULTILINE( 3 )", "3"},
      {u"U_MULTILINE( [3] )", "[3]"},
      {u"U_MULTILINE(", "undefined"},
      {u" U_MULTILINE( 3 )", "U_MULTILINE"},
  });
  // clang-format on
  U_array all;
  // The closing parenthesis has no special meaning even after a skipped opener, so readAll returns
  // it as a third value, the symbol ")".
  REQUIRE(U::readAll(u"U_MULTILINE( 1 2 )", &all) == Ok);
  CHECK(shown(U_val(&all)) == "[1 2 )]");
  double d = 0;
  // A text that read takes as 3 is still not a number to readNumber.
  CHECK(U::readNumber(&d, u"U_MULTILINE( 3 )") == 1);
}

// A quote takes exactly the next value and can be stacked, so "''foo" nests two U_quote arrays.
// With no value to take, at the end of the text or before a closer, it is an error, and an error
// inside the quoted value fails the whole form.
TEST_CASE("reader: quote forms", "[reader]") {
  // clang-format off
  checkCases({
      {u"'foo", "[U_quote foo]"},
      {u"''foo", "[U_quote [U_quote foo]]"},
      {u"''[foo bar]", "[U_quote [U_quote [foo bar]]]"},
      {u"[''[foo bar]]", "[[U_quote [U_quote [foo bar]]]]"},
      {u"'", "undefined"},
      {u"[']", "undefined"},
      {u"'{[marginSize 1 2]}", "undefined"},
  });
  // clang-format on
  U_val out(5);
  // The status is checked separately because an undefined result alone does not tell a failed read
  // from a text whose value is undefined.
  CHECK(U::readStatus(u"'{[marginSize 1 2]}", &out) == 1);
  CHECK(out.isInt());
}

// Accessors group to the left: "x.y.z" first builds [U_valueAt x [U_vaQuote y]] and then wraps it
// for z. A plain name after the point is quoted with U_vaQuote; brackets hold exactly one element,
// which goes in unquoted, so "a.[foo y]" and "a.[]" fail. A quote or backquote in front binds
// tighter than the point, hence "'x.a" accesses the quoted x. Strings, booleans and byte arrays
// take no accessor: the read ends after them and ".y" is left over.
TEST_CASE("reader: accessors", "[reader]") {
  // clang-format off
  checkCases({
      {u"x.y", "[U_valueAt x [U_vaQuote y]]"},
      {u"x . y", "[U_valueAt x [U_vaQuote y]]"},
      {u"x // note\n . // note\n y", "[U_valueAt x [U_vaQuote y]]"},
      {u"x.[y]", "[U_valueAt x y]"},
      {u"x.[\"abc\"]", "[U_valueAt x \"abc\"]"},
      {u"x.y.z", "[U_valueAt [U_valueAt x [U_vaQuote y]] [U_vaQuote z]]"},
      {u"[x].[10].[2]", "[U_valueAt [U_valueAt [x] 10] 2]"},
      {u"x.[[foo y.z]]", "[U_valueAt x [foo [U_valueAt y [U_vaQuote z]]]]"},
      {u"itemStockLevels.[a.itemId].all.quantityOnHand",
       "[U_valueAt [U_valueAt [U_valueAt itemStockLevels [U_valueAt a [U_vaQuote itemId]]] [U_vaQuote all]] "
       "[U_vaQuote quantityOnHand]]"},
      // A point before digits is a real, not an accessor.
      {u"x.10", "x"},
      {u"x .10", "x"},
      {u"[x .10]", "[x 0.1]"},
      {u"[x].10", "[x]"},
      {u"[x] .10", "[x]"},
      {u"10.10", "10.1"},
      {u"\"foo\".10", "\"foo\""},
      {u"\"foo\".y", "\"foo\""},
      {u"true.y", "true"},
      {u"#[ff].y", "#[FF]"},
      {u"{}.y", "[U_valueAt {} [U_vaQuote y]]"},
      {u"{} . y", "[U_valueAt {} [U_vaQuote y]]"},
      {u"{}.[y]", "[U_valueAt {} y]"},
      {u"{[a 1][b 2]}.y", "[U_valueAt {[a 1] [b 2]} [U_vaQuote y]]"},
      {u"'x.a", "[U_valueAt [U_quote x] [U_vaQuote a]]"},
      {u"'[x].[10]", "[U_valueAt [U_quote [x]] 10]"},
      {u"'[x y.z].[10]", "[U_valueAt [U_quote [x [U_valueAt y [U_vaQuote z]]]] 10]"},
      {u"'[x] .10", "[U_quote [x]]"},
      {u"'10.10", "[U_quote 10.1]"},
      {u"a.[[foo y]]", "[U_valueAt a [foo y]]"},
      {u"a.['foo]", "[U_valueAt a [U_quote foo]]"},
      {u"a.[`foo]", "[U_valueAt a [U_backquote foo]]"},
      // Errors.
      {u"a.'foo", "undefined"},
      {u"[a.'foo]", "undefined"},
      {u"a.[foo y]", "undefined"},
      {u"a.[,y]", "undefined"},
      {u"a.[]", "undefined"},
      {u"a. 1", "undefined"},
      {u"a.1.5", "undefined"},
      {u"a.\"k\"", "undefined"},
      {u"a.{}", "undefined"},
      {u"a.#[\"\"]", "undefined"},
      {u"a.", "undefined"},
      {u"a.]", "undefined"},
  });
  // clang-format on
}

// Inside a backquoted array plain elements are wrapped in U_bqQuote, and an element after a comma
// goes in bare. One ",@" changes the whole level to U_bqArrayEvalAndConcat, whose arguments are
// arrays to be joined, so the other elements are wrapped one by one in U_bqArray: "`[x ,@y ,z]"
// gives [U_bqArray [U_bqQuote x]], y, [U_bqArray z]. A level in braces becomes U_bqMapEval over
// its pairs, but a map after a comma is read as a real map at once, which is why "`[x ,{[a]}]"
// fails. Opening a second backquote inside a backquoted level is an error.
TEST_CASE("reader: backquote forms", "[reader]") {
  // clang-format off
  checkCases({
      {u"`foo", "[U_backquote foo]"},
      {u"`[[,[apple]]]", "[U_bqArrayEval [U_bqArrayEval [apple]]]"},
      {u"`[football [game ,[time]]]",
       "[U_bqArrayEval [U_bqQuote football] [U_bqArrayEval [U_bqQuote game] [time]]]"},
      {u"`[[foo]]", "[U_bqArrayEval [U_bqArrayEval [U_bqQuote foo]]]"},
      {u"`[football [game ,@[time]]]",
       "[U_bqArrayEval [U_bqQuote football] [U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote game]] [time]]]"},
      {u"`[football ,@[time]]", "[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote football]] [time]]"},
      {u"`[,@[foo]]", "[U_bqArrayEvalAndConcat [foo]]"},
      {u"`[x ,@y ,z]", "[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote x]] y [U_bqArray z]]"},
      {u"`[{[x 1]}]", "[U_bqArrayEval [U_bqMapEval [U_bqArrayEval [U_bqQuote x] [U_bqQuote 1]]]]"},
      {u"`[{[x 1]} ,@[quote [1 2]]]",
       "[U_bqArrayEvalAndConcat [U_bqArray [U_bqMapEval [U_bqArrayEval [U_bqQuote x] [U_bqQuote 1]]]] "
       "[quote [1 2]]]"},
      {u"`[{,[getPair]}]", "[U_bqArrayEval [U_bqMapEval [getPair]]]"},
      {u"`[{,@[getPairs]}]", "[U_bqArrayEval [U_bqMapEvalAndConcat [getPairs]]]"},
      {u"`{[,[progn 'fontColor],[+ -1 1]] [y 2]}",
       "[U_bqMapEval [U_bqArrayEval [progn [U_quote fontColor]] [+ -1 1]] "
       "[U_bqArrayEval [U_bqQuote y] [U_bqQuote 2]]]"},
      {u"`{[,[progn 'fontColor] ,[+ -1 1]] [y 2]}",
       "[U_bqMapEval [U_bqArrayEval [progn [U_quote fontColor]] [+ -1 1]] "
       "[U_bqArrayEval [U_bqQuote y] [U_bqQuote 2]]]"},
      {u"`{[fontColor ,[+ -1 1]] [y 2]}",
       "[U_bqMapEval [U_bqArrayEval [U_bqQuote fontColor] [+ -1 1]] [U_bqArrayEval [U_bqQuote y] [U_bqQuote 2]]]"},
      {u"`{[fontColor ,@[quote [0]]] [y 2]}",
       "[U_bqMapEval [U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote fontColor]] [quote [0]]] "
       "[U_bqArrayEval [U_bqQuote y] [U_bqQuote 2]]]"},
      {u"`{[plum ,{[apple 3]}]}", "[U_bqMapEval [U_bqArrayEval [U_bqQuote plum] {[apple 3]}]]"},
      {u"`{[plum {[apple 3]}]}",
       "[U_bqMapEval [U_bqArrayEval [U_bqQuote plum] [U_bqMapEval [U_bqArrayEval [U_bqQuote apple] "
       "[U_bqQuote 3]]]]]"},
      {u"`{[plum ,[foo {[apple 3]}]]}", "[U_bqMapEval [U_bqArrayEval [U_bqQuote plum] [foo {[apple 3]}]]]"},
      {u"`{[plum ,@[foo {[apple 3]}]]}",
       "[U_bqMapEval [U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote plum]] [foo {[apple 3]}]]]"},
      {u"'`foo", "[U_quote [U_backquote foo]]"},
      {u"'`[,foo]", "[U_quote [U_bqArrayEval foo]]"},
      {u"'`[1 ,@[foo]]", "[U_quote [U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote 1]] [foo]]]"},
      {u"`'`x", "[U_backquote [U_quote [U_backquote x]]]"},
      {u"``x", "[U_backquote [U_backquote x]]"},
      {u"`[x].a", "[U_valueAt [U_bqArrayEval [U_bqQuote x]] [U_vaQuote a]]"},
      {u"`[x] .a", "[U_valueAt [U_bqArrayEval [U_bqQuote x]] [U_vaQuote a]]"},
      {u"`x.a", "[U_valueAt [U_backquote x] [U_vaQuote a]]"},
      {u"`[x ,y.a ,z]", "[U_bqArrayEval [U_bqQuote x] [U_valueAt y [U_vaQuote a]] z]"},
      {u"`[x ,@y.a ,z]",
       "[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote x]] [U_valueAt y [U_vaQuote a]] [U_bqArray z]]"},
      {u"`[x ,y.a ,@z]",
       "[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote x]] [U_bqArray [U_valueAt y [U_vaQuote a]]] z]"},
      {u"`[x y.a ,z]",
       "[U_bqArrayEval [U_bqQuote x] [U_bqArrayEval [U_bqQuote U_valueAt] [U_bqQuote y] "
       "[U_bqArrayEval [U_bqQuote U_vaQuote] [U_bqQuote a]]] z]"},
      {u"`[x y . [,a] ,z]",
       "[U_bqArrayEval [U_bqQuote x] [U_bqArrayEval [U_bqQuote U_valueAt] [U_bqQuote y] a] z]"},
      {u"`[x [valueAt y ,z]]", "[U_bqArrayEval [U_bqQuote x] [U_bqArrayEval [U_bqQuote valueAt] [U_bqQuote y] z]]"},
      // The last comma of a level has nothing to mark and is quoted.
      {u"`[x ,]", "[U_bqArrayEval [U_bqQuote x] [U_bqQuote #<\",\">]]"},
      // Text and byte arrays are single values, not levels.
      {u"`[#[\"ab\"] #[ff]]", "[U_bqArrayEval [U_bqQuote #[\"ab\"]] [U_bqQuote #[FF]]]"},
      // Errors.
      {u"`[,[foo `[bar]]]", "undefined"},
      {u"`[a `b]", "undefined"},
      {u"a.`foo", "undefined"},
      {u"a.`[foo]", "undefined"},
      {u"`[y.,z]", "undefined"},
      {u"`", "undefined"},
      {u"`]", "undefined"},
      {u"`[x}", "undefined"},
      {u"`{x]", "undefined"},
      {u"`[{[a 1]]]", "undefined"},
      {u"`[x ,{[a]}]", "undefined"},
      {u"`[x ,{[[1] 2]}]", "undefined"},
  });
  // clang-format on
}

// An array that starts with U_bqMapUnexpanded becomes a map of the pairs after it, at whatever
// depth it stands: [foo 7 [U_bqMapUnexpanded [apple 3]]] turns into [foo 7 {[apple 3]}]. The pairs
// keep to the rules of a map read from text, and one bad pair makes the whole result undefined,
// also when the map is nested in another array.
TEST_CASE("reader: buildMaps turns marker arrays into maps", "[reader]") {
  // clang-format off
  const ReadCase cases[] = {
      {u"[]", "[]"},
      {u"[U_bqMapUnexpanded]", "{}"},
      {u"[U_bqMapUnexpanded [apple 3]]", "{[apple 3]}"},
      {u"[U_bqMapUnexpanded [apple [U_bqMapUnexpanded [plum 3]]]]", "{[apple {[plum 3]}]}"},
      {u"[U_bqMapUnexpanded [apple x.y.z]]", "{[apple [U_valueAt [U_valueAt x [U_vaQuote y]] [U_vaQuote z]]]}"},
      {u"[U_bqMapUnexpanded [apple 3] [plum 4]]", "{[apple 3] [plum 4]}"},
      {u"[foo 7 [U_bqMapUnexpanded [apple 3]]]", "[foo 7 {[apple 3]}]"},
      {u"[U_bqMapUnexpanded].key", "[U_valueAt {} [U_vaQuote key]]"},
      {u"[foo 7 [U_bqMapUnexpanded [apple 3]].key]", "[foo 7 [U_valueAt {[apple 3]} [U_vaQuote key]]]"},
      {u"[U_bqMapUnexpanded [\"k\" 3]]", "{[\"k\" 3]}"},
      {u"[1 2 3]", "[1 2 3]"},
      {u"#[\"ab\"]", "#[\"ab\"]"},
      {u"apple", "apple"},
      // Malformed pairs.
      {u"[U_bqMapUnexpanded [apple]]", "undefined"},
      {u"[U_bqMapUnexpanded [apple 3 4]]", "undefined"},
      {u"[U_bqMapUnexpanded [1.5 3]]", "undefined"},
      {u"[U_bqMapUnexpanded apple]", "undefined"},
      {u"[U_bqMapUnexpanded #[\"a\"]]", "undefined"},
      {u"[U_bqMapUnexpanded #[0102]]", "undefined"},
      {u"[x [U_bqMapUnexpanded [[1] 2]]]", "undefined"},
  };
  // clang-format on
  for (const ReadCase& c : cases) {
    INFO("text: " << u8(c.text));
    U_val in = U::read(c.text);
    // The input has to read without trouble first, so that an undefined result further down can
    // come only from buildMaps.
    REQUIRE(in.isDefined());
    // The reader's own text stays empty because buildMaps works on the value passed in.
    U_reader reader(u"");
    // Set to 5 beforehand to show that buildMaps overwrites it with undefined on failure, where
    // readStatus leaves its target unchanged.
    U_val out(5);
    reader.buildMaps(in, &out);
    CHECK(shown(out) == c.expected);
    CHECK(reader.hasError() == out.isUndefined());
  }
  // Without a backquote these texts stay arrays.
  CHECK(readShown(u"[U_bqMapUnexpanded [apple 3]]") == "[U_bqMapUnexpanded [apple 3]]");
}

TEST_CASE("reader: read errors give undefined and status 1", "[reader]") {
  // A mix of causes: forms left open or closed by the wrong bracket, quotes and accessors without
  // a value, bad tokens such as "1SHOT" and "a-b", unknown escapes and a raw newline within a
  // string.
  const char16_t* errors[] = {
      u"[1 2", u"[1 2}",        u"{[a 1]]", u"'",       u"#",          u"#[ff \"a\"]", u"#<\"a\" b>",
      u"a. 1", u"1SHOT",        u"a-b",     u"\"open",  u"\"bad\\q\"", u"1\r",         u";",
      u"\\",   u"[a \"x\ny\"]", u"{[a",     u"#<\"a\"", u"[#<\"a\"]",
  };
  for (const char16_t* text : errors) {
    INFO("text: " << u8(text));
    CHECK(U::read(text).isUndefined());
    U_val out(9);
    CHECK(U::readStatus(text, &out) == 1);
    CHECK((out.isInt() && out.u_.i == 9));
    U_array all;
    // One element put in first shows that a failed readAll adds nothing and also does not clear
    // what was there.
    all.setAtIndex(0, U_val(1));
    CHECK(U::readAll(text, &all) == 1);
    CHECK(all.length() == 1);
  }
  // A text without a value is a read error for one value, but holds all of
  // its (no) values.
  for (const char16_t* text : {u"", u"   // only a comment"}) {
    INFO("text: " << u8(text));
    CHECK(U::read(text).isUndefined());
    U_val out(9);
    CHECK(U::readStatus(text, &out) == 1);
    U_array all;
    CHECK(U::readAll(text, &all) == Ok);
    CHECK(all.length() == 0);
  }
}

// A number past the range of reals reads as an error, not as inf; one just
// inside it, or one too small to tell from 0, still reads.
TEST_CASE("reader: a number past the range of reals is a read error", "[reader]") {
  // 400 nines are close to 1e400, while the largest double is about 1.8e308. This covers the limit
  // for plain digits, with no point or exponent.
  const std::u16string manyDigits(400, u'9');
  const std::u16string refused[] = {u"1.0e400", u"-1.0e400",       u"[1 2.5e309 3]",        u"{[a 1.0E999]}",
                                    manyDigits, u"-" + manyDigits, u"[" + manyDigits + u"]"};
  for (const std::u16string& text : refused) {
    INFO("text: " << u8(text.c_str()));
    U_val out(9);
    CHECK(U::readStatus(text.c_str(), &out) == 1);
    CHECK((out.isInt() && out.u_.i == 9));
    double d = 7;
    CHECK(U::readNumber(&d, text.c_str()) != Ok);
  }
  struct Fits {
    const char16_t* text;
    double value;
  };
  const Fits fits[] = {{u"1.0e308", 1.0e308}, {u"-1.7e308", -1.7e308}, {u"1.0e-400", 0.0}};
  for (const Fits& f : fits) {
    INFO("text: " << u8(f.text));
    U_val v = U::read(f.text);
    REQUIRE(v.isDouble());
    CHECK(v.u_.d == f.value);
  }
  // 300 nines are just under 1e300, far too large for an int but within the range of a double, so
  // digits alone give a real here. The check uses a lower bound and does not depend on the exact
  // rounding.
  U_val big = U::read((std::u16string(300, u'9')).c_str());
  REQUIRE(big.isDouble());
  CHECK(big.u_.d > 9.9e299);
}

TEST_CASE("reader: a reader reads nothing after its first error", "[reader]") {
  // The "}" fails the array. The 3 and 4 after it are well formed, so a reader that went on would
  // return 3 from the next call.
  U_reader reader(u"[1 2} 3 4");
  U_val v;
  reader.readValue(&v);
  CHECK(v.isUndefined());
  CHECK(reader.hasError());
  reader.readValue(&v);
  CHECK(v.isUndefined());
  U_array all;
  // The error also blocks readAll on the same reader, not just readValue.
  CHECK(reader.readAll(&all) == 1);
  // Setting a new text clears the error and starts again from its beginning.
  reader.setText(u"3 4");
  CHECK_FALSE(reader.hasError());
  reader.readValue(&v);
  CHECK(v.u_.i == 3);
  // Calls to readValue continue where the last one stopped, so the second value comes without
  // setting the text again.
  reader.readValue(&v);
  CHECK(v.u_.i == 4);
}

// A closer with nothing open is treated differently by the entry points. Reading one value gives
// undefined without an error, while readAll, which has to get through the whole text, refuses it.
TEST_CASE("reader: stray closers", "[reader]") {
  const char16_t* closers[] = {u"]", u"}", u" ] 1", u"} [1]"};
  for (const char16_t* text : closers) {
    INFO("text: " << u8(text));
    CHECK(U::read(text).isUndefined());
    U_val out(9);
    CHECK(U::readStatus(text, &out) == Ok);
    // Unlike after a read error, the target is overwritten here: the 9 is gone.
    CHECK(out.isUndefined());
    U_array all;
    CHECK(U::readAll(text, &all) == 1);
    CHECK(all.length() == 0);
    U_reader reader(text);
    U_val v(1);
    reader.readValue(&v);
    CHECK(v.isUndefined());
    CHECK_FALSE(reader.hasError());
  }
  U_array all;
  // The values read before the stray closer are dropped too, so the caller gets either the whole
  // text or nothing.
  CHECK(U::readAll(u"1 2 ]", &all) == 1);
  CHECK(all.length() == 0);
}

TEST_CASE("reader: readAll appends every value", "[reader]") {
  struct Case {
    const char16_t* text;
    int status;
    const char* appended;
  };
  // clang-format off
  const Case cases[] = {
      {u"1 2", Ok, "[0 1 2]"},
      {u"1SHOT", 1, "[0]"},
      {u"1 > SHOT", Ok, "[0 1 > SHOT]"},
      {u"", Ok, "[0]"},
      {u"  // nothing\n", Ok, "[0]"},
      {u"a.b [c] {[d 1]}", Ok, "[0 [U_valueAt a [U_vaQuote b]] [c] {[d 1]}]"},
      {u"1 2 [3", 1, "[0]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("text: " << u8(c.text));
    // The array begins with a 0 to show that values are added behind existing elements, and that
    // on status 1 the array is left at [0], even for "1 2 [3" where two values were complete.
    U_val all(false, new U_array{U_val(0)});
    CHECK(U::readAll(c.text, all.u_.array) == c.status);
    CHECK(shown(all) == c.appended);
  }
}

TEST_CASE("reader: readNumber, readMap and the format entries", "[reader]") {
  struct NumberCase {
    const char16_t* text;
    int status;
    double value;
  };
  const NumberCase numbers[] = {
      {u"12", Ok, 12.0}, {u"1.5", Ok, 1.5}, {u"-3", Ok, -3.0}, {u"1.5x", 1, -1.0},
      {u"abc", 1, -1.0}, {u"[1]", 1, -1.0}, {u"", 1, -1.0},
  };
  for (const NumberCase& c : numbers) {
    INFO("text: " << u8(c.text));
    // -1 is the expected value of the failing cases: readNumber leaves the target as it was when
    // the text is not wholly a number, as with "1.5x".
    double d = -1.0;
    CHECK(U::readNumber(&d, c.text) == c.status);
    CHECK(d == c.value);
  }

  U_map* m = U::readMap(u"{[a 1]}");
  REQUIRE(m != nullptr);
  // The map comes back with one reference, which the caller has to give up; the release below does
  // that.
  CHECK(m->refCount_ == 1);
  CHECK(shown(U_val(m)) == "{[a 1]}");
  U_map::release(m);
  CHECK(U::readMap(u"[1]") == nullptr);
  // This text starts with a map but its value is the accessor array [U_valueAt {} [U_vaQuote y]],
  // so there is no map to return.
  CHECK(U::readMap(u"{}.y") == nullptr);
  CHECK(U::readMap(u"{[a") == nullptr);

  // "~s" puts its argument in as a string literal, so "x y" comes back as one string and not as
  // two symbols. "~p" below puts numbers in as numbers.
  U_map* f = U::readMapFormat(u"{[a ~s]}", U_val(u"x y"));
  REQUIRE(f != nullptr);
  // Passing false wraps the returned map without a release call after it, in contrast to U_val(m)
  // above, where m is released separately.
  CHECK(shown(U_val(false, f)) == "{[a \"x y\"]}");
  U_array args{U_val(1), U_val(2)};
  U_map* g = U::readMapFormatArray(u"{[a ~p] [b ~p]}", args);
  REQUIRE(g != nullptr);
  CHECK(shown(U_val(false, g)) == "{[a 1] [b 2]}");
  U_val out;
  U::readFormat(&out, u"[~p ~p ~s]", U_val(1), U_val(2.5), U_val(u"t"));
  CHECK(shown(out) == "[1 2.5 \"t\"]");
  // A format text that fails to read sets the target to undefined, replacing the array from the
  // call before.
  U::readFormat(&out, u"[~p", U_val(1));
  CHECK(out.isUndefined());
}

TEST_CASE("reader: UTF-8 entries", "[reader]") {
  U_val v = U::read("[\xC3\xA9t\xC3\xA9 \"\xE2\x82\xAC\"]");
  REQUIRE(v.isArray());
  CHECK(u8(v.u_.array->elementAsValue(0).u_.sym->name_) == "\xC3\xA9t\xC3\xA9");
  // A leading UTF-8 byte order mark is skipped, and a carriage return with a line feed separates
  // elements. A lone carriage return after a value is among the read errors tested above.
  CHECK(U::read("\xEF\xBB\xBF[1\r\n2]").isArray());
  U_val out(3);
  CHECK(U_string::readUtf8Text(reinterpret_cast<const uint8_t*>(""), 0, &out) == 1);
  CHECK(U_string::readUtf8Text(reinterpret_cast<const uint8_t*>("["), 1, &out) == 1);
  CHECK(out.u_.i == 3);
  // The size of 5 covers exactly "[1 2]", so the tail lies outside the text being read.
  CHECK(U_string::readUtf8Text(reinterpret_cast<const uint8_t*>("[1 2] tail"), 5, &out) == Ok);
  CHECK(shown(out) == "[1 2]");
}

TEST_CASE("reader: values written in readable form read back equal", "[reader]") {
  const char16_t* texts[] = {
      u"[1 2.5 -3 \"a\\\"b\\\\c\\nd\\te\" sym #<\"odd sym\"> true false undefined]",
      u"{[a [1 2 {[b \"x\"]}]] [\"k\" #[0102FF]] [3 #[\"text\"]]}",
      u"[( ) < > <= != !!!]",
      u"[1.0e300 1.5e-7 0.1 -0.0 123456789012345.0]",
      u"'[x y.z].[10]",
      u"`[x ,@y ,z]",
      u"`{[fontColor ,[+ -1 1]] [y 2]}",
      u"itemStockLevels.[a.itemId].all.quantityOnHand",
  };
  for (const char16_t* text : texts) {
    INFO("text: " << u8(text));
    U_val v = U::read(text);
    REQUIRE(v.isDefined());
    // Both spellings of the quote forms must read back to the same value. The comparison uses the
    // written-out form on both sides, so a difference in abbreviation cannot hide or cause a
    // mismatch.
    for (bool abbreviate : {false, true}) {
      std::string first = abbreviate ? shownShort(v) : shown(v);
      U_val again = U::read(widen(first).c_str());
      INFO("printed: " << first);
      CHECK(shown(again) == shown(v));
    }
    uint8_t* bytes = nullptr;
    size_t size = 0;
    REQUIRE(U_string::newStandardEncodedTextFromVal(&bytes, &size, v) == Ok);
    U_val back;
    CHECK(U_string::readUtf8Text(bytes, size, &back) == Ok);
    CHECK(shown(back) == shown(v));
    // The encoded text is a buffer handed to the caller, so it is released in each pass before the
    // pointer goes out of scope.
    U_string::releaseChars(&bytes);
  }
}

TEST_CASE("reader: nesting deeper than the limit is a read error", "[reader]") {
  // Builds depth openers, the inner text and depth closers. An empty closer suits prefixes such as
  // the quote, which nest without a closing mark.
  auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return widen(s);
  };
  // Taken from the reader so that the cases at and just past the limit move along if it changes.
  const int limit = U_reader::kMaxNesting;
  CHECK(U::read(nested(limit, "[", "1", "]").c_str()).isArray());
  CHECK(U::read(nested(limit + 1, "[", "1", "]").c_str()).isUndefined());
  // Depths far past the limit must end as an ordinary read error, whichever form does the nesting:
  // arrays, maps, quotes, backquotes or accessor brackets.
  CHECK(U::read(nested(100000, "[", "", "]").c_str()).isUndefined());
  CHECK(U::read(nested(100000, "{[a ", "1", "]}").c_str()).isUndefined());
  CHECK(U::read(nested(100000, "'", "x", "").c_str()).isUndefined());
  CHECK(U::read(nested(100000, "`", "x", "").c_str()).isUndefined());
  CHECK(U::read(nested(100000, "x.[", "y", "]").c_str()).isUndefined());
  CHECK(U::read(nested(100000, "`[", "", "]").c_str()).isUndefined());
  // Long accessor chains and wide texts are flat in the reader but not in
  // the value they build.
  std::string chain = "x";
  for (int i = 0; i < 100000; ++i) chain += ".y";
  // Another ".y" wraps the value built so far in one more U_valueAt array, so 100000 of them nest
  // that deep although the text has no brackets. The 50 accessors below stay within the limit.
  CHECK(U::read(widen(chain).c_str()).isUndefined());
  std::string shortChain = "x";
  for (int i = 0; i < 50; ++i) shortChain += ".y";
  CHECK(U::read(widen(shortChain).c_str()).isArray());
  std::string wide = "[";
  for (int i = 0; i < 100000; ++i) wide += "1 ";
  wide += "]";
  U_val flat = U::read(widen(wide).c_str());
  REQUIRE(flat.isArray());
  // Width does not count towards nesting: 100000 elements sit at a single level.
  CHECK(flat.u_.array->length() == 100000);
  // A backquoted level counts its expansion.
  CHECK(U::read(nested(limit / 2 - 2, "[", "x", "]").insert(0, u"`").c_str()).isArray());
  // The brackets alone would be well within the limit, but a level counted together with its
  // expansion costs two: limit / 2 + 1 levels come to more than the limit.
  CHECK(U::read(nested(limit / 2 + 1, "[", "x", "]").insert(0, u"`").c_str()).isUndefined());
}

TEST_CASE("reader: native objects are re-attached only when alive", "[reader]") {
  const char16_t* text = u"{[u_objectType thing] [u_objectPointer #<0x7000>] [u_objectApi #<0x7100>] [other 1]}";
  // These addresses serve as keys for the register of live objects; no object is created at them.
  const void* object = reinterpret_cast<void*>(0x7000);
  const void* api = reinterpret_cast<void*>(0x7100);

  // Nothing is registered under these addresses yet, so both pointers are replaced by null. The
  // map itself still reads, and its other entries are kept.
  U_val stale = U::readTrusted(text);
  REQUIRE(stale.isMap());
  CHECK(shown(stale) == "{[u_objectType thing] [u_objectPointer #<0x0>] [u_objectApi #<0x0>] [other 1]}");

  U::registerLiveObject(object, api);
  CHECK(U::isLiveObject(object, api));
  // Object and api count as a pair: the right object with another api is not alive.
  CHECK_FALSE(U::isLiveObject(object, reinterpret_cast<void*>(0x7200)));
  U_val live = U::readTrusted(text);
  REQUIRE(live.isMap());
  // The map has one reference, held by the value just read; re-attaching leaves no extra one
  // behind.
  CHECK(live.u_.map->refCount_ == 1);
  CHECK(shown(live) == "{[u_objectType thing] [u_objectPointer #<0x7000>] [u_objectApi #<0x7100>] [other 1]}");
  // buildMaps applies the same check as a direct read, so a map made from a marker array keeps its
  // pointers while the pair is registered.
  U_reader reader(u"", U_reader::Trusted);
  U_val built;
  reader.buildMaps(U::readTrusted(u"[U_bqMapUnexpanded [u_objectType t] [u_objectPointer #<0x7000>] "
                                  u"[u_objectApi #<0x7100>]]"),
                   &built);
  CHECK(shown(built) == "{[u_objectType t] [u_objectPointer #<0x7000>] [u_objectApi #<0x7100>]}");
  // Taken back so that the pair does not remain registered for tests that run later.
  U::unregisterLiveObject(object, api);
  CHECK_FALSE(U::isLiveObject(object, api));

  // Without a type the pointers are ordinary values.
  CHECK(shown(U::readTrusted(u"{[u_objectPointer #<0x7000>] [u_objectApi #<0x7100>]}")) ==
        "{[u_objectPointer #<0x7000>] [u_objectApi #<0x7100>]}");
}

TEST_CASE("reader: the punctuation symbols", "[reader]") {
  struct Case {
    // Holds the function and not its result, so the symbol is fetched when the case runs and not
    // while the table is being built.
    U_symbol* (*get)();
    const char* name;
  };
  const Case cases[] = {
      {U::atSymbol, "@"},  {U::backquoteSymbol, "`"}, {U::commaSymbol, ","},       {U::quoteSymbol, "'"},
      {U::dotSymbol, "."}, {U::lessThanSymbol, "<"},  {U::greaterThanSymbol, ">"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    REQUIRE(c.get() != nullptr);
    CHECK(u8(c.get()->name_) == c.name);
    // The accessor and interning the same name must give one and the same pointer, since the code
    // compares symbols by address.
    CHECK(c.get() == U::internSymbol(widen(c.name).c_str()));
  }
  // Outside a backquote, the comma and the at sign are plain symbols and mark nothing.
  CHECK(U::read(u"[, @]").u_.array->elementAsValue(0).u_.sym == U::commaSymbol());
  CHECK(shown(sym(u"x")) == "x");
}

// The keys u_objectPointer and u_objectApi are refused by their names. Plain ints as values do not
// help, nor does the absence of u_objectType, and a map nested in an array is checked as well.
TEST_CASE("text from outside cannot name a native object's keys", "[u_reader]") {
  const char16_t* texts[] = {
      u"{[u_objectType table] [u_objectPointer 5] [u_objectApi 6]}",
      u"{[a 1] [u_objectPointer 0]}",
      u"[1 {[u_objectApi 2]}]",
  };
  for (const char16_t* t : texts) {
    INFO(u8(t));
    CHECK(U::read(t).isUndefined());
  }
  // This key merely begins like the reserved ones. The check does not settle whether it is
  // reserved; it demands that the reader and isReservedObjectKey agree.
  CHECK(U::read(u"{[u_objectish 1]}").isDefined() == !U::isReservedObjectKey(U_val(U::internSymbol(u"u_objectish"))));
  CHECK(U::read(u"{[object 1]}").isMap());
}

// The innermost open form decides: "{[a [1" waits for "]" first, although a brace is open as well.
// A wrong closer, an unclosed string and an empty text give null, because no bracket at the end
// would complete them.
TEST_CASE("reader: a text that ends inside an open form names the closer it waits for", "[reader]") {
  struct Case {
    const char16_t* text;
    const char16_t* missing;  // null: it reads, or fails for another reason
  };
  const Case cases[] = {
      {u"[+ 1 2", u"a closing ]"},
      {u"[a [b", u"a closing ]"},
      {u"{[a 1]", u"a closing }"},
      {u"{[a [1", u"a closing ]"},
      {u"{[a", u"a closing ]"},
      {u"'[1", u"a closing ]"},
      {u"[+ 1 2]", nullptr},
      {u"[1 }", nullptr},
      {u"{1}", nullptr},
      {u"\"abc", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    const char16_t* missing = U::missingAtEnd(c.text);
    // Null is handled apart from the text comparison, so a case that expects no name does not pass
    // a null pointer to u8.
    if (!c.missing) CHECK(missing == nullptr);
    else CHECK((missing ? u8(missing) : std::string("null")) == u8(c.missing));
  }
}
