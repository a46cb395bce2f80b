// Array elements: getters and their status forms, the set, push, pushFront,
// copies and insert families, removing, reversing, extending, prepending bytes
// and searching from the end.
#include <catch.hpp>

#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_tester.h"
#include "u/value/u_val.h"

namespace {

// Several checks compare the pointer from a second call with the one stored by an earlier call, so
// the tests rely on interning the same text twice giving the same symbol object.
U_symbol* bananaSymbol() { return U::internSymbol(u"banana"); }

// Declared ahead because dump and dumpVal call each other: an array holds values, and a value can
// be an array. The recursion ends at elements that are neither arrays nor maps, so an array that
// contains itself must not be dumped.
std::string dump(U_array& a);

// Prints a double so that it can't be mistaken for an int in a dump. Fifteen significant digits
// turn 85.1 into "85.1" and 2.0 into "2", which then gets ".0". This is how "[1 2.0]" shows that
// an int and a real stand side by side.
std::string realText(double d) {
  // Answered before formatting, since the C library may print a NaN with a sign, and the expected
  // texts say plain "nan".
  if (std::isnan(d)) return "nan";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s = buf;
  // A point, an exponent or the n of "inf" marks the text as a real already. 1e10 prints as
  // "10000000000" with none of them and becomes "10000000000.0"; -0.0 prints as "-0" and becomes
  // "-0.0", so the sign of zero stays visible.
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

// A value as the readable form writes it, enough for these tests.
std::string dumpVal(const U_val& v) {
  char buf[64];
  switch (v.tag()) {
    case U_val::TagInt: return std::to_string(v.u_.i);
    case U_val::TagDouble: return realText(v.u_.d);
    case U_val::TagBool: return v.u_.b ? "true" : "false";
    case U_val::TagSymbol: return u8(v.u_.sym->name_);
    // A wide text value may hold a null pointer. It gets a text of its own, so that a dump tells
    // it from an undefined element and from the empty text, which prints as two quotes.
    case U_val::TagWcs: return v.u_.wcs ? "\"" + u8(v.u_.wcs) + "\"" : "#<NULLSTRING>";
    case U_val::TagMap: {
      std::string s = "{";
      // Entries come out in the order of the map's iterator. The maps dumped in these tests have
      // no more than one entry, so the expected texts don't depend on that order; a test with a
      // larger map would.
      for (U_mapIterator it = v.u_.map->begin(); !it.atEnd(); it.next())
        s += "[" + dumpVal(it.getKey()) + " " + dumpVal(it.getValue()) + "]";
      return s + "}";
    }
    case U_val::TagArray:
      // A text array inside another array prints in quotes just as a wide text value does, so a
      // dump can't tell the two apart. A text array dumped at the top level is written #["..."]
      // instead.
      if (v.u_.array->isString()) return "\"" + u8(v.u_.array->stringBuffer()) + "\"";
      return dump(*v.u_.array);
    case U_val::TagPointer:
      std::snprintf(buf, sizeof buf, "#<0x%" PRIxPTR ">", reinterpret_cast<uintptr_t>(v.u_.ptr));
      return buf;
    case U_val::TagUndefined: return "undefined";
    // Values of the remaining sorts, such as the box around a shared pointer, have no readable
    // form here. A test that holds them checks use counts or dumps the array after they are
    // replaced.
    default: return "?";
  }
}

// Reads the slots through the storage layer, not through the getters tested
// here.
std::string dump(U_array& a) {
  // A text is printed up to its terminator, so the terminator doesn't show in the dump although it
  // counts in the length: "ab" has length 3. Once a text has turned into value storage the same
  // terminator prints as the element 0.
  if (a.kind() == U_array::KindText) return "#[\"" + u8(a.stringBuffer()) + "\"]";
  // Bytes open with "#[" and are written as two hex digits each without spaces, so the bytes 1 and
  // 0xAB give "#[01AB]", while the same numbers as ints would give "[1 171]". The opening alone
  // thus tells byte storage from the number kinds.
  std::string s = a.kind() == U_array::KindBytes ? "#[" : "[";
  for (uint32_t i = 0; i < a.length(); ++i) {
    if (a.kind() == U_array::KindBytes) {
      char buf[4];
      // slotOf turns the element index into a place in the ring, so elements print in order even
      // when the array starts in the middle of its storage and wraps around. Indexing the slots
      // with i directly would print a wrapped array rotated.
      std::snprintf(buf, sizeof buf, "%02X", a.byteSlots()[a.slotOf(i)]);
      s += buf;
      continue;
    }
    if (i) s += " ";
    // An array can have a length and yet no storage. There is no slot to read in that case, so the
    // kind is tested first and each element prints as undefined.
    s += a.kind() == U_array::KindNone ? "undefined" : dumpVal(a.elementAsValue(i));
  }
  return s + "]";
}

// Makes a pointer with a known number for storing, comparing and printing. Nothing lives at these
// addresses, so a test must not dereference the result.
void* ptr(uintptr_t p) { return reinterpret_cast<void*>(p); }

// Setting the length of a fresh array allocates nothing: the result has n elements, the kind
// KindNone and no slots. Many operations treat this state apart from both an empty array and value
// storage filled with undefined, which is why so many tables below have a row for it.
U_array storageless(uint32_t n) {
  U_array a;
  a.setLength(n);
  return a;
}

// Runs fn in a child process; returns its standard error and how it ended.

struct EqualsTester : U_testerApi {
  // Accepts values equal to the wanted one and records what it was shown. The number of recorded
  // values lets the search test prove where the search stopped, besides the index it returned.
  U_val wanted;
  std::vector<U_val> offered;
  explicit EqualsTester(U_val w) : wanted(w) {}
  // The value is recorded before it is compared, so the accepted element is counted too.
  bool test(const U_val& v) override {
    offered.push_back(v);
    return U_val::equalShallow(v, wanted);
  }
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// ---- Reading ------------------------------------------------------------------------

TEST_CASE("numeric and truth getters by storage kind", "[u_array][elements]") {
  // One row gives an element and what each getter must answer for it. The plain getters answer -1,
  // -1.0 or false when there is nothing to give, and these can also be real contents: an int -1
  // gives -1 with status Ok, while reading past the end gives -1 with status 1. Only the status
  // form tells them apart.
  struct Case {
    const char* what;
    std::function<void(U_array&)> build;
    uint32_t index;
    int intStatus;
    int intResult;  // of intAtIndex
    int doubleStatus;
    double doubleResult;  // of doubleAtIndex
    int boolStatus;
    bool boolResult;  // of boolAtIndex
    const char* val;  // valAtIndex printed
  } cases[] = {
      {"int storage", [](U_array& a) { a = U_array(5, -7); }, 1, Ok, -7, Ok, -7.0, Ok, true, "-7"},
      {"int storage, -1 is present", [](U_array& a) { a = U_array(-1, 0); }, 0, Ok, -1, Ok, -1.0, Ok, true, "-1"},
      {"int storage, 0", [](U_array& a) { a = U_array(-1, 0); }, 1, Ok, 0, Ok, 0.0, Ok, false, "0"},
      {"int storage, past the end", [](U_array& a) { a = U_array(5, -7); }, 2, 1, -1, 1, -1.0, 1, false, "undefined"},
      {"real storage truncates", [](U_array& a) { a = U_array(2.9, -2.9); }, 1, Ok, -2, Ok, -2.9, Ok, true, "-2.9"},
      {"real 0.5 is true", [](U_array& a) { a = U_array(0.5); }, 0, Ok, 0, Ok, 0.5, Ok, true, "0.5"},
      {"real -0.0 is false", [](U_array& a) { a = U_array(-0.0); }, 0, Ok, 0, Ok, -0.0, Ok, false, "-0.0"},
      {"real NaN", [](U_array& a) { a = U_array(kNaN); }, 0, Ok, INT32_MIN, Ok, kNaN, Ok, false, "nan"},
      {"real beyond the int range", [](U_array& a) { a = U_array(1e10); }, 0, Ok, INT32_MIN, Ok, 1e10, Ok, true,
       "10000000000.0"},
      {"real value element NaN", [](U_array& a) { a.push(U_val(kNaN)); }, 0, Ok, INT32_MIN, Ok, kNaN, Ok, false, "nan"},
      {"real value element 0.5", [](U_array& a) { a.push(U_val(0.5)); }, 0, Ok, 0, Ok, 0.5, Ok, true, "0.5"},
      {"real value element -3e9", [](U_array& a) { a.push(U_val(-3e9)); }, 0, Ok, INT32_MIN, Ok, -3e9, Ok, true,
       "-3000000000.0"},
      {"bytes",
       [](U_array& a) {
         // Bytes read as unsigned numbers, so 255 comes back as 255 and can't be confused with the
         // -1 that stands for a failed read.
         a.pushByte(0);
         a.pushByte(255);
       },
       1, Ok, 255, Ok, 255.0, Ok, true, "255"},
      {"byte 0",
       [](U_array& a) {
         a.pushByte(0);
         a.pushByte(255);
       },
       0, Ok, 0, Ok, 0.0, Ok, false, "0"},
      {"text unit", [](U_array& a) { a = U_array(u"Hi"); }, 0, Ok, 72, Ok, 72.0, Ok, true, "72"},
      {"text terminator", [](U_array& a) { a = U_array(u"Hi"); }, 2, Ok, 0, Ok, 0.0, Ok, false, "0"},
      {"text past the end", [](U_array& a) { a = U_array(u"Hi"); }, 3, 1, -1, 1, -1.0, 1, false, "undefined"},
      {"pointer storage", [](U_array& a) { a.pushPointer(ptr(0x10)); }, 0, 1, -1, 1, -1.0, Ok, true, "#<0x10>"},
      {"null in pointer storage", [](U_array& a) { a.pushPointer(nullptr); }, 0, 1, -1, 1, -1.0, Ok, false, "#<0x0>"},
      {"bool value element", [](U_array& a) { a.pushBool(true); }, 0, 1, -1, 1, -1.0, Ok, true, "true"},
      {"empty wide text", [](U_array& a) { a.pushWcs(u""); }, 0, 1, -1, 1, -1.0, Ok, false, "\"\""},
      {"wide text", [](U_array& a) { a.pushWcs(u"a"); }, 0, 1, -1, 1, -1.0, Ok, true, "\"a\""},
      {"undefined value element", [](U_array& a) { a.setIntAtIndex(1, 4); }, 0, 1, -1, 1, -1.0, Ok, false, "undefined"},
      {"pointer value element", [](U_array& a) { a.push(U_val(ptr(0x20))); }, 0, 1, -1, 1, -1.0, Ok, true, "#<0x20>"},
      {"storage-less element", [](U_array& a) { a = storageless(3); }, 1, 1, -1, 1, -1.0, 1, false, "undefined"},
      {"empty array", [](U_array&) {}, 0, 1, -1, 1, -1.0, 1, false, "undefined"},
      {"index beyond 2^31", [](U_array& a) { a = U_array(1, 2); }, 0x80000001u, 1, -1, 1, -1.0, 1, false, "undefined"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.build(a);
    CHECK(a.intAtIndex(c.index) == c.intResult);
    // The outputs are preset to values that no row expects (12345 and 0.25). A getter that fails
    // must leave its output alone, and finding the preset afterwards proves that it did.
    int i = 12345;
    CHECK(a.getIntAtIndex(c.index, &i) == c.intStatus);
    CHECK(i == (c.intStatus == Ok ? c.intResult : 12345));
    double d = 0.25;
    CHECK(a.getDoubleAtIndex(c.index, &d) == c.doubleStatus);
    // NaN compares unequal to itself, so a row that expects it needs isnan. The rows with NaN all
    // have status Ok for the double getter, so d must have been overwritten as well.
    if (std::isnan(c.doubleResult)) {
      CHECK(std::isnan(a.doubleAtIndex(c.index)));
      CHECK(std::isnan(d));
    } else {
      // This comparison holds for 0.0 and -0.0 alike. The sign of the zero is caught further down,
      // where the printed value must read "-0.0".
      CHECK(a.doubleAtIndex(c.index) == c.doubleResult);
      CHECK(d == (c.doubleStatus == Ok ? c.doubleResult : 0.25));
    }
    CHECK(a.boolAtIndex(c.index) == c.boolResult);
    // Preset to the opposite of the expected result: on success b has to flip, and on failure it
    // has to stay, so a getter that forgets to write and one that writes too much both show.
    bool b = !c.boolResult;
    CHECK(a.getBoolAtIndex(c.index, &b) == c.boolStatus);
    CHECK(b == (c.boolStatus == Ok ? c.boolResult : !c.boolResult));
    CHECK(dumpVal(a.valAtIndex(c.index)) == c.val);
    U_val out(u"sentinel");
    int valStatus = a.getValAtIndex(c.index, &out);
    // A value can be had from every row for which getBoolAtIndex succeeds, even an undefined value
    // element or a pointer. Both fail for an index past the end and for an array without storage,
    // so the table needs no separate column for this status.
    CHECK(valStatus == (c.boolStatus == Ok ? Ok : 1));
    CHECK(dumpVal(out) == (valStatus == Ok ? std::string(c.val) : "\"sentinel\""));
  }
}

TEST_CASE("valAtIndex copies hold their own reference", "[u_array][elements]") {
  U_map* m = new U_map;
  auto sp = std::make_shared<int>(5);
  // The values in the braces are temporaries that give up their references at the end of the
  // statement. What is left is the test's own reference plus the array's: 2 for the map and 2 for
  // the shared pointer.
  U_array a{U_val(m), U_val(sp)};
  CHECK(m->refCount_ == 2);
  {
    U_val v = a.valAtIndex(0);
    CHECK(m->refCount_ == 3);
    U_val w = a.valAtIndex(1);
    CHECK(sp.use_count() == 3);  // a new box
    U_val x;
    CHECK(a.getValAtIndex(0, &x) == Ok);
    CHECK(m->refCount_ == 4);
  }
  CHECK(m->refCount_ == 2);
  CHECK(sp.use_count() == 2);
  // Reading without copying adds nothing.
  CHECK(a.mapAtIndexZ(0) == m);
  U_map* out = nullptr;
  CHECK(a.getMapAtIndex(0, &out) == Ok);
  CHECK(m->refCount_ == 2);
  // Gives up the test's own reference. The array still holds the last one and drops it when it is
  // destroyed at the end of the test.
  U_map::release(m);
}

TEST_CASE("strict, byte and code-unit status forms", "[u_array][elements]") {
  SECTION("bools: only a bool value element") {
    U_array a{U_val(false)};
    bool b = true;
    CHECK(a.getBoolAtIndexStrict(0, &b) == Ok);
    CHECK(b == false);
    CHECK(a.getBoolAtIndexStrict(99, &b) == 1);
    CHECK(b == false);
    // Storing at index 2 of a one-element array lengthens it to 3 and leaves an undefined element
    // at 1. That element reads as false through boolAtIndex but is refused by the strict form
    // below.
    a.setBoolAtIndex(2, true);
    CHECK(dump(a) == "[false undefined true]");
    CHECK(a.boolAtIndex(2));
    CHECK_FALSE(a.boolAtIndex(1));
    CHECK_FALSE(a.boolAtIndex(99));
    b = true;
    CHECK(a.getBoolAtIndexStrict(1, &b) == 1);
    CHECK(b == true);
    CHECK(a.getBoolAtIndexStrict(2, &b) == Ok);
    CHECK(b == true);
    a.setWcsAtIndex(3, u"apple");
    a.setIntAtIndex(4, 999);
    b = false;
    CHECK(a.getBoolAtIndexStrict(3, &b) == 1);
    CHECK(a.getBoolAtIndexStrict(4, &b) == 1);
    CHECK(b == false);
    // Integer storage holds no bool values, so the strict form refuses the 1 that getBoolAtIndex
    // would read as true.
    U_array ints(1, 0);
    CHECK(ints.getBoolAtIndexStrict(0, &b) == 1);
  }
  SECTION("bytes: only byte storage") {
    struct Case {
      const char* what;
      std::function<void(U_array&)> build;
      uint32_t index;
      int status;
      uint8_t result;
    } cases[] = {
        {"byte storage", [](U_array& a) { a.pushByte(0x7F); }, 0, Ok, 0x7F},
        {"past the end", [](U_array& a) { a.pushByte(0x7F); }, 1, 1, 0},
        {"int value element", [](U_array& a) { a.push(U_val(7)); }, 0, 1, 0},
        {"int storage", [](U_array& a) { a.pushInt(7); }, 0, 1, 0},
        {"text", [](U_array& a) { a = U_array(u"A"); }, 0, 1, 0},
        {"storage-less", [](U_array& a) { a = storageless(2); }, 0, 1, 0},
    };
    for (const Case& c : cases) {
      INFO(c.what);
      U_array a;
      c.build(a);
      // The preset 0xAB differs from each result in the table, so it must survive each refused
      // read. An int 7 is refused even though it would fit a byte: this getter looks at the
      // storage and doesn't convert.
      uint8_t out = 0xAB;
      CHECK(a.getByteAtIndex(c.index, &out) == c.status);
      CHECK(out == (c.status == Ok ? c.result : 0xAB));
    }
  }
  SECTION("code units") {
    // Numbers are converted to a 16-bit unit: 65537 is 0x10001 and gives 1, -1 gives 0xFFFF, and
    // 66.9 is cut to 66, the letter B. Pointers and bools are refused. The text "Az" has three
    // elements with its terminator, so index 3 is the first one past the end.
    struct Case {
      const char* what;
      std::function<void(U_array&)> build;
      uint32_t index;
      int status;
      char16_t result;
    } cases[] = {
        {"text unit", [](U_array& a) { a = U_array(u"Az"); }, 1, Ok, u'z'},
        {"int 65537 keeps its low 16 bits", [](U_array& a) { a.push(U_val(65537)); }, 0, Ok, 1},
        {"int -1", [](U_array& a) { a.pushInt(-1); }, 0, Ok, 0xFFFF},
        {"real truncated", [](U_array& a) { a.pushDouble(66.9); }, 0, Ok, u'B'},
        {"byte", [](U_array& a) { a.pushByte(0x41); }, 0, Ok, u'A'},
        {"pointer element", [](U_array& a) { a.push(U_val(ptr(0x41))); }, 0, 1, 0},
        {"pointer storage", [](U_array& a) { a.pushPointer(ptr(0x41)); }, 0, 1, 0},
        {"bool element", [](U_array& a) { a.pushBool(true); }, 0, 1, 0},
        {"past the end", [](U_array& a) { a = U_array(u"Az"); }, 3, 1, 0},
        {"storage-less", [](U_array& a) { a = storageless(2); }, 1, 1, 0},
    };
    for (const Case& c : cases) {
      INFO(c.what);
      U_array a;
      c.build(a);
      char16_t out = u'#';
      CHECK(a.getWcharAtIndex(c.index, &out) == c.status);
      CHECK(int(out) == int(c.status == Ok ? c.result : u'#'));
    }
  }
}

TEST_CASE("pointer getters look only at value elements of their sort", "[u_array][elements]") {
  U_map* m = new U_map;
  U_array* inner = new U_array(1, 2, 3);
  U_array* text = new U_array(u"pie");
  const char16_t* wcs = u"dog";
  U_array a;
  // The first push already makes value storage. That matters for index 3: pushed into an empty
  // array, the same pointer would have made pointer storage instead. The array takes a reference
  // to each array and map, hence the counts of 2.
  a.pushArray(inner);            // 0
  a.pushMap(m);                  // 1
  a.pushSymbol(bananaSymbol());  // 2
  a.pushPointer(ptr(0x40));      // 3 (value storage by now)
  a.pushWcs(wcs);                // 4
  a.pushArray(text);             // 5
  a.push(U_val(4));              // 6
  a.push(U_val(ptr(0)));         // 7: a null pointer is a pointer element
  CHECK(inner->refCount() == 2);
  CHECK(m->refCount_ == 2);

  // Each row names the one getter that may answer for its index; the others must give null. Index
  // 5 shows the split between the text getters: wcsAtIndexZ also serves a text array, whereas
  // rawWcsAtIndexZ gives only a stored wide text. Index 8 is past the end.
  struct Row {
    uint32_t index;
    U_array* array;
    U_map* map;
    U_symbol* symbol;
    int pointerStatus;
    void* pointer;
    const char16_t* wcs;  // of wcsAtIndexZ
    bool raw;             // rawWcsAtIndexZ gives the same text
  } rows[] = {
      {0, inner, nullptr, nullptr, 1, nullptr, nullptr, false},
      {1, nullptr, m, nullptr, 1, nullptr, nullptr, false},
      {2, nullptr, nullptr, bananaSymbol(), 1, nullptr, nullptr, false},
      {3, nullptr, nullptr, nullptr, Ok, ptr(0x40), nullptr, false},
      {4, nullptr, nullptr, nullptr, 1, nullptr, wcs, true},
      {5, text, nullptr, nullptr, 1, nullptr, text->stringBuffer(), false},
      {6, nullptr, nullptr, nullptr, 1, nullptr, nullptr, false},
      {7, nullptr, nullptr, nullptr, Ok, nullptr, nullptr, false},
      {8, nullptr, nullptr, nullptr, 1, nullptr, nullptr, false},
  };
  for (const Row& r : rows) {
    INFO("index " << r.index);
    CHECK(a.arrayAtIndexZ(r.index) == r.array);
    CHECK(a.mapAtIndexZ(r.index) == r.map);
    CHECK(a.symbolAtIndexZ(r.index) == r.symbol);
    // A stored null at index 7 and a missing element at index 8 both give null here. The status
    // form checked below tells them apart: Ok for index 7 and 1 for index 8.
    CHECK(a.pointerAtIndexZ(r.index) == r.pointer);
    CHECK(a.wcsAtIndexZ(r.index) == r.wcs);
    CHECK(a.rawWcsAtIndexZ(r.index) == (r.raw ? r.wcs : nullptr));

    // Preset to a real array so that a refused read which overwrites it with null is noticed. At
    // index 0 the expected result equals the preset, so there the status is what the check rests
    // on.
    U_array* arr = inner;
    U_map* map = nullptr;
    U_symbol* sym = nullptr;
    void* p = ptr(256);
    static const char16_t sentinel[] = u"s";
    const char16_t* w = sentinel;
    CHECK(a.getArrayAtIndex(r.index, &arr) == (r.array ? Ok : 1));
    CHECK(arr == (r.array ? r.array : inner));
    CHECK(a.getMapAtIndex(r.index, &map) == (r.map ? Ok : 1));
    CHECK(map == r.map);
    CHECK(a.getSymbolAtIndex(r.index, &sym) == (r.symbol ? Ok : 1));
    CHECK(sym == r.symbol);
    CHECK(a.getPointerAtIndex(r.index, &p) == r.pointerStatus);
    CHECK(p == (r.pointerStatus == Ok ? r.pointer : ptr(256)));
    CHECK(a.getWcsAtIndex(r.index, &w) == (r.wcs ? Ok : 1));
    CHECK(w == (r.wcs ? r.wcs : sentinel));
  }
  // None of the reads above took a reference: the counts are the same as right after the pushes.
  CHECK(inner->refCount() == 2);
  CHECK(m->refCount_ == 2);

  SECTION("typed storage gives null from the value getters") {
    U_array ints(1, 2);
    // The elements of a text array are its 16-bit units. None of them is a wide text value, so the
    // text getters give null for index 0 although the array as a whole is a text.
    U_array t(u"ab");
    CHECK(ints.arrayAtIndexZ(0) == nullptr);
    CHECK(t.wcsAtIndexZ(0) == nullptr);
    CHECK(t.rawWcsAtIndexZ(0) == nullptr);
    CHECK(storageless(3).mapAtIndexZ(1) == nullptr);
  }
  U_array::release(inner);
  U_array::release(text);
  U_map::release(m);
}

TEST_CASE("wcsAtIndexZ re-lays a text element's ring", "[u_array][elements]") {
  U_array* text = new U_array(u"pie");
  REQUIRE(text->physicalLength() == 10);
  // Rotate the four units so that the text starts at slot 8.
  text->relayFromSlot(8);
  // With ten slots and the start at slot 8, the units p, i, e and the terminator lie in slots 8,
  // 9, 0 and 1. Read from the start of the buffer that would be "e" and not "pie".
  REQUIRE(int(text->textSlots()[1]) == 0);
  U_array a;
  a.pushArray(text);
  const char16_t* w = a.wcsAtIndexZ(0);
  REQUIRE(w != nullptr);
  CHECK(u8(w) == "pie");
  // The getter moved the units to the front of the element's storage to return one unbroken text.
  // So this read changes the inner array, and slot positions noted earlier no longer hold.
  CHECK(text->slotOf(0) == 0);
  U_array::release(text);
}

TEST_CASE("the typed form of getPointerAtIndex writes only for pointers", "[u_array][elements]") {
  int target = 0;
  U_array a;
  a.pushPointer(&target);
  // Pushing an int turns the pointer storage into value storage. The pointer at index 0 has to
  // survive that and still be found as a pointer.
  a.push(U_val(3));
  int* out = nullptr;
  a.getPointerAtIndex(0, &out);
  CHECK(out == &target);
  // One past a single object is a valid address to hold and compare, though not to read. It serves
  // as a preset that differs from the stored pointer.
  int* untouched = &target + 1;
  a.getPointerAtIndex(1, &untouched);
  CHECK(untouched == &target + 1);
  a.getPointerAtIndex(5, &untouched);
  CHECK(untouched == &target + 1);
}

TEST_CASE("pointer status forms (explicit result accessors)", "[u_array][elements]") {
  U_array a(1, 2, 3, 2);
  void* p = ptr(256);
  CHECK(a.getPointerAtIndex(0, &p) == 1);
  CHECK(a.getPointerAtIndex(10, &p) == 1);
  CHECK(p == ptr(256));
  a.setPointerAtIndex(2, ptr(512));
  CHECK(a.kind() == U_array::KindValues);
  CHECK(a.getPointerAtIndex(2, &p) == Ok);
  CHECK(p == ptr(512));
  // The cast selects the overload for pointers, since a bare nullptr would fit more than one. Ten
  // nulls go to the indices 4 to 13, and each of them is a pointer element, so index 12 reads as
  // Ok with a null result.
  a.pushCopies(10, static_cast<void*>(nullptr));
  CHECK(a.getPointerAtIndex(12, &p) == Ok);
  CHECK(p == nullptr);
  a.setIntAtIndex(20, 99);
  // The store at index 20 left 14 to 19 undefined. An undefined element isn't a null pointer: the
  // status is 1 and the output stays as it was.
  for (uint32_t i = 14; i < 20; ++i) {
    p = ptr(256);
    CHECK(a.getPointerAtIndex(i, &p) == 1);
    CHECK(p == ptr(256));
  }

  U_array b{U_val(ptr(0)), U_val(ptr(0x100))};
  b.pushCopies(10, ptr(512));
  CHECK(b.getPointerAtIndex(5, &p) == Ok);
  CHECK(p == ptr(512));
  // The array has 12 elements here, so this store leaves 12 to 19 undefined, and the read at 15
  // below must fail rather than give the neighbouring pointer.
  b.setPointerAtIndex(20, ptr(512));
  p = ptr(256);
  CHECK(b.getPointerAtIndex(15, &p) == 1);
  CHECK(p == ptr(256));
}

TEST_CASE("elements of several sorts", "[u_array][elements]") {
  U_array* ints = new U_array(1, 2, 3);
  U_symbol* banana = U::internSymbol(u"Banana");
  U_array a{U_val(ints), U_val(4), U_val(5), U_val(banana)};
  U_array::release(ints);
  CHECK(dump(a) == "[[1 2 3] 4 5 Banana]");
  CHECK(a.symbolAtIndexZ(3) == banana);
  CHECK(a.symbolAtIndexZ(2) == nullptr);
  const char16_t* three = u"cat";
  a.setWcsAtIndex(1, three);
  // The same pointer comes back, not merely an equal text: the array stores the address of the
  // wide text without copying it. The text must therefore outlive the element.
  CHECK(a.rawWcsAtIndexZ(1) == three);
  CHECK(a.rawWcsAtIndexZ(2) == nullptr);

  U_array reals(0.0, 0.0, 0.0);
  CHECK(reals.kind() == U_array::KindReals);
  U_array* pair = new U_array(1, 2);
  // Given a pointer to an array, the constructor makes a one-element array that holds it; it
  // doesn't copy its elements. The reference taken here keeps the inner array alive after the
  // release on the next line.
  U_array nested(pair);
  U_array::release(pair);
  REQUIRE(nested.arrayAtIndexZ(0) != nullptr);
  CHECK(nested.arrayAtIndexZ(0)->intAtIndex(1) == 2);

  U_array pointers;
  pointers.pushPointer(ptr(0x800));
  CHECK(pointers.kind() == U_array::KindPointers);
  U_val v = pointers.valAtIndex(0);
  CHECK(v.isPointer());
  CHECK(v.u_.ptr == ptr(0x800));
}

TEST_CASE("reading at an index given as a value", "[u_array][elements]") {
  U_array a(7, 8);
  CHECK(dumpVal(a.valAtIntVal(U_val(1))) == "8");
  CHECK(a.valAtIntVal(U_val(-1)).isUndefined());  // taken as unsigned
  CHECK(a.valAtIntVal(U_val(2)).isUndefined());
  // The index must have the int tag. Even 1.0, a whole number within range, aborts and isn't
  // converted.
  for (double bad : {1.0, kNaN, 1e300}) {
    INFO("index " << bad);
    // The call is expected to abort, so it runs in a child process and the test program lives on
    // to look at the signal and the message.
    ChildResult r = runInChild([&] { (void)a.valAtIntVal(U_val(bad)); });
    // REQUIRE, because the signal number on the next line has a meaning only if a signal ended the
    // child.
    REQUIRE(WIFSIGNALED(r.status));
    CHECK(WTERMSIG(r.status) == SIGABRT);
    CHECK(r.err.find("BAD U_VERIFY: isInt()") != std::string::npos);
  }
}

// ---- Storing ----------------------------------------------------------------------------

TEST_CASE("the set family stores values through the value store", "[u_array][elements]") {
  U_map* m = new U_map;
  U_array* arr = new U_array(1);
  // Each row starts from the int array [5]. A null array, map or symbol is stored as undefined,
  // whereas a null wide text remains a wide text value and prints as #<NULLSTRING>. Storing past
  // the end fills the gap with undefined, as the map at index 3 shows.
  struct Case {
    const char* what;
    std::function<void(U_array&)> store;
    const char* expected;
  } cases[] = {
      {"array", [&](U_array& a) { a.setArrayAtIndex(1, arr); }, "[5 [1]]"},
      {"null array", [](U_array& a) { a.setArrayAtIndex(1, nullptr); }, "[5 undefined]"},
      {"map", [&](U_array& a) { a.setMapAtIndex(3, m); }, "[5 undefined undefined {}]"},
      {"null map", [](U_array& a) { a.setMapAtIndex(0, nullptr); }, "[undefined]"},
      {"symbol", [](U_array& a) { a.setSymbolAtIndex(0, bananaSymbol()); }, "[banana]"},
      {"null symbol", [](U_array& a) { a.setSymbolAtIndex(1, nullptr); }, "[5 undefined]"},
      {"wide text", [](U_array& a) { a.setWcsAtIndex(1, u"pie"); }, "[5 \"pie\"]"},
      {"null wide text", [](U_array& a) { a.setWcsAtIndex(1, nullptr); }, "[5 #<NULLSTRING>]"},
      {"bool", [](U_array& a) { a.setBoolAtIndex(2, false); }, "[5 undefined false]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a(5);
    REQUIRE(a.kind() == U_array::KindInts);
    c.store(a);
    CHECK(a.kind() == U_array::KindValues);
    CHECK(dump(a) == c.expected);
  }
  // Every array above was destroyed: the references they took are gone.
  CHECK(m->refCount_ == 1);
  CHECK(arr->refCount() == 1);
  U_array a;
  a.setMapAtIndex(0, m);
  a.setArrayAtIndex(1, arr);
  CHECK(m->refCount_ == 2);
  CHECK(arr->refCount() == 2);
  a.setMapAtIndex(0, m);  // replacing keeps one reference
  CHECK(m->refCount_ == 2);
  // The array replaces the map at index 0, so the map is back to the test's own reference. The
  // inner array now has three: the test's and one for each of the two elements holding it.
  a.setArrayAtIndex(0, arr);
  CHECK(m->refCount_ == 1);
  CHECK(arr->refCount() == 3);
  U_map::release(m);
  U_array::release(arr);
}

TEST_CASE("clearAtIndex and overwriteAtIndex", "[u_array][elements]") {
  SECTION("clearing past the end lengthens with undefined") {
    U_array a(1, 2, 3);
    a.clearAtIndex(5, false);
    CHECK(a.length() == 6);
    CHECK(dump(a) == "[1 2 3 undefined undefined undefined]");
    U_array b(1, 2, 3);
    b.clearAtIndex(5, true);
    CHECK(dump(b) == "[1 2 3 undefined undefined undefined]");
  }
  SECTION("clearing releases the old element, collecting or not") {
    // The flag must make no difference to the result: both ways drop exactly one reference and
    // leave an undefined element in place, with the length unchanged.
    for (bool collect : {false, true}) {
      U_map* m = new U_map;
      U_array a;
      a.pushInt(1);
      a.pushMap(m);
      CHECK(m->refCount_ == 2);
      a.clearAtIndex(1, collect);
      CHECK(m->refCount_ == 1);
      CHECK(dump(a) == "[1 undefined]");
      U_map::release(m);
    }
  }
  SECTION("clearing a typed element makes value storage") {
    U_array a(1, 2);
    // Integer storage has no way to mark one element as undefined, so the whole array changes to
    // value storage and the 2 is carried over as an int value.
    a.clearAtIndex(0, true);
    CHECK(a.kind() == U_array::KindValues);
    CHECK(dump(a) == "[undefined 2]");
  }
  SECTION("overwriting leaves a replaced map's count to the caller") {
    U_map* m = new U_map;
    auto sp = std::make_shared<int>(1);
    U_array a{U_val(m), U_val(sp), U_val(3)};
    CHECK(m->refCount_ == 2);
    CHECK(sp.use_count() == 2);
    // Unlike the set family, this store doesn't release the map it replaces. Whoever calls it has
    // to account for that reference; the test does so by hand at the end of the section.
    a.overwriteAtIndex(0, U_val(7));
    CHECK(m->refCount_ == 2);  // not decremented
    a.overwriteAtIndex(1, U_val(8));
    CHECK(sp.use_count() == 1);  // the box is freed
    a.overwriteAtIndex(4, U_val(9));
    CHECK(dump(a) == "[7 8 3 undefined 9]");
    // The array has forgotten the map but its count still says 2. Setting it to 1 lets the release
    // below free the map.
    m->refCount_ = 1;
    U_map::release(m);
  }
  SECTION("overwriting a typed array converts it first") {
    U_array a(1, 2);
    a.overwriteAtIndex(0, U_val(true));
    CHECK(dump(a) == "[true 2]");
  }
}

TEST_CASE("the push family appends with its store", "[u_array][elements]") {
  U_map* m = new U_map;
  struct Case {
    const char* what;
    std::function<void(U_array&)> push;
    U_array::Kind kind;
    const char* expected;
  } cases[] = {
      {"values",
       [](U_array& a) {
         a.push(U_val(1));
         a.push(U_val(2));
       },
       U_array::KindValues, "[1 2]"},
      {"bytes",
       [](U_array& a) {
         a.pushByte(1);
         a.pushByte(0xAB);
       },
       U_array::KindBytes, "#[01AB]"},
      {"ints",
       [](U_array& a) {
         a.pushInt(1);
         a.pushInt(-2);
       },
       U_array::KindInts, "[1 -2]"},
      {"reals",
       [](U_array& a) {
         a.pushDouble(1.5);
         a.pushDouble(2);
       },
       U_array::KindReals, "[1.5 2.0]"},
      {"pointers",
       [](U_array& a) {
         a.pushPointer(ptr(1));
         a.pushPointer(nullptr);
       },
       U_array::KindPointers, "[#<0x1> #<0x0>]"},
      {"ints then a real",
       [](U_array& a) {
         // A second number type doesn't convert the first element: the storage changes to values,
         // the 1 stays an int and the 2 is stored as a real, hence "[1 2.0]".
         a.pushInt(1);
         a.pushDouble(2);
       },
       U_array::KindValues, "[1 2.0]"},
      {"map and null map",
       [&](U_array& a) {
         a.pushMap(m);
         a.pushMap(nullptr);
       },
       U_array::KindValues, "[{} undefined]"},
      {"array", [](U_array& a) { a.pushArray(nullptr); }, U_array::KindValues, "[undefined]"},
      {"symbols",
       [](U_array& a) {
         a.pushSymbol(bananaSymbol());
         a.pushSymbol(nullptr);
       },
       U_array::KindValues, "[banana undefined]"},
      {"wide texts",
       [](U_array& a) {
         a.pushWcs(u"x");
         a.pushWcs(nullptr);
       },
       U_array::KindValues, "[\"x\" #<NULLSTRING>]"},
      {"bools",
       [](U_array& a) {
         a.pushBool(true);
         a.pushBool(false);
       },
       U_array::KindValues, "[true false]"},
      {"an int onto a text",
       [](U_array& a) {
         // Text storage is given up for an int. The terminator was an element of the text, so it
         // stays as a 0 between the old units and the new element: 97 98 0 5.
         a = U_array(u"ab");
         a.pushInt(5);
       },
       U_array::KindValues, "[97 98 0 5]"},
      {"a byte onto a storage-less length",
       [](U_array& a) {
         // A byte pushed here makes byte storage, in which the two elements that had no value read
         // as FF. With an int, as in the next row, the array gets value storage instead and the
         // two stay undefined.
         a = storageless(2);
         a.pushByte(1);
       },
       U_array::KindBytes, "#[FFFF01]"},
      {"an int onto a storage-less length",
       [](U_array& a) {
         a = storageless(2);
         a.pushInt(1);
       },
       U_array::KindValues, "[undefined undefined 1]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.push(a);
    CHECK(a.kind() == c.kind);
    CHECK(dump(a) == c.expected);
  }
  // Each array in the loop is destroyed at the end of its round, so the reference taken by pushMap
  // is gone again.
  CHECK(m->refCount_ == 1);
  U_map::release(m);
}

// ---- Adding in front ---------------------------------------------------------------

TEST_CASE("the pushFront family keeps or changes the kind", "[u_array][elements]") {
  // The starting arrays of the table, one for each kind that matters. A push in front keeps typed
  // storage if the element fits it, and otherwise turns to value storage; an empty array takes the
  // kind of its first element. Note the pair for none2: a byte makes byte storage with FF for the
  // old elements, while an int makes values.
  auto ints = [](U_array& a) { a = U_array(1, 2); };
  auto text = [](U_array& a) { a = U_array(u"ab"); };
  auto bytes = [](U_array& a) { a.pushByte(1); };
  auto reals = [](U_array& a) { a = U_array(1.5); };
  auto values = [](U_array& a) { a.push(U_val(true)); };
  auto empty = [](U_array&) {};
  auto none2 = [](U_array& a) { a = storageless(2); };
  struct Case {
    const char* what;
    std::function<void(U_array&)> build;
    std::function<void(U_array&)> push;
    U_array::Kind kind;
    const char* expected;
  } cases[] = {
      {"byte on empty", empty, [](U_array& a) { a.pushFrontByte(7); }, U_array::KindBytes, "#[07]"},
      {"byte on storage-less", none2, [](U_array& a) { a.pushFrontByte(7); }, U_array::KindBytes, "#[07FFFF]"},
      {"byte on bytes", bytes, [](U_array& a) { a.pushFrontByte(7); }, U_array::KindBytes, "#[0701]"},
      {"byte on values", values, [](U_array& a) { a.pushFrontByte(7); }, U_array::KindValues, "[7 true]"},
      {"byte on ints", ints, [](U_array& a) { a.pushFrontByte(7); }, U_array::KindValues, "[7 1 2]"},
      {"byte on text", text, [](U_array& a) { a.pushFrontByte(7); }, U_array::KindValues, "[7 97 98 0]"},
      {"int on empty", empty, [](U_array& a) { a.pushFrontInt(7); }, U_array::KindInts, "[7]"},
      {"int on ints", ints, [](U_array& a) { a.pushFrontInt(7); }, U_array::KindInts, "[7 1 2]"},
      {"int on values", values, [](U_array& a) { a.pushFrontInt(7); }, U_array::KindValues, "[7 true]"},
      {"int on storage-less", none2, [](U_array& a) { a.pushFrontInt(7); }, U_array::KindValues,
       "[7 undefined undefined]"},
      {"int on reals", reals, [](U_array& a) { a.pushFrontInt(7); }, U_array::KindValues, "[7 1.5]"},
      {"int on bytes", bytes, [](U_array& a) { a.pushFrontInt(7); }, U_array::KindValues, "[7 1]"},
      {"real on empty", empty, [](U_array& a) { a.pushFrontDouble(0.5); }, U_array::KindReals, "[0.5]"},
      {"real on reals", reals, [](U_array& a) { a.pushFrontDouble(0.5); }, U_array::KindReals, "[0.5 1.5]"},
      {"real on ints", ints, [](U_array& a) { a.pushFrontDouble(0.5); }, U_array::KindValues, "[0.5 1 2]"},
      {"pointer on empty", empty, [](U_array& a) { a.pushFrontPointer(ptr(9)); }, U_array::KindPointers, "[#<0x9>]"},
      {"pointer on storage-less", none2, [](U_array& a) { a.pushFrontPointer(ptr(9)); }, U_array::KindValues,
       "[#<0x9> undefined undefined]"},
      {"value on empty", empty, [](U_array& a) { a.pushFront(U_val(3)); }, U_array::KindValues, "[3]"},
      {"value on text", text, [](U_array& a) { a.pushFront(U_val(3)); }, U_array::KindValues, "[3 97 98 0]"},
      {"bool on ints", ints, [](U_array& a) { a.pushFrontBool(false); }, U_array::KindValues, "[false 1 2]"},
      {"symbol", empty, [](U_array& a) { a.pushFrontSymbol(bananaSymbol()); }, U_array::KindValues, "[banana]"},
      {"null symbol", empty, [](U_array& a) { a.pushFrontSymbol(nullptr); }, U_array::KindValues, "[undefined]"},
      {"wide text", ints, [](U_array& a) { a.pushFrontWcs(u"w"); }, U_array::KindValues, "[\"w\" 1 2]"},
      {"null array", empty, [](U_array& a) { a.pushFrontArray(nullptr); }, U_array::KindValues, "[undefined]"},
      {"null map", empty, [](U_array& a) { a.pushFrontMap(nullptr); }, U_array::KindValues, "[undefined]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.build(a);
    c.push(a);
    CHECK(a.kind() == c.kind);
    CHECK(dump(a) == c.expected);
  }
}

TEST_CASE("pushFront moves the start back and takes references", "[u_array][elements]") {
  U_array a;
  a.pushFrontInt(1);
  CHECK(a.physicalLength() == 10);
  // The start moves back from slot 0 and wraps to the last of the ten slots; the next push in
  // front moves it to 8. Nothing that is already stored has to be shifted.
  CHECK(a.slotOf(0) == 9);
  a.pushFrontInt(0);
  CHECK(a.slotOf(0) == 8);
  a.pushInt(2);
  // The elements lie in slots 8, 9 and 0 at this point. The caller gets a plain pointer, so the
  // buffer has to present them in one run: 0, 1, 2.
  int32_t* buf = a.intBuffer();
  REQUIRE(buf != nullptr);
  CHECK(buf[0] == 0);
  CHECK(buf[2] == 2);

  U_map* m = new U_map;
  U_array* inner = new U_array(4);
  U_array v;
  v.pushFrontMap(m);
  v.pushFrontArray(inner);
  CHECK(m->refCount_ == 2);
  CHECK(inner->refCount() == 2);
  CHECK(dump(v) == "[[4] {}]");
  U_array::release(inner);
  U_map::release(m);
  // A value pushed in front of its own array is copied before the ring moves.
  U_array* self = new U_array;
  self->push(U_val(9));
  // The argument refers to a slot of the array itself. The thirteen elements don't fit the first
  // ten slots, so the buffer is replaced on the way, and a reference read after that would point
  // into the old one. The 9 must come through at both ends.
  for (int i = 0; i < 12; ++i) self->pushFront(self->valueSlots()[self->slotOf(0)]);
  CHECK(self->length() == 13);
  CHECK(self->intAtIndex(12) == 9);
  CHECK(self->intAtIndex(0) == 9);
  U_array::release(self);
}

TEST_CASE("basics: stores past the end, pushing at both ends", "[u_array][elements]") {
  U_array* a = new U_array;
  a->setIntAtIndex(4, 1);
  CHECK(a->length() == 5);
  CHECK(a->intAtIndex(4) == 1);
  // Index 3 exists but is undefined, and index 10 is past the end; intAtIndex answers -1 for both.
  CHECK(a->intAtIndex(3) == -1);
  CHECK(a->intAtIndex(10) == -1);
  a->setIntAtIndex(10, 10);
  CHECK(a->length() == 11);
  // Shortening drops the 10 stored at index 10, while the 1 at index 4 is now the last element.
  // The push in front then moves that 1 to index 5.
  a->setLength(5);
  CHECK(a->intAtIndex(10) == -1);
  CHECK(a->intAtIndex(4) == 1);
  a->pushFrontInt(99);
  CHECK(a->length() == 6);
  CHECK(a->intAtIndex(0) == 99);
  CHECK(a->intAtIndex(5) == 1);
  a->pushInt(100);
  CHECK(a->intAtIndex(6) == 100);
  a->setLength(0);
  CHECK(a->intAtIndex(4) == -1);
  U_array::release(a);
}

// Runs the same operations on an array and on a model, across many wraps of
// the ring, in integer and in value storage.
TEST_CASE("the ring stays consistent under mixed operations", "[u_array][elements]") {
  for (bool asValues : {false, true}) {
    INFO((asValues ? "values" : "ints"));
    U_array a;
    std::deque<int> model;
    // A fixed start value gives the same sequence of operations in each run, so a failure can be
    // repeated. The arithmetic is unsigned, where overflow wraps by definition, and the result
    // uses the upper bits of the state.
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) & 0x7FFF;
    };
    for (int step = 0; step < 3000; ++step) {
      int x = int(next() % 1000);
      // Of the seven equally weighted operations four add elements, one of them two at once, and
      // two remove one. The array thus tends to grow by about three elements in seven steps, which
      // takes it through many buffer sizes.
      uint32_t op = next() % 7;
      // Index 0 stands in for an empty model. Both uses can take it: removing at 0 must then
      // report 0, and inserting at 0 makes the first element.
      uint32_t at = model.empty() ? 0 : next() % uint32_t(model.size());
      switch (op) {
        case 0:
          asValues ? a.pushFront(U_val(x)) : a.pushFrontInt(x);
          model.push_front(x);
          break;
        case 1:
          asValues ? a.push(U_val(x)) : a.pushInt(x);
          model.push_back(x);
          break;
        case 2:
          // Called on an empty array as well, where it must do nothing; only the model needs the
          // guard.
          a.popFront();
          if (!model.empty()) model.pop_front();
          break;
        case 3:
          CHECK(a.removeAtIndex(at) == (model.empty() ? 0 : 1));
          if (!model.empty()) model.erase(model.begin() + at);
          break;
        case 4:
          asValues ? a.insertAtIndex(at, U_val(x)) : a.insertAtIndexInt(at, x);
          model.insert(model.begin() + at, x);
          break;
        case 5:
          asValues ? a.pushFront(U_val(x)) : a.pushFrontInt(x);
          asValues ? a.pushFront(U_val(x + 1)) : a.pushFrontInt(x + 1);
          model.push_front(x);
          model.push_front(x + 1);
          break;
        default:
          if (model.size() > 1) {
            a.reverse();
            std::reverse(model.begin(), model.end());
          }
          break;
      }
      REQUIRE(a.length() == model.size());
      // An array that loses its last element goes back to having no storage, so the kind is
      // checked only while there are elements. The next insertion must bring back the expected
      // kind.
      if (!model.empty()) REQUIRE(a.kind() == (asValues ? U_array::KindValues : U_array::KindInts));
    }
    for (uint32_t i = 0; i < model.size(); ++i) CHECK(a.intAtIndex(i) == model[i]);
  }
}

// ---- Adding when absent, copies ------------------------------------------------------

TEST_CASE("adding when absent", "[u_array][elements]") {
  U_array a(1, 2, 3);
  a.pushFrontNewInt(4);
  CHECK(a.length() == 4);
  CHECK(a.intAtIndex(0) == 4);
  a.pushFrontNewInt(4);
  CHECK(a.length() == 4);
  U_array b;
  b.pushFrontNewInt(4);
  CHECK(dump(b) == "[4]");
  U_array c;
  c.pushNewInt(4);
  c.pushNewInt(5);
  CHECK(c.length() == 2);
  CHECK(c.intAtIndex(1) == 5);
  c.pushNewInt(5);
  CHECK(c.length() == 2);
  U_array r(2.0);
  r.pushNewInt(2);  // the int 2 equals the real 2.0
  CHECK(r.length() == 1);

  U_map* m = new U_map;
  U_map* other = new U_map;
  U_array maps;
  maps.pushNewMap(m);
  // The map is already present, so the second call adds neither an element nor a reference; the
  // count below is 2 and not 3. The other map is just as empty but a different object, so it is
  // added.
  maps.pushNewMap(m);
  maps.pushNewMap(other);  // equal only to itself
  CHECK(maps.length() == 2);
  CHECK(m->refCount_ == 2);
  CHECK(other->refCount_ == 2);
  maps.setLength(0);
  U_map::release(m);
  U_map::release(other);
}

TEST_CASE("adding copies", "[u_array][elements]") {
  struct Case {
    const char* what;
    std::function<void(U_array&)> build;
    U_array::Kind kind;
    const char* expected;
  } cases[] = {
      {"99 at index 3 of a storage-less length 4",
       [](U_array& a) {
         // An int stored in an array without storage gives value storage here, because the three
         // elements before it have to be undefined. The next row starts from four real copies of
         // -1 and can stay integer storage.
         a = storageless(4);
         a.setIntAtIndex(3, 99);
       },
       U_array::KindValues, "[undefined undefined undefined 99]"},
      {"4 copies of -1, then 99 at index 3",
       [](U_array& a) {
         a.pushCopies(4, -1);
         a.setIntAtIndex(3, 99);
       },
       U_array::KindInts, "[-1 -1 -1 99]"},
      {"4 copies of -2", [](U_array& a) { a.pushCopies(4, -2); }, U_array::KindInts, "[-2 -2 -2 -2]"},
      {"apple at index 3", [](U_array& a) { a.setWcsAtIndex(3, u"apple"); }, U_array::KindValues,
       "[undefined undefined undefined \"apple\"]"},
      {"4 copies of pie", [](U_array& a) { a.pushCopies(4, u"pie"); }, U_array::KindValues,
       "[\"pie\" \"pie\" \"pie\" \"pie\"]"},
      {"3 copies of pie", [](U_array& a) { a.pushCopies(3, u"pie"); }, U_array::KindValues,
       "[\"pie\" \"pie\" \"pie\"]"},
      {"3 copies of pie on a storage-less length 1",
       [](U_array& a) {
         a = storageless(1);
         a.pushCopies(3, u"pie");
       },
       U_array::KindValues, "[undefined \"pie\" \"pie\" \"pie\"]"},
      {"3 copies of 49 on a storage-less length 1",
       [](U_array& a) {
         a = storageless(1);
         a.pushCopies(3, 49);
       },
       U_array::KindValues, "[undefined 49 49 49]"},
      {"3 copies of 49 on a text",
       [](U_array& a) {
         // The copies follow the terminator, which stays behind as a 0: four elements from "pie",
         // then three times 49.
         a = U_array(u"pie");
         a.pushCopies(3, 49);
       },
       U_array::KindValues, "[112 105 101 0 49 49 49]"},
      {"3 copies of apple on a text",
       [](U_array& a) {
         a = U_array(u"pie");
         a.pushCopies(3, u"apple");
       },
       U_array::KindValues, "[112 105 101 0 \"apple\" \"apple\" \"apple\"]"},
      {"3 copies of the byte 15", [](U_array& a) { a.pushCopies(3, uint8_t(15)); }, U_array::KindBytes, "#[0F0F0F]"},
      {"bytes onto ints",
       [](U_array& a) {
         a.pushInt(1);
         a.pushCopies(2, uint8_t(15));
       },
       U_array::KindValues, "[1 15 15]"},
      {"reals", [](U_array& a) { a.pushCopies(2, 0.5); }, U_array::KindReals, "[0.5 0.5]"},
      {"pointers", [](U_array& a) { a.pushCopies(2, ptr(3)); }, U_array::KindPointers, "[#<0x3> #<0x3>]"},
      {"values", [](U_array& a) { a.pushCopies(2, U_val(true)); }, U_array::KindValues, "[true true]"},
      {"0 copies change nothing",
       [](U_array& a) {
         // Asking for no copies mustn't even change the kind, although copies of a wide text would
         // need value storage.
         a = storageless(2);
         a.pushCopies(0, u"x");
       },
       U_array::KindNone, "[undefined undefined]"},
      {"0 copies onto a text",
       [](U_array& a) {
         a = U_array(u"p");
         a.pushCopies(0, 1);
       },
       U_array::KindText, "#[\"p\"]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.build(a);
    CHECK(a.kind() == c.kind);
    CHECK(dump(a) == c.expected);
  }
  SECTION("7 copies of -1 on an empty array: integer storage of capacity 7") {
    U_array a;
    a.pushCopies(7, -1);
    CHECK(a.kind() == U_array::KindInts);
    // The first allocation for copies fits their number exactly, whereas a single push into an
    // empty array makes room for ten.
    CHECK(a.physicalLength() == 7);
    CHECK(a.intBuffer() != nullptr);
  }
  SECTION("the buffer grows once, by the growth rule") {
    U_array a;
    a.pushCopies(10, 1);
    a.pushFrontInt(0);  // start away from slot 0: the copies wrap
    CHECK(a.physicalLength() == 40);
    // Eleven elements plus 29 copies make 40, which fills the buffer to the last slot without
    // growing it. The 200 copies further down need 240 places and must get them in one step, not
    // in several.
    a.pushCopies(29, 2);
    CHECK(a.physicalLength() == 40);
    CHECK(a.length() == 40);
    CHECK(a.intAtIndex(39) == 2);
    a.pushCopies(200, 3);
    CHECK(a.physicalLength() == 960);  // once, for index 239: 4 x 240
    CHECK(a.intAtIndex(239) == 3);
    CHECK(a.intAtIndex(0) == 0);
  }
  SECTION("copies of a map each hold a reference") {
    U_map* m = new U_map;
    {
      U_array a;
      a.pushCopies(3, U_val(m));
      // Three elements and the test itself hold the map. The array ends with the inner block, and
      // the count falls back to 1.
      CHECK(m->refCount_ == 4);
    }
    CHECK(m->refCount_ == 1);
    U_map::release(m);
  }
}

// ---- Removing --------------------------------------------------------------------------

TEST_CASE("popFront", "[u_array][elements]") {
  struct Case {
    const char* what;
    std::function<void(U_array&)> build;
    U_array::Kind kind;
    const char* expected;
  } cases[] = {
      {"empty", [](U_array&) {}, U_array::KindNone, "[]"},
      {"one pushed in front", [](U_array& a) { a.pushFrontInt(1); }, U_array::KindNone, "[]"},
      {"one pushed at the end", [](U_array& a) { a.push(U_val(1)); }, U_array::KindNone, "[]"},
      {"two",
       [](U_array& a) {
         a.pushInt(1);
         a.pushInt(2);
       },
       U_array::KindInts, "[2]"},
      {"storage-less 5", [](U_array& a) { a = storageless(5); }, U_array::KindNone,
       "[undefined undefined undefined undefined]"},
      {"storage-less 1", [](U_array& a) { a = storageless(1); }, U_array::KindNone, "[]"},
      {"text", [](U_array& a) { a = U_array(u"abc"); }, U_array::KindValues, "[98 99 0]"},
      {"bytes",
       [](U_array& a) {
         a.pushByte(1);
         a.pushByte(2);
       },
       U_array::KindBytes, "#[02]"},
      {"reals", [](U_array& a) { a = U_array(1.0, 2.0); }, U_array::KindReals, "[2.0]"},
      {"pointers",
       [](U_array& a) {
         a.pushPointer(nullptr);
         a.pushPointer(ptr(1));
       },
       U_array::KindPointers, "[#<0x1>]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.build(a);
    a.popFront();
    CHECK(a.kind() == c.kind);
    CHECK(dump(a) == c.expected);
    // Removing the last element gives the storage back, so the array is like a fresh one and may
    // take any kind afterwards. Merely keeping an empty buffer would fail here.
    if (a.length() == 0) {
      CHECK(a.physicalLength() == 0);
      CHECK(!a.hasStorage());
    }
  }
  SECTION("the start wraps at the capacity and the element is released") {
    U_map* m = new U_map;
    U_array a;
    a.pushFrontMap(m);  // slot 9 of 10
    a.push(U_val(2));   // slot 0
    CHECK(m->refCount_ == 2);
    // Removing the first element advances the start from slot 9, which is the last of the ring, to
    // slot 0. The map's reference is released at once and not when the slot is used again.
    a.popFront();
    CHECK(m->refCount_ == 1);
    CHECK(a.slotOf(0) == 0);
    CHECK(dump(a) == "[2]");
    U_map::release(m);
  }
}

TEST_CASE("removeAtIndex", "[u_array][elements]") {
  SECTION("a text becomes value storage") {
    U_array a(u"app");
    // The result is the number of elements removed, 1 or 0. Taking a unit out turns the text into
    // values with its terminator as an ordinary element: 97 112 112 0 becomes 112 112 0. An index
    // past the end gives 0 and changes nothing.
    CHECK(a.removeAtIndex(0) == 1);
    CHECK(a.kind() == U_array::KindValues);
    CHECK(dump(a) == "[112 112 0]");
    CHECK(a.removeAtIndex(10) == 0);
    CHECK(dump(a) == "[112 112 0]");
    CHECK(a.removeAtIndex(1) == 1);
    CHECK(dump(a) == "[112 0]");
  }
  struct Case {
    const char* what;
    std::function<void(U_array&)> build;
    uint32_t index;
    int result;
    U_array::Kind kind;
    const char* expected;
  } cases[] = {
      {"ints stay ints", [](U_array& a) { a = U_array(1, 2, 3, 4); }, 1, 1, U_array::KindInts, "[1 3 4]"},
      {"the last int", [](U_array& a) { a = U_array(1, 2, 3, 4); }, 3, 1, U_array::KindInts, "[1 2 3]"},
      {"past the end", [](U_array& a) { a = U_array(1, 2); }, 2, 0, U_array::KindInts, "[1 2]"},
      {"bytes",
       [](U_array& a) {
         a.pushByte(1);
         a.pushByte(2);
         a.pushByte(3);
       },
       0, 1, U_array::KindBytes, "#[0203]"},
      {"reals", [](U_array& a) { a = U_array(1.0, 2.0, 3.0); }, 1, 1, U_array::KindReals, "[1.0 3.0]"},
      {"the only element", [](U_array& a) { a.pushInt(7); }, 0, 1, U_array::KindNone, "[]"},
      {"storage-less", [](U_array& a) { a = storageless(3); }, 1, 1, U_array::KindNone, "[undefined undefined]"},
      {"storage-less, past the end", [](U_array& a) { a = storageless(3); }, 3, 0, U_array::KindNone,
       "[undefined undefined undefined]"},
      {"values",
       [](U_array& a) {
         a = U_array{U_val(1), U_val(true), U_val(u"x")};
       },
       1, 1, U_array::KindValues, "[1 \"x\"]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.build(a);
    CHECK(a.removeAtIndex(c.index) == c.result);
    CHECK(a.kind() == c.kind);
    CHECK(dump(a) == c.expected);
  }
  SECTION("removed and shifted elements keep their references right") {
    U_map* m = new U_map;
    U_map* n = new U_map;
    U_array a;
    a.pushFrontMap(m);  // the ring wraps: slot 9, then 0, 1
    a.pushMap(n);
    a.pushMap(m);
    CHECK(m->refCount_ == 3);
    // The two elements behind the first move up across the end of the ring. A move must not change
    // a count: the first map loses the one reference of the removed element, and the second map
    // stays at 2.
    CHECK(a.removeAtIndex(0) == 1);
    CHECK(m->refCount_ == 2);
    CHECK(n->refCount_ == 2);
    CHECK(a.mapAtIndexZ(0) == n);
    CHECK(a.mapAtIndexZ(1) == m);
    a.setLength(0);
    CHECK(m->refCount_ == 1);
    CHECK(n->refCount_ == 1);
    U_map::release(m);
    U_map::release(n);
  }
}

// Takes out the elements that are undefined and closes the gaps. The result is 0 whether or not
// something was removed, so a caller learns about a change from the length. A null pointer and a
// null wide text are values and stay.
TEST_CASE("removeIfUndefined", "[u_array][elements]") {
  U_array empty;
  CHECK(empty.removeIfUndefined() == 0);
  CHECK(dump(empty) == "[]");
  U_array a(1);
  CHECK(a.removeIfUndefined() == 0);
  CHECK(a.kind() == U_array::KindInts);
  a.pushFront(U_val(ptr(0)));
  CHECK(a.removeIfUndefined() == 0);
  CHECK(dump(a) == "[#<0x0> 1]");
  a.pushFront(U_val());
  a.push(U_val());
  CHECK(a.removeIfUndefined() == 0);
  CHECK(dump(a) == "[#<0x0> 1]");
  // Builds [2 undefined null 1 undefined 2], so that the undefined elements lie inside the array
  // and not at its ends. The order of the others must be kept.
  a.pushFront(U_val());
  a.push(U_val());
  a.push(U_val(2));
  a.pushFront(U_val(2));
  CHECK(a.removeIfUndefined() == 0);
  CHECK(dump(a) == "[2 #<0x0> 1 2]");

  U_array nullText;
  nullText.pushWcs(nullptr);
  nullText.push(U_val());
  nullText.removeIfUndefined();
  CHECK(dump(nullText) == "[#<NULLSTRING>]");
  U_array allUndefined;
  allUndefined.setLength(3);
  allUndefined.removeIfUndefined();  // storage-less: unchanged
  CHECK(allUndefined.length() == 3);
  // Storing an undefined value gives the array real value storage. The same three undefined
  // elements that were left alone before are now all removed, and the array ends without storage.
  allUndefined.setAtIndex(0, U_val());
  allUndefined.removeIfUndefined();
  CHECK(allUndefined.length() == 0);
  CHECK(allUndefined.kind() == U_array::KindNone);
}

// ---- Reversing ---------------------------------------------------------------------------

TEST_CASE("reversing", "[u_array][elements]") {
  struct Case {
    const char* what;
    std::function<void(U_array&)> build;
    int result;
    const char* expected;
  } cases[] = {
      {"empty", [](U_array&) {}, 0, "[]"},
      {"ints", [](U_array& a) { a = U_array(1, 2, 3); }, 0, "[3 2 1]"},
      {"reversed ints shortened to 2",
       [](U_array& a) {
         // Reversed to 3 2 1 and cut to 3 2, then reversed once more by the loop to 2 3. Cutting
         // must drop the element that is last after the reversal, the 1.
         a = U_array(1, 2, 3);
         a.reverse();
         a.setLength(2);
       },
       0, "[2 3]"},
      {"then apple in front",
       [](U_array& a) {
         a = U_array(1, 2, 3);
         a.reverse();
         a.setLength(2);
         a.reverse();
         a.pushFrontWcs(u"apple");
       },
       0, "[3 2 \"apple\"]"},
      {"reals with one in front",
       [](U_array& a) {
         a = U_array(2.0, 3.0);
         a.pushFrontDouble(1.0);
       },
       0, "[3.0 2.0 1.0]"},
      {"text refused", [](U_array& a) { a = U_array(u"CAT"); }, 1, "#[\"CAT\"]"},
      {"bytes",
       [](U_array& a) {
         a.pushByte(1);
         a.pushByte(2);
         a.pushByte(3);
       },
       0, "#[030201]"},
      {"pointers pushed in front",
       [](U_array& a) {
         // Pushed in front one after another, the pointers stand as 256, 512, 768, or 0x100,
         // 0x200, 0x300 in hex. The reversal then gives 0x300 first.
         a.pushFrontPointer(ptr(768));
         a.pushFrontPointer(ptr(512));
         a.pushFrontPointer(ptr(256));
       },
       0, "[#<0x300> #<0x200> #<0x100>]"},
      {"storage-less", [](U_array& a) { a = storageless(3); }, 0, "[undefined undefined undefined]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.build(a);
    U_array::Kind kind = a.kind();
    // A text is refused with 1 and left as it is, since a plain reversal would put its terminator
    // first. reverseString, tested below, turns the units around and leaves the terminator at the
    // end.
    CHECK(a.reverse() == c.result);
    CHECK(a.kind() == kind);
    CHECK(dump(a) == c.expected);
  }
  SECTION("reverseString") {
    U_array empty;
    // An array without storage isn't a text, so it is refused with 1. The empty text is one: it
    // succeeds and keeps its single element, the terminator.
    CHECK(empty.reverseString() == 1);
    U_array cat(u"CAT");
    CHECK(cat.reverseString() == 0);
    CHECK(dump(cat) == "#[\"TAC\"]");
    CHECK(cat.length() == 4);
    U_array even(u"ab");
    CHECK(even.reverseString() == 0);
    CHECK(dump(even) == "#[\"ba\"]");
    U_array none(u"");
    CHECK(none.reverseString() == 0);
    CHECK(none.length() == 1);
    U_array ints(1, 2);
    CHECK(ints.reverseString() == 1);
    CHECK(dump(ints) == "[1 2]");
  }
  SECTION("value elements keep their references") {
    U_map* m = new U_map;
    U_array a;
    a.pushMap(m);
    a.push(U_val(1));
    a.pushMap(m);
    a.pushFront(U_val(0));
    CHECK(a.reverse() == 0);
    // The map is held by two elements and by the test. Swapping elements moves their references
    // and must neither add nor drop any.
    CHECK(m->refCount_ == 3);
    CHECK(dump(a) == "[{} 1 {} 0]");
    a.setLength(0);
    CHECK(m->refCount_ == 1);
    U_map::release(m);
  }
}

// ---- Inserting -------------------------------------------------------------------------------

TEST_CASE("inserting values into a text", "[u_array][elements]") {
  U_array a(u"App");
  a.insertAtIndex(0, U_val(99));
  CHECK(a.kind() == U_array::KindValues);
  CHECK(dump(a) == "[99 65 112 112 0]");
  // Index 5 equals the length here, so this insertion is an append. The next one, at 7 with six
  // elements, goes beyond the end and leaves index 6 undefined.
  a.insertAtIndex(5, U_val(97));
  CHECK(dump(a) == "[99 65 112 112 0 97]");
  a.insertAtIndex(7, U_val(95));
  CHECK(dump(a) == "[99 65 112 112 0 97 undefined 95]");
  // Adding in front moves the start back around the ring, so the insertions that follow have to
  // work on an array that wraps.
  a.pushFront(U_val(93));
  a.insertAtIndex(7, U_val(91));
  CHECK(dump(a) == "[93 99 65 112 112 0 97 91 undefined 95]");
  a.pushFront(U_val(89));
  a.insertAtIndexInt(7, 87);
  CHECK(dump(a) == "[89 93 99 65 112 112 0 87 97 91 undefined 95]");

  // The steps build on each other: each inserts at index 7 of what the step before left, so the
  // newest element stands there and the earlier ones move right. Reordering the steps changes all
  // the expected texts after them.
  struct Step {
    std::function<void(U_array&)> insert;
    const char* expected;
  };
  U_map* m = new U_map;
  m->setAtKey(0, U_val(99));
  U_array* inner = new U_array;
  inner->setIntAtIndex(1, 100);
  // clang-format off
  Step steps[] = {
      {[](U_array& x) { x.insertAtIndexDouble(7, 85.1); }, "[89 93 99 65 112 112 0 85.1 87 97 91 undefined 95]"},
      {[](U_array& x) { x.insertAtIndexPointer(7, ptr(0x1234)); },
       "[89 93 99 65 112 112 0 #<0x1234> 85.1 87 97 91 undefined 95]"},
      {[](U_array& x) { x.insertAtIndexBool(7, false); },
       "[89 93 99 65 112 112 0 false #<0x1234> 85.1 87 97 91 undefined 95]"},
      {[](U_array& x) { x.insertAtIndexSymbol(7, bananaSymbol()); },
       "[89 93 99 65 112 112 0 banana false #<0x1234> 85.1 87 97 91 undefined 95]"},
      {[](U_array& x) { x.insertAtIndexWcs(7, u"apple"); },
       "[89 93 99 65 112 112 0 \"apple\" banana false #<0x1234> 85.1 87 97 91 undefined 95]"},
      {[&](U_array& x) { x.insertAtIndexMap(7, m); },
       "[89 93 99 65 112 112 0 {[0 99]} \"apple\" banana false #<0x1234> 85.1 87 97 91 undefined 95]"},
      {[&](U_array& x) { x.insertAtIndexArray(7, inner); },
       "[89 93 99 65 112 112 0 [undefined 100] {[0 99]} \"apple\" banana false #<0x1234> 85.1 87 97 91 undefined 95]"},
  };
  // clang-format on
  for (const Step& s : steps) {
    s.insert(a);
    CHECK(dump(a) == s.expected);
  }
  CHECK(m->refCount_ == 2);
  CHECK(inner->refCount() == 2);
  a.setLength(0);
  CHECK(m->refCount_ == 1);
  CHECK(inner->refCount() == 1);
  U_map::release(m);
  U_array::release(inner);
}

TEST_CASE("typed inserts keep their storage until a gap", "[u_array][elements]") {
  // Traced for the ints: 99, then 98 at 0, 97 at the end and 96 at 2 give 98 99 96 97. Removing
  // the first and inserting 95 at 2 gives 99 96 95 97. The last insertion goes to index 5 of four
  // elements, so index 4 becomes undefined and the storage changes to values. The bytes then print
  // in decimal: 0x99 as 153.
  struct Typed {
    const char* what;
    U_array::Kind kind;
    std::function<void(U_array&, uint32_t, int)> insert;  // element number 0x99 down to 0x94
    const char* expected[6];
  } kinds[] = {
      {"bytes",
       U_array::KindBytes,
       [](U_array& a, uint32_t i, int n) { a.insertAtIndexByte(i, uint8_t(0x99 - n)); },
       {"#[99]", "#[9899]", "#[989997]", "#[98999697]", "#[99969597]", "[153 150 149 151 undefined 148]"}},
      {"ints",
       U_array::KindInts,
       [](U_array& a, uint32_t i, int n) { a.insertAtIndexInt(i, 99 - n); },
       {"[99]", "[98 99]", "[98 99 97]", "[98 99 96 97]", "[99 96 95 97]", "[99 96 95 97 undefined 94]"}},
      {"reals",
       U_array::KindReals,
       [](U_array& a, uint32_t i, int n) { a.insertAtIndexDouble(i, 99.1 - n); },
       {"[99.1]", "[98.1 99.1]", "[98.1 99.1 97.1]", "[98.1 99.1 96.1 97.1]", "[99.1 96.1 95.1 97.1]",
        "[99.1 96.1 95.1 97.1 undefined 94.1]"}},
      {"pointers",
       U_array::KindPointers,
       [](U_array& a, uint32_t i, int n) { a.insertAtIndexPointer(i, ptr(uintptr_t(0x99 - n))); },
       {"[#<0x99>]", "[#<0x98> #<0x99>]", "[#<0x98> #<0x99> #<0x97>]", "[#<0x98> #<0x99> #<0x96> #<0x97>]",
        "[#<0x99> #<0x96> #<0x95> #<0x97>]", "[#<0x99> #<0x96> #<0x95> #<0x97> undefined #<0x94>]"}},
  };
  for (const Typed& t : kinds) {
    INFO(t.what);
    U_array a;
    t.insert(a, 0, 0);
    CHECK(dump(a) == t.expected[0]);
    t.insert(a, 0, 1);
    CHECK(dump(a) == t.expected[1]);
    t.insert(a, 2, 2);
    CHECK(dump(a) == t.expected[2]);
    t.insert(a, 2, 3);
    CHECK(dump(a) == t.expected[3]);
    CHECK(a.kind() == t.kind);
    // Moves the start of the array, so the next insertion happens in a ring that doesn't begin
    // where it was laid out first.
    a.popFront();
    t.insert(a, 2, 4);
    CHECK(dump(a) == t.expected[4]);
    CHECK(a.kind() == t.kind);
    if (t.kind == U_array::KindInts) CHECK(a.intBuffer() != nullptr);
    if (t.kind == U_array::KindReals) CHECK(a.doubleBuffer() != nullptr);
    if (t.kind == U_array::KindPointers) CHECK(a.pointerBuffer() != nullptr);
    // The first gap: typed storage can't hold an undefined element, so this is the insertion after
    // which the kind must be KindValues.
    t.insert(a, 5, 5);
    CHECK(dump(a) == t.expected[5]);
    CHECK(a.kind() == U_array::KindValues);
  }
}

TEST_CASE("inserting into other storage", "[u_array][elements]") {
  struct Case {
    const char* what;
    std::function<void(U_array&)> build;
    std::function<void(U_array&)> insert;
    U_array::Kind kind;
    const char* expected;
  } cases[] = {
      {"a value at 0 of a text", [](U_array& a) { a = U_array(u"ab"); },
       [](U_array& a) { a.insertAtIndex(0, U_val(true)); }, U_array::KindValues, "[true 97 98 0]"},
      {"an int inside a text", [](U_array& a) { a = U_array(u"ab"); }, [](U_array& a) { a.insertAtIndexInt(1, 7); },
       U_array::KindValues, "[97 7 98 0]"},
      {"a byte inside ints", [](U_array& a) { a = U_array(1, 2); }, [](U_array& a) { a.insertAtIndexByte(1, 7); },
       U_array::KindValues, "[1 7 2]"},
      {"a real inside ints", [](U_array& a) { a = U_array(1, 2); }, [](U_array& a) { a.insertAtIndexDouble(1, 0.5); },
       U_array::KindValues, "[1 0.5 2]"},
      {"an int inside a storage-less length", [](U_array& a) { a = storageless(2); },
       [](U_array& a) { a.insertAtIndexInt(1, 7); }, U_array::KindValues, "[undefined 7 undefined]"},
      {"a value at 0 of an empty array", [](U_array&) {}, [](U_array& a) { a.insertAtIndex(0, U_val(1)); },
       U_array::KindValues, "[1]"},
      {"an int at 3 of an empty array", [](U_array&) {}, [](U_array& a) { a.insertAtIndexInt(3, 1); },
       U_array::KindValues, "[undefined undefined undefined 1]"},
      {"an int at 0 of an empty array", [](U_array&) {}, [](U_array& a) { a.insertAtIndexInt(0, 1); },
       U_array::KindInts, "[1]"},
      {"a null map", [](U_array& a) { a = U_array(1, 2); }, [](U_array& a) { a.insertAtIndexMap(1, nullptr); },
       U_array::KindValues, "[1 undefined 2]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.build(a);
    c.insert(a);
    CHECK(a.kind() == c.kind);
    CHECK(dump(a) == c.expected);
  }
  SECTION("a full array grows by the rule") {
    U_array a;
    for (int i = 0; i < 10; ++i) a.pushInt(i);
    a.insertAtIndexInt(5, 99);
    // Ten ints fill the first buffer, and the eleventh makes it grow to four times its size. The
    // elements on both sides of index 5 have to keep their order while they move.
    CHECK(a.physicalLength() == 40);
    CHECK(dump(a) == "[0 1 2 3 4 99 5 6 7 8 9]");
  }
  SECTION("inserting an element of the array itself") {
    U_array a;
    a.push(U_val(u"x"));
    // The argument lies in the buffer that the insertion replaces when it grows past ten elements,
    // so its value has to be secured before the old buffer goes.
    for (int i = 0; i < 12; ++i) a.insertAtIndex(1, a.valueSlots()[a.slotOf(0)]);
    CHECK(a.length() == 13);
    CHECK(u8(a.rawWcsAtIndexZ(12)) == "x");
  }
}

// ---- Extending and prepending ------------------------------------------------------------

TEST_CASE("extending at either end", "[u_array][elements]") {
  SECTION("by itself doubles") {
    U_array a(1, 2, 3);
    // The array is source and target at once. The number of elements to add has to be fixed before
    // the first is added, or the loop would chase its own end. The result has value storage,
    // though both halves are ints.
    a.extend(&a);
    CHECK(a.kind() == U_array::KindValues);
    CHECK(dump(a) == "[1 2 3 1 2 3]");
  }
  SECTION("by an empty array changes nothing, not even the kind") {
    U_array a(1, 2);
    U_array empty;
    a.extend(&empty);
    a.extendFront(&empty);
    a.extend(nullptr);
    CHECK(a.kind() == U_array::KindInts);
    CHECK(dump(a) == "[1 2]");
  }
  SECTION("in front, in the other's order") {
    U_array a(1, 2);
    U_array other(u"ab");
    // The other array's elements keep their order, 97 98 0, and aren't turned around as pushing
    // them in front one by one would do. The source stays a text.
    a.extendFront(&other);
    CHECK(dump(a) == "[97 98 0 1 2]");
    CHECK(dump(other) == "#[\"ab\"]");
    U_array b;
    U_array reals(0.5, 1.5);
    b.extendFront(&reals);
    // Extending an empty array gives value storage even if the source holds only reals; the kind
    // isn't taken over.
    CHECK(b.kind() == U_array::KindValues);
    CHECK(dump(b) == "[0.5 1.5]");
  }
  SECTION("a storage-less other adds undefined elements") {
    U_array a(1);
    U_array other = storageless(2);
    a.extend(&other);
    CHECK(dump(a) == "[1 undefined undefined]");
  }
  SECTION("map elements are shared") {
    U_map* m = new U_map;
    U_array other;
    other.pushMap(m);
    U_array a;
    a.extend(&other);
    a.extendFront(&other);
    // One reference is the test's, one belongs to the other array, and two to the elements added
    // at the back and in front.
    CHECK(m->refCount_ == 4);
    a.setLength(0);
    CHECK(m->refCount_ == 2);
    other.setLength(0);
    U_map::release(m);
  }
}

TEST_CASE("prepending bytes", "[u_array][elements]") {
  const uint8_t b123[] = {1, 2, 3};
  const uint8_t b12[] = {1, 2};
  struct Case {
    const char* what;
    std::function<void(U_array&)> build;
    const uint8_t* bytes;
    uint32_t count;
    U_array::Kind kind;
    const char* expected;
  } cases[] = {
      {"0 bytes to an empty array", [](U_array&) {}, b123, 0, U_array::KindNone, "[]"},
      {"1 byte to an empty array", [](U_array&) {}, b123, 1, U_array::KindBytes, "#[01]"},
      {"to bytes", [](U_array& a) { a.pushByte(9); }, b12, 2, U_array::KindBytes, "#[010209]"},
      {"0 bytes to a storage-less length", [](U_array& a) { a = storageless(2); }, b12, 0, U_array::KindNone,
       "[undefined undefined]"},
      {"to a storage-less length", [](U_array& a) { a = storageless(2); }, b12, 2, U_array::KindValues,
       "[1 2 undefined undefined]"},
      {"to the empty text", [](U_array& a) { a.setEmptyString(); }, b123, 3, U_array::KindValues, "[1 2 3 0]"},
      {"to ints", [](U_array& a) { a = U_array(7); }, b12, 2, U_array::KindValues, "[1 2 7]"},
      {"to values", [](U_array& a) { a.push(U_val(true)); }, b12, 2, U_array::KindValues, "[1 2 true]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.build(a);
    // No bytes at all leave the array untouched, kind included. With bytes, an array that has a
    // length but no storage becomes values, with its old elements undefined. That differs from
    // pushFrontByte, which makes byte storage and FF in the same case.
    a.prependBytes(c.bytes, c.count);
    CHECK(a.kind() == c.kind);
    CHECK(dump(a) == c.expected);
  }
  SECTION("with pushes at both ends, the capacity stays") {
    const uint8_t seven[] = {1, 2, 3, 4, 5, 6, 7};
    const uint8_t two3[] = {2, 3};
    U_array a;
    a.setBytes(seven, 7);
    // The shorter content reuses the buffer of seven bytes. Three bytes in front and one at each
    // end then fill it exactly, so the capacity must not change until the last prepend.
    a.setBytes(two3, 2);
    CHECK(a.physicalLength() == 7);
    a.prependBytes(b123, 3);
    CHECK(dump(a) == "#[0102030203]");
    CHECK(a.physicalLength() == 7);
    a.pushByte(0x0E);
    a.pushFrontByte(0x0F);
    CHECK(dump(a) ==
          "#[0F0102030203"
          "0E]");
    CHECK(a.physicalLength() == 7);
    a.prependBytes(b12, 2);  // grows: 4 x 7
    CHECK(a.physicalLength() == 28);
    CHECK(dump(a) == "#[01020F01020302030E]");
  }
  SECTION("bytes taken from the array itself") {
    U_array a;
    const uint8_t four[] = {1, 2, 3, 4};
    a.setBytes(four, 4);
    a.reserve(4);  // full: prepending must grow and free the old buffer
    // The source bytes 3 and 4 lie in the very buffer that is replaced, so they must be read
    // before it is freed.
    a.prependBytes(a.byteSlots() + 2, 2);
    CHECK(dump(a) == "#[030401020304]");
  }
}

TEST_CASE("adding at either end of texts and bytes", "[u_array][elements]") {
  SECTION("a text prepended and appended keeps text storage") {
    U_array a;
    a.setWcs(u"b");
    a.prependWcs(u"a");
    a.appendWcs(u"c");
    CHECK(a.slotOf(0) != 0);  // the prepend moved the start back around the ring
    char16_t* t = a.stringBuffer();
    REQUIRE(t != nullptr);
    CHECK(u8(t) == "abc");
    CHECK(int(t[2]) == int(u'c'));
    // The text has four elements with its terminator, so index 4 is the place right behind it. The
    // int ends the text storage, and from then on stringBuffer gives null.
    a.setIntAtIndex(4, 90);  // at its length
    CHECK(dump(a) == "[97 98 99 0 90]");
    CHECK(a.stringBuffer() == nullptr);
  }
  struct Step {
    std::function<void(U_array&)> op;
    const char* expected;
  };
  const uint8_t seven[] = {1, 2, 3, 4, 5, 6, 7};
  const uint8_t b12[] = {1, 2};
  SECTION("bytes set, appended, pushed and pushed in front") {
    U_array a;
    // clang-format off
    Step steps[] = {
        {[&](U_array& x) { x.setBytes(seven, 7); x.setBytes(seven + 1, 2); }, "#[0203]"},
        {[&](U_array& x) { x.appendBytes(seven, 3); }, "#[0203010203]"},
        {[](U_array& x) { x.pushByte(0x0E); x.pushFrontByte(0x0F); }, "#[0F02030102030E]"},
        {[](U_array& x) { x.setLength(10); },
         "[15 2 3 1 2 3 14 undefined undefined undefined]"},
        {[](U_array& x) {
           // The array got value storage when it was lengthened from 7 to 10, so these bytes are
           // stored as ints: 36 prints as 36 and not as hex. The indices 10 and 11 are each equal
           // to the length at that moment and append.
           x.setByteAtIndex(0, 99);
           x.setByteAtIndex(10, 35);
           x.setByteAtIndex(11, 36);
           x.setByteAtIndex(2, 36);
         },
         "[99 2 36 1 2 3 14 undefined undefined undefined 35 36]"},
    };
    // clang-format on
    for (const Step& s : steps) {
      s.op(a);
      CHECK(dump(a) == s.expected);
      // Two bytes, then three more, then one at each end make seven, so the buffer from the first
      // step suffices for as long as the array holds bytes.
      if (a.kind() == U_array::KindBytes) CHECK(a.physicalLength() == 7);
    }
  }
  SECTION("bytes prepended after appends") {
    U_array a;
    a.setWcsAtIndex(5, u"x");
    // Setting bytes replaces whatever was there: six value elements give way to byte storage of
    // length 4.
    a.setBytes(seven, 4);
    CHECK(dump(a) == "#[01020304]");
    a.appendBytes(b12, 2);
    CHECK(dump(a) == "#[010203040102]");
    a.prependBytes(b12, 2);
    CHECK(dump(a) == "#[0102010203040102]");
    U_array none = storageless(2);
    // Appending a run of bytes to a length without storage gives values and keeps the old elements
    // undefined, while a single pushByte there makes byte storage.
    none.appendBytes(b12, 2);
    CHECK(dump(none) == "[undefined undefined 1 2]");
    none.prependBytes(b12, 0);
    none.prependBytes(b12, 2);
    CHECK(dump(none) == "[1 2 undefined undefined 1 2]");
  }
}

// ---- Searching from the end ------------------------------------------------------------------

TEST_CASE("searching from the end", "[u_array][elements]") {
  U_map* m = new U_map;
  struct Case {
    const char* what;
    std::function<void(U_array&)> build;
    U_val wanted;
    int expected;
  } cases[] = {
      {"int in ints", [](U_array& a) { a = U_array(1, 2, 3, 2); }, U_val(2), 3},
      {"real 2.0 in ints", [](U_array& a) { a = U_array(1, 2, 3, 2); }, U_val(2.0), 3},
      {"int 2 in reals", [](U_array& a) { a = U_array(2.0, 1.0); }, U_val(2), 0},
      {"absent", [](U_array& a) { a = U_array(1, 2, 3, 2); }, U_val(5), -1},
      {"empty", [](U_array&) {}, U_val(1), -1},
      {"a text's terminator", [](U_array& a) { a = U_array(u"ab"); }, U_val(0), 2},
      {"a text's unit", [](U_array& a) { a = U_array(u"aba"); }, U_val(97), 2},
      {"wide text by content",
       [](U_array& a) {
         a.pushWcs(u"dog");
         a.pushWcs(u"cat");
       },
       U_val(u"dog"), 0},
      {"text array is not a wide text",
       [](U_array& a) {
         // The text array spells the same word as the wanted wide text, but the two are different
         // sorts of value and don't compare equal. Wide texts themselves are compared by content,
         // as the row before shows.
         U_array* t = new U_array(u"dog");
         a.pushArray(t);
         U_array::release(t);
       },
       U_val(u"dog"), -1},
      {"map by identity",
       [&](U_array& a) {
         a.pushMap(m);
         a.push(U_val(1));
       },
       U_val(m), 0},
      {"undefined", [](U_array& a) { a.setIntAtIndex(2, 1); }, U_val(), 1},
      {"undefined in a storage-less length", [](U_array& a) { a = storageless(4); }, U_val(), 3},
      {"an int in a storage-less length", [](U_array& a) { a = storageless(4); }, U_val(0), -1},
      {"a pointer",
       [](U_array& a) {
         a.pushPointer(nullptr);
         a.pushPointer(ptr(4));
       },
       U_val(ptr(0)), 0},
      {"a bool is not an int", [](U_array& a) { a.pushBool(true); }, U_val(1), -1},
  };
  for (Case& c : cases) {
    INFO(c.what);
    U_array a;
    c.build(a);
    // Both searches must agree in each row: one compares by itself, the other asks the tester,
    // which uses equalShallow. So an int finds an equal real in both, and a map matches only the
    // same object.
    CHECK(a.lastIndexOf(c.wanted) == c.expected);
    EqualsTester tester(c.wanted);
    CHECK(a.findLastIndex(&tester) == c.expected);
    // Elements are offered from the end and no further than the one accepted.
    uint32_t offered = c.expected < 0 ? a.length() : a.length() - uint32_t(c.expected);
    // For the elements 1 2 3 2 and the wanted 2, index 3 is accepted at once, so 4 - 3 = 1 value
    // was offered. If nothing matches, all the elements must have been offered, undefined ones of
    // an array without storage included.
    CHECK(tester.offered.size() == offered);
  }
  U_map::release(m);
}

TEST_CASE("the tester gets copies holding their own references", "[u_array][elements]") {
  // Refuses everything, which forces the search through the whole array, and keeps what it was
  // given beyond the call. That is safe to do only if each value carries its own reference.
  struct Keeper : U_testerApi {
    std::vector<U_val> kept;
    bool test(const U_val& v) override {
      kept.push_back(v);
      return false;
    }
  };
  U_map* m = new U_map;
  U_array a;
  a.pushMap(m);
  a.push(U_val(1));
  {
    Keeper k;
    CHECK(a.findLastIndex(&k) == -1);
    CHECK(k.kept.size() == 2);
    // The search runs backwards, so the last element is the first one kept.
    CHECK(dumpVal(k.kept[0]) == "1");
    CHECK(m->refCount_ == 3);
  }
  // Without a tester there is nothing to accept an element, so the answer is the same as for no
  // match. The count of 2 below shows that the values kept in the block gave their reference back.
  CHECK(a.findLastIndex(nullptr) == -1);
  CHECK(m->refCount_ == 2);
  a.setLength(0);
  U_map::release(m);
}
