// New texts from ranges, slices, splits and concatenation, and arrays without
// repeated elements.
#include <catch.hpp>
#include <string>

#include "test_support.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

std::string readable(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  std::string s = u8(text->stringBuffer());
  U_array::release(text);
  return s;
}

// The readable form of a new array, which is then freed; "null" for none.
std::string takeReadable(U_array* a) {
  if (!a) return "null";
  std::string s = readable(U_val(false, a));
  return s;
}

void makeText(U_array& a, const char16_t* text) {
  a.setEmptyString();
  a.appendWcs(text);
}

}  // namespace

TEST_CASE("The self-tests of slices, splits and concatenation pass", "[u_array][text]") {
  CHECK(U_array::testNewConcatString() == 0);
  CHECK(U_array::testNewSliceString() == 0);
  CHECK(U_array::testSplitString() == 0);
}

TEST_CASE("A range of a wide text stops at its end and never reads past it", "[u_array][text]") {
  struct Case {
    const char16_t* text;
    uint32_t start, end;
    const char* expected;
  };
  const Case cases[] = {
      {u"abc", 0, 3, "abc"}, {u"abc", 1, 2, "b"},  {u"abc", 1, 0xFFFFFFFF, "bc"},
      {u"abc", 10, 9, ""},   {u"abc", 2, 2, ""},   {u"abc", 3, 10, ""},
      {u"abc", 4, 10, ""},   {u"abc", 10, 20, ""}, {u"ab\0cd", 3, 10, ""},
      {nullptr, 0, 10, ""},  {u"", 0, 1, ""},
  };
  for (const Case& c : cases) {
    U_array* r = U_array::newStringFromWcsRange(c.text, c.start, c.end);
    CHECK(r->refCount() == 1);
    CHECK(u8(r->stringBuffer()) == c.expected);
    U_array::release(r);
  }
}

TEST_CASE("Slices of a text array", "[u_array][text]") {
  U_array a;
  makeText(a, u"abc");
  CHECK(takeReadable(a.newSliceString(10, 20)) == "#[\"\"]");
  CHECK(takeReadable(a.newSliceString(3, 20)) == "#[\"\"]");
  CHECK(takeReadable(a.newSliceString(1, 20)) == "#[\"bc\"]");
  CHECK(takeReadable(a.newSliceString(2, 1)) == "#[\"\"]");
  CHECK(takeReadable(a.newSliceString(0, 0xFFFFFFFF)) == "#[\"abc\"]");
  // A wrapped ring is laid out again; its contents stay.
  makeText(a, u"c");
  a.prependWcs(u"ab");
  REQUIRE(a.slotOf(0) != 0);
  CHECK(takeReadable(a.newSliceString(1, 3)) == "#[\"bc\"]");
  CHECK(takeReadable(a.newSliceString(0, 1)) == "#[\"a\"]");
  U_array none;
  CHECK(takeReadable(none.newSliceString(0, 1)) == "#[\"\"]");
}

TEST_CASE("Splitting a text at a pattern", "[u_array][text]") {
  struct Case {
    const char16_t* text;
    const char16_t* pattern;
    bool dropEmpty;
    const char* expected;
  };
  const Case cases[] = {
      {u"", u"", false, "[#[\"\"]]"},
      {u"", u" ", false, "[#[\"\"]]"},
      {u"  w1 w2   w3  ", u" ", false,
       "[#[\"\"] #[\"\"] #[\"w1\"] #[\"w2\"] #[\"\"] #[\"\"] #[\"w3\"] #[\"\"] #[\"\"]]"},
      {u" ", u" ", false, "[#[\"\"] #[\"\"]]"},
      {u"w1 w2   w3", u" ", false, "[#[\"w1\"] #[\"w2\"] #[\"\"] #[\"\"] #[\"w3\"]]"},
      {u"", u"", true, "[]"},
      {u"", u" ", true, "[]"},
      {u"  w1 w2   w3  ", u" ", true, "[#[\"w1\"] #[\"w2\"] #[\"w3\"]]"},
      {u"w1 w2   w3", u" ", true, "[#[\"w1\"] #[\"w2\"] #[\"w3\"]]"},
      {u" ", u" ", true, "[]"},
      {u"abc", u"", false, "[#[\"abc\"]]"},
      {u"abc", u"", true, "[#[\"abc\"]]"},
      {u"aaa", u"aa", false, "[#[\"\"] #[\"a\"]]"},
      {u"a--b----c", u"--", false, "[#[\"a\"] #[\"b\"] #[\"\"] #[\"c\"]]"},
      {u"a, b", u", ", true, "[#[\"a\"] #[\"b\"]]"},
      {u"abc", u"abcd", false, "[#[\"abc\"]]"},
      {u"x\ny\n", u"\n", true, "[#[\"x\"] #[\"y\"]]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text) << " split by '" << u8(c.pattern) << "' drop " << c.dropEmpty);
    CHECK(takeReadable(U_array::newSplitString(c.text, c.pattern, c.dropEmpty)) == c.expected);
    U_array a;
    makeText(a, c.text);
    CHECK(takeReadable(a.newSplitString(c.pattern, c.dropEmpty)) == c.expected);
  }
}

TEST_CASE("Split pieces are new texts held only by the result", "[u_array][text]") {
  U_array* pieces = U_array::newSplitString(u"a b", u" ", false);
  REQUIRE(pieces->length() == 2);
  CHECK(pieces->kind() == U_array::KindValues);
  CHECK(pieces->arrayAtIndexZ(0)->refCount() == 1);
  CHECK(pieces->arrayAtIndexZ(1)->refCount() == 1);
  U_array::release(pieces);
  CHECK(takeReadable(U_array::newSplitString(nullptr, nullptr, false)) == "[#[\"\"]]");
  U_array ints(1, 2);
  CHECK(takeReadable(ints.newSplitString(u" ", false)) == "[]");
}

TEST_CASE("Concatenating an array of texts", "[u_array][text]") {
  U_array* ab = U_array::newStringFromWcs(u"AB");
  U_array* cd = U_array::newStringFromWcs(u"CD");
  U_array texts(ab, cd);
  CHECK(takeReadable(texts.newConcatStrings()) == "#[\"ABCD\"]");
  texts.pushWcs(u"ef");
  // A wrapped element text is read in order.
  cd->prependWcs(u"xy");
  CHECK(takeReadable(texts.newConcatStrings()) == "#[\"ABxyCDef\"]");
  ab->setEmptyString();
  cd->setEmptyString();
  CHECK(takeReadable(texts.newConcatStrings()) == "#[\"ef\"]");
  U_array::release(ab);
  U_array::release(cd);

  U_array empty;
  CHECK(takeReadable(empty.newConcatStrings()) == "#[\"\"]");
  U_array emptyTexts{U_val(u""), U_val(u"")};
  CHECK(takeReadable(emptyTexts.newConcatStrings()) == "#[\"\"]");
  U_array wide{U_val(u"foo"), U_val(u"bar")};
  U_array* joined = wide.newConcatStrings();
  CHECK(joined->refCount() == 1);
  CHECK(joined->physicalLength() >= 7);
  CHECK(takeReadable(joined) == "#[\"foobar\"]");
}

TEST_CASE("Concatenation refuses elements that are not texts", "[u_array][text]") {
  const U_val others[] = {U_val(1), U_val(2.5), U_val(), U_val(true), U_val(static_cast<const char16_t*>(nullptr))};
  for (const U_val& other : others) {
    U_array a{U_val(u"a"), other};
    CHECK(a.newConcatStrings() == nullptr);
    CHECK(readable(U_val(false, a.newConcatStrings())) == "undefined");
  }
  U_array ints(1, 2);
  CHECK(ints.newConcatStrings() == nullptr);
  U_array text;
  makeText(text, u"ab");
  CHECK(text.newConcatStrings() == nullptr);
  U_array nested{U_val(u"a"), U_val(false, new U_array(1, 2))};
  CHECK(nested.newConcatStrings() == nullptr);
}

TEST_CASE("Removing repeated elements", "[u_array][text]") {
  U_symbol* apple = U::internSymbol(u"apple");
  U_array* appleText = U_array::newStringFromWcs(u"apple");
  U_array* otherApple = U_array::newStringFromWcs(u"apple");
  U_array* inner = new U_array(1, 2);
  int marker = 0;
  U_array source{U_val(u"apple"),
                 U_val(false, appleText),
                 U_val(apple),
                 U_val(1),
                 U_val(u"1"),
                 U_val(1),
                 U_val(2.5),
                 U_val(2.5),
                 U_val(apple),
                 U_val(false, otherApple),
                 U_val(),
                 U_val(),
                 U_val(false, inner),
                 U_val(inner),
                 U_val(static_cast<void*>(&marker)),
                 U_val(static_cast<void*>(&marker)),
                 U_val(true),
                 U_val(true)};
  U_array* unique = U_array::newUniqueStrings(&source);
  CHECK(unique->refCount() == 1);
  CHECK(unique->kind() == U_array::KindValues);
  REQUIRE(unique->length() == 13);
  const char* expected[] = {"\"apple\"", "apple", "1",     "\"1\"", "2.5",  "2.5", "undefined",
                            "undefined", "[1 2]", "[1 2]", nullptr, "true", "true"};
  for (uint32_t i = 0; i < 13; ++i)
    if (expected[i]) CHECK(readable(unique->valAtIndex(i)) == expected[i]);
  CHECK(unique->pointerAtIndexZ(10) == &marker);
  // Shared, not copied.
  CHECK(unique->arrayAtIndexZ(8) == inner);
  U_array::release(unique);

  U_array* fromNull = U_array::newUniqueStrings(nullptr);
  CHECK(readable(U_val(false, fromNull)) == "[]");
  U_array empty;
  CHECK(readable(U_val(false, U_array::newUniqueStrings(&empty))) == "[]");
}

TEST_CASE("A text array and a wide text with the same units are one key", "[u_array][text]") {
  U_array* first = U_array::newStringFromWcs(u"k");
  U_array source{U_val(false, first), U_val(u"k"), U_val(u"K")};
  U_array* unique = U_array::newUniqueStrings(&source);
  REQUIRE(unique->length() == 2);
  CHECK(unique->arrayAtIndexZ(0) == first);
  CHECK(first->refCount() == 2);
  CHECK(readable(unique->valAtIndex(1)) == "\"K\"");
  U_array::release(unique);
  CHECK(first->refCount() == 1);
}
