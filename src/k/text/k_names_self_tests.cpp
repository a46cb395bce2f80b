// Built-in self-tests of the names, references, ranges and row grouping.
#include <string>
#include <vector>

#include "k/text/k_names.h"
#include "k/text/k_ranges.h"
#include "k/text/k_translate.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace K_string {

namespace {

// Returns 1 so that a test can log and fail in one statement, and so that results can be combined
// with | or added up.
int fail(const char16_t* what) {
  U_LOG(u"K_string self-test failed: ~p", U_val(what));
  return 1;
}

// Interning gives the same pointer for the same name, so the tests compare symbols with == and !=.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The texts of an array joined by spaces, for comparison.
std::u16string joined(const U_array* a) {
  std::u16string out;
  for (uint32_t i = 0; i < a->length(); ++i) {
    if (i) out += u' ';
    out += a->wcsAtIndexZ(i);
  }
  return out;
}

// Rows {[railAddress text]} (a null text leaves the row without the key).
U_array* newRows(const std::vector<const char16_t*>& texts, const char16_t* key) {
  // The array is new, and the caller releases it.
  U_array* rows = new U_array();
  for (const char16_t* t : texts) {
    U_map* row = new U_map();
    if (t) row->setAtKey(sym(key), U_val(t));
    rows->pushMap(row);
    // Drops the reference held since the row was created; the array keeps the row alive from here
    // on.
    U_map::release(row);
  }
  return rows;
}

}  // namespace

int testReadStandardNameSymbol() {
  U_symbol* s = nullptr;
  // The name must have at least one unit left after the blanks are dropped.
  if (readStandardNameSymbol(u"", &s) == 0 || readStandardNameSymbol(u"  ", &s) == 0) return fail(u"blank name");
  if (readStandardNameSymbol(u"  X", &s) != 0 || s != sym(u"X")) return fail(u"  X");
  // Only the outer spaces go; the one between the two letters belongs to the name.
  if (readStandardNameSymbol(u"  X X   ", &s) != 0 || s != sym(u"X X")) return fail(u"  X X   ");
  // The tab stands inside the name, where it is refused rather than treated as a blank.
  if (readStandardNameSymbol(u"X\tX", &s) == 0) return fail(u"control character");
  return 0;
}

int testLastIndexOf() {
  struct Case {
    const char16_t* text;
    int32_t expected;
  };
  // "aaa" tells the last position, 2, from the first, 0; the empty text and one without the letter
  // give -1.
  const Case cases[] = {{u"", -1}, {u"bcd", -1}, {u"aaa", 2}, {u"baba", 3}};
  for (const Case& c : cases)
    if (lastIndexOf(c.text, u'a') != c.expected) return fail(c.text);
  return 0;
}

int testNameStemAndCount() {
  char16_t stem[64];
  int32_t count = 0;
  if (nameStemAndCount(u"box(1)", stem, 64, &count) != 0 || testWcscmp(stem, u"box") || count != 1)
    return fail(u"box(1)");
  // Leading zeros do not change the count: 0010 is read in decimal as 10.
  if (nameStemAndCount(u"box(0010)", stem, 64, &count) != 0 || testWcscmp(stem, u"box") || count != 10)
    return fail(u"box(0010)");
  // Each text breaks another rule: no opening parenthesis, digits from the very start, a space
  // before the digit, no closing parenthesis, no digits.
  for (const char16_t* bad : {u"box1)", u"01)", u"box( 1)", u"box", u"box)"})
    if (nameStemAndCount(bad, stem, 64, &count) == 0) return fail(bad);
  // The stem has 3 units and needs a fourth for its terminating 0, so a buffer of 3 is refused.
  if (nameStemAndCount(u"box(1)", stem, 3, &count) == 0) return fail(u"capacity 3");
  return 0;
}

int testNewUniqueStandardNameSymbolVariation() {
  U_map taken;
  U_symbol* out = nullptr;
  // The map is empty and banana itself is free, but force is true, so the first counter, 100, is
  // appended.
  if (newUniqueStandardNameSymbolVariation(sym(u"banana"), &taken, 100, 200, true, &out) != 0 ||
      out != sym(u"banana100"))
    return fail(u"banana100");
  // With banana100 taken, the search has to move on to 101.
  taken.setAtKey(sym(u"banana100"), U_val(true));
  if (newUniqueStandardNameSymbolVariation(sym(u"banana"), &taken, 100, 200, true, &out) != 0 ||
      out != sym(u"banana101"))
    return fail(u"banana101");
  // The name ends with a digit, so the second start value, 200, and the hyphen apply.
  if (newUniqueStandardNameSymbolVariation(sym(u"banana2"), &taken, 100, 200, true, &out) != 0 ||
      out != sym(u"banana2-200"))
    return fail(u"banana2-200");
  // Without force a free name comes back unchanged.
  if (newUniqueStandardNameSymbolVariation(sym(u"apple"), &taken, 100, 200, false, &out) != 0 || out != sym(u"apple"))
    return fail(u"apple");
  return 0;
}

int testNewPropertyKeyArrayFromString() {
  U_array known{U_val(sym(u"apple")), U_val(sym(u"banana"))};
  U_array extra{U_val(sym(u"a"))};
  U_array* keys = nullptr;
  // foo and bar are in neither list and disappear; the numbers are kept because they are accepted
  // here. The result keeps the order of the text, not that of the known keys.
  newPropertyKeyArrayFromString(u"foo 123 4 bar banana", nullptr, &known, true, nullptr, &keys);
  int status = testStringified(U_val(false, keys), u"[123 4 banana]");
  U_val phrases = U::read(u"{[\"event time\" \"apple\"]}");
  U_map* table = K_translate::newTranslationTable(phrases.isMap() ? phrases.u_.map : nullptr);
  // The phrase is typed with capitals and has to be translated to apple; a comes from the extra
  // keys. Numbers are not accepted this time, so 123 and 4 disappear.
  newPropertyKeyArrayFromString(u"Event Time a 123 4 bar banana", table, &known, false, &extra, &keys);
  status |= testStringified(U_val(false, keys), u"[apple a banana]");
  // The status is collected first and tested last, so the table is released on failure as well.
  U_map::release(table);
  return status ? fail(u"property keys") : 0;
}

// Decimal texts follow each other when the last number or letter goes up by one and the part
// before it is the same: 10-1 to 10-2, but not 10-1 to 11-2. Letter case makes no difference. In
// hex a step may carry, as from F to 10. Equal, falling and skipping pairs are expected to be
// false.
int testIsNextConsolidationRangeElement() {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool hex;
    bool expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"10", u"11", false, true},     {u"10-1", u"10-2", false, true},  {u"10-A", u"10-B", false, true},
      {u"10-c", u"10-d", false, true}, {u"d", u"e", false, true},        {u"d", u"E", false, true},
      {u"10", u"12", false, false},    {u"10-1", u"10-3", false, false}, {u"10-1", u"11-2", false, false},
      {u"10-1", u"2", false, false},   {u"10-2", u"10-2", false, false}, {u"10-3", u"10-2", false, false},
      {u"10-c", u"10-e", false, false}, {u"10", u"11", true, true},      {u"F", u"10", true, true},
      {u"f", u"10", true, true},       {u"a", u"b", true, true},         {u"a", u"B", true, true},
      {u"1A", u"1b", true, true},      {u"a", u"c", true, false},
  };
  // clang-format on
  for (const Case& c : cases)
    if (isNextConsolidationRangeElement(c.a, c.b, c.hex) != c.expected) return fail(c.a);
  return 0;
}

// A null expected text stands for a range that must be refused: falling, equal ends, a number with
// a letter, 10C to 10E read as decimal, or 1 to 102. The accepted cases also fix the form of the
// texts: 01 to 03 keeps its leading zeros, and hex c to 10 comes out in capitals.
int testAddConsolidationRange() {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool hex;
    const char16_t* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"10", u"12", false, u"10 11 12"},       {u"10-1", u"10-3", false, u"10-1 10-2 10-3"},
      {u"10-C", u"10-E", false, u"10-C 10-D 10-E"}, {u"10", u"9", false, nullptr},
      {u"10", u"X", false, nullptr},            {u"10", u"10", false, nullptr},
      {u"10C", u"10E", false, nullptr},         {u"10C", u"10E", true, u"10C 10D 10E"},
      {u"C", u"10", true, u"C D E F 10"},       {u"c", u"10", true, u"C D E F 10"},
      {u"01", u"03", false, u"01 02 03"},       {u"1", u"102", false, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Both containers are new for each case, so elements added by one case cannot count as present
    // in the next.
    U_array texts;
    U_map present;
    int status = addConsolidationRange(&texts, &present, c.a, c.b, c.hex);
    // Compares success with expected success, which catches a wrongly accepted range as well as a
    // wrongly refused one.
    if ((status == 0) != (c.expected != nullptr)) return fail(c.a);
    if (c.expected && joined(&texts) != c.expected) return fail(c.a);
    // A refused range must not leave some of its elements behind.
    if (!c.expected && texts.length() != 0) return fail(c.a);
  }
  return 0;
}

// The rows come unsorted, and one already holds a range written with blanks: 12, 13 and "14  ..
// 15" must merge into 12..15, while 10 stays alone. For 9 and 10 the expected text is "10 9", not
// a range.
int testRangifyRowsOptionalStringy() {
  struct Case {
    std::vector<const char16_t*> texts;
    const char16_t* expected;
  };
  // clang-format off
  const Case cases[] = {
      {{u"10", u"11"}, u"10..11"},
      {{u"12", u"13", u"10", u"14  ..   15"}, u"10 12..15"},
      {{u"3-12", u"3-13", u"3-10", u"3-14..3-15"}, u"3-10 3-12..3-15"},
      {{u"9", u"10"}, u"10 9"},
  };
  // clang-format on
  for (const Case& c : cases) {
    U_array* rows = newRows(c.texts, u"railAddress");
    // The row bounds passed are 0 and the length, so the range covers all rows.
    U_val v = rangifyRowsOptionalStringy(rows, 0, rows->length(), U_val(sym(u"railAddress")), false);
    // The rows are released before the result is compared, so the result has to be a text of its
    // own.
    U_array::release(rows);
    if (testWcscmp(v.stringOrArrayStringBuffer(), c.expected)) return fail(c.expected);
  }
  return 0;
}

// The hash carries the number of elements added to it, starting from 0. A repeated element counts
// again: banana, banana, apple gives 3.
int testAddElementToOrderIndependentGroupHash() {
  int32_t h = addElementToOrderIndependentGroupHash(0, sym(u"banana"));
  if (groupHashElementCount(h) != 1) return fail(u"count 1");
  h = addElementToOrderIndependentGroupHash(h, sym(u"banana"));
  if (groupHashElementCount(h) != 2) return fail(u"count 2");
  h = addElementToOrderIndependentGroupHash(h, sym(u"apple"));
  if (groupHashElementCount(h) != 3) return fail(u"count 3");
  // The same three elements in another order must give the same hash, count included.
  int32_t other = addElementToOrderIndependentGroupHash(0, sym(u"apple"));
  other = addElementToOrderIndependentGroupHash(other, sym(u"banana"));
  other = addElementToOrderIndependentGroupHash(other, sym(u"banana"));
  return other == h ? 0 : fail(u"order");
}

// Rows may name single positions or whole groups. The test expects the name of the group whose
// members are exactly the positions that the rows cover together.
int testGroupifyRowsOptionalSymbol() {
  // banana = {pos1 pos2}, apple = {pos1 pos2 pos3}, both with their hashes.
  U_val byName = U::read(u"{[banana {[pos1 banana] [pos2 banana]}] [apple {[pos1 apple] [pos2 apple] [pos3 apple]}]}");
  // The map pointer may be used only if the text was read as a map, so this test comes before the
  // loop.
  if (!byName.isMap()) return fail(u"group maps");
  U_map byHash;
  for (U_mapIterator it = byName.u_.map->begin(); !it.atEnd(); it.next()) {
    U_val members = it.getValue();
    U_array* entry = new U_array();
    // An entry of the hash map is an array of member maps, not a map itself; here each array holds
    // one.
    entry->push(members);
    byHash.setAtKey(groupHashOfMapKeys(members.u_.map), U_val(false, entry));
  }
  // pos3, pos1, the two members of banana and pos1 once more cover pos1, pos2 and pos3, which are
  // the members of apple. The doubled pos1 must not spoil the match.
  U_val rows = U::read(u"[{[position pos3]} {[position pos1]} {[position banana]} {[position pos1]}]");
  U_val v = groupifyRowsOptionalSymbol(rows.u_.array, 0, 4, U_val(sym(u"position")), &byHash, byName.u_.map);
  if (!v.isSymbol() || v.u_.sym != sym(u"apple")) return fail(u"apple");
  return 0;
}

}  // namespace K_string

namespace {

U_val errorMode() { return U_val(S::kw_errorIfInvalid.get()); }
U_val defaultMode() { return U_val(S::kw_defaultIfInvalid.get()); }

// The readers report invalid input as an ordinary symbol value, so a test has to look at the value
// itself.
bool isErrorSymbol(const U_val& v) { return v.isSymbol() && v.u_.sym == S::error.get(); }

// 0 when the value is a text equal to expected.
int expectText(const U_val& v, const char16_t* expected, const char16_t* what) {
  // A value without a text buffer gives null here and counts as a failure instead of being
  // compared.
  const char16_t* text = v.stringOrArrayStringBuffer();
  if (text && !testWcscmp(text, expected)) return 0;
  return K_string::fail(what);
}

// The tag is tested before the member is read, so a value of another type fails even if its bits
// would match.
int expectInt(const U_val& v, int32_t expected, const char16_t* what) {
  return v.isInt() && v.u_.i == expected ? 0 : K_string::fail(what);
}

}  // namespace

int K::testReadString() {
  using K_string::fail;
  using K_string::readOptionalString;
  using K_string::readString;
  // The single | does not stop at the first failure, unlike ||, so every mismatch gets logged in
  // one run.
  int failed = expectText(readString(U_val(u""), errorMode()), u"", u"readString empty text") |
               expectText(readString(U_val(u"   a   b   "), errorMode()), u"a   b", u"readString inner spaces") |
               expectText(readString(U_val(u"\t a\\b \"c\" \n"), defaultMode()), u"a\\b \"c\"",
                          u"readString backslash and quotes") |
               expectText(readString(U_val(99), defaultMode()), u"", u"readString 99 by default");
  // 99 is an integer, not a text: an error in this mode, the empty text in the default mode above.
  if (!isErrorSymbol(readString(U_val(99), errorMode()))) failed |= fail(u"readString 99 is error");
  // A blank text is undefined in both modes, since a missing optional value is no error.
  for (const U_val& mode : {errorMode(), defaultMode()})
    for (const char16_t* blank : {u"", u"   "})
      if (!readOptionalString(U_val(blank), mode).isUndefined()) failed |= fail(u"readOptionalString blank");
  failed |= expectText(readOptionalString(U_val(u"  aaa "), errorMode()), u"aaa", u"readOptionalString aaa");
  if (!isErrorSymbol(readOptionalString(U_val(99), errorMode()))) failed |= fail(u"readOptionalString 99 error");
  if (!readOptionalString(U_val(99), defaultMode()).isUndefined()) failed |= fail(u"readOptionalString 99");
  return failed;
}

int K::testReadReference() {
  using K_string::fail;
  using K_string::readOptionalReference;
  using K_string::readReference;
  int failed = 0;
  // None of these is a whole number with an optional # in front. The default mode turns them into
  // 0, the error mode into the error symbol.
  for (const char16_t* unreadable : {u"", u"apple", u"#1.2"}) {
    failed |= expectInt(readReference(U_val(unreadable), defaultMode()), 0, unreadable);
    if (!isErrorSymbol(readReference(U_val(unreadable), errorMode()))) failed |= fail(unreadable);
  }
  // The # is optional and not part of the number.
  failed |= expectInt(readReference(U_val(u"123"), errorMode()), 123, u"123") |
            expectInt(readReference(U_val(u"#234"), errorMode()), 234, u"#234") |
            expectInt(readOptionalReference(U_val(u"123"), errorMode()), 123, u"optional 123");
  // The optional reader is expected to give undefined for these even in the error mode, where
  // readReference gives the error symbol.
  for (const char16_t* unreadable : {u"#1.2", u""})
    if (!readOptionalReference(U_val(unreadable), errorMode()).isUndefined()) failed |= fail(unreadable);
  return failed;
}

int K::testBasics() { return 0; }

// Both functions with '#' as the stop character.
int K::testStringFunctions() {
  // Whatever follows the first # must not count, so "pen#" equals "pen#cil#" and "pen". Unequal
  // pairs appear in both orders to check both signs.
  struct Compare {
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  // clang-format off
  static const Compare kCompares[] = {
      {u"pen", u"pencil", -1}, {u"pencil", u"pen", 1}, {u"pen", u"pen", 0},
      {u"pen", u"pem", 1}, {u"pem", u"pen", -1},
      {u"pen#", u"pencil#", -1}, {u"pencil#", u"pen#", 1},
      {u"pen", u"pen#", 0}, {u"pen#", u"pen", 0},
      {u"pen#", u"pen#cil#", 0}, {u"pen#cil#", u"pen#", 0},
      {u"pen#", u"pem#", 1}, {u"pem#", u"pen#", -1},
  };
  // The expected position is an index into the text, with -1 in place of a null result.
  struct Find {
    const char16_t* text;
    const char16_t* needle;
    int expected;  // -1: none
  };
  // "pen#dant" looks for "pen" only, and "#" is an empty needle, found at 0. In "spe#pen" the text
  // ends before the second word, so "pen" is not found, and "spe" ends in the middle of a match.
  static const Find kFinds[] = {
      {u"pencils", u"pen", 0}, {u"pencils", u"pen#dant", 0},
      {u"spencer", u"pen", 1}, {u"spencer", u"pen#dant", 1},
      {u"spempen", u"pen", 4}, {u"spempen", u"pen#dant", 4},
      {u"spe", u"pen", -1}, {u"spe", u"pen#dant", -1},
      {u"spe#pen", u"pen", -1},
      {u"spe#pen", u"#", 0}, {u"spe#pen", u"", 0}, {u"pencils", u"#", 0}, {u"", u"", 0},
  };
  // clang-format on
  int failed = 0;
  // The results are added up instead of returned at once, so all cases run; the text serves as the
  // label of a failure.
  for (const Compare& c : kCompares) failed += testInt(wcsCompareUntil(c.a, c.b, u'#'), c.expected, c.a);
  for (const Find& f : kFinds) {
    const char16_t* found = wcsFindFirstOfUntil(f.text, f.needle, u'#');
    // The pointer is turned into an index so that it can be compared with the table.
    failed += testInt(found ? found - f.text : -1, f.expected, f.needle);
  }
  return failed ? 1 : 0;
}

// The macro takes the namespace and the function name separately. The functions used above as
// helpers, such as fail and expectText, are not registered.
U_REGISTER_SELF_TEST(K, testReadString);
U_REGISTER_SELF_TEST(K, testBasics);
U_REGISTER_SELF_TEST(K, testStringFunctions);
U_REGISTER_SELF_TEST(K, testReadReference);
U_REGISTER_SELF_TEST(K_string, testReadStandardNameSymbol);
U_REGISTER_SELF_TEST(K_string, testLastIndexOf);
U_REGISTER_SELF_TEST(K_string, testNameStemAndCount);
U_REGISTER_SELF_TEST(K_string, testNewUniqueStandardNameSymbolVariation);
U_REGISTER_SELF_TEST(K_string, testNewPropertyKeyArrayFromString);
U_REGISTER_SELF_TEST(K_string, testIsNextConsolidationRangeElement);
U_REGISTER_SELF_TEST(K_string, testAddConsolidationRange);
U_REGISTER_SELF_TEST(K_string, testRangifyRowsOptionalStringy);
U_REGISTER_SELF_TEST(K_string, testAddElementToOrderIndependentGroupHash);
U_REGISTER_SELF_TEST(K_string, testGroupifyRowsOptionalSymbol);
