// Text and byte arrays: building, appending, prepending, escaping, repeated
// units, the texts of a value, text that fell into value storage, and byte
// arrays.
#include <catch.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/value/u_val.h"

namespace {

// Declared ahead because the two functions call each other: an array inside a value prints through
// readable, whose elements print through readableValue.
std::string readable(U_array& a);

// Tags without a case here, such as a map's, print as "?". Nested arrays recurse with no check for
// cycles, so an array that contains itself must not be passed in.
std::string readableValue(const U_val& v) {
  char buf[64];
  switch (v.tag()) {
    case U_val::TagInt: std::snprintf(buf, sizeof buf, "%d", v.u_.i); return buf;
    // One decimal is kept, so 2.5 prints as "2.5", and doubles that differ only further on print
    // alike.
    case U_val::TagDouble: std::snprintf(buf, sizeof buf, "%.1f", v.u_.d); return buf;
    case U_val::TagBool: return v.u_.b ? "true" : "false";
    case U_val::TagUndefined: return "undefined";
    case U_val::TagWcs: return "\"" + u8(v.u_.wcs) + "\"";
    case U_val::TagArray: return readable(*v.u_.array);
    default: return "?";
  }
}

// The readable form, enough for these tests: a text as #["..."], bytes as
// #[hex], everything else as its elements in square brackets.
std::string readable(U_array& a) {
  // stringBuffer re-lays a wrapped ring, so printing a text can change its slots. A check on
  // slotOf has to come before this call. The printed text ends at the first 0 unit, so texts with
  // an embedded 0 are compared through elementInts instead.
  if (a.kind() == U_array::KindText) return "#[\"" + u8(a.stringBuffer()) + "\"]";
  // The bytes prefix depends on the kind alone. An expected "[]" for an emptied byte array
  // therefore also checks that the array is no longer of the bytes kind, which would print as
  // "#[]".
  std::string s = a.kind() == U_array::KindBytes ? "#[" : "[";
  for (uint32_t i = 0; i < a.length(); ++i) {
    if (a.kind() == U_array::KindBytes) {
      // Two hex digits and the terminator need 3 characters, and an element of a byte array stays
      // within 00 to FF.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%02X", a.elementAsValue(i).u_.i);
      s += buf;
      continue;
    }
    if (i) s += " ";
    // An array of KindNone can have a length without any storage, as after setLength on a new
    // array. Its elements are printed as undefined without being read.
    s += a.kind() == U_array::KindNone ? "undefined" : readableValue(a.elementAsValue(i));
  }
  return s + "]";
}

// Every element as an int (-1000 for one that is not an int), terminator and
// embedded 0 units included.
std::vector<int> elementInts(const U_array& a) {
  // Takes the array as const and reads element by element, so a wrapped ring is compared in
  // logical order without asking for a text pointer first.
  std::vector<int> out;
  for (uint32_t i = 0; i < a.length(); ++i) {
    U_val v = a.kind() == U_array::KindNone ? U_val() : a.elementAsValue(i);
    out.push_back(v.isInt() ? v.u_.i : -1000);
  }
  return out;
}

// The closing 0 is added by hand because the loop stops in front of it. The result then lines up
// with elementInts, which counts the terminator as an element. The text must not be null.
std::vector<int> textInts(const char16_t* s) {
  std::vector<int> out;
  for (; *s; ++s) out.push_back(*s);
  out.push_back(0);
  return out;
}

// setEmptyString drops what was there and gives a new array 10 slots with the terminator in the
// first. Up to 9 units then fit without growing, and a text of exactly 9 leaves the ring full.
void makeText(U_array& a, const char16_t* text) {
  a.setEmptyString();
  a.appendWcs(text);
}

// A text whose ring wraps: "xyabc" with its start near the end of 10 slots.
void makeWrappedText(U_array& a) {
  // "abc" and its terminator take slots 0 to 3. Prepending two units moves the start back past
  // slot 0, to 10 - 2 = 8. The REQUIRE stops a test whose ring did not wrap, since its checks
  // would otherwise pass without covering wrapping.
  makeText(a, u"abc");
  a.prependWcs(u"xy");
  REQUIRE(a.slotOf(0) == 8);
}

// Each byte is its position plus one, so the printed hex shows which part of the source was
// copied: 3 bytes from kBytes + 4 print as 050607.
const uint8_t kBytes[] = {1, 2, 3, 4, 5, 6, 7, 8};

using Build = std::function<void(U_array&)>;

}  // namespace

// Lengths include the terminator, so "X" has length 2. A text that starts with 10 slots keeps them
// up to 10 elements and goes to 40 at the eleventh. The storage-less cases show a capacity taken
// from the length set beforehand.
TEST_CASE("building, setting and appending texts", "[u_array][text]") {
  struct Case {
    const char* name;
    Build build;
    const char* printed;
    uint32_t length;
    uint32_t capacity;  // 0: not checked
  } cases[] = {
      {"append to a new array", [](U_array& a) { a.appendWcs(u"X"); }, "#[\"X\"]", 2, 10},
      {"set then append",
       [](U_array& a) {
         // The append overwrites the old terminator and writes a new one, so 3 + 3 units give a
         // length of 7 and not 8.
         a.setWcs(u"X??");
         a.appendWcs(u"ABC");
       },
       "#[\"X??ABC\"]", 7, 10},
      {"bounded and 8-bit appends",
       [](U_array& a) {
         // The bounds cut "123" to "12" and "abcde" to "abcd". That makes 3 + 3 + 2 + 4 + 3 = 15
         // units and a terminator, 16 elements, which no longer fit in 10 slots.
         a.setWcs(u"X??");
         a.appendWcs(u"ABC");
         a.appendWcsUpTo(u"123", 2);
         a.appendCharsUpTo("abcde", 4);
         a.appendChars("456");
       },
       "#[\"X??ABC12abcd456\"]", 16, 40},
      {"the same with counted forms",
       [](U_array& a) {
         a.setChars("X??");
         a.appendWcs(u"ABC", 3);
         a.appendWcs(u"12", 2);
         a.appendChars("abcd", 4);
         a.appendChars("456", 3);
       },
       "#[\"X??ABC12abcd456\"]", 16, 40},
      {"bounded set and append",
       [](U_array& a) {
         // The asterisks lie beyond both bounds and would show up in the printed text if either
         // call read too far.
         a.setWcs(u"XYZ****", 3);
         a.appendWcsUpTo(u"ABC***", 3);
       },
       "#[\"XYZABC\"]", 7, 0},
      {"a shorter set leaves nothing behind",
       [](U_array& a) {
         // Nine units and the terminator fill the 10 slots. The shorter text then reuses them, and
         // its own terminator ends it before the leftover units.
         a.setWcs(u"bananapie");
         a.setWcs(u"apple");
       },
       "#[\"apple\"]", 6, 10},
      {"bounded prepend onto an emptied array",
       [](U_array& a) {
         // Length 0 removes the terminator too, so the prepend has to supply one: "M" and a 0 make
         // length 2.
         makeText(a, u"old");
         a.setLength(0);
         a.prependWcs(u"M***", 1);
       },
       "#[\"M\"]", 2, 0},
      {"prepend onto a new array", [](U_array& a) { a.prependWcs(u"pop"); }, "#[\"pop\"]", 4, 0},
      {"empty text", [](U_array& a) { a.setEmptyString(); }, "#[\"\"]", 1, 10},
      {"null text appended to a new array", [](U_array& a) { a.appendWcs(nullptr); }, "#[\"\"]", 1, 10},
      {"null 8-bit text appended",
       [](U_array& a) {
         // Null appended to a text leaves it as it is, while null appended to a new array still
         // turns it into the empty text.
         makeText(a, u"ab");
         a.appendChars(nullptr);
       },
       "#[\"ab\"]", 3, 0},
      {"null counted text",
       [](U_array& a) {
         makeText(a, u"ab");
         a.appendWcs(nullptr, 5);
       },
       "#[\"ab\"]", 3, 0},
      {"null text set",
       [](U_array& a) {
         // Setting replaces the content even when the source is null, so what remains is the
         // terminator alone, with length 1.
         makeText(a, u"abc");
         a.setWcs(nullptr);
       },
       "#[\"\"]", 1, 0},
      {"null 8-bit text set",
       [](U_array& a) {
         makeText(a, u"abc");
         a.setChars(nullptr);
       },
       "#[\"\"]", 1, 0},
      {"set over value storage",
       [](U_array& a) {
         // Setting a text does not depend on the old kind: stored values, bytes and bare lengths
         // are replaced outright, whereas appending keeps the old elements and may leave value
         // storage.
         a.setAtIndex(0, U_val(true));
         a.setChars("hi");
       },
       "#[\"hi\"]", 3, 10},
      {"set over bytes",
       [](U_array& a) {
         a.setBytes(kBytes, 3);
         a.setWcs(u"hi");
       },
       "#[\"hi\"]", 3, 10},
      {"set over a storage-less length",
       [](U_array& a) {
         // A length set on a new array allocates nothing, but it decides the first allocation:
         // "hi" needs 3 slots and gets 5.
         a.setLength(5);
         a.setWcs(u"hi");
       },
       "#[\"hi\"]", 3, 5},
      {"set over a storage-less length of 7, twice",
       [](U_array& a) {
         // "banana" and its terminator need exactly the 7 slots of the recorded length, and the
         // shorter "apple" then keeps that buffer.
         a.setLength(7);
         a.setWcs(u"banana");
         a.setWcs(u"apple");
       },
       "#[\"apple\"]", 6, 7},
      {"append onto a storage-less length",
       [](U_array& a) {
         // An append overwrites the last element as if it were a terminator, whatever it holds. Of
         // the two undefined elements one is left, followed by 97, 98 and 0.
         a.setLength(2);
         a.appendWcs(u"ab");
       },
       "[undefined 97 98 0]", 4, 0},
      {"append onto bytes",
       [](U_array& a) {
         // The same replacement on bytes: the 2 is overwritten, and the array changes to value
         // storage with the units as ints.
         a.setBytes(kBytes, 2);
         a.appendWcs(u"ab");
       },
       "[1 97 98 0]", 4, 0},
      {"empty append onto integers replaces the last",
       [](U_array& a) {
         // Even an empty text writes its terminator over the last element, so the 3 becomes 0 and
         // the length stays 3.
         a.setIntAtIndex(0, 1);
         a.setIntAtIndex(1, 2);
         a.setIntAtIndex(2, 3);
         a.appendWcs(u"");
       },
       "[1 2 0]", 3, 0},
      {"append across a wrapped ring",
       [](U_array& a) {
         // "xyabc" and its terminator lie in slots 8, 9 and 0 to 3. Four more units bring the ring
         // to exactly 10 elements, so it is full but must not grow.
         makeWrappedText(a);
         a.appendWcs(u"defg");
       },
       "#[\"xyabcdefg\"]", 10, 10},
      {"append growing a wrapped ring",
       [](U_array& a) {
         // One unit more than the ring can take. Growing has to carry over the part at the end of
         // the old buffer and the part at its start in logical order.
         makeWrappedText(a);
         a.appendWcs(u"defgh");
       },
       "#[\"xyabcdefgh\"]", 11, 40},
      {"append fills a wrapped ring exactly",
       [](U_array& a) {
         makeWrappedText(a);
         a.appendWcs(u"de");
       },
       "#[\"xyabcde\"]", 8, 10},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    // A fresh array for each case, because several builders rely on starting with no storage and
    // no length.
    U_array a;
    c.build(a);
    CHECK(readable(a) == c.printed);
    CHECK(a.length() == c.length);
    if (c.capacity) CHECK(a.physicalLength() == c.capacity);
  }
}

TEST_CASE("string length and text pointers", "[u_array][text]") {
  U_array text(u"abc");
  // The terminator is not counted here, unlike in length(), which would be 4.
  CHECK(text.stringLength() == 3);
  CHECK(text.isString());
  U_array empty;
  empty.setEmptyString();
  CHECK(empty.stringLength() == 0);
  // An array that is not a text answers 0 and null instead of failing, so callers can tell an
  // empty text from no text only by the pointer or by isString.
  U_array ints(1, 2, 3);
  CHECK(ints.stringLength() == 0);
  CHECK(ints.stringBuffer() == nullptr);
  U_array none;
  CHECK(none.stringLength() == 0);
  CHECK(none.stringBuffer() == nullptr);

  // Reading through the pointer re-lays a wrapped ring with start 0.
  U_array wrapped;
  makeWrappedText(wrapped);
  CHECK(u8(wrapped.stringBuffer()) == "xyabc");
  CHECK(wrapped.slotOf(0) == 0);
  CHECK(wrapped.physicalLength() == 10);
}

TEST_CASE("counted and bounded appends read no further than asked", "[u_array][text]") {
  // Unterminated heap sources: reading past their end is caught by the
  // address sanitizer.
  std::unique_ptr<char16_t[]> wide(new char16_t[3]{u'a', u'b', u'c'});
  // No terminator here either, so the 8-bit calls must stop by their count and not by looking for
  // a 0.
  std::unique_ptr<char[]> narrow(new char[3]{'x', 'y', 'z'});
  struct Case {
    const char* name;
    std::function<void(U_array&)> append;
    // Only the units the call adds. The terminator is left out because the loop below adds it to
    // the expected elements.
    std::vector<int> added;
    bool replaces = false;  // a set: the target's old text goes
  } cases[] = {
      {"counted wide", [&](U_array& a) { a.appendWcs(wide.get(), 3); }, {'a', 'b', 'c'}},
      {"counted wide, fewer", [&](U_array& a) { a.appendWcs(wide.get(), 2); }, {'a', 'b'}},
      {"counted wide, none", [&](U_array& a) { a.appendWcs(wide.get(), 0); }, {}},
      {"bounded wide", [&](U_array& a) { a.appendWcsUpTo(wide.get(), 3); }, {'a', 'b', 'c'}},
      {"counted 8-bit", [&](U_array& a) { a.appendChars(narrow.get(), 3); }, {'x', 'y', 'z'}},
      {"bounded 8-bit", [&](U_array& a) { a.appendCharsUpTo(narrow.get(), 2); }, {'x', 'y'}},
      {"bounded stops at a 0", [&](U_array& a) { a.appendWcsUpTo(u"ab\0cd", 5); }, {'a', 'b'}},
      {"counted copies a 0 inside the count", [&](U_array& a) { a.appendWcs(u"a\0b", 3); }, {'a', 0, 'b'}},
      {"bounded set", [&](U_array& a) { a.setWcs(wide.get(), 3); }, {'a', 'b', 'c'}, true},
  };
  // Every target is combined with every call above, so that each way of reading the source meets
  // new, roomy, full, wrapped and value storage.
  struct Target {
    const char* name;
    Build make;
    std::vector<int> before;  // elements before the terminator
  } targets[] = {
      {"a new array", [](U_array&) {}, {}},
      {"a text", [](U_array& a) { makeText(a, u"pq"); }, {'p', 'q'}},
      {"a full text", [](U_array& a) { makeText(a, u"123456789"); }, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
      {"a wrapped text", [](U_array& a) { makeWrappedText(a); }, {'x', 'y', 'a', 'b', 'c'}},
      {"value storage",
       [](U_array& a) {
         // Storing an int makes the text leave text storage, and the elements become 7, 'q', 0.
         // The appended units then have to be written as values.
         makeText(a, u"pq");
         a.setIntAtIndex(0, 7);
       },
       {7, 'q'}},
  };
  for (const Target& t : targets) {
    for (const Case& c : cases) {
      INFO(t.name << ": " << c.name);
      U_array a;
      t.make(a);
      c.append(a);
      // For an append the old units stay in front: "pq" with 2 units of the wide source gives p,
      // q, a, b, 0. For a set only the new units and the terminator remain.
      std::vector<int> expected = c.replaces ? std::vector<int>{} : t.before;
      expected.insert(expected.end(), c.added.begin(), c.added.end());
      // The terminator is expected even when nothing was added, so a counted append of 0 units to
      // a new array must leave a single 0.
      expected.push_back(0);
      CHECK(elementInts(a) == expected);
    }
  }
}

// Where char is signed, plain widening would turn 0x80 into 0xFF80 as a code unit and -128 as an
// int. Text storage and value storage are checked separately because both receive the characters.
TEST_CASE("8-bit characters widen as unsigned", "[u_array][text]") {
  // The last character is written as \x41 because a hex escape takes in every hex digit after it:
  // an A straight after \xFF would be read as part of that escape. The literal's terminator ends
  // the plain and the bounded append.
  const char high[] = "\x80\xFF\x41";
  struct Case {
    const char* name;
    std::function<void(U_array&)> add;
  } cases[] = {
      {"plain", [&](U_array& a) { a.appendChars(high); }},
      {"counted", [&](U_array& a) { a.appendChars(high, 3); }},
      {"bounded", [&](U_array& a) { a.appendCharsUpTo(high, 10); }},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    U_array text;
    // Starts from the empty text so that the characters go into text storage and the result can be
    // checked with isString.
    makeText(text, u"");
    c.add(text);
    CHECK(text.isString());
    CHECK(elementInts(text) == (std::vector<int>{0x80, 0xFF, 0x41, 0}));

    U_array values;
    // Replacing "z" by 5 leaves the values 5 and 0, and the append then overwrites that 0 with its
    // first character.
    makeText(values, u"z");
    values.setIntAtIndex(0, 5);
    c.add(values);
    CHECK(elementInts(values) == (std::vector<int>{5, 128, 255, 65, 0}));
  }
  U_array set;
  set.setChars(high);
  CHECK(elementInts(set) == (std::vector<int>{0x80, 0xFF, 0x41, 0}));
}

TEST_CASE("text in value storage", "[u_array][text]") {
  SECTION("a shortened text appends and prepends as ints") {
    U_array a(u"pie");
    // "pie" has 4 elements, so length 3 cuts off the terminator. Without it the array is no longer
    // a text, and its units remain as ints.
    a.setLength(3);
    CHECK(readable(a) == "[112 105 101]");
    // The last element is now 101, the unit of "e", and it is overwritten just as a terminator
    // would be: "pie" becomes "pid" in ints.
    a.appendWcs(u"d");
    CHECK(readable(a) == "[112 105 100 0]");
    CHECK(a.stringBuffer() == nullptr);
    // A prepend replaces nothing, so 115 goes in front and the existing 0 still ends the array.
    a.prependWcs(u"s");
    CHECK(readable(a) == "[115 112 105 100 0]");
  }
  SECTION("stored ints keep their values; appends go after them") {
    U_array a(u"abc");
    a.setIntAtIndex(0, 47);
    // 65537 does not fit in 16 bits, so keeping it whole needs value storage. Cut to a code unit
    // it would come back as 1.
    a.setIntAtIndex(2, 65537);
    CHECK(readable(a) == "[47 98 65537 0]");
    // "dog" overwrites the 0 at index 3 and brings its own terminator. The empty append after it
    // replaces that 0 with another, so the length stays 7.
    a.appendWcs(u"dog");
    a.appendWcs(u"");
    CHECK(a.length() == 7);
    CHECK(readable(a) == "[47 98 65537 100 111 103 0]");
  }
  SECTION("prepending to value storage") {
    U_array a(u"pop");
    // 111 is the unit of "o", already at this index, yet the store changes the kind. It is the int
    // store itself and not its value that ends text storage.
    a.setIntAtIndex(1, 111);
    CHECK(a.kind() == U_array::KindValues);
    // Empty and null prepends leave value storage as it is, without adding a terminator or turning
    // it back into a text.
    a.prependWcs(u"");
    a.prependWcs(nullptr);
    CHECK(readable(a) == "[112 111 112 0]");
    a.prependWcs(u"blow");
    CHECK(readable(a) == "[98 108 111 119 112 111 112 0]");
    CHECK(a.stringBuffer() == nullptr);
  }
  SECTION("a store that fits a code unit still leaves text") {
    U_array a(u"apple");
    a.setIntAtIndex(3, 99);
    CHECK(a.stringBuffer() == nullptr);
    CHECK(a.stringLength() == 0);
  }
  SECTION("lengthening a text") {
    U_array a(u"X");
    // "X" has 2 elements, so the length grows by two undefined ones. These cannot be held as code
    // units, and the array goes to value storage.
    a.setLength(4);
    CHECK(readable(a) == "[88 0 undefined undefined]");
  }
  SECTION("the replaced last element may own the source") {
    U_array* owner = new U_array;
    // The append overwrites the last element, here the value that holds the source array. Letting
    // go of it frees the text being read, so the units must be copied, or the source held, before
    // the element is replaced.
    owner->setIntAtIndex(0, 1);
    U_array* source = U_array::newStringFromWcs(u"kitten");
    owner->setAtIndex(1, U_val(false, source));  // the only reference
    owner->appendWcs(source->stringBuffer());
    CHECK(readable(*owner) == "[1 107 105 116 116 101 110 0]");
    U_array::release(owner);
  }
  SECTION("setting a text over elements that own the source") {
    U_array a;
    a.setAtIndex(0, U_val(false, U_array::newStringFromWcs(u"mouse")));
    // The pointer leads into an array owned by the element that the set is about to drop, so the
    // text has to outlive the old elements until it is copied. slotOf turns the index into the
    // ring slot that valueSlots needs.
    a.setWcs(a.valueSlots()[a.slotOf(0)].u_.array->stringBuffer());
    CHECK(readable(a) == "#[\"mouse\"]");
  }
}

TEST_CASE("a source inside the array's own storage", "[u_array][text]") {
  struct Case {
    const char* name;
    Build run;
    const char* printed;
  } cases[] = {
      {"append own text with room",
       [](U_array& a) {
         // The first copied unit lands on the terminator that ends the source. The length must be
         // known before writing starts, or the search for the 0 would run on into the units just
         // written.
         makeText(a, u"ab");
         a.appendWcs(a.stringBuffer());
       },
       "#[\"abab\"]"},
      {"append own text, growing",
       [](U_array& a) {
         // Ten elements fill the buffer and 19 are needed, so the storage moves while the source
         // still points into the old one.
         makeText(a, u"abcdefghi");
         a.appendWcs(a.stringBuffer());
       },
       "#[\"abcdefghiabcdefghi\"]"},
      {"append own tail, counted past the terminator",
       [](U_array& a) {
         // The count covers d, e and the terminator, and the first write goes over that
         // terminator. A plain forward copy would read the new d as its third unit and print
         // "abcdeded".
         makeText(a, u"abcde");
         a.appendWcs(a.stringBuffer() + 3, 3);
       },
       "#[\"abcdede\"]"},
      {"set from own tail",
       [](U_array& a) {
         // Source and destination overlap, with the units moving two slots down in the same
         // buffer.
         makeText(a, u"abcdef");
         a.setWcs(a.stringBuffer() + 2);
       },
       "#[\"cdef\"]"},
      {"bounded set from own text",
       [](U_array& a) {
         makeText(a, u"abcdef");
         a.setWcs(a.stringBuffer(), 3);
       },
       "#[\"abc\"]"},
      {"prepend own text, growing",
       [](U_array& a) {
         // The new units go in front and the ring has to grow from 10 elements to 19, so the
         // source must be kept until both copies are in place.
         makeText(a, u"abcdefghi");
         a.prependWcs(a.stringBuffer());
       },
       "#[\"abcdefghiabcdefghi\"]"},
      {"quoted own text",
       [](U_array& a) {
         // The text fills its 10 slots, and escaping the quote makes the copy one unit longer than
         // its source: 9 + 10 units and a terminator, 20 elements.
         makeText(a, u"a\"bcdefgh");
         a.appendQuotedWcs(a.stringBuffer());
       },
       "#[\"a\"bcdefgha\\\"bcdefgh\"]"},
      {"bytes read as 8-bit characters from own storage",
       [](U_array& a) {
         // The source lies in byte storage that the append gives up for value storage. It also
         // overwrites the last byte, 66, which is part of the source, so both characters have to
         // be read before that.
         a.setBytes(reinterpret_cast<const uint8_t*>("AB"), 2);
         a.appendChars(reinterpret_cast<const char*>(a.binaryBuffer()), 2);
       },
       "[65 65 66 0]"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    U_array a;
    c.run(a);
    CHECK(readable(a) == c.printed);
  }
}

// Quote, backslash, newline and tab become two units each. Carriage returns, other control
// characters and units beyond ASCII pass unchanged. The backslashes that escaping adds are not
// escaped again, and a null source gives the empty text.
TEST_CASE("escaping", "[u_array][text]") {
  struct Case {
    const char16_t* source;
    const char16_t* escaped;
  } cases[] = {
      {u"plain", u"plain"},
      {u"say \"hi\"", u"say \\\"hi\\\""},
      {u"a\\b", u"a\\\\b"},
      {u"l1\nl2", u"l1\\nl2"},
      {u"t\tx", u"t\\tx"},
      {u"cr\r stays", u"cr\r stays"},
      {u"\x01\x1F\x7F", u"\x01\x1F\x7F"},
      {u"\\n is two", u"\\\\n is two"},
      {u"\"\\\n\t", u"\\\"\\\\\\n\\t"},
      {u"\u00E9\U0001F600", u"\u00E9\U0001F600"},
      {u"", u""},
      {nullptr, u""},
  };
  for (const Case& c : cases) {
    INFO("source " << u8(c.source));
    U_array* fresh = U_array::newEscapedString(c.source);
    CHECK(u8(fresh->stringBuffer()) == u8(c.escaped));
    U_array::release(fresh);

    // The leading ">" shows that the escaped text goes after what is there and that the old text
    // is not itself escaped.
    U_array onto(u">");
    CHECK(onto.appendQuotedWcs(c.source) == Ok);
    CHECK(u8(onto.stringBuffer()) == ">" + u8(c.escaped));

    // Runs the same source into value storage, where the escaped units arrive as ints after the 5.
    U_array values(u"z");
    values.setIntAtIndex(0, 5);
    CHECK(values.appendQuotedWcs(c.source) == Ok);
    std::vector<int> expected = textInts(c.escaped);
    // textInts already ends with the terminator, so only the 5 is missing. For the source a\b the
    // expected elements are 5, 97, 92, 92, 98, 0.
    expected.insert(expected.begin(), 5);
    CHECK(elementInts(values) == expected);
  }
}

TEST_CASE("repeated units", "[u_array][text]") {
  SECTION("repeating onto a new array, then once more and zero times") {
    U_array a;
    // A new array is accepted and becomes a text, unlike in appendStringsOf, which refuses one.
    CHECK(a.appendTextRepeated(3, u'X') == Ok);
    CHECK(readable(a) == "#[\"XXX\"]");
    CHECK(a.appendTextRepeated(1, u'A') == Ok);
    CHECK(readable(a) == "#[\"XXXA\"]");
    CHECK(a.appendTextRepeated(0, u'B') == Ok);
    CHECK(readable(a) == "#[\"XXXA\"]");
    CHECK(a.length() == 5);
  }
  // Status 1 means refused with the array unchanged, and the printed form checks the second half
  // of that. Values and bytes are refused even for zero repeats, whereas appendWcs would write
  // into them as ints.
  struct Case {
    const char* name;
    Build make;
    uint32_t count;
    char16_t unit;
    int status;
    const char* printed;
  } cases[] = {
      {"zero times on a new array", [](U_array&) {}, 0, u'X', Ok, "#[\"\"]"},
      {"storage-less elements are dropped", [](U_array& a) { a.setLength(3); }, 2, u'X', Ok, "#[\"XX\"]"},
      {"storage-less elements, zero times", [](U_array& a) { a.setLength(3); }, 0, u'X', Ok, "#[\"\"]"},
      {"value storage refused",
       [](U_array& a) {
         // Index 1 lies just past the terminator, so the array holds 0 and 3 in value storage.
         a.setEmptyString();
         a.setIntAtIndex(1, 3);
       },
       1, u'X', 1, "[0 3]"},
      {"value storage refused, zero times",
       [](U_array& a) {
         a.setEmptyString();
         a.setIntAtIndex(1, 3);
       },
       0, u'X', 1, "[0 3]"},
      {"bytes refused", [](U_array& a) { a.setBytes(kBytes, 2); }, 2, u'X', 1, "#[0102]"},
      {"integers refused", [](U_array& a) { a.setIntAtIndex(0, 4); }, 2, u'X', 1, "[4]"},
      {"across a wrapped ring", [](U_array& a) { makeWrappedText(a); }, 4, u'-', Ok, "#[\"xyabc----\"]"},
      {"growing", [](U_array& a) { makeText(a, u"ab"); }, 20, u'z', Ok, "#[\"abzzzzzzzzzzzzzzzzzzzz\"]"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    U_array a;
    c.make(a);
    CHECK(a.appendTextRepeated(c.count, c.unit) == c.status);
    CHECK(readable(a) == c.printed);
  }
  SECTION("a 0 unit is written like any other") {
    U_array a(u"ab");
    CHECK(a.appendTextRepeated(2, 0) == Ok);
    // The length comes from the element count and not from a search for the first 0, so both
    // written zeros count. Converting through the pointer stops at the first one and sees just
    // "ab".
    CHECK(a.stringLength() == 4);
    CHECK(elementInts(a) == (std::vector<int>{'a', 'b', 0, 0, 0}));
    CHECK(u8(a.stringBuffer()) == "ab");
    // Only the last 0 is taken as the terminator and replaced. The two before it are content and
    // stay.
    a.appendWcs(u"c");
    CHECK(elementInts(a) == (std::vector<int>{'a', 'b', 0, 0, 'c', 0}));
  }
}

namespace {

// The false flag lets the value take over the new array's only reference, so callers have nothing
// to release.
U_val textValue(const char16_t* s) { return U_val(false, U_array::newStringFromWcs(s)); }

U_val valueArray(std::initializer_list<U_val> elements) { return U_val(false, new U_array(elements)); }

}  // namespace

// Nested arrays are walked in depth, in order, and a separator goes between texts found, whatever
// their level. An empty text counts as found and gets its separator. A null text, a number, a map
// or an integer array does not, so no doubled separator marks its place.
TEST_CASE("appending the texts of a value", "[u_array][text]") {
  struct Case {
    const char* name;
    // A function rather than a value, so that the run without a separator and the run with a tab
    // each get a newly built value.
    std::function<U_val()> value;
    const char16_t* before;
    const char* plain;  // with an empty separator
    uint32_t plainLength;
    const char* tabbed;  // with a tab separator
    uint32_t tabbedLength;
  } cases[] = {
      {"undefined", [] { return U_val(); }, u"", "", 1, "", 1},
      {"three words",
       [] {
         return valueArray({textValue(u"dog"), textValue(u"bird"), textValue(u"mouse")});
       },
       u"", "dogbirdmouse", 13, "dog\tbird\tmouse", 15},
      {"wide-text elements",
       [] {
         return valueArray({U_val(u"dog"), U_val(u"bird"), U_val(u"mouse")});
       },
       u"", "dogbirdmouse", 13, "dog\tbird\tmouse", 15},
      {"an empty text gets its separator",
       [] {
         // The empty text lies between two separators, giving two tabs in a row: 3 + 2 + 5 units
         // and the terminator make 11.
         return valueArray({textValue(u"dog"), U_val(u""), textValue(u"mouse")});
       },
       u"", "dogmouse", 9, "dog\t\tmouse", 11},
      {"a wide-text value", [] { return U_val(u"cat"); }, u"", "cat", 4, "cat", 4},
      {"a null wide-text value", [] { return U_val(static_cast<const char16_t*>(nullptr)); }, u"ab", "ab", 3, "ab", 3},
      {"no separator before the first text found",
       [] {
         // The separator goes only between texts of the value. The "abc" already in the target is
         // joined to "dog" without one.
         return valueArray({textValue(u"dog"), textValue(u"mouse")});
       },
       u"abc", "abcdogmouse", 12, "abcdog\tmouse", 13},
      {"nested arrays; an empty one adds nothing",
       [] {
         // The last element holds only an empty array, so the walk finds no text there and leaves
         // no separator at the end.
         return valueArray({textValue(u"dog"), valueArray({textValue(u"mouse")}), valueArray({valueArray({})})});
       },
       u"", "dogmouse", 9, "dog\tmouse", 10},
      {"maps, numbers and null wide texts are skipped",
       [] {
         return valueArray({U_val(1), textValue(u"dog"), U_val(false, new U_map),
                            U_val(static_cast<const char16_t*>(nullptr)), U_val(2.5), textValue(u"mouse")});
       },
       u"", "dogmouse", 9, "dog\tmouse", 10},
      {"arrays of other kinds are skipped",
       [] {
         return valueArray({textValue(u"a"), U_val(false, new U_array(1, 2)), textValue(u"b")});
       },
       u"", "ab", 3, "a\tb", 4},
      {"a text array on its own", [] { return textValue(u"mouse"); }, u"", "mouse", 6, "mouse", 6},
      {"an int", [] { return U_val(5); }, u"x", "x", 2, "x", 2},
      {"an integer array", [] { return U_val(false, new U_array(1, 2)); }, u"x", "x", 2, "x", 2},
      {"a text deep in the nesting",
       [] {
         return valueArray({valueArray({valueArray({textValue(u"deep")})}), U_val(u"top")});
       },
       u"", "deeptop", 8, "deep\ttop", 9},
  };
  for (const Case& c : cases) {
    for (bool tab : {false, true}) {
      INFO(c.name << (tab ? " with a tab" : ""));
      // Built from a text even when that text is empty, because appendStringsOf refuses an array
      // that is not one.
      U_array a(c.before);
      U_val v = c.value();
      CHECK(a.appendStringsOf(v, tab ? u"\t" : u"") == Ok);
      CHECK(u8(a.stringBuffer()) == (tab ? c.tabbed : c.plain));
      CHECK(a.length() == (tab ? c.tabbedLength : c.plainLength));
    }
  }
}

TEST_CASE("appending the texts of a value: refusals, cycles and self-reference", "[u_array][text]") {
  SECTION("only a text takes them") {
    U_val v = valueArray({textValue(u"dog")});
    U_array ints(1, 2);
    CHECK(ints.appendStringsOf(v, u"") == 1);
    CHECK(readable(ints) == "[1 2]");
    // A new array is refused and keeps length 0, although appendWcs would have turned it into a
    // text.
    U_array none;
    CHECK(none.appendStringsOf(v, u"") == 1);
    CHECK(none.length() == 0);
  }
  SECTION("a null separator is the empty separator") {
    U_array a(u"");
    CHECK(a.appendStringsOf(valueArray({U_val(u"a"), U_val(u"b")}), nullptr) == Ok);
    CHECK(u8(a.stringBuffer()) == "ab");
  }
  SECTION("an array that contains itself is walked once") {
    U_array* loop = new U_array;
    loop->setAtIndex(0, U_val(u"dog"));
    // Gives the array a reference to itself in addition to the one from new. The walk must notice
    // that it is already inside this array. The skipped element adds no separator, hence a single
    // comma.
    loop->setAtIndex(1, U_val(loop));
    loop->setAtIndex(2, U_val(u"cat"));
    U_array a(u"");
    CHECK(a.appendStringsOf(U_val(loop), u",") == Ok);
    CHECK(u8(a.stringBuffer()) == "dog,cat");
    loop->setLength(0);  // break the cycle before letting go
    U_array::release(loop);
  }
  SECTION("the target's own text, in the value and as an element") {
    U_array* target = U_array::newStringFromWcs(u"abcdefgh");
    U_val self(false, target);
    // Doubling 8 units needs 17 slots, more than the 10 it has, so the target's storage moves
    // while its own text is the source. A lone text gets no separator.
    CHECK(target->appendStringsOf(self, u"-") == Ok);
    CHECK(u8(target->stringBuffer()) == "abcdefghabcdefgh");
    U_val grown(false, U_array::newStringFromWcs(u"abcdefghi"));  // full: the appends move it
    CHECK(grown.u_.array->appendStringsOf(valueArray({U_val(u"x"), grown}), u"--") == Ok);
    // The target is read when the walk reaches it, after "x" went in.
    CHECK(u8(grown.u_.array->stringBuffer()) == "abcdefghix--abcdefghix");
    // Full when the separator goes in, which moves the text about to be
    // copied: the element reads as it was when the walk reached it.
    U_val full(false, U_array::newStringFromWcs(u"abcdefghi"));
    // The empty text makes a separator due without using any room, so it is "--" that first
    // overflows the 10 slots.
    CHECK(full.u_.array->appendStringsOf(valueArray({U_val(u""), full}), u"--") == Ok);
    CHECK(u8(full.u_.array->stringBuffer()) == "abcdefghi--abcdefghi");
  }
  SECTION("a separator taken from the target") {
    U_array a(u"++");
    // The separator points at the target's own "++". The first text overwrites its terminator and,
    // with 2 + 8 + 1 = 11 elements, also moves the storage, so the separator has to be kept apart
    // before the walk starts.
    CHECK(a.appendStringsOf(valueArray({U_val(u"abcdefgh"), U_val(u"ijklmnop")}), a.stringBuffer()) == Ok);
    CHECK(u8(a.stringBuffer()) == "++abcdefgh++ijklmnop");
  }
}

// The number given to prependWcs is an upper bound and a 0 ends the text earlier, unlike the exact
// count of appendWcs. Existing elements stay behind the new ones. A terminator is added only to an
// array with no elements, so bytes and storage-less elements end without one.
TEST_CASE("prepending", "[u_array][text]") {
  struct Case {
    const char* name;
    Build make;
    std::function<void(U_array&)> prepend;
    const char* printed;
  } cases[] = {
      {"whole text", [](U_array& a) { makeText(a, u"cd"); }, [](U_array& a) { a.prependWcs(u"ab"); }, "#[\"abcd\"]"},
      {"at most one unit", [](U_array& a) { makeText(a, u"cd"); }, [](U_array& a) { a.prependWcs(u"xyz", 1); },
       "#[\"xcd\"]"},
      {"bounded stops at a 0", [](U_array& a) { makeText(a, u"cd"); }, [](U_array& a) { a.prependWcs(u"x\0yz", 4); },
       "#[\"xcd\"]"},
      {"empty text changes nothing", [](U_array& a) { makeText(a, u"cd"); }, [](U_array& a) { a.prependWcs(u""); },
       "#[\"cd\"]"},
      {"null text changes nothing", [](U_array& a) { makeText(a, u"cd"); }, [](U_array& a) { a.prependWcs(nullptr); },
       "#[\"cd\"]"},
      {"onto the empty text", [](U_array& a) { a.setEmptyString(); }, [](U_array& a) { a.prependWcs(u"ab"); },
       "#[\"ab\"]"},
      {"bounded onto a new array", [](U_array&) {}, [](U_array& a) { a.prependWcs(u"abc", 2); }, "#[\"ab\"]"},
      {"null onto a new array", [](U_array&) {}, [](U_array& a) { a.prependWcs(nullptr); }, "#[\"\"]"},
      {"onto bytes", [](U_array& a) { a.setBytes(kBytes, 1); }, [](U_array& a) { a.prependWcs(u"a"); }, "[97 1]"},
      {"onto a storage-less length", [](U_array& a) { a.setLength(2); }, [](U_array& a) { a.prependWcs(u"a"); },
       "[97 undefined undefined]"},
      {"growing from a wrapped ring", [](U_array& a) { makeWrappedText(a); },
       [](U_array& a) { a.prependWcs(u"123456789"); }, "#[\"123456789xyabc\"]"},
      {"within the ring's room", [](U_array& a) { makeWrappedText(a); }, [](U_array& a) { a.prependWcs(u"!"); },
       "#[\"!xyabc\"]"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    U_array a;
    // Making and prepending are separate steps, so that the same prepend can meet a text, bytes, a
    // bare length or a wrapped ring.
    c.make(a);
    c.prepend(a);
    CHECK(readable(a) == c.printed);
  }
  SECTION("prepend then append around the ring keeps order") {
    U_array a(u"m");
    // Each round adds one unit at either end. Prepending reverses the order of arrival, giving
    // dcba, while appending keeps it, giving ABCD.
    for (char16_t u = u'a'; u < u'e'; ++u) {
      char16_t one[2] = {u, 0};
      // In ASCII a capital is 32 below its small letter, so 'a', 97, becomes 'A', 65.
      char16_t upper[2] = {char16_t(u - 32), 0};
      a.prependWcs(one);
      a.appendWcs(upper);
    }
    CHECK(u8(a.stringBuffer()) == "dcbamABCD");
  }
}

TEST_CASE("new texts", "[u_array][text]") {
  struct Case {
    const char* name;
    std::function<U_array*()> make;
    const char* text;
  } cases[] = {
      {"empty", [] { return U_array::newEmptyString(); }, ""},
      {"from a text", [] { return U_array::newStringFromWcs(u"hello"); }, "hello"},
      {"from null", [] { return U_array::newStringFromWcs(nullptr); }, ""},
      {"at most 3 units", [] { return U_array::newStringFromWcsN(u"abcdef", 3); }, "abc"},
      {"fewer than the maximum", [] { return U_array::newStringFromWcsN(u"ab", 5); }, "ab"},
      {"maximum 0", [] { return U_array::newStringFromWcsN(u"ab", 0); }, ""},
      {"escaped", [] { return U_array::newEscapedString(u"a\tb"); }, "a\\tb"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    U_array* a = c.make();
    // The caller owns the one reference and gives it back with release. Null sources and a maximum
    // of 0 still give a real, empty text and not a null pointer.
    CHECK(a->refCount() == 1);
    CHECK(a->isString());
    CHECK(u8(a->stringBuffer()) == c.text);
    // Counting chars works as a check on code units because the expected texts are plain ASCII.
    CHECK(a->stringLength() == std::string(c.text).size());
    U_array::release(a);
  }
}

TEST_CASE("text members of values", "[u_val][text]") {
  const char16_t* wide = u"wide";
  // Compares pointers, not content: a wide-text value hands out the very pointer it was made from.
  CHECK(U_val(wide).stringOrArrayStringBuffer() == wide);
  CHECK(U_val(5).stringOrArrayStringBuffer() == nullptr);
  CHECK(U_val().stringOrArrayStringBuffer() == nullptr);

  U_val text = textValue(u"abc");
  CHECK(text.stringOrArrayStringBuffer() == text.u_.array->stringBuffer());
  CHECK(text.stringLength() == 3);
  // Appending through the value changes the array it holds. The pointer is asked for again
  // afterwards because an append may move the text.
  text.appendWcs(u"de");
  CHECK(u8(text.stringOrArrayStringBuffer()) == "abcde");
  CHECK(text.stringLength() == 5);

  U_val ints(false, new U_array(1, 2));
  CHECK(ints.stringOrArrayStringBuffer() == nullptr);
  CHECK(ints.stringLength() == 0);
  // The value adds no rule of its own: on an integer array the 2 is overwritten and the units
  // follow as ints.
  ints.appendWcs(u"a");
  CHECK(readable(*ints.u_.array) == "[1 97 0]");
}

TEST_CASE("byte arrays", "[u_array][bytes]") {
  SECTION("setting bytes keeps a large enough buffer") {
    U_array a;
    // Records a length of 7 without storage, which becomes the capacity of the first byte buffer.
    // The steps run in order on this one array: 3 and 4 bytes fit in 7, 8 bytes force a buffer of
    // exactly 8, and the last 4 stay in it.
    a.setLength(7);
    struct Step {
      uint32_t from, count;
      const char* printed;
      uint32_t capacity;
    } steps[] = {
        {0, 3, "#[010203]", 7},
        {0, 4, "#[01020304]", 7},
        {0, 8, "#[0102030405060708]", 8},
        {1, 4, "#[02030405]", 8},
    };
    for (const Step& s : steps) {
      INFO("bytes from " << s.from << ", count " << s.count);
      a.setBytes(kBytes + s.from, s.count);
      CHECK(readable(a) == s.printed);
      CHECK(a.physicalLength() == s.capacity);
    }
  }
  struct Case {
    const char* name;
    Build run;
    const char* printed;
    uint32_t capacity;  // 0: not checked
  } cases[] = {
      {"0 bytes on an emptied array",
       [](U_array& a) {
         // Setting 0 bytes leaves an array without elements that prints as "[]", so it no longer
         // counts as a byte array.
         a.setBytes(kBytes, 2);
         a.setLength(0);
         a.setBytes(kBytes, 0);
       },
       "[]", 0},
      {"0 bytes empty a byte array",
       [](U_array& a) {
         a.setBytes(kBytes, 2);
         a.setBytes(kBytes, 0);
       },
       "[]", 0},
      {"0 bytes empty a storage-less length",
       [](U_array& a) {
         a.setLength(4);
         a.setBytes(kBytes, 0);
       },
       "[]", 0},
      {"null bytes empty the array",
       [](U_array& a) {
         a.setBytes(kBytes, 2);
         // A null source counts as 0 bytes whatever the count says, so the set empties the array.
         // The append of null further down changes nothing.
         a.setBytes(nullptr, 3);
       },
       "[]", 0},
      {"one byte on a new array", [](U_array& a) { a.setBytes(kBytes, 1); }, "#[01]", 10},
      {"set over six values, then append",
       [](U_array& a) {
         // A store at index 5 of a new array makes six elements. The set drops them and goes back
         // to byte storage, which the append keeps.
         a.setAtIndex(5, U_val(u"w"));
         a.setBytes(kBytes, 4);
         a.appendBytes(kBytes, 2);
       },
       "#[010203040102]", 0},
      {"set over a text",
       [](U_array& a) {
         makeText(a, u"text");
         // The text's 10 slots are not taken over: the byte buffer is as large as the 2 bytes set.
         a.setBytes(kBytes, 2);
       },
       "#[0102]", 2},
      {"append 1 byte to an emptied array",
       [](U_array& a) {
         a.setBytes(kBytes, 3);
         a.setLength(0);
         a.appendBytes(kBytes, 1);
       },
       "#[01]", 10},
      {"append 0 bytes to storage-less elements",
       [](U_array& a) {
         // With nothing to add, the elements stay storage-less and no bytes kind appears.
         a.setLength(2);
         a.appendBytes(kBytes, 0);
       },
       "[undefined undefined]", 0},
      {"append 2 bytes to storage-less elements",
       [](U_array& a) {
         a.setLength(2);
         // Bytes have no terminator, so nothing is overwritten, unlike with appendWcs. The
         // undefined elements cannot be bytes, so the array goes to value storage.
         a.appendBytes(kBytes, 2);
       },
       "[undefined undefined 1 2]", 8},
      {"append null bytes",
       [](U_array& a) {
         a.setBytes(kBytes, 1);
         a.appendBytes(nullptr, 2);
       },
       "#[01]", 0},
      {"append to a text",
       [](U_array& a) {
         makeText(a, u"a");
         // The text's terminator stays as an ordinary 0 element in front of the new bytes.
         a.appendBytes(kBytes, 2);
       },
       "[97 0 1 2]", 0},
      {"append to integers",
       [](U_array& a) {
         // -5 does not fit in a byte, so the values stay and the byte joins them as an int.
         a.setIntAtIndex(0, -5);
         a.appendBytes(kBytes, 1);
       },
       "[-5 1]", 0},
      {"append 255 stays unsigned",
       [](U_array& a) {
         // Read as signed chars these two would arrive as -128 and -1.
         const uint8_t high[] = {0x80, 0xFF};
         a.setLength(1);
         a.appendBytes(high, 2);
       },
       "[undefined 128 255]", 0},
      {"the 2 bytes from the second on keep capacity 7",
       [](U_array& a) {
         a.setBytes(kBytes, 7);
         // The shorter set keeps the 7 slots, and 2 + 3 bytes then fit without growing.
         a.setBytes(kBytes + 1, 2);
         a.appendBytes(kBytes, 3);
       },
       "#[0203010203]", 7},
      {"set from own storage",
       [](U_array& a) {
         a.setBytes(kBytes, 5);
         // The source overlaps the destination by two bytes, and the set also shortens the array
         // it reads from.
         a.setBytes(a.binaryBuffer() + 1, 3);
       },
       "#[020304]", 5},
      {"append own storage, growing",
       [](U_array& a) {
         a.setBytes(kBytes, 8);
         // The source is the full buffer being grown: 16 elements are needed, and the capacity
         // goes from 8 to 32.
         a.appendBytes(a.binaryBuffer(), 8);
       },
       "#[01020304050607080102030405060708]", 32},
      {"byte stores on a text",
       [](U_array& a) {
         makeText(a, u"banana");
         // Even a byte value takes a text out of text storage. The units, terminator included,
         // remain as ints.
         a.setByteAtIndex(1, 2);
       },
       "[98 2 110 97 110 97 0]", 0},
      {"byte store within bytes",
       [](U_array& a) {
         a.setBytes(kBytes, 4);
         // Within the length the array stays a byte array, and 99 prints as 63 in hex.
         a.setByteAtIndex(2, 99);
       },
       "#[01026304]", 0},
      {"byte store past the end",
       [](U_array& a) {
         a.setBytes(kBytes, 4);
         a.setByteAtIndex(2, 99);
         // Index 8 leaves a gap from 4 to 7 that reads as undefined, which bytes cannot express.
         // The array therefore moves to value storage, keeping the 99 stored before.
         a.setByteAtIndex(8, 99);
       },
       "[1 2 99 4 undefined undefined undefined undefined 99]", 0},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    U_array a;
    c.run(a);
    CHECK(readable(a) == c.printed);
    if (c.capacity) CHECK(a.physicalLength() == c.capacity);
  }
}

TEST_CASE("byte arrays with pushes and prepends", "[u_array][bytes]") {
  SECTION("the 2 bytes from the second on, appended, pushed at both ends") {
    U_array a;
    a.setBytes(kBytes, 7);
    a.setBytes(kBytes + 1, 2);
    CHECK(readable(a) == "#[0203]");
    CHECK(a.physicalLength() == 7);
    a.appendBytes(kBytes, 3);
    CHECK(a.physicalLength() == 7);
    // Five bytes are in the 7 slots, so the two pushes fill the buffer exactly. The back push
    // takes slot 5, and the front push goes to the end of the buffer.
    a.pushByte(0x0E);
    a.pushFrontByte(0x0F);
    CHECK(a.slotOf(0) != 0);  // the front push wrapped the ring
    const uint8_t expected[] = {0x0F, 0x02, 0x03, 0x01, 0x02, 0x03, 0x0E};
    // Callers index the returned pointer from 0, so a wrapped ring has to be laid out again from
    // slot 0 first, as with stringBuffer.
    uint8_t* bytes = a.binaryBuffer();
    REQUIRE(bytes != nullptr);
    CHECK(a.slotOf(0) == 0);
    CHECK(std::vector<uint8_t>(bytes, bytes + a.length()) == std::vector<uint8_t>(expected, expected + 7));
    CHECK(readable(a) == "#[0F02030102030E]");

    // Going from 7 to 10 elements adds undefined ones and ends byte storage. The stores at 10 and
    // 11 then each lengthen the array by one, without a gap.
    a.setLength(10);
    a.setByteAtIndex(0, 99);
    a.setByteAtIndex(10, 35);
    a.setByteAtIndex(11, 36);
    a.setByteAtIndex(2, 36);
    CHECK(readable(a) == "[99 2 36 1 2 3 14 undefined undefined undefined 35 36]");
  }
  struct Case {
    const char* name;
    Build run;
    const char* printed;
  } cases[] = {
      {"set over six values, append, prepend",
       [](U_array& a) {
         a.setAtIndex(5, U_val(u"w"));
         a.setBytes(kBytes, 4);
         a.appendBytes(kBytes, 2);
         // The two bytes keep their own order in front, 01 before 02, rather than being pushed to
         // the front one at a time.
         a.prependBytes(kBytes, 2);
       },
       "#[0102010203040102]"},
      {"prepend 0 bytes to an emptied array",
       [](U_array& a) {
         a.setBytes(kBytes, 2);
         a.setLength(0);
         a.prependBytes(kBytes, 0);
       },
       "[]"},
      {"prepend 1 byte to an emptied array",
       [](U_array& a) {
         a.setBytes(kBytes, 2);
         a.setLength(0);
         a.prependBytes(kBytes, 1);
       },
       "#[01]"},
      {"prepend to storage-less elements after appending",
       [](U_array& a) {
         a.setLength(2);
         a.appendBytes(kBytes, 2);
         // A prepend of 0 bytes between the two calls must not disturb the mixed elements.
         a.prependBytes(kBytes, 0);
         a.prependBytes(kBytes, 2);
       },
       "[1 2 undefined undefined 1 2]"},
      {"prepend 3 bytes to the empty text",
       [](U_array& a) {
         a.setEmptyString();
         // The empty text's terminator is kept as the last element, so the result is ints and not
         // bytes.
         a.prependBytes(kBytes, 3);
       },
       "[1 2 3 0]"},
      {"append after a wrapped front push",
       [](U_array& a) {
         a.setBytes(kBytes, 3);
         // The front push wraps the ring, and the append must go after the logical last byte and
         // not to the end of the buffer.
         a.pushFrontByte(9);
         a.appendBytes(kBytes + 4, 3);
       },
       "#[09010203050607]"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    U_array a;
    c.run(a);
    CHECK(readable(a) == c.printed);
  }
}

// A pointer is given only while the array is of the bytes kind. A new array, a text and an integer
// array answer null, even where they have elements.
TEST_CASE("byte buffers", "[u_array][bytes]") {
  U_array a;
  CHECK(a.binaryBuffer() == nullptr);
  a.setBytes(kBytes, 3);
  uint8_t* bytes = a.binaryBuffer();
  REQUIRE(bytes != nullptr);
  CHECK(std::vector<uint8_t>(bytes, bytes + 3) == (std::vector<uint8_t>{1, 2, 3}));
  U_array text(u"ab");
  CHECK(text.binaryBuffer() == nullptr);
  U_array ints(1, 2);
  CHECK(ints.binaryBuffer() == nullptr);
}
