// Names, symbols and text utilities: the self-tests and tables of the
// reading, formatting and naming cases.
#include <catch.hpp>

#include <cmath>
#include <string>

#include "k/text/k_names.h"
#include "test_support.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The same name gives the same pointer, so a test can compare symbols with ==, as the check for
// "mixedcase" further down does.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }
// These are the two answers a reader may be asked for on unreadable input: the error symbol, or
// the reader's own fallback. The fallback is an empty text for readString and undefined for
// readOptionalString.
const U_val kError(S::kw_errorIfInvalid.get());
const U_val kDefault(S::kw_defaultIfInvalid.get());

// "undefined", "error", a symbol's name, or a text in double quotes.
std::string shown(const U_val& v) {
  // A symbol prints bare and a text prints in quotes, so the symbol error shows as error while a
  // text with the same letters would show with quotes around it. Numbers reach the last line and
  // show as "other".
  if (v.isUndefined()) return "undefined";
  if (v.isSymbol()) return u8(v.u_.sym->name_);
  // Plain texts and arrays that hold a text both give a pointer here, so the two kinds print
  // alike. A null pointer means the value is no text and the next test decides.
  if (const char16_t* t = v.stringOrArrayStringBuffer()) return "\"" + u8(t) + "\"";
  if (v.isBool()) return v.u_.b ? "true" : "false";
  return "other";
}

}  // namespace

// Every self-test answers 0 on success. CHECK carries on after a failure, so one run shows the
// result of all of them.
TEST_CASE("The name self-tests pass", "[names]") {
  CHECK(K_string::testReadStandardNameSymbol() == 0);
  CHECK(K_string::testLastIndexOf() == 0);
  CHECK(K_string::testNameStemAndCount() == 0);
  CHECK(K_string::testNewUniqueStandardNameSymbolVariation() == 0);
  CHECK(K_string::testNewPropertyKeyArrayFromString() == 0);
  CHECK(K::testReadString() == 0);
  CHECK(K::testStringFunctions() == 0);
  CHECK(K::testBasics() == 0);
}

TEST_CASE("Stop characters end texts in comparisons and searches", "[names]") {
  CHECK(K::wcsCompareUntil(u"", u"", u'#') == 0);
  // A stop character in first place makes the text count as empty, so "#a" equals "".
  CHECK(K::wcsCompareUntil(u"#a", u"", u'#') == 0);
  // Both texts end after "b". The differing a and z behind the stop character must not be
  // compared.
  CHECK(K::wcsCompareUntil(u"b#a", u"b#z", u'#') == 0);
  // Characters compare by code unit, whatever the stop character.
  CHECK(K::wcsCompareUntil(u"a", u"\u00e9", u'#') == -1);
  // With 0 as the stop character just the terminator ends the texts. "ab" is the beginning of
  // "abc", and the shorter text sorts first.
  CHECK(K::wcsCompareUntil(u"ab", u"abc", 0) == -1);
  const char16_t* text = u"aab#ab";
  // The attempt at index 0 fails because the second character is another a, so the search has to
  // start again at index 1.
  CHECK(K::wcsFindFirstOfUntil(text, u"ab", u'#') == text + 1);
  // The needle is cut at the stop character as well: "b#" searches for "b", which stands at index
  // 2.
  CHECK(K::wcsFindFirstOfUntil(text, u"b#", u'#') == text + 2);
  CHECK(K::wcsFindFirstOfUntil(text, u"abab", u'#') == nullptr);
  // The text is empty before its stop character, so a needle that is not empty can't be found,
  // even though "ab" follows directly.
  CHECK(K::wcsFindFirstOfUntil(u"#ab", u"ab", u'#') == nullptr);
}

TEST_CASE("Stop characters: the comparison and search tables", "[names]") {
  struct Compare {
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  // The order is expected as exactly -1, 0 or 1, not merely as a sign. Swapped pairs check that
  // the answer turns around with the arguments, and "pen#cil#" shows that the first stop character
  // is the one that counts.
  const Compare compares[] = {
      {u"pen", u"pencil", -1},   {u"pencil", u"pen", 1}, {u"pen", u"pem", 1},       {u"pem", u"pen", -1},
      {u"pen#", u"pencil#", -1}, {u"pen", u"pen#", 0},   {u"pen#", u"pen#cil#", 0}, {u"pen#cil#", u"pen#", 0},
  };
  for (const Compare& c : compares) {
    INFO(U_string::toUtf8String(c.a) + " against " + U_string::toUtf8String(c.b));
    CHECK(K::wcsCompareUntil(c.a, c.b, u'#') == c.expected);
  }
  struct Find {
    const char16_t* text;
    const char16_t* needle;
    int expected;  // -1: none
  };
  // In "spempen" the match begun at index 1 breaks at the m, and the search must go on to index 4.
  // In "spe" the text runs out during a match. The needles "#" and "" are both empty, and an empty
  // needle is found at index 0.
  const Find finds[] = {
      {u"pencil", u"pen", 0}, {u"pencil", u"pen#dant", 0}, {u"spent", u"pen", 1}, {u"spempen", u"pen", 4},
      {u"spe", u"pen", -1},   {u"spe#pen", u"pen", -1},    {u"spe#pen", u"#", 0}, {u"spe#pen", u"", 0},
  };
  for (const Find& f : finds) {
    INFO(U_string::toUtf8String(f.text) + " with " + U_string::toUtf8String(f.needle));
    const char16_t* found = K::wcsFindFirstOfUntil(f.text, f.needle, u'#');
    // A null pointer becomes -1, which no real offset can be, so one int column covers both
    // outcomes.
    CHECK((found ? int(found - f.text) : -1) == f.expected);
  }
}

TEST_CASE("Standard names refuse control characters and overlong texts", "[names]") {
  U_symbol* s = nullptr;
  CHECK(K_string::readStandardNameSymbol(u"a\nb", &s) == 1);
  CHECK(K_string::readStandardNameSymbol(u"ab\x1f", &s) == 1);
  CHECK(K_string::readStandardNameSymbol(u"\tname\t", &s) == 1);  // a trailing tab is a control character
  // Trailing spaces are removed before the length is measured: the longest allowed name followed
  // by three spaces is accepted and stored without them, while one more letter is refused.
  std::u16string longest(K_string::kMaxStandardNameLength, u'x');
  CHECK(K_string::readStandardNameSymbol((longest + u"   ").c_str(), &s) == 0);
  CHECK(std::u16string(s->name_) == longest);
  CHECK(K_string::readStandardNameSymbol((longest + u"y").c_str(), &s) == 1);
  CHECK(K_string::readStandardNameSymbol(nullptr, &s) == 1);
}

TEST_CASE("Text readers answer by mode", "[names]") {
  // The function column picks the reader in the loop below. The expected column is written in the
  // form that shown gives, so quotes in it stand for a text and a bare word for a symbol, a bool
  // or undefined.
  struct Case {
    const char* function;
    U_val value;
    U_val mode;
    const char* expected;
  };
  // The table keeps the address of this array, so it has to be declared before the table and live
  // at least as long.
  U_array textArray(u"  typed  ");
  // A blank text is a missing value for the optional readers and gives undefined in either mode.
  // The mode matters for unreadable input, yet the standard name readers answer error for a number
  // even when asked for the default, as they do for a blank required name.
  const Case cases[] = {
      {"readString", U_val(u""), kError, "\"\""},
      {"readString", U_val(u"   a   b   "), kDefault, "\"a   b\""},
      {"readString", U_val(u" a\\\"b "), kDefault, "\"a\\\"b\""},
      {"readString", U_val(99), kError, "error"},
      {"readString", U_val(99), kDefault, "\"\""},
      {"readString", U_val(&textArray), kDefault, "\"typed\""},
      {"readOptionalString", U_val(u""), kError, "undefined"},
      {"readOptionalString", U_val(u"   "), kDefault, "undefined"},
      {"readOptionalString", U_val(u"  aaa "), kDefault, "\"aaa\""},
      {"readOptionalString", U_val(99), kError, "error"},
      {"readOptionalString", U_val(99), kDefault, "undefined"},
      {"readStandardNameSymbol", U_val(u"  X X  "), kDefault, "X X"},
      {"readStandardNameSymbol", U_val(u"  "), kDefault, "error"},
      {"readStandardNameSymbol", U_val(3), kDefault, "error"},
      {"readOptionalStandardNameSymbol", U_val(u"  "), kError, "undefined"},
      {"readOptionalStandardNameSymbol", U_val(3), kDefault, "error"},
      {"readOptionalRestrictedNameSymbol", U_val(u" pos1 "), kError, "pos1"},
      {"readOptionalRestrictedNameSymbol", U_val(u"@group"), kError, "error"},
      {"readOptionalRestrictedNameSymbol", U_val(u"@group"), kDefault, "undefined"},
      {"readOptionalRestrictedNameSymbol", U_val(u" "), kError, "undefined"},
      {"readOptionalSymbolArray", U_val(u"  "), kError, "undefined"},
      {"readOptionalSymbolArray", U_val(u"a (b"), kError, "error"},
      {"readOptionalSymbolArray", U_val(u"a (b"), kDefault, "undefined"},
      {"readVal", U_val(u"[1 2"), kError, "error"},
      {"readVal", U_val(u"apple"), kError, "apple"},
      {"isWhitespace", U_val(u" \t\n"), U_val(), "true"},
      {"isWhitespace", U_val(u" x "), U_val(), "false"},
      {"isWhitespace", U_val(7), U_val(), "error"},
  };
  for (const Case& c : cases) {
    std::string f = c.function;
    // Names are compared one after another and the last branch takes whatever is left, so a new
    // function in the table needs its own branch before isWhitespace. That reader takes no mode,
    // which is why its rows leave the mode undefined.
    U_val v = f == "readString"                         ? K_string::readString(c.value, c.mode)
              : f == "readOptionalString"               ? K_string::readOptionalString(c.value, c.mode)
              : f == "readStandardNameSymbol"           ? K_string::readStandardNameSymbol(c.value, c.mode)
              : f == "readOptionalStandardNameSymbol"   ? K_string::readOptionalStandardNameSymbol(c.value, c.mode)
              : f == "readOptionalRestrictedNameSymbol" ? K_string::readOptionalRestrictedNameSymbol(c.value, c.mode)
              : f == "readOptionalSymbolArray"          ? K_string::readOptionalSymbolArray(c.value, c.mode)
              : f == "readVal"                          ? K_string::readVal(c.value, c.mode)
                                                        : K_string::isWhitespace(c.value);
    INFO(f << " of " << shown(c.value));
    CHECK(shown(v) == c.expected);
  }
}

TEST_CASE("Symbol lists read lower-cased and format back", "[names]") {
  U_array* symbols = nullptr;
  bool empty = false;
  // REQUIRE stops the test here on failure, because the lines below use the array. Spaces and tabs
  // in any number separate the words, and formatting puts one space between them.
  REQUIRE(K_string::newReadSymbolArray(u"  Red\tGREEN  blue ", &symbols, &empty) == 0);
  CHECK_FALSE(empty);
  U_array* text = nullptr;
  REQUIRE(K_string::newFormatSymbolArray(symbols, &text) == 0);
  CHECK(u8(text->stringBuffer()) == "red green blue");
  // Both calls hand a new array to the caller, who has to release it.
  U_array::release(text);
  U_array::release(symbols);
  // The pointer still holds the address of the released array at this point, so the null check
  // below proves that a blank list resets it. Blank input is a success with the empty flag set,
  // not a failure.
  CHECK(K_string::newReadSymbolArray(u"   ", &symbols, &empty) == 0);
  CHECK(empty);
  CHECK(symbols == nullptr);
  for (const char16_t* bad : {u"a,b", u"x.y", u"q'", u"{a}", u"a|b", u"#1"})
    CHECK(K_string::newReadSymbolArray(bad, &symbols, &empty) == 1);
  // One element that is not a symbol empties the whole text; the symbol before it is not printed
  // alone. A value that is no array gives the same empty text.
  U_array mixed{U_val(sym(u"a")), U_val(3)};
  CHECK(shown(K_string::formatSymbolArraySpecial(U_val(&mixed))) == "\"\"");
  CHECK(shown(K_string::formatSymbolArraySpecial(U_val(7))) == "\"\"");
}

TEST_CASE("Boolean columns show a check mark for set values", "[names]") {
  // An array holding an empty text counts as set, unlike the plain empty text in the table, so the
  // two must stay separate cases.
  U_array emptyText(u"");
  const std::string mark = " \xE2\x9C\x93";
  struct Case {
    U_val value;
    bool marked;
  };
  // Zero, NaN, undefined, false and the plain empty text count as not set; the formatted result is
  // then an empty text, not undefined.
  const Case cases[] = {
      {U_val(true), true}, {U_val(1), true},    {U_val(false), false},        {U_val(0), false},
      {U_val(), false},    {U_val(0.0), false}, {U_val(std::nan("")), false}, {U_val(2.5), true},
      {U_val(u""), false}, {U_val(u"x"), true}, {U_val(&emptyText), true},    {U_val(sym(u"a")), true}};
  for (const Case& c : cases)
    CHECK(shown(K_string::formatBoolAsCheckmark(c.value)) == (c.marked ? "\"" + mark + "\"" : "\"\""));
}

TEST_CASE("Small text utilities", "[names]") {
  // The second text is a set of characters and not a word to find: both - and _ go wherever they
  // stand.
  CHECK(shown(K_string::removeWchars(U_val(u"a-b_c-d"), U_val(u"-_"))) == "\"abcd\"");
  CHECK(shown(K_string::removeWchars(U_val(u"abc"), U_val(3))) == "error");
  // A tab passes this test although a space does not, and the lower-casing reader below still
  // refuses the same text.
  CHECK(K_string::isPlainSymbolText(u"a\tb"));
  CHECK_FALSE(K_string::isPlainSymbolText(u""));
  CHECK_FALSE(K_string::isPlainSymbolText(u"a b"));
  U_symbol* s = nullptr;
  // Outer spaces are dropped before the test for plain text, so they do no harm here, while a text
  // of spaces alone leaves nothing to name and fails.
  CHECK(K_string::readLowerCasePlainSymbol(u"  MixedCase ", &s) == 0);
  CHECK(s == sym(u"mixedcase"));
  CHECK(K_string::readLowerCasePlainSymbol(u"a\tb", &s) == 1);
  CHECK(K_string::readLowerCasePlainSymbol(u"   ", &s) == 1);
}

TEST_CASE("Stem counts and unique names stay in range", "[names]") {
  char16_t stem[8];
  int32_t count = -1;
  // A count without a stem is valid and leaves an empty stem. The 8 is the size of the stem
  // buffer, terminator included.
  CHECK(K_string::nameStemAndCount(u"(7)", stem, 8, &count) == 0);
  CHECK((u8(stem) == "" && count == 7));
  // This count is one more than an int32_t can hold and is refused, not wrapped or cut. The next
  // line checks the largest count that still fits.
  CHECK(K_string::nameStemAndCount(u"box(2147483648)", stem, 8, &count) == 1);
  CHECK(K_string::nameStemAndCount(u"box(2147483647)", stem, 8, &count) == 0);
  CHECK(count == 2147483647);
  U_symbol* out = nullptr;
  // Two characters are left for the number. Starting at 100 needs three digits and makes the name
  // one too long, while starting at 10 fills the limit exactly.
  std::u16string longName(K_string::kMaxStandardNameLength - 2, u'n');
  CHECK(K_string::newUniqueStandardNameSymbolVariation(sym(longName.c_str()), nullptr, 100, 200, true, &out) == 1);
  CHECK(K_string::newUniqueStandardNameSymbolVariation(sym(longName.c_str()), nullptr, 10, 200, true, &out) == 0);
  U_map taken;
  // The name for the starting number is already a key of the map, and that number is the largest
  // int32_t, so there is no higher one to move on to. The call has to fail and not overflow.
  taken.setAtKey(sym(u"top2147483647"), U_val(true));
  CHECK(K_string::newUniqueStandardNameSymbolVariation(sym(u"top"), &taken, 2147483647, 1, true, &out) == 1);
}
