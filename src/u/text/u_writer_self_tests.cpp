// The built-in self-tests of the text form writer. Each answers 0 when every
// check held, else the number of checks that failed; every differing print is
// logged with what was printed and what was expected.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

namespace {

// Builds values from source text or by hand, prints each through a fresh U_writer or a front end,
// and compares the result with a literal. The helpers copy the output into a std::u16string and
// turn each comparison into 0 or 1, so that a test can simply add up its failures. Tables of
// source and expected text cover the layout and the short source forms; other checks read a print
// back and compare the value. The front ends take the process-wide print flags, so some expected
// texts depend on them, and the test that changes the flags puts them back before it ends.
struct Flags {
  bool display = false;
  bool abbreviate = true;
  bool handles = true;
  bool pretty = false;
  // True turns off the numbering of repeated values: an array holding one empty array twice then
  // prints as [[] []] instead of [[] #<@1>].
  bool noCycleMap = false;
};

// The presets name just the field that differs; the others keep the defaults above, so changing a
// default changes what every table run with a preset expects.
constexpr Flags kReadable{};
constexpr Flags kDisplay{.display = true};
constexpr Flags kPretty{.pretty = true};
constexpr Flags kPlain{.abbreviate = false};

// A new writer for each call means that numbering and depth start from 0, so the marks expected in
// one check do not depend on earlier prints.
std::u16string printed(const U_val& v, const Flags& f = kReadable) {
  U_writer w(f.display, f.abbreviate, f.handles, f.pretty, f.noCycleMap);
  w.print(v);
  // The conversion to std::u16string copies the text up to its terminating 0 while the writer,
  // which owns the buffer, still exists.
  return w.stringBuffer();
}

// Takes over a new text.
std::u16string taken(U_array* text) {
  // The copy has to come before the release, which gives up the count that came with the new text
  // and may free the buffer.
  std::u16string s = text->stringBuffer();
  U_array::release(text);
  return s;
}

// Gives 1 for a difference and 0 for a match, ready to be added to a failure count. The label
// serves the log alone and does not affect the comparison.
int differs(const char16_t* what, const std::u16string& was, const std::u16string& expected) {
  if (was == expected) return 0;
  U_LOG(u"U_writer self-test: ~p\nwas      = ~p\nexpected = ~p", U_val(what), U_val(was.c_str()),
        U_val(expected.c_str()));
  return 1;
}

// For conditions with no pair of texts to show, such as a status, a kind of value or a text whose
// middle varies from run to run.
int failed(const char16_t* what, bool ok) {
  if (ok) return 0;
  U_LOG(u"U_writer self-test failed: ~p", U_val(what));
  return 1;
}

// A value written as text (trusted: pointer literals allowed) and how it
// should print.
struct PrintCase {
  // Also the label in the log, so a failing row can be found by its source text.
  const char16_t* value;
  const char16_t* expected;
};

// The size is deduced from the array reference, so a row added to a table is run without a count
// to update.
template <size_t N>
int printsAs(const PrintCase (&cases)[N], const Flags& flags = kReadable) {
  int failures = 0;
  for (const PrintCase& c : cases) failures += differs(c.value, printed(U::readTrusted(c.value), flags), c.expected);
  return failures;
}

// Makes an array of text kind, which prints in readable form as #["t"]; U_val(u"t") is a different
// kind of value and prints as "t".
U_val textArray(const char16_t* text) { return U_val(false, U_array::newStringFromWcs(text)); }
// Goes through the intern table, so two calls with the same name give the same symbol and pointers
// can be compared, as testSymbols does.
U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }

// A map wrapping a native object as the handle printers see it.
U_val objectMap(const char16_t* type, uintptr_t pointer) {
  // There is no u_name entry here, so handleName falls back to the symbol under u_objectType and
  // the map prints as a handle of that type.
  U_val m(false, new U_map);
  m.u_.map->setAtKey(U::internSymbol(u"u_objectType"), sym(type));
  // The number is chosen by the caller so that the printed digits are known in advance: 0x600
  // appears as 0x0600 in a handle.
  m.u_.map->setAtKey(U::internSymbol(u"u_objectPointer"), U_val(reinterpret_cast<void*>(pointer)));
  return m;
}

// ---- Tables -------------------------------------------------------------------

// clang-format off
constexpr PrintCase kPrettyArrays[] = {
    {u"[1 2 3 [1 [2 2]]]", u"[1 2 3 \n [1 \n  [2 2]]]"},
    {u"[1 2 3 [[1 1] [2 2] [3] [4 4 4]]]", u"[1 2 3 \n [[1 1] \n  [2 2] [3] \n  [4 4 4]]]"},
    {u"[1 2 3 [1]]", u"[1 2 3 [1]]"},
    {u"[1 2 3 []]", u"[1 2 3 []]"},
    {u"[1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21]",
     u"[1 2 3 4 5 6 7 8 9 10 \n 11 12 13 14 15 16 17 18 19 20 \n 21]"},
    {u"[1 #[\"ab\"] #[\"cd\"] #[0102]]", u"[1 #[\"ab\"] #[\"cd\"] #[0102]]"},
    {u"[[1 2]]", u"[[1 2]]"},
    {u"[1 [[1 2] 3]]", u"[1 \n [[1 2] 3]]"},
};
// clang-format on

// clang-format off
constexpr PrintCase kPrettyMaps[] = {
    {u"{[x {[a 1] [b 1]}]}", u"{[x {[a 1] \n  [b 1]}]}"},
    {u"[1 2 3 {[a 1] [b 1]}]", u"[1 2 3 \n {[a 1] \n  [b 1]}]"},
    {u"{[a 1]}", u"{[a 1]}"},
    {u"{[a 1] [b 2]}", u"{[a 1] \n [b 2]}"},
    {u"{[x {[a 1] [b 1] [c 1] [d 1] [e 1] [f 1] [g 1] [h 1] [i 1] [j 1] [k 1]}]}",
     u"{[x {[a 1] \n  [b 1] \n  [c 1] \n  [d 1] \n  [e 1] \n  [f 1] \n  [g 1] \n  [h 1] \n  [i 1] \n  [j 1] \n  [k 1]}]}"},
    {u"[1 {[a 1]}]", u"[1 {[a 1]}]"},
};
// clang-format on

// clang-format off
constexpr PrintCase kFlatMaps[] = {
    {u"{}", u"{}"},
    {u"{[str 1] [\"banana\" \"val\"] [#<0x1234> \"banana\"] [777 123.123]}",
     u"{[str 1] [\"banana\" \"val\"] [#<0x1234> \"banana\"] [777 123.123]}"},
    {u"{[a [1 2]] [b {[c d]}]}", u"{[a [1 2]] [b {[c d]}]}"},
};
// clang-format on

// clang-format off
constexpr PrintCase kValueAccess[] = {
    {u"[U_valueAt x [U_vaQuote 10]]", u"x.10"},
    {u"[U_valueAt x [U_vaQuote foo]]", u"x.foo"},
    {u"[U_valueAt x [U_vaQuote \"bar\"]]", u"x.\"bar\""},
    {u"[U_valueAt x [U_vaQuote #<0x500>]]", u"x.#<0x500>"},
    {u"[U_valueAt x i]", u"x.[i]"},
    {u"[U_valueAt x [getIndex]]", u"x.[[getIndex]]"},
    {u"[U_valueAt x [U_valueAt y [U_vaQuote z]]]", u"x.[y.z]"},
    {u"[U_valueAt [U_valueAt x [U_vaQuote y]] [U_vaQuote z]]", u"x.y.z"},
    {u"[U_valueAt x]", u"[U_valueAt x]"},
    {u"[U_valueAt x a b]", u"[U_valueAt x a b]"},
    // Inside a backquote: the subject [U_bqQuote y] and the kinds of key.
    {u"[U_bqArrayEval [U_bqQuote U_valueAt] [U_bqQuote y] a]", u"`y.[,a]"},
    {u"[U_bqArrayEval [U_bqQuote U_valueAt] [U_bqQuote y] [U_bqArrayEval [U_bqQuote U_vaQuote] [U_bqQuote a]]]",
     u"`y.a"},
    {u"[U_bqArrayEval [U_bqQuote U_valueAt] [U_bqQuote y] [U_bqArrayEval [U_bqQuote foo] [U_bqQuote bar]]]",
     u"`y.[[foo bar]]"},
    {u"[U_bqArrayEval [U_bqQuote U_valueAt] [U_bqQuote y] [U_bqQuote k]]", u"`y.[k]"},
    {u"[U_bqArrayEval [U_bqArrayEval [U_bqQuote U_valueAt] [U_bqQuote y] a]]", u"`[y.[,a]]"},
};
// clang-format on

// Each printed text starts with a backquote.
// clang-format off
constexpr PrintCase kBackquoteArrays[] = {
    {u"[U_bqArrayEval [U_bqQuote apple]]", u"`[apple]"},
    {u"[U_bqArrayEval apple]", u"`[,apple]"},
    {u"[U_bqArrayEval [U_bqQuote [apple]]]", u"`[[apple]]"},
    {u"[U_bqArrayEval [U_bqQuote [U_bqArrayEval [apple]]]]", u"`[[,[apple]]]"},
    {u"[U_bqArrayEval [U_bqArrayEval [apple]]]", u"`[[,[apple]]]"},
    {u"[U_bqArrayEvalAndConcat apple]", u"`[,@apple]"},
    {u"[U_bqArrayEvalAndConcat [U_bqArray [U_bqQuote apple]] banana [U_bqArray orange]]",
     u"`[apple ,@banana ,orange]"},
    {u"[U_quote apple]", u"'apple"},
    {u"[U_quote [U_backquote apple]]", u"'`apple"},
    {u"[U_quote apple banana]", u"[U_quote apple banana]"},
    {u"[U_backquote apple]", u"`apple"},
};
// clang-format on

// clang-format off
constexpr PrintCase kBackquoteMapsNoConcat[] = {
    {u"[U_bqMapEval [U_bqArrayEval [U_bqQuote 0] [U_bqQuote apple]]]", u"`{[0 apple]}"},
    {u"[U_bqMapEval [U_bqArrayEval [U_bqQuote 0] apple]]", u"`{[0 ,apple]}"},
    {u"[U_bqMapEval [apple]]", u"`{,[apple]}"},
    {u"[U_bqMapEval [apple] [U_bqArrayEval [U_bqQuote grape]]]", u"`{,[apple] [grape]}"},
    // Abbreviation needs a head and at least one element.
    {u"[U_bqMapEval]", u"[U_bqMapEval]"},
};
// clang-format on

// clang-format off
constexpr PrintCase kBackquoteMapsConcat[] = {
    {u"[U_bqMapEvalAndConcat [apple]]", u"`{,@[apple]}"},
    {u"[U_bqMapEvalAndConcat [apple] [U_bqArray [banana]] [U_bqArray [U_bqArrayEval [U_bqQuote grape]]] "
     u"[U_bqArray [U_bqQuote 9]]]",
     u"`{,@[apple] ,[banana] [grape] 9}"},
};
// clang-format on

// clang-format off
constexpr PrintCase kMapsInsideBackquoteArrays[] = {
    {u"[U_bqArrayEval [U_bqMapEval [U_bqArrayEval [U_bqQuote x] [U_bqQuote 1]]]]", u"`[{[x 1]}]"},
    {u"[U_bqArrayEval [U_bqMapEval [getPair]]]", u"`[{,[getPair]}]"},
    {u"[U_bqArrayEval [U_bqMapEvalAndConcat [getPairs]]]", u"`[{,@[getPairs]}]"},
    {u"[U_bqArrayEvalAndConcat [U_bqArray [U_bqMapEval [U_bqArrayEval [U_bqQuote x] [U_bqQuote 1]]]] "
     u"[quote [1 2]]]",
     u"`[{[x 1]} ,@[quote [1 2]]]"},
};
// clang-format on

// Backquoted source texts that print back exactly as written.
template <size_t N>
int sourcesPrintBack(const char16_t* const (&texts)[N]) {
  // Each text is input, expected output and label at once, so it must be spelled exactly as the
  // writer spells it, down to single spaces between elements.
  int failures = 0;
  for (const char16_t* text : texts) failures += differs(text, printed(U::read(text)), text);
  return failures;
}

// All five prints append to one writer without separators, so the expected text is the five marks
// run together in call order. The last two reach the same mark by different ways: appendWcs
// directly, and print with a null text value, which gets no quotes around the mark.
int nullPointers() {
  U_writer w(false, true, true, false);
  w.printSymbol(nullptr);
  w.printArray(nullptr);
  w.printMap(nullptr);
  w.appendWcs(nullptr);
  w.print(U_val(static_cast<const char16_t*>(nullptr)));
  return differs(u"null pointers", w.stringBuffer(), u"#<NULLSYMBOL>#<NULLARRAY>#<NULLMAP>#<NULLSTRING>#<NULLSTRING>");
}

int frontEnds() {
  // The same text shows the difference between the two front ends: printify gives the display form
  // without quotes, stringify the readable form with them.
  int failures = differs(u"printify", taken(U::newPrintifiedText(U_val(u"apple"))), u"apple");
  failures += differs(u"stringify", taken(U::newStringifiedText(U_val(u"apple"))), u"\"apple\"");
  // A mix of texts, a symbol and an int. Join prints each element as a top-level value in display
  // form, so the texts lose their quotes and the last one shows its inner quote without a
  // backslash.
  U_val parts = U::read(u"[\"a\" b 3 \"c\\\"\"]");
  failures += differs(u"join", taken(U::join(parts.u_.array, u", ")), u"a, b, 3, c\"");
  // A null separator is not treated as empty: its mark appears between the elements, three times
  // for four elements.
  failures += differs(u"join without separator", taken(U::join(parts.u_.array, nullptr)),
                      u"a#<NULLSTRING>b#<NULLSTRING>3#<NULLSTRING>c\"");
  U_val empty(false, new U_array);
  failures += differs(u"join of nothing", taken(U::join(empty.u_.array, u", ")), u"");
  // Printing 1 first gives reset something to clear; had it left the text in place, the copy would
  // begin with that 1.
  U_writer w(false, true, true, false);
  w.print(U_val(1));
  w.reset();
  w.print(U::read(u"[a \"b\"]"));
  U_array copy;
  w.copyText(&copy);
  return failures + differs(u"reset and copyText", copy.stringBuffer(), u"[a \"b\"]");
}

}  // namespace

int U_writer::testBasics() {
  struct Case {
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal, so negating it would not give an int.
    U_val value;
    const char16_t* readable;
    // Differs from the readable form in two rows, the top-level texts foo and the empty one. Texts
    // inside an array or map keep their quotes in display form too, so that elements stay
    // distinguishable.
    const char16_t* display;
  };
  // clang-format off
  const Case cases[] = {
      {U_val(), u"undefined", u"undefined"},
      {U_val(true), u"true", u"true"},
      {U_val(false), u"false", u"false"},
      {U_val(0), u"0", u"0"},
      {U_val(-2147483647 - 1), u"-2147483648", u"-2147483648"},
      {sym(u"foo"), u"foo", u"foo"},
      {U_val(u"foo"), u"\"foo\"", u"foo"},
      {U_val(u""), u"\"\"", u""},
      {U::read(u"[]"), u"[]", u"[]"},
      {U::read(u"[1 2 3]"), u"[1 2 3]", u"[1 2 3]"},
      {U::read(u"[\"hello\" [1 \"hello\"]]"), u"[\"hello\" [1 \"hello\"]]", u"[\"hello\" [1 \"hello\"]]"},
      {U::read(u"{[a \"x\"] [\"k\" y]}"), u"{[a \"x\"] [\"k\" y]}", u"{[a \"x\"] [\"k\" y]}"},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    failures += differs(c.readable, printed(c.value, kReadable), c.readable);
    failures += differs(c.readable, printed(c.value, kDisplay), c.display);
  }
  // The cases above use explicit writers; the two calls added here cover null pointers and the
  // front ends.
  return failures + nullPointers() + frontEnds();
}

int U_writer::testJsonify() {
  // Reads with readTrusted because one key is a pointer literal.
  U_val m = U::readTrusted(
      u"{[str 1] [\"banana\" \"val\"] [#<0x1234> \"banana\"] [777 123.123] [999 #[\"stringTypeArray\"]] [888 [1 2]]}");
  // JSON keys must be strings, so keys that are neither text nor symbol are written as their
  // readable form in quotes: 777 becomes "777". The value under 999 is a text array and becomes a
  // plain JSON string, not a list.
  int failures = differs(u"JSON map", taken(U::newJsonText(m, 0)),
                         u"{\"str\":1,\"banana\":\"val\",\"#<0x1234>\":\"banana\",\"777\":123.123,"
                         u"\"999\":\"stringTypeArray\",\"888\":[1,2]}");
  struct Case {
    U_val value;
    // The handle row expects a #JSON-namedMap- text, which newJsonText writes just when the
    // process-wide handles flag is on.
    const char16_t* json;
  };
  // clang-format off
  const Case cases[] = {
      {U_val(2.75), u"2.75"},
      {U_val(-3), u"-3"},
      {U_val(true), u"true"},
      {sym(u"a b"), u"\"a b\""},
      {U_val(u"q\"\\\n\t"), u"\"q\\\"\\\\\\n\\t\""},
      // Every control character is escaped: the text stays one JSON string.
      {U_val(u"a\rb\bc\fd\x01" u"e\x1F"), u"\"a\\rb\\bc\\fd\\u0001e\\u001F\""},
      {U_val(), u"\"#JSON-undefined\""},
      {U_val(reinterpret_cast<void*>(0xABC)), u"\"#JSON-pointer-abc\""},
      {U::read(u"[1 \"a\" [] {}]"), u"[1,\"a\",[],{}]"},
      {U::read(u"{[a [x {[b c]}]]}"), u"{\"a\":[\"x\",{\"b\":\"c\"}]}"},
      {objectMap(u"table", 0x600), u"\"#JSON-namedMap-table-600\""},
      // JSON has no word for these; a lone real of them is written null.
      {U_val(std::numeric_limits<double>::quiet_NaN()), u"null"},
      {U_val(std::numeric_limits<double>::infinity()), u"null"},
  };
  // clang-format on
  for (const Case& c : cases) failures += differs(c.json, taken(U::newJsonText(c.value, 2)), c.json);
  std::u16string shared = taken(U::newJsonText(U_val(std::make_shared<int>(5)), 0));
  // The address of the shared object changes between runs, so the beginning alone is compared.
  // Searching with rfind from position 0 can match at the start and nowhere else.
  failures += failed(u"JSON shared object", shared.rfind(u"\"#JSON-sharedPtr-", 0) == 0);
  // A value that contains itself ends in a marker; a shared one prints twice.
  U_val self(false, new U_array{U_val(1)});
  // The array now holds itself as its second element. The JSON writer puts it on its path, writes
  // 1, then finds it on the path again and writes the marker instead of descending.
  self.u_.array->push(self);
  failures += differs(u"JSON cycle", taken(U::newJsonText(self, 0)), u"[1,\"#JSON-cycle\"]");
  // Overwrites the inner reference to itself, which would otherwise keep the array's count above 0
  // after self is gone.
  self.u_.array->setAtIndex(1, U_val());
  U_val inner = U::read(u"[1]");
  // The same array twice side by side is no cycle: the JSON writer takes it off the path once it
  // is closed, so the second one is written in full.
  U_val twice(false, new U_array{inner, inner});
  return failures + differs(u"JSON shared", taken(U::newJsonText(twice, 0)), u"[[1],[1]]");
}

// Repeated arrays and maps print once and then as numbered marks (the empty
// text whole every time).
int U_writer::testNotExpandingReferences() {
  U_val empty(false, new U_array);
  U_val twice(false, new U_array{empty, empty});
  // Numbers are given in print order from 0: the outer array is 0 and the inner one 1, hence #<@1>
  // for its second appearance.
  int failures = differs(u"twice", printed(twice), u"[[] #<@1>]");
  failures += differs(u"no cycle map", printed(twice, {.noCycleMap = true}), u"[[] []]");
  U_val a = U::read(u"[a]"), b = U::read(u"{[b 1]}");
  // Arrays and maps share one sequence: the outer array is 0, a is 1 and b is 2, so the repeats
  // print as #<@1> and #<@2>.
  U_val order(false, new U_array{a, b, a, b});
  failures += differs(u"numbered in order", printed(order), u"[[a] {[b 1]} #<@1> #<@2>]");
  U_val text = textArray(u"t");
  U_val texts(false, new U_array{text, text});
  failures += differs(u"text arrays", printed(texts), u"[#[\"t\"] #<@1>]");
  // The empty text is never numbered: shared blanks read back as blanks.
  U_val blank = textArray(u"");
  U_val blanks(false, new U_array{blank, text, blank, text});
  // The blank takes no number, so the text t is number 1 although it comes second; if blanks were
  // counted its mark would be #<@2>.
  failures += differs(u"the empty text", printed(blanks), u"[#[\"\"] #[\"t\"] #[\"\"] #<@1>]");
  // The outermost value has number 0, so an array inside itself shows as #<@0>.
  U_val self(false, new U_array{U_val(1)});
  self.u_.array->push(self);
  failures += differs(u"array in itself", printed(self), u"[1 #<@0>]");
  // The mark for an array already being printed stays on the line in pretty layout as well.
  failures += differs(u"array in itself, pretty", printed(self, kPretty), u"[1 #<@0>]");
  // Breaks the cycle again before the value goes out of scope, as a reference-counted array cannot
  // be freed while it holds itself.
  self.u_.array->setAtIndex(1, U_val());
  U_val m(false, new U_map);
  m.u_.map->setAtKey(U::internSymbol(u"me"), m);
  failures += differs(u"map in itself", printed(m), u"{[me #<@0>]}");
  // The map's reference to itself is replaced for the same reason, using the same key so that the
  // entry is overwritten.
  m.u_.map->setAtKey(U::internSymbol(u"me"), U_val());
  // Each element of a join is numbered afresh.
  U_val shared = U::read(u"[1]");
  // Join gives each element its own writer, so the second [1] is printed whole. Printed as one
  // array, the value would show a mark there.
  U_val both(false, new U_array{shared, shared});
  return failures + differs(u"join", taken(U::join(both.u_.array, u", ")), u"[1], [1]");
}

int U_writer::testArrayIndentation() {
  // The table fixes the layout exactly: the space before a break is kept, and the new line is
  // indented by one space per open level. In [1 2 3 [1 [2 2]]] the middle array gets one space and
  // the innermost two, while a last element [1] stays on the line. A run of 21 ints breaks after
  // the 10th and the 20th.
  int failures = printsAs(kPrettyArrays, kPretty);
  // Without pretty printing everything stays on one line.
  for (const PrintCase& c : kPrettyArrays) failures += differs(c.value, printed(U::read(c.value)), c.value);
  return failures;
}

// In pretty layout each entry after a map's first starts a new line, so {[a 1]} stays whole and
// {[a 1] [b 2]} takes two lines. The flat table is run without pretty and keeps several entries on
// one line, in insertion order.
int U_writer::testMapIndentation() { return printsAs(kPrettyMaps, kPretty) + printsAs(kFlatMaps); }

int U_writer::testHex() {
  struct Case {
    uint64_t value;
    // The digit count is rounded up to whole groups: 15 with at least 5 digits in groups of 2
    // gives six, 00000F, and 0x600 needs three digits and gets four, 0600. Asking for 32 digits is
    // refused.
    int minDigits;
    int group;
    // Counts the terminator too: 0x1234 has four digits, so capacity 5 succeeds and 4 fails.
    size_t capacity;
    int status;
    const char16_t* digits;
  };
  // clang-format off
  const Case cases[] = {
      {15, 2, 2, 32, Ok, u"0F"},
      {15, 5, 2, 32, Ok, u"00000F"},
      {15, 32, 2, 32, 1, u""},
      {0, 0, 0, 32, Ok, u"0"},
      {0x600, 2, 2, 32, Ok, u"0600"},
      {0xFFFFFFFFFFFFFFFFull, 0, 1, 32, Ok, u"FFFFFFFFFFFFFFFF"},
      {0x1234, 0, 1, 5, Ok, u"1234"},
      {0x1234, 0, 1, 4, 1, u""},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    // Longer than the largest capacity in the table, 32.
    char16_t out[40] = {};
    int status = U_string::formatHex(out, c.capacity, c.value, c.minDigits, c.group);
    failures += failed(c.digits, status == c.status);
    // The digits are compared on success alone; a refused call is judged by its status.
    if (status == Ok) failures += differs(u"formatHex", out, c.digits);
  }
  failures += differs(u"handle", printed(objectMap(u"table", 0x600)), u"#{table 0x0600}");
  // With handles off the same map prints its entries, and the pointer there has no leading zero:
  // 0x600 rather than 0x0600.
  failures += differs(u"handle off", printed(objectMap(u"table", 0x600), {.handles = false}),
                      u"{[u_objectType table] [u_objectPointer #<0x600>]}");
  // The name wins over the type even though the type was set first. With no u_objectPointer entry
  // the pointer is null and prints as 0x00.
  U_val named(false, new U_map);
  named.u_.map->setAtKey(U::internSymbol(u"u_objectType"), sym(u"table"));
  named.u_.map->setAtKey(U::internSymbol(u"u_name"), sym(u"myTable"));
  failures += differs(u"named handle", printed(named), u"#{myTable 0x00}");
  return failures + differs(u"pointer digits", printed(U_val(reinterpret_cast<void*>(0xABC))), u"#<0xabc>");
}

int U_writer::testNewlineAndTab() {
  struct Case {
    const char16_t* text;
    // The same characters are printed twice, once in a text array and once as a plain text value;
    // the escapes must agree and just the #[ ] around them differs.
    const char16_t* inArray;
    const char16_t* borrowed;
  };
  // clang-format off
  const Case cases[] = {
      {u"3\n pie", u"#[\"3\\n pie\"]", u"\"3\\n pie\""},
      {u"3\t pie", u"#[\"3\\t pie\"]", u"\"3\\t pie\""},
      {u"3\" pie", u"#[\"3\\\" pie\"]", u"\"3\\\" pie\""},
      {u"a\\b", u"#[\"a\\\\b\"]", u"\"a\\\\b\""},
      {u"a\rb", u"#[\"a\\rb\"]", u"\"a\\rb\""},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    failures += differs(c.inArray, printed(textArray(c.text)), c.inArray);
    failures += differs(c.borrowed, printed(U_val(c.text)), c.borrowed);
    // Display form writes the characters themselves, and reading the
    // readable form gives them back.
    failures += differs(c.borrowed, printed(U_val(c.text), kDisplay), c.text);
    U_val back = U::read(printed(U_val(c.text)).c_str());
    // The kind is tested first because u_.wcs has meaning for a text value alone.
    failures += failed(c.borrowed, back.isWcs() && std::u16string(back.u_.wcs) == c.text);
  }
  // A symbol whose name holds a line feed and a tab takes the marked form, with the same escapes
  // inside as a text.
  return failures + differs(u"symbol", printed(sym(u"a\nb\tc")), u"#<\"a\\nb\\tc\">");
}

int U_writer::testStringArray() {
  int failures = differs(u"pie", printed(textArray(u"pie")), u"#[\"pie\"]");
  failures += differs(u"pie displayed", printed(textArray(u"pie"), kDisplay), u"pie");
  failures += differs(u"empty", printed(textArray(u"")), u"#[\"\"]");
  // A text array prints bare in display form at the top level, but inside another array it keeps
  // its marks and quotes.
  failures += differs(u"inside an array", printed(U_val(false, new U_array{textArray(u"x"), U_val(1)}), kDisplay),
                      u"[#[\"x\"] 1]");
  // Long texts are cut into chunks of 80 units; an escape stays whole.
  std::u16string text(170, u'a');
  // Puts the quote in the last place of the first chunk. Chunks are counted in source units, not
  // printed ones, so that chunk holds 79 letters and the quote and prints as 81 characters; the
  // others hold 80 and 10 units.
  text[79] = u'"';
  std::u16string expected = u"#[\"" + std::u16string(79, u'a') + u"\\\"\" \"" + std::u16string(80, u'a') + u"\" \"" +
                            std::u16string(10, u'a') + u"\"]";
  failures += differs(u"chunks", printed(textArray(text.c_str())), expected);
  // The reader has to join the chunks into one text again, without the spaces that separate them.
  U_val back = U::read(expected.c_str());
  failures += failed(u"chunks read back", back.isArray() && back.u_.array->isString() &&
                                              std::u16string(back.u_.array->stringBuffer()) == text);
  // Exactly one full chunk must not be followed by an empty second one.
  std::u16string exact(80, u'b');
  return failures + differs(u"80 units", printed(textArray(exact.c_str())), u"#[\"" + exact + u"\"]");
}

int U_writer::testBinaryArray() {
  uint8_t four[] = {1, 1, 1, 1};
  int failures = differs(u"four bytes", printed(U_val(false, new U_array(four, 4))), u"#[01010101]");
  uint8_t many[65];
  // Counts down from 255 to 191, so every byte is different and a swapped or dropped byte shows.
  for (int i = 0; i < 65; ++i) many[i] = static_cast<uint8_t>(255 - i);
  std::u16string expected = u"#[";
  static const char16_t hex[] = u"0123456789ABCDEF";
  for (int i = 0; i < 65; ++i) {
    // High half first, in upper case: 191 is written as BF.
    expected += hex[many[i] >> 4];
    expected += hex[many[i] & 0xF];
    // A space follows each 32 bytes that have more after them, so 65 bytes form groups of 32, 32
    // and 1.
    if ((i + 1) % 32 == 0 && i + 1 < 65) expected += u' ';
  }
  expected += u"]";
  failures += differs(u"65 bytes", printed(U_val(false, new U_array(many, 65))), expected);
  // Exactly 32 bytes print as one group with no space before the closing bracket.
  uint8_t thirtyTwo[32] = {};
  failures +=
      differs(u"32 bytes", printed(U_val(false, new U_array(thirtyTwo, 32))), u"#[" + std::u16string(64, u'0') + u"]");
  // Reading the grouped form and printing it again must give the same text, so the spaces between
  // groups carry no data.
  U_val back = U::read(expected.c_str());
  return failures + differs(u"read back", printed(back), expected);
}

int U_writer::testSymbols() {
  struct Case {
    const char16_t* name;
    // Names that would not read back as a plain symbol get the marked form: 10 would be a number,
    // true a boolean, and a comma punctuation. Names such as * and <= stay bare.
    const char16_t* readable;
  };
  // clang-format off
  const Case cases[] = {
      {u"apple", u"apple"},
      {u"apple\"pie", u"#<\"apple\\\"pie\">"},
      {u"10", u"#<\"10\">"},
      {u"a-b", u"#<\"a-b\">"},
      {u"", u"#<\"\">"},
      {u"*", u"*"},
      {u"<=", u"<="},
      {u",", u"#<\",\">"},
      {u"true", u"#<\"true\">"},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    failures += differs(c.readable, printed(sym(c.name)), c.readable);
    failures += differs(c.readable, printed(sym(c.name), kDisplay), c.name);
    U_val back = U::read(c.readable);
    // Comparing pointers is enough because a name is interned to a single symbol.
    failures += failed(c.readable, back.isSymbol() && back.u_.sym == U::internSymbol(c.name));
  }
  return failures;
}

int U_writer::testPointers() {
  // clang-format off
  const PrintCase cases[] = {
      {u"#<0x600>", u"#<0x600>"},
      {u"#<0x0>", u"#<0x0>"},
      {u"[#<0x100> #<0x102>]", u"[#<0x100> #<0x102>]"},
      {u"{[#<0x20> #<0xabcdef>]}", u"{[#<0x20> #<0xabcdef>]}"},
  };
  // clang-format on
  int failures = printsAs(cases);
  std::u16string shared = printed(U_val(std::make_shared<int>(5)));
  // The address in the middle varies, so just the beginning and the closing brace are checked.
  failures += failed(u"shared object", shared.rfind(u"#{shared_ptr<", 0) == 0 && shared.back() == u'}');
  // Needs readTrusted, since the printed form is a pointer literal.
  U_val p = U::readTrusted(printed(U_val(reinterpret_cast<void*>(0x1234))).c_str());
  return failures + failed(u"pointer reads back", p.isPointer() && p.u_.ptr == reinterpret_cast<void*>(0x1234));
}

int U_writer::testDouble() {
  struct Case {
    double d;
    // Fifteen significant digits hide rounding noise, so 0.1 + 0.2 prints as 0.3. The rows around
    // 1e14 and 1e15 pin the tidying: 1e15 is shortened to 1.0e15, while 1e14 keeps its zeros after
    // the point.
    const char16_t* text;
  };
  // clang-format off
  const Case cases[] = {
      {2.6, u"2.6"},
      {1.0, u"1.0"},
      {0.0, u"0.0"},
      {-2.5, u"-2.5"},
      {0.1, u"0.1"},
      {0.000123, u"0.000123"},
      {15000000.0, u"15000000.0"},
      {1e-5, u"1.0e-5"},
      {1e15, u"1.0e15"},
      {1.5e18, u"1.5e18"},
      {-1e100, u"-1.0e100"},
      {1e-100, u"1.0e-100"},
      {123456789012345.0, u"1.23456789012345e14"},
      {1e14, u"1.00000000000000e14"},
      {12345678901234.5, u"12345678901234.5"},
      {1.0 / 3.0, u"0.333333333333333"},
      {0.1 + 0.2, u"0.3"},
      {std::numeric_limits<double>::quiet_NaN(), u"nan"},
      {std::numeric_limits<double>::infinity(), u"inf"},
      {-std::numeric_limits<double>::infinity(), u"-inf"},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    failures += differs(c.text, printed(U_val(c.d)), c.text);
    // The three texts nan, inf and -inf are checked as output and not read back.
    if (!std::isfinite(c.d)) continue;
    // Every such text reads back as a real, never as an integer.
    U_val back = U::read(c.text);
    // Checks the kind and not the value, because 15 digits may not restore the exact real:
    // 0.333333333333333 is not the double nearest to one third.
    failures += failed(c.text, back.isDouble());
  }
  return failures + differs(u"reals in an array", printed(U::read(u"[1.5 2.0 -0.25]")), u"[1.5 2.0 -0.25]");
}

int U_writer::testBackquote() {
  // A quoted element prints bare and an evaluated one gets a comma: `[apple] against `[,apple]. In
  // the concatenating form an element wrapped in U_bqArray counts as one element, and an unwrapped
  // one is spliced in with ,@.
  int failures = printsAs(kBackquoteArrays);
  // Written plainly without abbreviation.
  failures += differs(u"plain", printed(U::read(u"[U_bqArrayEval [U_bqQuote apple]]"), kPlain),
                      u"[U_bqArrayEval [U_bqQuote apple]]");
  // Without abbreviation even the ordinary quote is written out as an array with its U_quote head.
  failures += differs(u"plain quote", printed(U::read(u"[U_quote apple]"), kPlain), u"[U_quote apple]");
  const char16_t* const sources[] = {
      u"`[x ,@y ,z]", u"`[football [game ,[time]]]", u"`[football ,@[time]]", u"['1]", u"[`1]", u"''[foo bar]"};
  failures += sourcesPrintBack(sources);
  // Punctuation outside a backquote prints marked, so it reads back as the
  // same value.
  for (const char16_t* text : {u"[,1]", u"[,@1]"}) {
    U_val v = U::read(text);
    // The printed text differs from the source here because of the marks, so the values are
    // compared and not the spelling.
    U_val back = U::read(printed(v).c_str());
    failures += failed(text, v.isArray() && U_val::equalDeep(v, back));
  }
  return failures;
}

int U_writer::testPrettyPrint() {
  U_val quoted = U::read(u"'[1 \"a\"]");
  // One value that reacts to all three flags: nesting for the layout, an object map for handles
  // and a quote form for abbreviation.
  U_val nested(false, new U_array{U_val(1), objectMap(u"table", 0x600), quoted});
  struct Case {
    U_val (*print)(const U_val&);
    const char16_t* name;
    // From the expected texts, mprint lays out prettily with handles off, pprint has all three on,
    // qprint writes the quote out in full, and sprint stays on one line with handles off.
    const char16_t* text;
  };
  // clang-format off
  const Case cases[] = {
      {U::mprint, u"mprint", u"[1 \n {[u_objectType table] \n  [u_objectPointer #<0x600>]} \n '[1 \"a\"]]"},
      {U::pprint, u"pprint", u"[1 #{table 0x0600} \n '[1 \"a\"]]"},
      {U::qprint, u"qprint", u"[1 #{table 0x0600} \n [U_quote \n  [1 \"a\"]]]"},
      {U::sprint, u"sprint", u"[1 {[u_objectType table] [u_objectPointer #<0x600>]} '[1 \"a\"]]"},
  };
  // clang-format on
  bool pretty = U::printPretty(), abbreviate = U::printAbbreviate(), handles = U::printHandles();
  int failures = 0;
  for (const Case& c : cases) {
    U_val text = c.print(nested);
    // The kind is tested before the buffer is used, so a result of another kind is reported as a
    // difference from the empty text.
    failures += differs(c.name, text.isArray() ? text.u_.array->stringBuffer() : u"", c.text);
    // Each built-in sets flags for its own call, so the process-wide ones must be as they were
    // once it returns.
    failures += failed(
        c.name, U::printPretty() == pretty && U::printAbbreviate() == abbreviate && U::printHandles() == handles);
  }
  U::setPrintPretty(1);
  failures += differs(u"pretty flag", taken(U::newPrintifiedText(U::read(u"[1 [1 2]]"))), u"[1 \n [1 2]]");
  // Has to come before the abbreviate check, which expects one line. That also assumes the pretty
  // flag was off on entry: with it on, the written-out quote would be broken as in the qprint row.
  U::setPrintPretty(pretty);
  U::setPrintAbbreviate(0);
  failures += differs(u"abbreviate flag", taken(U::newPrintifiedText(quoted)), u"[U_quote [1 \"a\"]]");
  U::setPrintAbbreviate(abbreviate);
  return failures;
}

int U_writer::testValueAt() {
  // A key under U_vaQuote follows the point as it stands, x.foo, while a key to be evaluated goes
  // in brackets, x.[i]. Access on the left chains as x.y.z, but access used as the key becomes
  // x.[y.z]. Forms with a missing or extra part are written as plain arrays.
  int failures = printsAs(kValueAccess);
  failures +=
      differs(u"plain", printed(U::read(u"[U_valueAt x [U_vaQuote 10]]"), kPlain), u"[U_valueAt x [U_vaQuote 10]]");
  // Value access is never complex: no line break before it.
  failures += differs(u"pretty", printed(U::read(u"[1 [U_valueAt x i]]"), kPretty), u"[1 x.[i]]");
  const char16_t* const sources[] = {u"x.y.z", u"[x].a", u"x.[[foo y.z]]", u"`[x ,y.a ,z]"};
  return failures + sourcesPrintBack(sources);
}

int U_writer::testBackquoteMapNoConcat() {
  const char16_t* const sources[] = {u"`{[fontColor ,[+ -1 1]] [y 2]}", u"`{[plum ,{[apple 3]}]}",
                                     u"`{[plum {[apple 3]}]}"};
  // In the map form a pair built from constants prints as a plain entry, [0 apple]; an entry that
  // is evaluated as a whole gets a comma, ,[apple]. A head with no entries stays a plain array.
  return printsAs(kBackquoteMapsNoConcat, kReadable) + sourcesPrintBack(sources);
}

int U_writer::testBackquoteMapConcat() {
  const char16_t* const sources[] = {u"`{[fontColor ,@[quote [0]]] [y 2]}", u"`{[plum ,@[foo {[apple 3]}]]}"};
  // The U_bqArray wrapper decides the mark: bare [apple] is spliced as ,@[apple], while a wrapped
  // [banana] is one evaluated entry, ,[banana]. A wrapped constant such as 9 prints with no mark
  // at all.
  return printsAs(kBackquoteMapsConcat, kReadable) + sourcesPrintBack(sources);
}

int U_writer::testMapInsideBackquoteArray() {
  const char16_t* const sources[] = {u"`[{[x 1]}]", u"`[{,[getPair]}]", u"`[{,@[getPairs]}]", u"`[a {[b ,c]} d]"};
  // The backquote is written once, at the outermost form; a map form inside it shows just its
  // braces, as in `[{[x 1]}].
  return printsAs(kMapsInsideBackquoteArrays, kReadable) + sourcesPrintBack(sources);
}

// Each test has its own registration by class and method name, so a test added above needs a line
// here as well as its declaration in the class.
U_REGISTER_SELF_TEST(U_writer, testBasics);
U_REGISTER_SELF_TEST(U_writer, testJsonify);
U_REGISTER_SELF_TEST(U_writer, testNotExpandingReferences);
U_REGISTER_SELF_TEST(U_writer, testArrayIndentation);
U_REGISTER_SELF_TEST(U_writer, testMapIndentation);
U_REGISTER_SELF_TEST(U_writer, testHex);
U_REGISTER_SELF_TEST(U_writer, testNewlineAndTab);
U_REGISTER_SELF_TEST(U_writer, testStringArray);
U_REGISTER_SELF_TEST(U_writer, testBinaryArray);
U_REGISTER_SELF_TEST(U_writer, testSymbols);
U_REGISTER_SELF_TEST(U_writer, testPointers);
U_REGISTER_SELF_TEST(U_writer, testDouble);
U_REGISTER_SELF_TEST(U_writer, testBackquote);
U_REGISTER_SELF_TEST(U_writer, testPrettyPrint);
U_REGISTER_SELF_TEST(U_writer, testValueAt);
U_REGISTER_SELF_TEST(U_writer, testBackquoteMapNoConcat);
U_REGISTER_SELF_TEST(U_writer, testBackquoteMapConcat);
U_REGISTER_SELF_TEST(U_writer, testMapInsideBackquoteArray);
