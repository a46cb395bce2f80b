// Text editing functions of U_string: case, trimming, search and replace,
// copies into buffers (never past their capacity), quoting and rewriting,
// and the texts and orders of values that go with them.
#include <catch.hpp>
#include <string>
#include <vector>

#include "test_support.h"
#include "text_test_support.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// A buffer with guard units after the capacity, to catch writes past it.
struct Guarded {
  // No text expected in these tests contains this unit, so a slot that still holds it has not been
  // written with text.
  static constexpr char16_t kGuard = 0xFEFE;
  std::vector<char16_t> units;
  size_t capacity;

  // Four slots beyond the capacity are allocated, so a small overrun lands in memory the vector
  // owns and is seen by guardsIntact(). The slots within the capacity get the same fill, which
  // untouched() relies on.
  explicit Guarded(size_t cap) : units(cap + 4, kGuard), capacity(cap) {}
  char16_t* data() { return units.data(); }
  bool guardsIntact() const {
    for (size_t i = capacity; i < units.size(); ++i)
      if (units[i] != kGuard) return false;
    return true;
  }
  // Looks at the whole buffer, so even a lone terminator written by a refused call is noticed.
  bool untouched() const {
    for (char16_t u : units)
      if (u != kGuard) return false;
    return true;
  }
  // Reads up to the first zero unit, so it may only be used after a call that terminated the
  // buffer. The guards are not zero and would not stop it.
  std::string text() const { return u8(units.data()); }
};

}  // namespace

TEST_CASE("The editing functions' self-tests pass", "[u_string][edit]") {
  CHECK(U_string::testNthWcsChr() == 0);
  CHECK(U_string::testNewSubstitutionWithGoods() == 0);
  CHECK(U_string::testNewSexprStringFromPowderString() == 0);
  CHECK(U_string::testFirstTypedSimpleQuantityInString() == 0);
  CHECK(U_string::testRemoveWchars() == 0);
  CHECK(U_string::testToLowerCaseAsciiStrict() == 0);
  CHECK(U_string::testToLowerCaseUnicode() == 0);
  CHECK(U_string::testRemoveNonAscii() == 0);
  CHECK(U_string::testCapitalizeFirstLettersOfWords() == 0);
  CHECK(U_string::testNewExcelStyleQuotedStringTypeArray() == 0);
  CHECK(U_string::testTrim() == 0);
  CHECK(U_string::testNewInsertSpacesAfterNumbers() == 0);
}

TEST_CASE("Every pair of the case tables maps both ways", "[u_string][edit]") {
  // The two tables run in parallel: the unit at an index in one is the other case of the unit at
  // the same index in the other. Mapping a whole table must therefore give exactly its partner,
  // and a pair out of step shows up as a difference.
  std::u16string lower(U_char::lowerCaseLetters), upper(U_char::upperCaseLetters);
  // The size is pinned because a letter missing from both tables would still let the round trip
  // pass.
  REQUIRE(lower.size() == 71);
  std::u16string mapped = upper;
  U_string::toLowerCaseUnicodeInPlace(mapped.data());
  CHECK(units(mapped) == units(lower));
  U_string::toUpperCaseUnicodeInPlace(mapped.data());
  CHECK(units(mapped) == units(upper));
  // Some pairs the table must hold.
  char16_t out[8];
  // Sharp s maps to the single capital U+1E9E and not to "SS". One unit for one unit is what lets
  // the in-place functions work without growing the text.
  REQUIRE(U_string::toUpperCaseUnicode(out, 8, u"\u00DF\u00FF\u0451\u017C\u011F") == Ok);
  CHECK(u8(out) == u8(u"\u1E9E\u0178\u0401\u017B\u011E"));
}

TEST_CASE("Case mapping into a buffer fails whole when the text does not fit", "[u_string][edit]") {
  // "abc" and its terminator need four slots, so a capacity of 3 is one short.
  Guarded fits(4), tooSmall(3);
  CHECK(U_string::toLowerCaseUnicode(fits.data(), 4, u"AbC") == Ok);
  CHECK(fits.text() == "abc");
  CHECK(fits.guardsIntact());
  CHECK(U_string::toUpperCaseUnicode(tooSmall.data(), 3, u"abc") == 1);
  CHECK(tooSmall.untouched());
  CHECK(U_string::toUpperCaseUnicode(nullptr, 3, u"a") == 1);
  Guarded empty(1);
  CHECK(U_string::toLowerCaseUnicode(empty.data(), 1, nullptr) == Ok);
  CHECK(empty.text() == "");

  Guarded counted(3);
  // The counted form converts exactly three units, leaves the X out and writes no terminator: all
  // three slots hold letters and the guard after them is intact. The result is therefore compared
  // by length and not through text().
  CHECK(U_string::toLowerCaseUnicodeN(counted.data(), 3, u"AB\u00C9X", 3) == Ok);
  CHECK(units(std::u16string(counted.data(), 3)) == units(u"ab\u00E9"));
  CHECK(counted.guardsIntact());
  CHECK(U_string::toLowerCaseUnicodeN(counted.data(), 2, u"ABC", 3) == 1);

  Guarded ascii(6);
  CHECK(U_string::toLowerCaseAsciiStrict(ascii.data(), 6, u"ApPLE") == Ok);
  CHECK(ascii.text() == "apple");
  Guarded refused(6);
  // One unit outside ASCII makes the strict form refuse the whole text, including the 'A' it could
  // have mapped.
  CHECK(U_string::toLowerCaseAsciiStrict(refused.data(), 6, u"A\u0080") == 1);
  CHECK(U_string::toUpperCaseAsciiStrict(refused.data(), 5, u"apple") == 1);
  CHECK(refused.untouched());
}

TEST_CASE("Caseless search and the upper-case test", "[u_string][edit]") {
  const char16_t* text = u"Hello \u00C1RBOL World";
  // The answer is a pointer into the text searched, not a copy, so the position can be checked:
  // 'W' is unit 12. An empty pattern matches at the start, and null means not found.
  CHECK(U_string::findCaseless(text, u"world") == text + 12);
  CHECK(U_string::findCaseless(text, u"\u00E1rbol") == text + 6);
  CHECK(U_string::findCaseless(text, u"planet") == nullptr);
  CHECK(U_string::findCaseless(text, u"") == text);
  CHECK(U_string::findCaseless(nullptr, u"a") == nullptr);

  struct Case {
    const char16_t* text;
    bool noUpper;
  };
  // Units without case, such as digits, spaces and U+8005, do not count as upper case, so a text
  // made of them passes, as do empty and null texts.
  const Case cases[] = {{u"abc", true},     {u"abC", false}, {u"\u00E1bc", true}, {u"\u00C1bc", false},
                        {u"\u1E9E", false}, {u"", true},     {nullptr, true},     {u"123 \u8005", true}};
  for (const Case& c : cases) CHECK(U_string::hasNoUpperCase(c.text) == c.noUpper);
}

TEST_CASE("Capitalising the first letter of every word", "[u_string][edit]") {
  struct Case {
    const char16_t* text;
    size_t capacity;
    // The number of units written if the text fits, or the capacity itself if it was cut. "abc"
    // gives 3 with capacity 4, complete, and also 3 with capacity 3, where only "Ab" fits. A
    // result equal to the capacity thus means cut.
    size_t result;
    // Some literals are split after \xD800 and \xDC00 because a hexadecimal escape takes in every
    // hexadecimal digit that follows, and the letters b and c are such digits. Lone surrogates are
    // copied through unchanged.
    std::u16string expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"falling leaves", 32, 14, u"Falling Leaves"},
      {u"a,b, c", 32, 6, u"A,B, C"},
      {u"falling leaves", 3, 3, u"Fa"},
      {u"abc", 4, 3, u"Abc"},
      {u"abc", 3, 3, u"Ab"},
      {u"x@y!z\"a#b$c&d'e(f)g+h-i.j/k;l<m=n>o?p[q]r{s|t}u~v`w,x", 64, 53,
       u"X@Y!Z\"A#B$C&D'E(F)G+H-I.J/K;L<M=N>O?P[Q]R{S|T}U~V`W,X"},
      {u"a%b*c:d\\e^f_g\u00E9h\ti", 32, 17, u"A%b*c:d\\e^f_g\u00E9h\ti"},
      {u"\u00E9t\u00E9 \u0451\u0436", 32, 6, u"\u00C9t\u00E9 \u0401\u0436"},
      {u"a \U0001F600b", 32, 5, u"A \U0001F600b"},
      {u"a \xD800"
       u"b \xDC00"
       u"c",
       32, 7,
       u"A \xD800"
       u"b \xDC00"
       u"c"},
      // The cut never leaves half a pair.
      {u"a \U0001F600b", 4, 4, u"A "},
      {u"", 8, 0, u""},
      {nullptr, 8, 0, u""},
  };
  // clang-format on
  for (const Case& c : cases) {
    Guarded out(c.capacity);
    INFO(u8(c.text));
    CHECK(U_string::capitalizeFirstLettersOfWords(out.data(), c.capacity, c.text) == c.result);
    CHECK(out.text() == u8(c.expected));
    CHECK(out.guardsIntact());
  }
  // With no capacity there is no room even for a terminator, so nothing may be written.
  Guarded none(0);
  CHECK(U_string::capitalizeFirstLettersOfWords(none.data(), 0, u"abc") == 0);
  CHECK(none.untouched());
}

TEST_CASE("Trimming into a buffer and in place", "[u_string][edit]") {
  // Only space, tab and line feed are trimmed. The row with carriage returns comes back unchanged
  // from all three functions, and whitespace between words is kept.
  struct Case {
    const char16_t* text;
    const char16_t* start;
    const char16_t* end;
    const char16_t* both;
  };
  // clang-format off
  const Case cases[] = {
      {u" \n\t owl  \t\n", u"owl  \t\n", u" \n\t owl", u"owl"},
      {u"", u"", u"", u""},
      {u" \t\n", u"", u"", u""},
      {u"\rx\r", u"\rx\r", u"\rx\r", u"\rx\r"},
      {u"a b", u"a b", u"a b", u"a b"},
  };
  // clang-format on
  for (const Case& c : cases) {
    Guarded out(16);
    CHECK(U_string::trimStart(out.data(), 16, c.text) == Ok);
    CHECK(out.text() == u8(c.start));
    CHECK(U_string::trimEnd(out.data(), 16, c.text) == Ok);
    CHECK(out.text() == u8(c.end));
    CHECK(U_string::trim(out.data(), 16, c.text) == Ok);
    CHECK(out.text() == u8(c.both));
    CHECK(out.guardsIntact());
    // The in-place functions move the terminator but cannot change the size the std::u16string
    // remembers. The result is therefore read through c_str(), and the text is assigned afresh
    // before each call.
    std::u16string inPlace(c.text);
    CHECK(U_string::trimStartInPlace(inPlace.data()) == Ok);
    CHECK(u8(inPlace.c_str()) == u8(c.start));
    inPlace = c.text;
    CHECK(U_string::trimEndInPlace(inPlace.data()) == Ok);
    CHECK(u8(inPlace.c_str()) == u8(c.end));
    inPlace = c.text;
    CHECK(U_string::trimInPlace(inPlace.data()) == Ok);
    CHECK(u8(inPlace.c_str()) == u8(c.both));
  }
  Guarded small(3);
  // The trimmed text still needs four slots for "owl" and its terminator. The call fails without
  // storing a shortened word.
  CHECK(U_string::trim(small.data(), 3, u" owl ") == 1);
  CHECK(small.untouched());
  // An empty result also needs a slot for its terminator, so capacity 0 is refused.
  CHECK(U_string::trim(small.data(), 0, u"") == 1);
  CHECK(U_string::trimStart(nullptr, 3, u"a") == 1);
  // A null text in place counts as an empty one and succeeds, while a null output buffer is
  // refused.
  CHECK(U_string::trimInPlace(nullptr) == Ok);
}

TEST_CASE("Skipping leading whitespace", "[u_string][edit]") {
  // skipWhitespace answers a pointer into the text (the readers keep offsets
  // from it), and an empty text for null; only tab, line feed and space count.
  struct Case {
    const char16_t* text;
    size_t skipped;
    bool allWhitespace;
  };
  // clang-format off
  const Case cases[] = {
      {u"", 0, true},           {u"ab", 0, false},        {u" \t\nab ", 3, false}, {u"\rab", 0, false},
      {u" \r", 1, false},       {u" \t\n", 3, true},      {u"\t\t", 2, true},       {u"\x00a0x", 0, false},
      {u"  a b", 2, false},     {u"\v\fx", 0, false},     {u"\n\n\n", 3, true},    {u" x ", 1, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // The pointers are compared, not the texts, so a function that returned an equal copy would
    // fail here.
    CHECK(U_string::skipWhitespace(c.text) == c.text + c.skipped);
    // Both functions must agree on what whitespace is: " \r" skips one unit and then stops at the
    // carriage return, so it is not all whitespace.
    CHECK(U_string::isAllWhitespace(c.text) == c.allWhitespace);
  }
  CHECK(u8(U_string::skipWhitespace(nullptr)) == "");
  CHECK(U_string::isAllWhitespace(nullptr));
}

TEST_CASE("Whitespace and digit tests", "[u_string][edit]") {
  CHECK(U_string::hasOuterWhitespace(u" a"));
  CHECK(U_string::hasOuterWhitespace(u"a\n"));
  CHECK_FALSE(U_string::hasOuterWhitespace(u"a b"));
  CHECK_FALSE(U_string::hasOuterWhitespace(u""));
  CHECK_FALSE(U_string::hasOuterWhitespace(nullptr));
  CHECK(U_string::isAllDigits(u"0123x", 4));
  CHECK_FALSE(U_string::isAllDigits(u"0123x", 5));
  // The count is an upper limit. The check ends at the terminator, so asking for five units of
  // "12" does not read past it.
  CHECK(U_string::isAllDigits(u"12", 5));
  // With a count of 0 no unit is examined, and the answer is true whatever the text holds.
  CHECK(U_string::isAllDigits(u"x", 0));
  // U+0663 is a digit in Unicode but not one of '0' to '9', and only those count.
  CHECK_FALSE(U_string::isAllDigits(u"\u0663", 1));
  std::u16string text = u"\ta\nb\r\n\tc";
  // Tabs and line feeds are removed everywhere, not just at the ends, while the carriage return
  // stays.
  CHECK(U_string::removeTabsAndNewlines(text.data()) == Ok);
  CHECK(u8(text.c_str()) == "ab\rc");
}

// Matches are taken from left to right without overlap, so "aa" in "aaa" is replaced once and
// leaves an 'a'. Replaced text is not searched again, or replacing "a" by "aa" would never end. An
// empty pattern gives an empty result, not a copy of the text, and a null replacement deletes the
// matches.
TEST_CASE("Replacing every occurrence", "[u_string][edit]") {
  struct Case {
    const char16_t* text;
    const char16_t* pattern;
    const char16_t* replacement;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"aXbXc", u"X", u"--", "a--b--c"}, {u"aaa", u"aa", u"b", "ba"}, {u"abc", u"", u"x", ""},
      {u"a-b", u"-", nullptr, "ab"},      {u"a", u"a", u"aa", "aa"},   {u"", u"a", u"b", ""},
      {nullptr, u"a", u"b", ""},          {u"XX", u"X", u"", ""},      {u"abc", u"abcd", u"x", "abc"},
  };
  // clang-format on
  for (const Case& c : cases) CHECK(takeText(U_string::newReplaceAll(c.text, c.pattern, c.replacement)) == c.expected);

  // The last two arguments hold units that protect an occurrence when they stand directly before
  // or after it. Here the first "bad" follows an 'x' and stays. Null means no protection on that
  // side.
  CHECK(takeText(U_string::newReplaceAllExcept(u"xbad bad", u"bad", u"good", u"x", nullptr)) == "xbad good");
  CHECK(takeText(U_string::newReplaceAllExcept(u"bad bady", u"bad", u"good", u"x", u"y")) == "good bady");
  CHECK(takeText(U_string::newReplaceAllExcept(u"bad", u"bad", u"good", nullptr, nullptr)) == "good");
  CHECK(takeText(U_string::newReplaceAllExcept(u"bad", u"", u"good", nullptr, nullptr)) == "");
}

TEST_CASE("Substitution only between good neighbours", "[u_string][edit]") {
  struct Case {
    const char16_t* text;
    const char16_t* before;
    const char16_t* after;
    // These flags decide for an occurrence that touches the start or the end of the text, where
    // there is no neighbour to test. With both true, "bad" alone is replaced even though the lists
    // ask for an 'x' on each side.
    bool atStart, atEnd;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"xbadyxbady", nullptr, nullptr, true, true, "xgoodyxgoody"},
      {u"bady", nullptr, nullptr, false, true, "bady"},
      {u"xbad", nullptr, nullptr, true, false, "xbad"},
      {u"bad", nullptr, nullptr, true, true, "good"},
      {u"bad", u"x", u"x", true, true, "good"},
      {u"xbady", u"uv", nullptr, true, true, "xbady"},
      {u"vbady", u"uv", nullptr, true, true, "vgoody"},
      {u"vbady vbadu", u"v", u"u", true, true, "vbady vgoodu"},
  };
  // clang-format on
  for (const Case& c : cases)
    CHECK(takeText(U_string::newSubstitutionWithGoods(c.text, u"bad", u"good", c.before, c.after, c.atStart,
                                                      c.atEnd)) == c.expected);
}

TEST_CASE("Counting, finding units and reading hexadecimal", "[u_string][edit]") {
  // Occurrences are counted without overlap: "aaaa" holds "aa" twice, not three times.
  CHECK(U_string::countOccurrences(u"aaaa", u"aa") == 2);
  CHECK(U_string::countOccurrences(u"a b a", u"a") == 2);
  CHECK(U_string::countOccurrences(u"abc", u"") == 0);
  CHECK(U_string::countOccurrences(nullptr, u"a") == 0);
  CHECK(U_string::countWchar(u"banana", u'a') == 3);
  CHECK(U_string::countWchar(nullptr, u'a') == 0);

  const char16_t* text = u"BABAB";
  CHECK(U_string::nthWcsChr(text, u'B', 0) == text);
  // Occurrences count from 1: the third 'B' is at index 4, and the second 'A' below at index 3. A
  // number of 0 gives the first unit here, and 4 is more than the text holds, so the answer is
  // null.
  CHECK(U_string::nthWcsChr(text, u'B', 3) == text + 4);
  CHECK(U_string::nthWcsChr(text, u'A', 2) == text + 3);
  CHECK(U_string::nthWcsChr(text, u'B', 4) == nullptr);
  CHECK(U_string::nthWcsChr(nullptr, u'B', 1) == nullptr);

  struct Case {
    const char16_t* text;
    uint32_t value;
    size_t end;
  };
  // No "0x" prefix is understood: "0x10" yields 0 and stops at the 'x'. Digits beyond eight are
  // still consumed, but only the low 32 bits stay, so "123456789" gives 0x23456789 with the end at
  // 9.
  const Case cases[] = {{u"ff", 0xFF, 2}, {u"1A2b)", 0x1A2B, 4},         {u"0x10", 0, 1},
                        {u"g", 0, 0},     {u"FFFFFFFFF", 0xFFFFFFFF, 9}, {u"123456789", 0x23456789, 9},
                        {u"", 0, 0}};
  for (const Case& c : cases) {
    const char16_t* end = nullptr;
    CHECK(U_string::parseHex(c.text, &end) == c.value);
    CHECK(end == c.text + c.end);
  }
  CHECK(U_string::parseHex(u"a", nullptr) == 10);
}

// The reported range covers the number, the space before the unit and the unit itself: in "X30 mm
// Red Peony" it starts at 1 and has length 5. A sign belongs to the number, but only one decimal
// point does, so "1.2.5mm" yields "2.5mm" from index 2. At least one digit is needed, which is why
// ".mm" is refused.
TEST_CASE("The number before a unit of measure", "[u_string][edit]") {
  struct Case {
    const char16_t* text;
    const char16_t* unit;
    int status;
    size_t start, length;
  };
  // clang-format off
  const Case cases[] = {
      {u"3\"", u"\"", Ok, 0, 2},
      {u" -30 \"", u"\"", Ok, 1, 5},
      {u"X30 mm Red Peony", u"mm", Ok, 1, 5},
      {u"X3.0mm Red Peony", u"mm", Ok, 1, 5},
      {u"1.2.5mm", u"mm", Ok, 2, 5},
      {u"size .5in", u"in", Ok, 5, 4},
      {u"xmm Red Peony", u"mm", 1, 0, 0},
      {u"mm Red Peony", u"mm", 1, 0, 0},
      {u"3x mm Red Peony", u"mm", 1, 0, 0},
      {u"a .mm", u"mm", 1, 0, 0},
      {u"30 cm", u"mm", 1, 0, 0},
      {u"30 mm", u"", 1, 0, 0},
      {nullptr, u"mm", 1, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // 77 is no expected start or length, so it shows whether a refused call left both outputs
    // alone.
    size_t start = 77, length = 77;
    INFO(u8(c.text));
    CHECK(U_string::firstTypedSimpleQuantityInString(c.text, c.unit, &start, &length) == c.status);
    CHECK(start == (c.status == Ok ? c.start : 77));
    CHECK(length == (c.status == Ok ? c.length : 77));
  }
}

TEST_CASE("Whole copies fail without writing anything", "[u_string][edit]") {
  Guarded exact(4);
  CHECK(U_string::copyWcs(exact.data(), 4, u"abc") == Ok);
  CHECK(exact.text() == "abc");
  CHECK(exact.guardsIntact());
  Guarded small(3);
  CHECK(U_string::copyWcs(small.data(), 3, u"abc") == 1);
  // Capacity includes the terminator, so even an empty text does not fit into 0 slots.
  CHECK(U_string::copyWcs(small.data(), 0, u"") == 1);
  CHECK(small.untouched());
  CHECK(U_string::copyWcs(nullptr, 3, u"a") == 1);

  Guarded out(16);
  // The copy ends before the first digit, and then units of the last argument are stripped from
  // its end: "Shell - 3in" is first cut to "Shell - " and then to "Shell". The stripping also
  // happens when the text has no digit at all.
  CHECK(U_string::copyLeadingNonDigits(out.data(), 16, u"Shell - 3in", u" -") == Ok);
  CHECK(out.text() == "Shell");
  CHECK(U_string::copyLeadingNonDigits(out.data(), 16, u"no digits ", u" ") == Ok);
  CHECK(out.text() == "no digits");
  CHECK(U_string::copyLeadingNonDigits(out.data(), 16, u"12ab", nullptr) == Ok);
  CHECK(out.text() == "");
  Guarded tiny(3);
  // "Shell" needs six slots. This function refuses the whole copy, unlike the filters tested next,
  // which cut.
  CHECK(U_string::copyLeadingNonDigits(tiny.data(), 3, u"Shell 3", u" ") == 1);
  CHECK(tiny.untouched());
}

TEST_CASE("Filtering copies cut at the capacity and say so", "[u_string][edit]") {
  struct Case {
    int function;  // 0 without '-', 1 '-' to '_', 2 without "ba", 3 non-ASCII out, 4 letters kept, 5 sanitised
    const char16_t* text;
    size_t capacity;
    // As with capitalising, a result equal to the capacity means the output was cut. Only units
    // that would have been kept matter: "ab--" with capacity 3 gives 2, since what follows "ab" is
    // dropped anyway, while "a-b-c" gives 3.
    size_t result;
    std::u16string expected;
  };
  // Nine units, of which three are not ASCII. Filter 4 keeps U+00FF as a letter but drops U+8005
  // and U+017F, so it yields seven units where filter 3 yields six.
  const char16_t* mixed = u"\u00FFba\u8005na\u017Fna";
  // clang-format off
  const Case cases[] = {
      {0, u"a-b-c", 8, 3, u"abc"},
      {0, u"a-b-c", 3, 3, u"ab"},
      {0, u"ab--", 3, 2, u"ab"},
      {1, u"a-b", 8, 3, u"a_b"},
      {1, u"a-b", 3, 3, u"a_"},
      {2, u"banana", 8, 2, u"nn"},
      {2, u"banana", 2, 2, u"n"},
      {3, mixed, 16, 6, u"banana"},
      {3, mixed, 2, 2, u"b"},
      {3, mixed, 1, 1, u""},
      {3, mixed, 0, 0, u""},
      {3, u"\U0001F600", 4, 0, u""},
      {4, mixed, 16, 7, u"\u00FFbanana"},
      {4, u"\u0436\u8005", 4, 1, u"\u0436"},
      {5, u"cr\u00E8me br\u00FBl\u00E9e", 16, 12, u"creme brulee"},
      {5, u"\u00C9T\u00C9 \u00DF \u0141\u00F3d\u017A", 16, 10, u"ETE s Lodz"},
      {5, u"\u0436\u8005!", 8, 3, u"?" u"?!"},  // split: no trigraph
      {5, u"a\U0001F600b", 8, 3, u"a?b"},
      {5, u"\u00E9t\u00E9", 3, 3, u"et"},
      {0, nullptr, 4, 0, u""},
  };
  // clang-format on
  for (const Case& c : cases) {
    Guarded out(c.capacity);
    size_t result = 0;
    // Filter 5 is the only one that substitutes text of its own choice: accented letters become
    // their base letter, and what has none becomes a question mark. A surrogate pair gives one
    // question mark, not two.
    switch (c.function) {
      case 0: result = U_string::copyWithoutWchar(out.data(), c.capacity, c.text, u'-'); break;
      case 1: result = U_string::copyReplacingWchar(out.data(), c.capacity, c.text, u'-', u'_'); break;
      case 2: result = U_string::removeWchars(out.data(), c.capacity, c.text, u"ba"); break;
      case 3: result = U_string::removeNonAscii(out.data(), c.capacity, c.text); break;
      case 4: result = U_string::removeNonAsciiExceptLetters(out.data(), c.capacity, c.text); break;
      default: result = U_string::copyAsciiSanitised(out.data(), c.capacity, c.text); break;
    }
    INFO("function " << c.function << " on " << u8(c.text) << " capacity " << c.capacity);
    CHECK(result == c.result);
    // text() needs a terminator, and at capacity 0 none can be written. Those rows are checked for
    // an untouched buffer instead.
    if (c.capacity > 0) CHECK(out.text() == u8(c.expected));
    if (c.capacity == 0) CHECK(out.untouched());
    CHECK(out.guardsIntact());
  }
}

TEST_CASE("Spreadsheet quoting and XML escaping", "[u_string][edit]") {
  CHECK(takeText(U_string::newExcelStyleQuotedStringTypeArray(u"", u"|x")) == "");
  // A text holding a double quote is put in quotes and each quote inside is doubled, so a single
  // one becomes four.
  CHECK(takeText(U_string::newExcelStyleQuotedStringTypeArray(u"\"", nullptr)) == "\"\"\"\"");
  CHECK(takeText(U_string::newExcelStyleQuotedStringTypeArray(u"||a\"", u"|x")) == "\"||a\"\"\"");
  // The second argument is a set of units, any of which forces quoting: "||a" contains '|' but not
  // the sequence "|x". Without such a set a comma does not lead to quotes, as the next call shows.
  CHECK(takeText(U_string::newExcelStyleQuotedStringTypeArray(u"||a", u"|x")) == "\"||a\"");
  CHECK(takeText(U_string::newExcelStyleQuotedStringTypeArray(u"a,b", nullptr)) == "a,b");
  CHECK(takeText(U_string::newExcelStyleQuotedStringTypeArray(u"a,b", u",")) == "\"a,b\"");
  CHECK(takeText(U_string::newExcelStyleQuotedStringTypeArray(nullptr, u",")) == "");
  CHECK(takeText(U_string::newXmlEscaped(u"a&b<c>'d\"e")) == "a&amp;b&lt;c&gt;&#39;d&quot;e");
  // Only the five characters special to XML are replaced. Other text, accented letters included,
  // passes through as it is.
  CHECK(takeText(U_string::newXmlEscaped(u"plain \u00E9")) == u8(u"plain \u00E9"));
  CHECK(takeText(U_string::newXmlEscaped(nullptr)) == "");
}

// Outside quoted strings, round brackets become square ones, a '#' before a bracket is dropped,
// and "#0xff" is wrapped as "#<0xff>". Without a digit after "#0x" only the '#' goes. Inside a
// string nothing changes, so its end must be found correctly: a quote after two backslashes closes
// the string, while after three it is escaped and the string goes on.
TEST_CASE("The older parenthesised form becomes the bracketed form", "[u_string][edit]") {
  struct Case {
    const char16_t* text;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"(script (version 2.08) (pointer #0xff) (\"Pos\" 1 #(0.0 0.0 -91.44)))",
       "[script [version 2.08] [pointer #<0xff>] [\"Pos\" 1 [0.0 0.0 -91.44]]]"},
      {u"(\"(a) #0x1 \\\" (b)\" c)", "[\"(a) #0x1 \\\" (b)\" c]"},
      {u"(\"ends \\\\\" (d))", "[\"ends \\\\\" [d]]"},
      {u"(\"odd \\\\\\\" (e)\" (f))", "[\"odd \\\\\\\" (e)\" [f]]"},
      {u"#0xABCdef9 #0x #a ##(", "#<0xABCdef9> 0x a ["},
      {u"\"unterminated (", "\"unterminated ("},
      {nullptr, ""},
  };
  // clang-format on
  for (const Case& c : cases) CHECK(takeText(U_string::newSexprStringFromPowderString(c.text)) == c.expected);
}

// A number counts only at the start of the text or after whitespace. "X100s" and "(-3.2s"
// therefore stay as they are, and in the quoted "3in 4in" only the second number gets a space. An
// exponent belongs to the number, so "-3.2e-10s" is split before the 's' and not before the 'e'.
TEST_CASE("A space between a number and its unit", "[u_string][edit]") {
  struct Case {
    const char16_t* text;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"X -3.2s", "X -3.2 s"},
      {u"X 100s X 100s", "X 100 s X 100 s"},
      {u".2s .2s", ".2 s .2 s"},
      {u"-3.2e-10s", "-3.2e-10 s"},
      {u"1s 1s", "1 s 1 s"},
      {u"X100s", "X100s"},
      {u"(-3.2s", "(-3.2s"},
      {u"1 emitrate", "1 emitrate"},
      {u"--a --a", "--a --a"},
      {u".", "."},
      {u". ", ". "},
      {u".a ", ".a "},
      {u"\"3in 4in\"", "\"3in 4 in\""},
      {u"3in\t4in", "3 in\t4 in"},
      {u"12mm/3", "12 mm/3"},
      {nullptr, ""},
  };
  // clang-format on
  for (const Case& c : cases) CHECK(takeText(U_string::newInsertSpacesAfterNumbers(c.text)) == c.expected);

  U_array* inch = U_array::newStringFromWcs(u"in");
  // The exceptions may be plain texts or string arrays, and both kinds are honoured below. The
  // number 3 among them does not disturb the others.
  U_array units{U_val(u"mm"), U_val(false, inch), U_val(3)};
  // An exception must match the unit from its first letter: "6min" is still split although it ends
  // in "in" and starts with 'm'.
  CHECK(takeText(U_string::newInsertSpacesAfterNumbersExcept(u"3mm 4in 5s 6min", &units)) == "3mm 4in 5 s 6 min");
  CHECK(takeText(U_string::newInsertSpacesAfterNumbersExcept(u"3mm", nullptr)) == "3 mm");
}

TEST_CASE("Joining with a limit on the number of elements", "[u_string][edit]") {
  U_array parts;
  for (const char16_t* p : {u"A1", u"A2", u"A3", u"A4", u"A5", u"A6", u"A7"}) parts.push(U_val(p));
  // The number in brackets is the full count of elements, not how many were left out. It appears
  // only when something is missing, so a limit of 7 gives the plain list.
  CHECK(takeText(U_string::newTruncatedJoin(&parts, 3)) == "A1, A2, A3, ... (7)");
  CHECK(takeText(U_string::newTruncatedJoin(&parts, 7)) == "A1, A2, A3, A4, A5, A6, A7");
  // With a limit of 0 only the tail remains, and it still begins with its separator.
  CHECK(takeText(U_string::newTruncatedJoin(&parts, 0)) == ", ... (7)");
  U_array numbers(1, 2, 3);
  CHECK(takeText(U_string::newTruncatedJoin(&numbers, 2)) == "1, 2, ... (3)");
  U_array empty;
  CHECK(takeText(U_string::newTruncatedJoin(&empty, 3)) == "");
  CHECK(takeText(U_string::newTruncatedJoin(nullptr, 3)) == "");
}

TEST_CASE("Stable texts for values", "[u_string][edit]") {
  const char16_t* out = nullptr;
  U_symbol* sym = U::internSymbol(u"textOpsSymbol");
  CHECK(U_val::internedText(U_val(sym), &out) == Ok);
  // A symbol already has a lasting name, so that very pointer is returned and no other text is
  // made.
  CHECK(out == sym->name_);

  std::u16string local = u"a passing text";
  const char16_t* fromWide = nullptr;
  CHECK(U_val::internedText(U_val(local.c_str()), &fromWide) == Ok);
  // The text comes from a local buffer, so the result must be a different pointer; otherwise it
  // would dangle once the buffer is gone.
  CHECK(fromWide != local.c_str());
  CHECK(u8(fromWide) == "a passing text");
  U_array* text = U_array::newStringFromWcs(u"a passing text");
  const char16_t* fromArray = nullptr;
  U_val::internedText(U_val(false, text), &fromArray);
  // Equal contents give the same pointer, whichever kind of value they came from. This is what
  // allows interned texts to be compared by address.
  CHECK(fromArray == fromWide);

  U_val::internedText(U_val(42), &out);
  CHECK(u8(out) == "42");
  U_array* ints = new U_array(1, 2);
  U_val::internedText(U_val(false, ints), &out);
  CHECK(u8(out) == "[1 2]");
  const char16_t* again = nullptr;
  U_val::internedText(U_val(42), &again);
  // The text made for a number is interned too, so it is the same pointer that internString()
  // returns for "42".
  CHECK(again == U::internString(u"42"));
}

// Values that are not numbers count as 0, whatever they contain: the text "5" equals 0, and the
// default value is greater than -1. true compares below 0.5, so it is not taken as 1. Integers and
// reals compare by value, which makes 2 equal to 2.0.
TEST_CASE("Comparing as numbers", "[u_string][edit]") {
  struct Case {
    U_val a, b;
    int expected;
  };
  const Case cases[] = {
      {U_val(1), U_val(2), -1}, {U_val(2.5), U_val(2), 1},     {U_val(2), U_val(2.0), 0},    {U_val(u"5"), U_val(0), 0},
      {U_val(), U_val(-1), 1},  {U_val(true), U_val(0.5), -1}, {U_val(-3), U_val(u"x"), -1},
  };
  for (const Case& c : cases) CHECK(U_string::compareAsNumbers(c.a, c.b) == c.expected);
}

// A result of -1 places the first argument earlier, so a larger third element gives -1. Equal
// third elements are settled by the rest of the row: low comes before tieLater, whose first
// element is greater.
TEST_CASE("Rows ordered by their third element, highest first", "[u_string][edit]") {
  auto row = [](double a, double b, double c) { return U_val(false, new U_array(a, b, c)); };
  U_val high = row(0, 0, 5), low = row(0, 0, 3), zero = row(0, 0, 0), negative = row(0, 0, -1);
  U_val tieLater = row(1, 0, 3);
  U_val shortRow(false, new U_array(1, 2));
  U_val undefined;
  CHECK(U_val::compareByThirdElement(high, low) == -1);
  CHECK(U_val::compareByThirdElement(low, high) == 1);
  // Pairs are tested in both orders because a sort needs opposite answers when the arguments are
  // swapped.
  CHECK(U_val::compareByThirdElement(low, tieLater) == -1);
  CHECK(U_val::compareByThirdElement(tieLater, low) == 1);
  CHECK(U_val::compareByThirdElement(low, low) == 0);
  // A row of two elements has no third one and still ranks before a row whose third is -1, as a 0
  // in that place would.
  CHECK(U_val::compareByThirdElement(shortRow, negative) == -1);
  CHECK(U_val::compareByThirdElement(undefined, high) == 1);
  CHECK(U_val::compareByThirdElement(high, undefined) == -1);
  // A value that is not a row falls between the positive and the negative rows, and against a row
  // with 0 it comes first.
  CHECK(U_val::compareByThirdElement(undefined, zero) == -1);
  CHECK(U_val::compareByThirdElement(negative, undefined) == 1);
  CHECK(U_val::compareByThirdElement(undefined, U_val(7)) == -1);
  CHECK(U_val::compareByThirdElement(undefined, undefined) == 0);
}

TEST_CASE("The text self-tests are registered under their catalogue names", "[u_string][edit]") {
  const char16_t* names[] = {
      u"U_array::testFilterTabAndNewline()",
      u"U_array::testStringToUpperCaseUnicode()",
      u"U_array::testTrim()",
      u"U_array::testTruncate()",
      u"U_array::testTruncateEndStringForEncodedCodeUnitsMax()",
      u"U_array::testNewConcatString()",
      u"U_array::testNewSliceString()",
      u"U_array::testSplitString()",
      u"U_string::testNthWcsChr()",
      u"U_string::testNewSubstitutionWithGoods()",
      u"U_string::testNewSexprStringFromPowderString()",
      u"U_string::testFirstTypedSimpleQuantityInString()",
      u"U_string::testRemoveWchars()",
      u"U_string::testToLowerCaseAsciiStrict()",
      u"U_string::testToLowerCaseUnicode()",
      u"U_string::testRemoveNonAscii()",
      u"U_string::testCapitalizeFirstLettersOfWords()",
      u"U_string::testNewExcelStyleQuotedStringTypeArray()",
      u"U_string::testTrim()",
      u"U_string::testNewInsertSpacesAfterNumbers()",
  };
  for (const char16_t* name : names) {
    INFO(u8(name));
    // A negative index would mean that the catalogue does not know the name.
    CHECK(U_unitTest::catalogueIndex(name) >= 0);
    int registrations = 0;
    // Walks the linked list of registered tests from first_ and compares the names by content, as
    // equal names need not share an address.
    for (U_unitTest* t = U_unitTest::first_; t; t = t->next_)
      if (std::u16string(t->name_) == name) ++registrations;
    // Exactly one is required: 0 means the self-test was never registered, and 2 that it would be
    // listed twice.
    CHECK(registrations == 1);
  }
}
