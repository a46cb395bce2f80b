// The built-in self-tests of the text form reader. Each answers 0 when every
// check held, else the number of checks that failed; every differing read is
// logged with its text, what it read as and what was expected.
#include <string>

#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

namespace {

// What a text should read as, in the readable print with the quote,
// backquote and accessor forms spelled out as the arrays the reader builds.
struct ReadCase {
  // Also serves as the label of the log entry when the check fails, so a failure can be traced to
  // its row without an index.
  const char16_t* text;
  // Compared character for character with the print, so spacing and number form must be the
  // writer's: "[><<<>]" is expected as "[> < < < >]" and "10.10" as "10.1". "undefined" covers
  // failed reads and also "]", which gives undefined without an error.
  const char16_t* expected;
};

// Full spells a quote form as [U_quote foo]; Short prints the same value as 'foo.
enum class Print { Full, Short };

// The result is a string of its own, because the writer and its buffer end with this call.
std::u16string printed(const U_val& v, Print form = Print::Full) {
  // Just the second argument follows form; the other three stay false, so that all tables are
  // printed under the same settings.
  U_writer w(false, form == Print::Short, false, false);
  w.print(v);
  return w.stringBuffer();
}

// Answers 0 or 1 so that callers can add the results up. Since was is a std::u16string, ==
// compares the characters; with two plain pointers it would compare addresses.
int differs(const char16_t* what, const std::u16string& was, const char16_t* expected) {
  if (was == expected) return 0;
  U_LOG(u"U_reader self-test: ~p\nwas      = ~p\nexpected = ~p", U_val(what), U_val(was.c_str()), U_val(expected));
  return 1;
}

// For checks that have no print to compare. The condition is computed before the call, so it must
// guard itself: test the kind first, then read the union member, as in i.isInt() && i.u_.i == 123.
int failed(const char16_t* what, bool ok) {
  if (ok) return 0;
  U_LOG(u"U_reader self-test failed: ~p", U_val(what));
  return 1;
}

// N is deduced from the table, so a new row needs no count changed. A failing row does not end the
// loop; one run reports every row that differs.
template <size_t N>
int readsAs(const ReadCase (&cases)[N], Print form = Print::Full, bool trusted = false) {
  int failures = 0;
  for (const ReadCase& c : cases) {
    // Pointer literals need the trusted read. Both reads skip a leading "U_MULTILINE(", which is
    // why the header table can go through here too.
    U_val v = trusted ? U::readTrusted(c.text) : U::read(c.text);
    failures += differs(c.text, printed(v, form), c.expected);
  }
  return failures;
}

// Every value appended by readAll, printed as one array.
std::u16string readAllPrinted(const char16_t* text, int* status) {
  // The array starts with a 0 so that the print shows two things at once: values are appended
  // behind what is there, and a failure leaves the array alone. "1 2" gives [0 1 2], "1 2 [3"
  // gives [0].
  U_val all(false, new U_array{U_val(0)});
  *status = U::readAll(text, all.u_.array);
  return printed(all);
}

// ---- Tables -------------------------------------------------------------------

// clang-format off
constexpr ReadCase kArrays[] = {
    {u"[]", u"[]"},
    {u"[123]", u"[123]"},
    {u"[1 2 3]", u"[1 2 3]"},
    {u"[1 2 [3 4 5]]", u"[1 2 [3 4 5]]"},
    {u"[1 2 [ 3\tundefined  5 ]]", u"[1 2 [3 undefined 5]]"},
    {u"[1 2.5 \"x\" y true false]", u"[1 2.5 \"x\" y true false]"},
    {u"[[[]]]", u"[[[]]]"},
    {u"]", u"undefined"},
    {u"[", u"undefined"},
    {u"[1 2", u"undefined"},
    {u"[1 2}", u"undefined"},
    {u"[1 [2]", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kMaps[] = {
    {u"{}", u"{}"},
    {u"{[a 1]}", u"{[a 1]}"},
    {u"{[a 1] [b 2]}", u"{[a 1] [b 2]}"},
    {u"{[a [1 1 1]] [b [2 3 4]]}", u"{[a [1 1 1]] [b [2 3 4]]}"},
    {u"{[a 1][a 2]}", u"{[a 2]}"},
    {u"{[\"k\" 1] [7 x]}", u"{[\"k\" 1] [7 x]}"},
    {u"{[a {[b {}]}]}", u"{[a {[b {}]}]}"},
    {u"{[[1 1 1] a] [b [2 3 4]]}", u"undefined"},
    {u"{[1.23 a] [b [2 3 4]]}", u"undefined"},
    {u"{[true a]}", u"undefined"},
    {u"{[undefined a]}", u"undefined"},
    {u"{[a 1 2]}", u"undefined"},
    {u"{[a]}", u"undefined"},
    {u"{[a 1}", u"undefined"},
    {u"{a 1}", u"undefined"},
    {u"{[a 1]", u"undefined"},
    {u"{[a 1]]", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kBinary[] = {
    {u"#[fffe]", u"#[FFFE]"},
    {u"#[fffe 010102 03]", u"#[FFFE01010203]"},
    {u"#[00]", u"#[00]"},
    {u"#[]", u"[]"},
    {u"#[ ]", u"[]"},
    {u"#[ff \"a\"]", u"undefined"},
    {u"#[fff]", u"undefined"},
    {u"#[zz]", u"undefined"},
    {u"#[ff", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kStringArrays[] = {
    {u"#[\"apple\"   \"pie\"]", u"#[\"applepie\"]"},
    {u"#[\"apple\"]", u"#[\"apple\"]"},
    {u"#[\"\"]", u"#[\"\"]"},
    {u"#[\"a\\nb\\t\\\"c\\\\\"]", u"#[\"a\\nb\\t\\\"c\\\\\"]"},
    {u"#[\"a\" ff]", u"undefined"},
    {u"#[\"a\" b]", u"undefined"},
    {u"#[\"a\"", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kSymbols[] = {
    {u"apple", u"apple"},
    {u"#<\"apple\\\"pie\">", u"#<\"apple\\\"pie\">"},
    {u"#< \"apple\" >", u"apple"},
    {u"#<\"10\">", u"#<\"10\">"},
    {u"#<\"a b\">", u"#<\"a b\">"},
    {u"[a #<\"x y\"> b]", u"[a #<\"x y\"> b]"},
    {u"#<\"a\" b>", u"undefined"},
    {u"#<\"a\"", u"undefined"},
    {u"#<a>", u"undefined"},
    {u"#<>", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kPointers[] = {
    {u"#< 0x600>", u"#<0x600>"},
    {u"#< 0x00>", u"#<0x0>"},
    {u"#< 0xf00>", u"#<0xf00>"},
    {u"[1 #<0x10>]", u"[1 #<0x10>]"},
    {u"[#<0x100> #<0x102>]", u"[#<0x100> #<0x102>]"},
    {u"{[#<0x20> a]}", u"{[#<0x20> a]}"},
    {u"#<0x600", u"undefined"},
    {u"#<0x600 x>", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kAngleBrackets[] = {
    {u"<", u"<"},
    {u">", u">"},
    {u"[<]", u"[<]"},
    {u"[><<<>]", u"[> < < < >]"},
    {u"(", u"("},
    {u")", u")"},
    {u"[[[apple ( a b c )]]]", u"[[[apple ( a b c )]]]"},
    {u"[(())]", u"[( ( ) )]"},
    {u"[a < b]", u"[a < b]"},
};
// clang-format on

// clang-format off
constexpr ReadCase kBackquote[] = {
    {u"`foo", u"[U_backquote foo]"},
    {u"`[[,[apple]]]", u"[U_bqArrayEval [U_bqArrayEval [apple]]]"},
    {u"`[football [game ,[time]]]", u"[U_bqArrayEval [U_bqQuote football] [U_bqArrayEval [U_bqQuote game] [time]]]"},
    {u"`[[foo]]", u"[U_bqArrayEval [U_bqArrayEval [U_bqQuote foo]]]"},
    {u"`[]", u"[U_bqArrayEval]"},
    {u"`[x ,]", u"[U_bqArrayEval [U_bqQuote x] [U_bqQuote #<\",\">]]"},
    {u"`[#[\"ab\"] #[ff]]", u"[U_bqArrayEval [U_bqQuote #[\"ab\"]] [U_bqQuote #[FF]]]"},
    {u"'`foo", u"[U_quote [U_backquote foo]]"},
    {u"'`[,foo]", u"[U_quote [U_bqArrayEval foo]]"},
    {u"`'`x", u"[U_backquote [U_quote [U_backquote x]]]"},
    {u"`[,[foo `[bar]]]", u"undefined"},
    {u"`[a `b]", u"undefined"},
    {u"`", u"undefined"},
    {u"`]", u"undefined"},
    {u"`[x}", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kBackquoteConcat[] = {
    {u"`[football [game ,@[time]]]",
     u"[U_bqArrayEval [U_bqQuote football] [U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote game]] [time]]]"},
    {u"`[football ,@[time]]", u"[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote football]] [time]]"},
    {u"`[,@[foo]]", u"[U_bqArrayEvalAndConcat [foo]]"},
    {u"`[x ,@y ,z]", u"[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote x]] y [U_bqArray z]]"},
    {u"`[[a] ,@b]", u"[U_bqArrayEvalAndConcat [U_bqArray [U_bqArrayEval [U_bqQuote a]]] b]"},
    {u"'`[1 ,@[foo]]", u"[U_quote [U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote 1]] [foo]]]"},
    {u"`[{[x 1]} ,@[quote [1 2]]]",
     u"[U_bqArrayEvalAndConcat [U_bqArray [U_bqMapEval [U_bqArrayEval [U_bqQuote x] [U_bqQuote 1]]]] "
     u"[quote [1 2]]]"},
    // A comma and an at sign with nothing after them: the at sign is evaluated.
    {u"`[x ,@]", u"[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote x]] [U_bqArray #<\"@\">]]"},
};
// clang-format on

// clang-format off
constexpr ReadCase kQuote[] = {
    {u"'foo", u"[U_quote foo]"},
    {u"''foo", u"[U_quote [U_quote foo]]"},
    {u"''[foo bar]", u"[U_quote [U_quote [foo bar]]]"},
    {u"[''[foo bar]]", u"[[U_quote [U_quote [foo bar]]]]"},
    {u"'10.10", u"[U_quote 10.1]"},
    {u"'\"s\"", u"[U_quote \"s\"]"},
    {u"'{[a 1]}", u"[U_quote {[a 1]}]"},
    {u"'", u"undefined"},
    {u"[']", u"undefined"},
    {u"'{[marginSize 1 2]}", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kMapInsideComma[] = {
    {u"`[{,[getPair]}]", u"[U_bqArrayEval [U_bqMapEval [getPair]]]"},
    {u"`[{,@[getPairs]}]", u"[U_bqArrayEval [U_bqMapEvalAndConcat [getPairs]]]"},
    {u"`{[plum ,{[apple 3]}]}", u"[U_bqMapEval [U_bqArrayEval [U_bqQuote plum] {[apple 3]}]]"},
    {u"`{[plum ,[foo {[apple 3]}]]}", u"[U_bqMapEval [U_bqArrayEval [U_bqQuote plum] [foo {[apple 3]}]]]"},
    {u"`{[plum ,@[foo {[apple 3]}]]}",
     u"[U_bqMapEval [U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote plum]] [foo {[apple 3]}]]]"},
    {u"`[x ,{[a]}]", u"undefined"},
    {u"`[x ,{[[1] 2]}]", u"undefined"},
};
// clang-format on

// U_reader::buildMaps of the values these texts read as.
// clang-format off
constexpr ReadCase kBuildMaps[] = {
    {u"[]", u"[]"},
    {u"[U_bqMapUnexpanded]", u"{}"},
    {u"[U_bqMapUnexpanded [apple 3]]", u"{[apple 3]}"},
    {u"[U_bqMapUnexpanded [apple [U_bqMapUnexpanded [plum 3]]]]", u"{[apple {[plum 3]}]}"},
    {u"[U_bqMapUnexpanded [apple x.y.z]]", u"{[apple [U_valueAt [U_valueAt x [U_vaQuote y]] [U_vaQuote z]]]}"},
    {u"[U_bqMapUnexpanded [apple 3] [plum 4]]", u"{[apple 3] [plum 4]}"},
    {u"[foo 7 [U_bqMapUnexpanded [apple 3]]]", u"[foo 7 {[apple 3]}]"},
    {u"[U_bqMapUnexpanded].key", u"[U_valueAt {} [U_vaQuote key]]"},
    {u"[foo 7 [U_bqMapUnexpanded [apple 3]].key]", u"[foo 7 [U_valueAt {[apple 3]} [U_vaQuote key]]]"},
    {u"[U_bqMapUnexpanded [apple]]", u"undefined"},
    {u"[U_bqMapUnexpanded [1.5 3]]", u"undefined"},
    {u"[U_bqMapUnexpanded apple]", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kBackquoteMaps[] = {
    {u"`[{[x 1]}]", u"[U_bqArrayEval [U_bqMapEval [U_bqArrayEval [U_bqQuote x] [U_bqQuote 1]]]]"},
    {u"`{}", u"[U_bqMapEval]"},
    {u"`{[,[progn 'fontColor],[+ -1 1]] [y 2]}",
     u"[U_bqMapEval [U_bqArrayEval [progn [U_quote fontColor]] [+ -1 1]] [U_bqArrayEval [U_bqQuote y] [U_bqQuote 2]]]"},
    {u"`{[,[progn 'fontColor] ,[+ -1 1]] [y 2]}",
     u"[U_bqMapEval [U_bqArrayEval [progn [U_quote fontColor]] [+ -1 1]] [U_bqArrayEval [U_bqQuote y] [U_bqQuote 2]]]"},
    {u"`{[fontColor ,[+ -1 1]] [y 2]}",
     u"[U_bqMapEval [U_bqArrayEval [U_bqQuote fontColor] [+ -1 1]] [U_bqArrayEval [U_bqQuote y] [U_bqQuote 2]]]"},
    {u"`{[fontColor ,@[quote [0]]] [y 2]}",
     u"[U_bqMapEval [U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote fontColor]] [quote [0]]] "
     u"[U_bqArrayEval [U_bqQuote y] [U_bqQuote 2]]]"},
    {u"`{[plum {[apple 3]}]}",
     u"[U_bqMapEval [U_bqArrayEval [U_bqQuote plum] [U_bqMapEval [U_bqArrayEval [U_bqQuote apple] "
     u"[U_bqQuote 3]]]]]"},
    {u"`{x]", u"undefined"},
    {u"`[{[a 1]]]", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kValueAt[] = {
    {u"x.y", u"[U_valueAt x [U_vaQuote y]]"},
    {u"x . y", u"[U_valueAt x [U_vaQuote y]]"},
    {u"x // note\n . y", u"[U_valueAt x [U_vaQuote y]]"},
    {u"x.[y]", u"[U_valueAt x y]"},
    {u"x.[\"abc\"]", u"[U_valueAt x \"abc\"]"},
    {u"x.y.z", u"[U_valueAt [U_valueAt x [U_vaQuote y]] [U_vaQuote z]]"},
    {u"[x].[10].[2]", u"[U_valueAt [U_valueAt [x] 10] 2]"},
    {u"[x].[10].a", u"[U_valueAt [U_valueAt [x] 10] [U_vaQuote a]]"},
    {u"x.[[foo y.z]]", u"[U_valueAt x [foo [U_valueAt y [U_vaQuote z]]]]"},
    {u"itemStockLevels.[a.itemId].all.quantityOnHand",
     u"[U_valueAt [U_valueAt [U_valueAt itemStockLevels [U_valueAt a [U_vaQuote itemId]]] [U_vaQuote all]] "
     u"[U_vaQuote quantityOnHand]]"},
    {u"x.10", u"x"},
    {u"x .10", u"x"},
    {u"[x .10]", u"[x 0.1]"},
    {u"[x].10", u"[x]"},
    {u"[x] .10", u"[x]"},
    {u"10.10", u"10.1"},
    {u"\"foo\".10", u"\"foo\""},
    {u"{}.y", u"[U_valueAt {} [U_vaQuote y]]"},
    {u"{} . y", u"[U_valueAt {} [U_vaQuote y]]"},
    {u"{}.[y]", u"[U_valueAt {} y]"},
    {u"{[a 1][b 2]}.y", u"[U_valueAt {[a 1] [b 2]} [U_vaQuote y]]"},
    {u"'x.a", u"[U_valueAt [U_quote x] [U_vaQuote a]]"},
    {u"'[x].[10]", u"[U_valueAt [U_quote [x]] 10]"},
    {u"'[x y.z].[10]", u"[U_valueAt [U_quote [x [U_valueAt y [U_vaQuote z]]]] 10]"},
    {u"'[x] .10", u"[U_quote [x]]"},
    {u"a.[[foo y]]", u"[U_valueAt a [foo y]]"},
    {u"a.['foo]", u"[U_valueAt a [U_quote foo]]"},
    {u"a.[`foo]", u"[U_valueAt a [U_backquote foo]]"},
    {u"a.'foo", u"undefined"},
    {u"[a.'foo]", u"undefined"},
    {u"a.[foo y]", u"undefined"},
    {u"a.[]", u"undefined"},
    {u"a. 1", u"undefined"},
    {u"a.\"k\"", u"undefined"},
    {u"a.", u"undefined"},
};
// clang-format on

// Two-character operators are one symbol whatever follows them.
// clang-format off
constexpr ReadCase kDoubleCharacterSymbols[] = {
    {u"<=", u"[0 <=]"},      {u"<=a", u"[0 <= a]"},   {u">=", u"[0 >=]"},  {u">=1", u"[0 >= 1]"},
    {u"!=", u"[0 !=]"},      {u"!=a", u"[0 != a]"},   {u"!!x", u"[0 !! x]"}, {u"-=", u"[0 -=]"},
    {u"||", u"[0 ||]"},      {u"+=2", u"[0 += 2]"},   {u"< =", u"[0 < =]"},
    {u"[a <= b]", u"[0 [a <= b]]"}, {u"[<= >= != !! -= || +=]", u"[0 [<= >= != !! -= || +=]]"},
};
// clang-format on

// clang-format off
constexpr ReadCase kValueAtInBackquote[] = {
    {u"`[x].a", u"[U_valueAt [U_bqArrayEval [U_bqQuote x]] [U_vaQuote a]]"},
    {u"`[x] .a", u"[U_valueAt [U_bqArrayEval [U_bqQuote x]] [U_vaQuote a]]"},
    {u"`x.a", u"[U_valueAt [U_backquote x] [U_vaQuote a]]"},
    {u"`[x ,y.a ,z]", u"[U_bqArrayEval [U_bqQuote x] [U_valueAt y [U_vaQuote a]] z]"},
    {u"`[x ,@y.a ,z]", u"[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote x]] [U_valueAt y [U_vaQuote a]] [U_bqArray z]]"},
    {u"`[x ,y.a ,@z]", u"[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote x]] [U_bqArray [U_valueAt y [U_vaQuote a]]] z]"},
    {u"`[x y.a ,z]",
     u"[U_bqArrayEval [U_bqQuote x] [U_bqArrayEval [U_bqQuote U_valueAt] [U_bqQuote y] "
     u"[U_bqArrayEval [U_bqQuote U_vaQuote] [U_bqQuote a]]] z]"},
    {u"`[x y . [,a] ,z]", u"[U_bqArrayEval [U_bqQuote x] [U_bqArrayEval [U_bqQuote U_valueAt] [U_bqQuote y] a] z]"},
    {u"`[x [valueAt y ,z]]", u"[U_bqArrayEval [U_bqQuote x] [U_bqArrayEval [U_bqQuote valueAt] [U_bqQuote y] z]]"},
    {u"a.`foo", u"undefined"},
    {u"a.`[foo]", u"undefined"},
    {u"`[y.,z]", u"undefined"},
};
// clang-format on

// clang-format off
constexpr ReadCase kHeader[] = {
    {u"U_MULTILINE( 3 )", u"3"},
    {u"U_MULTILINE( [3] )", u"[3]"},
    {u"U_MULTILINE({[a 1]})", u"{[a 1]}"},
    {u"U_MULTILINE(", u"undefined"},
    {u" U_MULTILINE( 3 )", u"U_MULTILINE"},
    {u"U_MULTILINE", u"U_MULTILINE"},
};
// clang-format on

// ---- Checks beyond the tables -------------------------------------------------------

int scalarKinds() {
  // These checks look at the kind and content of the values themselves, because a print cannot
  // tell everything: a symbol named true and the bool true could look alike.
  U_val i = U::read(u"123"), d = U::read(u"3.14"), text = U::read(u"\"apple\""), s = U::read(u"apple");
  int failures = failed(u"123 is an integer", i.isInt() && i.u_.i == 123);
  failures += failed(u"3.14 is a real", d.isDouble() && d.u_.d == 3.14);
  failures += failed(u"\"apple\" is a text", text.isWcs() && std::u16string(text.u_.wcs) == u"apple");
  // Comparing pointers is enough for symbols: interning the same name again gives the same symbol.
  failures += failed(u"apple is the interned symbol", s.isSymbol() && s.u_.sym == U::internSymbol(u"apple"));
  failures += failed(u"undefined", U::read(u"undefined").isUndefined());
  U_val f = U::read(u"false"), t = U::read(u"true");
  failures += failed(u"false and true", f.isBool() && !f.u_.b && t.isBool() && t.u_.b);
  // The sign belongs to the number: -7 is one integer, not the symbol - followed by 7.
  return failures + failed(u"-7", U::read(u"-7").isInt() && U::read(u"-7").u_.i == -7);
}

// A text read from a text array does not point into the array.
int textOutlivesSource() {
  // The array holds the quotes as part of its text, so reading it gives a text value and not the
  // symbol apple.
  U_val holder(false, U_array::newStringFromWcs(u"\"apple\""));
  U_val read = U::read(holder);
  // The array is refilled with a text of the same length, so a value still pointing into its
  // buffer would now show grape or worse instead of apple.
  holder.u_.array->setEmptyString();
  holder.u_.array->appendWcs(u"\"grape\"");
  int failures = failed(u"text read from an array", read.isWcs() && std::u16string(read.u_.wcs) == u"apple");
  // Reading once more proves that the array did change; otherwise the check before it would show
  // nothing.
  U_val again = U::read(holder);
  failures += failed(u"array read again", again.isWcs() && std::u16string(again.u_.wcs) == u"grape");
  // A number is neither a wide text nor a text array, so U::read falls through to undefined rather
  // than converting it.
  return failures + failed(u"read of a number value", U::read(U_val(5)).isUndefined());
}

int numbersAndStatus() {
  // -1 is none of the numbers read below, so it shows whether d was written. It is set again after
  // the successful read, which leaves 12 there.
  double d = -1;
  int failures = failed(u"readNumber 12", U::readNumber(&d, u"12") == Ok && d == 12.0);
  d = -1;
  // A number that runs into a letter fails as a whole; it is not read as 1.5 with x left over. The
  // next case, abc, reads without an error but as a symbol, so it is refused for its kind.
  failures += failed(u"readNumber 1.5x", U::readNumber(&d, u"1.5x") == 1 && d == -1);
  failures += failed(u"readNumber abc", U::readNumber(&d, u"abc") == 1 && d == -1);
  // The 9 must survive the failed read in the next check. The check after that succeeds and
  // replaces it with undefined, so these checks depend on their order.
  U_val out(9);
  failures += failed(u"readStatus [1", U::readStatus(u"[1", &out) == 1 && out.isInt() && out.u_.i == 9);
  // A closer where a value should begin makes readValue give undefined without setting the error,
  // hence Ok. U_reader::readAll treats the same text as a failure.
  failures += failed(u"readStatus of a stray closer", U::readStatus(u"]", &out) == Ok && out.isUndefined());
  return failures + failed(u"readStatus [1]", U::readStatus(u"[1]", &out) == Ok && out.isArray());
}

// The readable print encoded as UTF-8 reads back as an equal value.
int utf8RoundTrip() {
  // One value with many kinds in it: integers, a real, a text with a non-ASCII letter and escaped
  // quotes, a map with a symbol key and a text key, a text array, a byte array, and a symbol whose
  // name has a hyphen.
  U_val v = U::read(u"[1 2.5 \"caf\u00E9 \\\"q\\\"\" {[a [b c]] [\"k\" #[\"t\\n\"]]} #[0102] #<\"a-b\"> -7]");
  uint8_t* bytes = nullptr;
  size_t size = 0;
  int failures = failed(u"encode", U_string::newStandardEncodedTextFromVal(&bytes, &size, v) == Ok);
  U_val back;
  failures += failed(u"readUtf8Text of the encoding", U_string::readUtf8Text(bytes, size, &back) == Ok);
  // The encoded bytes are given back before the comparison, so back has to stand without them.
  U_string::releaseChars(&bytes);
  failures += failed(u"round trip equal", U_val::equalDeep(v, back));
  // Compared as prints too: differs logs both texts, while the check above logs just its label.
  failures += differs(u"round trip", printed(back), printed(v).c_str());
  U_val untouched(3);
  // The pointer is not null, so the call gets past the argument check. The failure comes from the
  // reader, which finds the end where a value should begin.
  failures += failed(u"0 bytes", U_string::readUtf8Text(reinterpret_cast<const uint8_t*>(""), 0, &untouched) == 1);
  // The count of 1 is what bounds the input here.
  failures += failed(u"a lone [", U_string::readUtf8Text(reinterpret_cast<const uint8_t*>("["), 1, &untouched) == 1);
  // One look at the 3 covers both failed calls above, as neither may write its output.
  return failures + failed(u"output untouched", untouched.isInt() && untouched.u_.i == 3);
}

// One reader reads value after value, stops at its first error, and starts
// over with setText.
int readerLifecycle() {
  // Each readValue goes on where the one before stopped, so the three reads below must stay in
  // this order.
  U_reader reader(u"1 [2] x.y");
  U_val v;
  reader.readValue(&v);
  int failures = differs(u"first value", printed(v), u"1");
  reader.readValue(&v);
  failures += differs(u"second value", printed(v), u"[2]");
  reader.readValue(&v);
  // The accessor belongs to the value before it, so x.y is used up by one read and the text is
  // then at its end.
  failures += differs(u"third value", printed(v), u"[U_valueAt x [U_vaQuote y]]");
  failures += failed(u"no error", !reader.hasError());
  // The } arrives while the array waits for ], which is an error and not an early end. The 3
  // behind it is left for the next check.
  reader.setText(u"[1 2} 3");
  reader.readValue(&v);
  failures += failed(u"error set", v.isUndefined() && reader.hasError());
  // The 3 could be read, but the error flag makes parseToken fail before it asks the lexer for a
  // token.
  reader.readValue(&v);
  failures += failed(u"nothing read after an error", v.isUndefined());
  // setText also resets the nesting and backquote depths and the accessor setting, so the reader
  // behaves like a new one; its trust stays as it was constructed.
  reader.setText(u"3");
  reader.readValue(&v);
  return failures + failed(u"setText clears the error", !reader.hasError() && v.isInt() && v.u_.i == 3);
}

}  // namespace

// Each helper makes its own readers and values, so the order in which the operands of + are
// evaluated, which C++ leaves open, does not matter.
int U_reader::testBasics() {
  return scalarKinds() + textOutlivesSource() + numbersAndStatus() + utf8RoundTrip() + readerLifecycle();
}

// Strings are interned: the same literal read twice, or in a key, is one
// stable copy, independent of the text it was read from.
int U_reader::testInternAllStrings() {
  // Held in a string, not used as a literal, so that it can be overwritten after the read.
  std::u16string source = u"[\"interned apple\" {[\"interned key\" \"interned apple\"]}]";
  U_val v = U::read(source.c_str());
  // Writes as many x characters as the text had. A value that still pointed into the source would
  // now show them.
  source.assign(source.size(), u'x');
  const char16_t* stable = U::internString(u"interned apple");
  int failures = failed(u"array of two", v.isArray() && v.u_.array->length() == 2);
  // The lines below index elements 0 and 1, so they may run only when both exist.
  if (failures) return failures;
  U_val first = v.u_.array->valAtIndex(0);
  // The pointers are compared, not the characters: equal content in a second copy would fail this
  // check.
  failures += failed(u"text is the interned copy", first.isWcs() && first.u_.wcs == stable);
  U_val m = v.u_.array->valAtIndex(1);
  failures += failed(u"map", m.isMap());
  // Stops after any failure so far, because the iterator below needs a real map.
  if (failures) return failures;
  // The map has a single pair, so the first position is the right one whatever order a map is
  // walked in.
  U_mapIterator it = m.u_.map->begin();
  failures += failed(u"key interned", it.getKey().isWcs() && it.getKey().u_.wcs == U::internString(u"interned key"));
  failures += failed(u"value interned", it.getValue().isWcs() && it.getValue().u_.wcs == stable);
  U_val again = U::read(u"\"interned apple\"");
  return failures + failed(u"same pointer when read again", again.isWcs() && again.u_.wcs == stable);
}

// The prints cannot show how an array stores its elements: [1 2 3] looks the same in every
// storage. So the table checks the content and the second loop checks the kind.
int U_reader::testArray() {
  int failures = readsAs(kArrays);
  // A text and the storage its array should get. Equal element kinds share a compact storage; a
  // mixture such as [1 2.5] falls back to general values and the integer is not turned into a
  // real.
  struct KindCase {
    const char16_t* text;
    U_array::Kind kind;
  };
  // clang-format off
  const KindCase kinds[] = {
      {u"[1 2 3]", U_array::KindInts},
      {u"[1.5 2.5]", U_array::KindReals},
      {u"[1 2.5]", U_array::KindValues},
      {u"[a 1]", U_array::KindValues},
  };
  // clang-format on
  for (const KindCase& k : kinds) {
    U_val v = U::read(k.text);
    // The kind is asked only after isArray has held. The text itself is the label.
    failures += failed(k.text, v.isArray() && v.u_.array->kind() == k.kind);
  }
  return failures;
}

// The table fixes which keys are refused (arrays, reals, bools, undefined), that a repeated key
// keeps its last value ({[a 1][a 2]} gives {[a 2]}), and that a pair has exactly two elements.
int U_reader::testMap() {
  int failures = readsAs(kMaps);
  U_val out(5);
  // parseMapPair reads marginSize and 1, then meets 2 where the ] must stand. The quote around the
  // map passes the failure on, and out keeps its 5.
  failures += failed(u"readStatus of a three-element pair",
                     U::readStatus(u"'{[marginSize 1 2]}", &out) == 1 && out.isInt() && out.u_.i == 5);
  // readMap hands over one reference, which the release below gives back. A failed read gives
  // null, so both the check and the release test m first.
  U_map* m = U::readMap(u"{[a 1]}");
  failures += failed(u"readMap of a map", m && m->length() == 1 && m->valAtKey(U::internSymbol(u"a")).isInt());
  if (m) U_map::release(m);
  failures += failed(u"readMap of an array", U::readMap(u"[1]") == nullptr);
  // An accessor turns the map into the array [U_valueAt {} [U_vaQuote y]], so the first value is
  // no longer a map and null is the answer.
  failures += failed(u"readMap of a map with an accessor", U::readMap(u"{}.y") == nullptr);
  U_val keyed = U::read(u"{[\"k\" 1] [7 x]}");
  // The text key is looked up through its interned copy, the form parseMapPair stores. 7 is found
  // as an integer, showing that keys keep their kind.
  failures += failed(u"text and integer keys", keyed.isMap() && keyed.u_.map->containsKey(U_val(7)) &&
                                                   keyed.u_.map->containsKey(U_val(U::internString(u"k"))));
  return failures;
}

// In the table, "#[]" reads as a plain empty array, since no chunk tells bytes from text. A chunk
// with an odd number of digits fails, as does a text chunk after a hexadecimal one.
int U_reader::testBinaryArray() {
  int failures = readsAs(kBinary);
  U_val bytes = U::read(u"#[fffe 010102 03]");
  // The chunks are joined whatever their lengths: fffe, 010102 and 03 give 2 + 3 + 1 = 6 bytes.
  // The values are ints because the elements are read back through u_.i.
  const int expected[] = {0xFF, 0xFE, 0x01, 0x01, 0x02, 0x03};
  failures += failed(u"six bytes",
                     bytes.isArray() && bytes.u_.array->kind() == U_array::KindBytes && bytes.u_.array->length() == 6);
  // The loop below needs all six elements, so a wrong kind or length ends the test here.
  if (failures) return failures;
  for (uint32_t i = 0; i < 6; ++i) failures += failed(u"byte", bytes.u_.array->valAtIndex(i).u_.i == expected[i]);
  return failures;
}

// Neighbouring text chunks join without a separator. An empty chunk still makes a text array:
// "#[\"\"]" keeps its form, while "#[]" in the byte table becomes a plain empty array.
int U_reader::testStringArray() {
  int failures = readsAs(kStringArrays);
  U_val text = U::read(u"#[\"apple\"   \"pie\"]");
  failures += failed(u"text storage", text.isArray() && text.u_.array->isString());
  // stringBuffer is asked for only once the array is known to hold text.
  if (failures) return failures;
  failures += failed(u"joined chunks", std::u16string(text.u_.array->stringBuffer()) == u"applepie");
  // C++ removes one level of escapes, so the reader sees a backslash and an n between the letters.
  // It turns them into one line end, leaving three characters.
  U_val escaped = U::read(u"#[\"a\\nb\"]");
  return failures +
         failed(u"escapes decoded", escaped.isArray() && std::u16string(escaped.u_.array->stringBuffer()) == u"a\nb");
}

// The marked form is kept in the print only where the name needs it: #<"10"> would otherwise read
// back as a number, while #< "apple" > prints as plain apple. An unquoted name, as in #<a>, fails.
int U_reader::testSymbols() {
  int failures = readsAs(kSymbols);
  U_val odd = U::read(u"#<\"apple\\\"pie\">");
  failures += failed(u"marked symbol", odd.isSymbol() && odd.u_.sym == U::internSymbol(u"apple\"pie"));
  // The mark leaves no trace in the value: the symbol is the very one that plain apple reads as.
  U_val plain = U::read(u"#<\"apple\">");
  failures += failed(u"marked plain name", plain.isSymbol() && plain.u_.sym == U::internSymbol(u"apple"));
  failures += failed(u"true is no symbol", U::read(u"true").isBool());
  return failures + failed(u"undefined is no symbol", U::read(u"undefined").isUndefined());
}

// Pointer literals read only in trusted reads: text from outside must never
// become a live pointer.
int U_reader::testPointers() {
  // The table is run twice, first trusted, where most rows must read, and then untrusted, where
  // each row must give undefined.
  int failures = readsAs(kPointers, Print::Full, true);
  // This also covers pointers deep in arrays and as map keys: the refusal sets the reader's error,
  // so the whole value around the pointer fails.
  for (const ReadCase& c : kPointers) failures += failed(c.text, U::read(c.text).isUndefined());
  U_val p = U::readTrusted(u"#<0x600>");
  // The address is made up and merely compared; nothing may follow it.
  failures += failed(u"pointer value", p.isPointer() && p.u_.ptr == reinterpret_cast<void*>(0x600));
  U_val typed = U::readTrusted(u"[#<0x100> #<0x102>]");
  // An array holding nothing but pointers gets a storage kind of its own, as integers and reals
  // do.
  return failures + failed(u"pointer storage", typed.isArray() && typed.u_.array->kind() == U_array::KindPointers);
}

// Parentheses do not group for this reader. Each one is a symbol, so [(())] is an array of four
// elements and a lone ( is a complete value.
int U_reader::testAngleBrackets() {
  int failures = readsAs(kAngleBrackets);
  // The same symbol must come from the reader and from U::lessThanSymbol, since symbols are told
  // apart by pointer.
  failures += failed(u"< symbol", U::read(u"<").isSymbol() && U::read(u"<").u_.sym == U::lessThanSymbol());
  failures += failed(u"> symbol", U::read(u">").isSymbol() && U::read(u">").u_.sym == U::greaterThanSymbol());
  failures += failed(u"( symbol", U::read(u"(").isSymbol() && U::read(u"(").u_.sym == U::internSymbol(u"("));
  // Parentheses and angle brackets never take accessors.
  return failures + differs(u"(.a", printed(U::read(u"(.a")), u"(");
}

// Two limits show in the table. A comma with nothing after it is quoted like any element, as in
// `[x ,]. A backquote among backquoted elements fails, yet `'`x reads, because the depth rises
// only inside an array or a map.
int U_reader::testBackquote() { return readsAs(kBackquote); }

// One ,@ changes its whole level: in `[x ,@y ,z] the y stands bare, to be spliced, and x and z are
// wrapped in U_bqArray so that all parts are arrays to join. Other levels are untouched: in
// `[football [game ,@[time]]] the outer one stays U_bqArrayEval.
int U_reader::testBackquoteConcat() { return readsAs(kBackquoteConcat); }

// A quote must have an operand: at the end of the text, or before the ] in ['], the read fails.
// The operand may be any value, a number included.
int U_reader::testQuote() {
  int failures = readsAs(kQuote);
  // Abbreviated, a quote form prints as it was written.
  const ReadCase shortForms[] = {{u"'foo", u"'foo"}, {u"[''[foo bar]]", u"[''[foo bar]]"}, {u"['1]", u"['1]"}};
  // Read and printed in the abbreviated form, these texts must come back unchanged, also when
  // quotes are stacked.
  return failures + readsAs(shortForms, Print::Short);
}

int U_reader::testReadAll() {
  // Needs a status beside the print, because [0] is the right result both for an empty text, which
  // succeeds, and for a text that fails.
  struct Case {
    const char16_t* text;
    int status;
    // The whole array after the call, with the 0 that readAllPrinted puts in front.
    const char16_t* appended;
  };
  // clang-format off
  const Case cases[] = {
      {u"1 2", Ok, u"[0 1 2]"},
      {u"1SHOT", 1, u"[0]"},
      {u"1 > SHOT", Ok, u"[0 1 > SHOT]"},
      {u"", Ok, u"[0]"},
      {u"  // nothing\n", Ok, u"[0]"},
      {u"a.b [c] {[d 1]}", Ok, u"[0 [U_valueAt a [U_vaQuote b]] [c] {[d 1]}]"},
      {u"1 2 [3", 1, u"[0]"},
      {u"1 2 ]", 1, u"[0]"},
      {u"} 1", 1, u"[0]"},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    int status = -1;
    // This call fills status, so it must come before the check of status below. "1 2 ]" shows why
    // values are collected apart: 1 and 2 were read, yet the array stays [0].
    failures += differs(c.text, readAllPrinted(c.text, &status), c.appended);
    failures += failed(c.text, status == c.status);
  }
  // The method is called directly as well, on an array that starts empty, so the length is exactly
  // the number of values read.
  U_reader reader(u"4 5");
  U_array own;
  failures += failed(u"U_reader::readAll", reader.readAll(&own) == Ok && own.length() == 2);
  return failures;
}

int U_reader::testMapInsideComma() {
  // Inside a backquote, braces first read as arrays headed by U_bqMapUnexpanded. The table checks
  // that such an array becomes a real map after a comma and a U_bqMapEval form elsewhere, and that
  // a bad pair after a comma, as in ,{[a]}, fails the whole read.
  int failures = readsAs(kMapInsideComma);
  // The evaluated element holds a real map, not a marker array.
  U_val form = U::read(u"`{[plum ,{[apple 3]}]}");
  // Stays false when the form has another shape, so a wrong shape counts as one failure and
  // nothing is indexed out of range.
  bool isMap = false;
  // The form is [U_bqMapEval pair], two elements. The pair is [U_bqArrayEval [U_bqQuote plum]
  // map], three elements, with the map at index 2.
  if (form.isArray() && form.u_.array->length() == 2) {
    U_val pair = form.u_.array->valAtIndex(1);
    isMap = pair.isArray() && pair.u_.array->length() == 3 && pair.u_.array->valAtIndex(2).isMap();
  }
  failures += failed(u"evaluated element is a map", isMap);
  for (const ReadCase& c : kBuildMaps) {
    // The marker symbol is written out in the text, so outside a backquote this gives the very
    // arrays that buildMaps is meant to convert.
    U_val in = U::read(c.text);
    // The reader is used for buildMaps alone and has nothing to read. Each row needs a new one,
    // because an error flag left by a malformed row would stay set for the next.
    U_reader reader(u"");
    // Starts as 5 so that a call that failed to write its output would be noticed: malformed input
    // must give undefined.
    U_val out(5);
    reader.buildMaps(in, &out);
    failures += differs(c.text, printed(out), c.expected);
    // The flag and the undefined result must agree. This works as a test because no well-formed
    // row of the table yields undefined.
    failures += failed(u"buildMaps error flag", reader.hasError() == out.isUndefined());
  }
  // Outside a backquote the marker arrays stay arrays.
  return failures + differs(u"marker outside a backquote", printed(U::read(u"[U_bqMapUnexpanded [apple 3]]")),
                            u"[U_bqMapUnexpanded [apple 3]]");
}

// Each pair of a backquoted map expands as an array level of its own, so keys can be evaluated as
// well as values. The closers must still match: `{x] fails because } was awaited.
int U_reader::testBackquoteMaps() { return readsAs(kBackquoteMaps); }

// The table separates x.y, whose key is the literal y under U_vaQuote, from x.[y], whose key is
// evaluated and stands bare. Brackets must hold exactly one element, so a.[foo y] fails and
// a.[[foo y]] reads. In x.10 the .10 is a real of its own, left unread.
int U_reader::testValueAt() {
  int failures = readsAs(kValueAt);
  // Apart from the table above because a pointer as key needs the trusted read.
  const ReadCase trusted[] = {{u"x.[#<0x500>]", u"[U_valueAt x #<0x500>]"}};
  return failures + readsAs(trusted, Print::Full, true);
}

int U_reader::testDoubleCharacterSymbols() {
  int failures = 0;
  // All values are read, not just the first, so that a wrong split shows: <=a must give [0 <= a],
  // while < = with a space between stays two symbols.
  for (const ReadCase& c : kDoubleCharacterSymbols) {
    int status = -1;
    failures += differs(c.text, readAllPrinted(c.text, &status), c.expected);
    failures += failed(c.text, status == Ok);
  }
  // The first value alone must be the whole operator, with the a left unread.
  U_val le = U::read(u"<=a");
  return failures + failed(u"<= is one interned symbol", le.isSymbol() && le.u_.sym == U::internSymbol(u"<="));
}

// A comma takes its operand with the accessors: ,y.a evaluates the whole access. Without a comma
// the access is already an array when the level expands, so its parts are quoted one by one,
// U_valueAt included. A comma straight after the point fails; y.[,a] is the form that reads.
int U_reader::testValueAtInBackquote() { return readsAs(kValueAtInBackquote); }

// The "U_MULTILINE(" opening and the UTF-8 byte-order mark that may head a
// text are skipped.
int U_reader::testReadHeader() {
  // The opening counts only at the very first character: with a space in front, the text reads as
  // the symbol U_MULTILINE. With nothing after the parenthesis there is no value, so the read
  // fails.
  int failures = readsAs(kHeader);
  U_val out;
  failures += failed(u"readStatus skips the opening", U::readStatus(u"U_MULTILINE( 3 )", &out) == Ok && out.isInt());
  int status = -1;
  // The closing parenthesis is a symbol like any other, so reading all values appends it. Reads of
  // one value stop before they reach it.
  failures +=
      differs(u"readAll reads the closing parenthesis", readAllPrinted(u"U_MULTILINE( 1 2 )", &status), u"[0 1 2 )]");
  double d = 0;
  // The first value here is the symbol U_MULTILINE, which is no number, so the status is 1.
  failures += failed(u"readNumber does not skip the opening", U::readNumber(&d, u"U_MULTILINE( 3 )") == 1);
  failures +=
      differs(u"UTF-8 with byte-order mark", printed(U::read("\xEF\xBB\xBF[1 \"\xC3\xA9\"]")), u"[1 \"\u00E9\"]");
  // Both kinds of line end must work as space between elements.
  failures += differs(u"UTF-8 line ends", printed(U::read("[1\r\n2\r3]")), u"[1 2 3]");
  // The byte-order mark comes before the opening, so it has to be dropped in decoding for the
  // opening to stand first. The U after \xBF is no hexadecimal digit, so the escape ends where it
  // should.
  const char bom[] = "\xEF\xBB\xBFU_MULTILINE( [4] )";
  U_val fromBytes;
  // sizeof counts the closing 0 of the array, which is not part of the text: 22 - 1 = 21 bytes are
  // passed.
  failures += failed(u"readUtf8Text",
                     U_string::readUtf8Text(reinterpret_cast<const uint8_t*>(bom), sizeof bom - 1, &fromBytes) == Ok);
  return failures + differs(u"readUtf8Text value", printed(fromBytes), u"[4]");
}

// The tests are static members declared in u_reader.h; each is named here by class and method.
U_REGISTER_SELF_TEST(U_reader, testBasics);
U_REGISTER_SELF_TEST(U_reader, testInternAllStrings);
U_REGISTER_SELF_TEST(U_reader, testArray);
U_REGISTER_SELF_TEST(U_reader, testMap);
U_REGISTER_SELF_TEST(U_reader, testBinaryArray);
U_REGISTER_SELF_TEST(U_reader, testStringArray);
U_REGISTER_SELF_TEST(U_reader, testSymbols);
U_REGISTER_SELF_TEST(U_reader, testPointers);
U_REGISTER_SELF_TEST(U_reader, testAngleBrackets);
U_REGISTER_SELF_TEST(U_reader, testBackquote);
U_REGISTER_SELF_TEST(U_reader, testBackquoteConcat);
U_REGISTER_SELF_TEST(U_reader, testQuote);
U_REGISTER_SELF_TEST(U_reader, testReadAll);
U_REGISTER_SELF_TEST(U_reader, testMapInsideComma);
U_REGISTER_SELF_TEST(U_reader, testBackquoteMaps);
U_REGISTER_SELF_TEST(U_reader, testValueAt);
U_REGISTER_SELF_TEST(U_reader, testDoubleCharacterSymbols);
U_REGISTER_SELF_TEST(U_reader, testValueAtInBackquote);
U_REGISTER_SELF_TEST(U_reader, testReadHeader);
