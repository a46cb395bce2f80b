// Text arrays rewritten in place: trimming, the tab and line-feed filter,
// case, truncation to units, code points and encoded units, removing one
// unit; wrapped rings, surrogate pairs and arrays that are not text.
#include <catch.hpp>
#include <string>

#include "test_support.h"
#include "u/text/u_writer.h"
#include "u/value/u_val.h"

namespace {

std::string readable(U_array& a) {
  U_array* text = U::newStringifiedText(U_val(&a));
  std::string s = u8(text->stringBuffer());
  U_array::release(text);
  return s;
}

void makeText(U_array& a, const std::u16string& text) {
  a.setEmptyString();
  a.appendWcs(text.data(), uint32_t(text.size()));
}

// "xyabc" whose ring wraps: its start lies near the end of 10 slots.
void makeWrappedText(U_array& a) {
  makeText(a, u"abc");
  a.prependWcs(u"xy");
  REQUIRE(a.slotOf(0) != 0);
}

std::u16string textOf(U_array& a) { return std::u16string(a.stringBuffer(), a.stringLength()); }

const std::u16string kPair = u"\U0001F600";  // one code point, two units
const char16_t kHigh = 0xD800;
const char16_t kLow = 0xDC00;

}  // namespace

TEST_CASE("The text operations' self-tests pass", "[u_array][text]") {
  CHECK(U_array::testFilterTabAndNewline() == 0);
  CHECK(U_array::testStringToUpperCaseUnicode() == 0);
  CHECK(U_array::testTrim() == 0);
  CHECK(U_array::testTruncate() == 0);
  CHECK(U_array::testTruncateEndStringForEncodedCodeUnitsMax() == 0);
}

TEST_CASE("Trimming keeps everything but tab, line feed and space at the ends", "[u_array][text]") {
  struct Case {
    std::u16string text, trimmedEnd, trimmed;
  };
  const Case cases[] = {
      {u"", u"", u""},
      {u"\t", u"", u""},
      {u"X", u"X", u"X"},
      {u" \t\nX \n", u" \t\nX", u"X"},
      {u"  a b  ", u"  a b", u"a b"},
      {u"\rX\r", u"\rX\r", u"\rX\r"},
      {u"\u00A0X\u00A0", u"\u00A0X\u00A0", u"\u00A0X\u00A0"},
      {u" " + kPair + u" ", u" " + kPair, kPair},
  };
  for (const Case& c : cases) {
    U_array a;
    makeText(a, c.text);
    CHECK(a.trimEnd() == Ok);
    CHECK(u8(textOf(a)) == u8(c.trimmedEnd));
    CHECK(a.length() == c.trimmedEnd.size() + 1);
    makeText(a, c.text);
    CHECK(a.trim() == Ok);
    CHECK(u8(textOf(a)) == u8(c.trimmed));
    CHECK(a.length() == c.trimmed.size() + 1);
  }
}

TEST_CASE("The rewriting operations end a text at its first 0 unit", "[u_array][text]") {
  U_array a;
  makeText(a, std::u16string(u"ab \0 cd", 7));
  CHECK(a.stringLength() == 7);
  CHECK(a.trim() == Ok);
  CHECK(readable(a) == "#[\"ab\"]");
  makeText(a, std::u16string(u"a\tb\0\tc", 6));
  CHECK(a.filterTabAndNewline() == Ok);
  CHECK(readable(a) == "#[\"ab\"]");
}

TEST_CASE("Trimming and filtering work on a wrapped ring", "[u_array][text]") {
  U_array a;
  makeText(a, u"a\t ");
  a.prependWcs(u" \n");
  REQUIRE(a.slotOf(0) != 0);
  CHECK(a.trim() == Ok);
  CHECK(readable(a) == "#[\"a\"]");
  makeText(a, u"b\tc");
  a.prependWcs(u"\n\t");
  CHECK(a.filterTabAndNewline() == Ok);
  CHECK(readable(a) == "#[\"bc\"]");
}

TEST_CASE("Arrays that are not text are refused by the rewriting operations", "[u_array][text]") {
  U_array none;
  U_array ints(99, 11);
  U_array values{U_val(1), U_val(u"a")};
  for (U_array* a : {&none, &ints, &values}) {
    std::string before = readable(*a);
    CHECK(a->trim() == 1);
    CHECK(a->trimEnd() == 1);
    CHECK(a->filterTabAndNewline() == 1);
    CHECK(a->stringToLowerCaseUnicode() == 1);
    CHECK(a->stringToUpperCaseUnicode() == 1);
    CHECK(a->truncateString(0) == 1);
    bool cut = true;
    CHECK(a->truncateStringToCodePoints(0, &cut) == 1);
    CHECK(cut);
    CHECK(a->truncateEndStringForEncodedCodeUnitsMax(0, 1) == 1);
    CHECK(a->truncateEndStringForEncodedCodeUnitsMax(0, 3) == 1);
    CHECK(a->removeCharAtIndex(0) == 0);
    CHECK(readable(*a) == before);
  }
}

TEST_CASE("Tabs and line feeds are removed, carriage returns stay", "[u_array][text]") {
  struct Case {
    const char16_t* text;
    const char16_t* filtered;
  };
  const Case cases[] = {
      {u"", u""}, {u"\t\n", u""}, {u"a\tb\nc\r", u"abc\r"}, {u" \t x \n", u"  x "}, {u"plain", u"plain"},
  };
  for (const Case& c : cases) {
    U_array a;
    makeText(a, c.text);
    CHECK(a.filterTabAndNewline() == Ok);
    CHECK(u8(textOf(a)) == u8(c.filtered));
  }
}

TEST_CASE("Case changes use the case tables and leave other units alone", "[u_array][text]") {
  U_array a;
  makeText(a, u"Cat \u00E1\u00F1\u0153\u011F\u015F\u00DF\u0105\u017C\u0451\u044F \u017F\u00AA" + kPair);
  const uint32_t length = a.length();
  CHECK(a.stringToUpperCaseUnicode() == Ok);
  CHECK(a.length() == length);
  CHECK(u8(textOf(a)) == u8(u"CAT \u00C1\u00D1\u0152\u011E\u015E\u1E9E\u0104\u017B\u0401\u042F \u017F\u00AA" + kPair));
  CHECK(a.stringToLowerCaseUnicode() == Ok);
  CHECK(u8(textOf(a)) == u8(u"cat \u00E1\u00F1\u0153\u011F\u015F\u00DF\u0105\u017C\u0451\u044F \u017F\u00AA" + kPair));
  CHECK(a.length() == length);
}

TEST_CASE("Truncating to code units never splits a surrogate pair", "[u_array][text]") {
  struct Case {
    std::u16string text;
    uint32_t n;
    std::u16string kept;
  };
  const Case cases[] = {
      {u"apple", 3, u"app"},
      {u"apple", 5, u"apple"},
      {u"apple", 9, u"apple"},
      {u"apple", 0, u""},
      {u"a" + kPair + u"b", 2, u"a"},
      {u"a" + kPair + u"b", 3, u"a" + kPair},
      {kPair, 1, u""},
      {u"", 0, u""},
  };
  for (const Case& c : cases) {
    U_array a;
    makeText(a, c.text);
    CHECK(a.truncateString(c.n) == Ok);
    CHECK(u8(textOf(a)) == u8(c.kept));
    CHECK(a.length() == c.kept.size() + 1);
  }
  U_array wrapped;
  makeWrappedText(wrapped);
  wrapped.truncateString(3);
  CHECK(readable(wrapped) == "#[\"xya\"]");
}

TEST_CASE("Truncating to code points keeps pairs whole and fails on broken ones", "[u_array][text]") {
  struct Case {
    std::u16string text;
    uint32_t n;
    int status;
    bool cut;
    std::u16string kept;
  };
  const std::u16string mixed = u"a" + kPair + u"b";
  const Case cases[] = {
      {u"abc", 3, Ok, false, u"abc"},
      {u"abc", 7, Ok, false, u"abc"},
      {u"abc", 0, Ok, true, u""},
      {u"", 0, Ok, false, u""},
      {mixed, 1, Ok, true, u"a"},
      {mixed, 2, Ok, true, u"a" + kPair},
      {mixed, 3, Ok, false, mixed},
      {std::u16string(u"ab") + kHigh, 10, Ok, true, u"ab"},
      {std::u16string(u"a") + kLow, 5, 1, false, std::u16string(u"a") + kLow},
      {std::u16string(u"a") + kHigh + u"b", 5, 1, false, std::u16string(u"a") + kHigh + u"b"},
      // The unit where the walk stops is examined too.
      {std::u16string(u"ab") + kLow, 2, 1, false, std::u16string(u"ab") + kLow},
  };
  for (const Case& c : cases) {
    U_array a;
    makeText(a, c.text);
    bool cut = !c.cut;
    CHECK(a.truncateStringToCodePoints(c.n, &cut) == c.status);
    if (c.status == Ok) CHECK(cut == c.cut);
    if (c.status != Ok) CHECK(cut == !c.cut);  // untouched on failure
    CHECK(u8(textOf(a)) == u8(c.kept));
    CHECK(a.length() == c.kept.size() + 1);
  }
}

TEST_CASE("Truncating to encoded units cuts between whole code points", "[u_array][text]") {
  struct Case {
    std::u16string text;
    uint32_t maximum;
    int encoding;
    int status;
    std::u16string kept;
  };
  const std::u16string mixed = u"a" + kPair + u"b";
  const Case cases[] = {
      {u"apple", 3, 1, Ok, u"app"},
      {u"apple", 300, 1, Ok, u"apple"},
      {u"apple", 2, 3, Ok, u"ap"},
      {u"apple", 300, 3, Ok, u"apple"},
      {u"apple", 0, 1, Ok, u""},
      {u"apple", 1, 99, Ok, u"a"},
      {u"\u00C1\u00C1", 300, 1, Ok, u"\u00C1\u00C1"},
      {u"\u00C1\u00C1", 3, 1, Ok, u"\u00C1"},
      {u"\u00C1\u00C1", 1, 1, Ok, u""},
      {u"\u00C1\u00C1", 2, 2, Ok, u"\u00C1\u00C1"},
      {u"\u00C1\u00C1", 1, 2, Ok, u"\u00C1"},
      {u"\u20AC", 2, 1, Ok, u""},
      {u"\u20AC", 3, 1, Ok, u"\u20AC"},
      {mixed, 4, 1, Ok, u"a"},
      {mixed, 5, 1, Ok, u"a" + kPair},
      {mixed, 2, 2, Ok, u"a"},
      {mixed, 3, 2, Ok, u"a" + kPair},
      {mixed, 2, 3, Ok, u"a"},
      {mixed, 2, 4, Ok, u"a"},
      {u"", 0, 1, Ok, u""},
      {std::u16string(u"a") + kLow + u"b", 10, 1, 1, std::u16string(u"a") + kLow + u"b"},
      {std::u16string(u"a") + kHigh, 10, 2, 1, std::u16string(u"a") + kHigh},
      // Units after the cut are never examined.
      {std::u16string(u"ab") + kLow, 1, 1, Ok, u"a"},
  };
  for (const Case& c : cases) {
    U_array a;
    makeText(a, c.text);
    CHECK(a.truncateEndStringForEncodedCodeUnitsMax(c.maximum, c.encoding) == c.status);
    CHECK(u8(textOf(a)) == u8(c.kept));
    CHECK(a.length() == c.kept.size() + 1);
  }
  U_array wrapped;
  makeWrappedText(wrapped);
  CHECK(wrapped.truncateEndStringForEncodedCodeUnitsMax(4, 1) == Ok);
  CHECK(readable(wrapped) == "#[\"xyab\"]");
  makeWrappedText(wrapped);
  CHECK(wrapped.truncateEndStringForEncodedCodeUnitsMax(1, 3) == Ok);
  CHECK(readable(wrapped) == "#[\"x\"]");
}

TEST_CASE("Removing one unit closes up the text around the ring", "[u_array][text]") {
  U_array a;
  makeText(a, u"apple");
  CHECK(a.removeCharAtIndex(3) == 1);
  CHECK(readable(a) == "#[\"appe\"]");
  CHECK(a.removeCharAtIndex(4) == 0);
  CHECK(a.removeCharAtIndex(400) == 0);
  CHECK(readable(a) == "#[\"appe\"]");
  CHECK(a.removeCharAtIndex(0) == 1);
  CHECK(readable(a) == "#[\"ppe\"]");
  makeWrappedText(a);
  for (uint32_t i = 0; i < 3; ++i) CHECK(a.removeCharAtIndex(1) == 1);
  CHECK(readable(a) == "#[\"xc\"]");
  CHECK(a.length() == 3);
  makeText(a, u"");
  CHECK(a.removeCharAtIndex(0) == 0);
}
