// Array storage: growth, default fill, kind changes, ring layout, copies and
// release.
#include <catch.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "test_support.h"
#include "u/value/u_val.h"

namespace {

// Elements as the readable form writes them, enough for these tests.
std::string dump(U_array& a) {
  std::string s = "[";
  for (uint32_t i = 0; i < a.length(); ++i) {
    if (i) s += " ";
    // A length set without a store leaves the kind at none and allocates no slots, so these
    // elements are written as undefined without being fetched.
    if (a.kind() == U_array::KindNone) {
      s += "undefined";
      continue;
    }
    U_val v = a.elementAsValue(i);
    char buf[64];
    switch (v.tag()) {
      case U_val::TagInt:
        std::snprintf(buf, sizeof buf, "%d", v.u_.i);
        s += buf;
        break;
      case U_val::TagDouble:
        // One decimal keeps the sorts apart in the expected strings: the real 1.0 reads "1.0", the
        // int 1 reads "1".
        std::snprintf(buf, sizeof buf, "%.1f", v.u_.d);
        s += buf;
        break;
      case U_val::TagBool: s += v.u_.b ? "true" : "false"; break;
      case U_val::TagUndefined: s += "undefined"; break;
      default: s += "?"; break;
    }
  }
  return s + "]";
}

// Returns -12345, a number no test here stores, for an index past the length or an array of kind
// none, so a missing element can't pass for a real one.
int intAt(U_array& a, uint32_t i) {
  int x = -12345;
  if (i < a.length() && a.kind() != U_array::KindNone) a.elementAsValue(i).intStrict(&x);
  return x;
}

}  // namespace

// With no storage, index 0 gives 10 slots and a higher index gives index + 1. With storage, an
// index below four times the capacity (twice from 256 up, and at least 10) gives that multiple.
// Past that, index + 1 is itself multiplied: from 10 slots, index 40 gives 41 * 4 = 164, while
// index 1000 gives 1001 * 2 = 2002.
TEST_CASE("growth rule", "[u_array]") {
  struct Case {
    uint32_t capacityBefore;  // made by a first store at capacityBefore - 1
    uint32_t index;
    uint32_t expected;
  } cases[] = {
      {0, 0, 10},       {0, 5, 6},       {0, 1, 2},       {1, 1, 10},       {1, 9, 10},
      {1, 10, 44},      {10, 10, 40},    {10, 39, 40},    {10, 40, 164},    {10, 1000, 2002},
      {255, 255, 1020}, {300, 300, 600}, {300, 599, 600}, {300, 600, 1202},
  };
  for (const Case& c : cases) {
    U_array a;
    if (c.capacityBefore) a.setIntAtIndex(0, 0);  // kind ints, capacity 10
    if (c.capacityBefore && c.capacityBefore != 10) {
      // reserve sets the capacity exactly, downwards too: the rows with 1 go from 10 slots to 1,
      // those with 300 go up to 300.
      a.reserve(c.capacityBefore);
    }
    INFO("capacity " << c.capacityBefore << " index " << c.index);
    REQUIRE(a.physicalLength() == (c.capacityBefore ? c.capacityBefore : 0));
    a.setIntAtIndex(0, 0);
    if (c.capacityBefore == 0) {
      // The store above has already given a its slots, so the rows for capacity 0 need a fresh
      // array. They go through a real store because reserveForIndex allocates nothing while the
      // kind is none.
      U_array b;
      b.setAtIndex(c.index, U_val(1));
      CHECK(b.physicalLength() == c.expected);
    } else {
      a.reserveForIndex(c.index);
      CHECK(a.physicalLength() == c.expected);
    }
  }
}

TEST_CASE("appending ints grows 10, 40, 160 and keeps integer storage", "[u_array]") {
  U_array a;
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 100; ++i) {
    a.setIntAtIndex(uint32_t(i), i);
    // Notes a capacity only when it changes, so the list holds one entry per growth.
    if (capacities.empty() || capacities.back() != a.physicalLength()) capacities.push_back(a.physicalLength());
  }
  CHECK((capacities == std::vector<uint32_t>{10, 40, 160}));
  CHECK(a.kind() == U_array::KindInts);
  for (int i = 0; i < 100; ++i) CHECK(intAt(a, uint32_t(i)) == i);
  // Storing a U_val turns the whole array into value storage, even though the value is an int and
  // the index is already in use.
  a.setAtIndex(50, U_val(50));
  CHECK(a.kind() == U_array::KindValues);
  for (int i = 0; i < 100; ++i) CHECK(intAt(a, uint32_t(i)) == i);
}

// 256 itself already doubles, to 512, while 64 still goes up by four, to 256.
TEST_CASE("full arrays grow by four below 256 slots, by two above", "[u_array]") {
  struct Case {
    uint32_t capacity;
    uint32_t expected;
  } cases[] = {{10, 40}, {300, 600}, {64, 256}, {256, 512}};
  for (const Case& c : cases) {
    U_array a;
    a.setLength(c.capacity);  // storage-less length
    a.setIntAtIndex(0, 0);    // value storage of exactly that size
    REQUIRE(a.physicalLength() == c.capacity);
    a.setIntAtIndex(c.capacity, 1);
    CHECK(a.physicalLength() == c.expected);
  }
}

TEST_CASE("the ring stays right when the start wraps", "[u_array]") {
  for (U_array::Kind kind : {U_array::KindInts, U_array::KindValues, U_array::KindReals}) {
    U_array a;
    for (int i = 0; i < 10; ++i) {
      if (kind == U_array::KindReals) a.setDoubleAtIndex(uint32_t(i), i);
      else if (kind == U_array::KindInts) a.setIntAtIndex(uint32_t(i), i);
      else a.setAtIndex(uint32_t(i), U_val(i));
    }
    REQUIRE(a.physicalLength() == 10);
    // Rotate: element 0 lives in slot 7, so elements 3.. wrap to slots 0..
    a.relayFromSlot(7);
    REQUIRE(a.slotOf(0) == 7);
    REQUIRE(a.slotOf(3) == 0);
    for (int i = 0; i < 10; ++i) {
      U_val v = a.elementAsValue(uint32_t(i));
      // -1 is no element of the array, so a conversion that writes nothing fails the check.
      // doublePermissive reads ints and reals alike, which lets one loop serve the three kinds.
      double d = -1;
      v.doublePermissive(&d);
      CHECK(d == i);
    }
    // The elements have to move when the ring grows. With the start left at 7, element 3 would be
    // looked for in slot 10 of the 40, while its value still lay in slot 0.
    a.setIntAtIndex(10, 10);  // grows: elements move to slots 0..10 in order
    CHECK(a.slotOf(0) == 0);
    CHECK(a.physicalLength() == 40);
    for (int i = 0; i <= 10; ++i) {
      double d = -1;
      a.elementAsValue(uint32_t(i)).doublePermissive(&d);
      CHECK(d == i);
    }
  }
}

TEST_CASE("lengths, defaults and kinds", "[u_array]") {
  SECTION("int array lengthened becomes values, shortened stays ints") {
    U_array a(1, 2, 3);
    U_array b(a);
    // The two new elements are undefined, which int storage doesn't hold, so the kind changes.
    // Shortening adds no such element and keeps the ints.
    a.setLength(5);
    CHECK(a.kind() == U_array::KindValues);
    CHECK(dump(a) == "[1 2 3 undefined undefined]");
    b.setLength(2);
    CHECK(b.kind() == U_array::KindInts);
    CHECK(dump(b) == "[1 2]");
    b.setLength(0);
    CHECK(b.kind() == U_array::KindNone);
    CHECK(b.physicalLength() == 0);
    CHECK(!b.hasStorage());
  }
  SECTION("storage-less length") {
    U_array a;
    a.setLength(7);
    CHECK(a.physicalLength() == 0);
    CHECK(a.kind() == U_array::KindNone);
    // Neither call allocates while the array has a length but no kind. The first store does, and
    // takes the length, 7, as the capacity. The other six elements are undefined, so the storage
    // is for values.
    a.reserve(20);
    a.reserveForIndex(30);
    CHECK(a.physicalLength() == 0);
    a.setIntAtIndex(0, -1);
    CHECK(a.physicalLength() == 7);
    CHECK(dump(a) == "[-1 undefined undefined undefined undefined undefined undefined]");
  }
  SECTION("lengthened to 100 then filled allocates once") {
    U_array a;
    a.setLength(100);
    for (int i = 0; i < 100; ++i) a.setIntAtIndex(uint32_t(i), i);
    CHECK(a.physicalLength() == 100);
    // Length 0 drops the storage, and the new length of 5 then serves as the capacity of the text
    // that follows.
    a.setLength(0);
    a.setLength(5);
    a.setEmptyString();
    a.appendWcs(u"hi");
    CHECK(a.physicalLength() == 5);
    CHECK(u8(a.stringBuffer()) == "hi");
  }
  SECTION("text lengthened becomes values") {
    U_array a;
    a.setLength(7);
    a.setEmptyString();
    a.appendWcs(u"pie");
    CHECK(a.physicalLength() == 7);
    // The length of a text counts its closing zero: three letters and the zero make 4.
    CHECK(a.length() == 4);
    // Index 9 lies below 4 * 7, so the capacity goes from 7 to 28. The closing zero stays behind
    // as an ordinary element 3.
    a.setLength(10);
    CHECK(a.physicalLength() == 28);
    CHECK(dump(a) == "[112 105 101 0 undefined undefined undefined undefined undefined undefined]");
    U_array t(u"banana");
    t.setLength(0);
    // "banana" and its closing zero fill the 7 slots exactly. Starting again with setEmptyString
    // keeps those slots for the shorter text.
    t.setLength(7);
    t.setEmptyString();
    t.appendWcs(u"banana");
    CHECK(t.physicalLength() == 7);
    t.setEmptyString();
    t.appendWcs(u"apple");
    CHECK(t.physicalLength() == 7);
  }
  SECTION("text shortened or stored into loses its text") {
    U_array a(u"12345");
    // The cut takes off the closing zero, so the elements no longer form a text and stringBuffer
    // gives null.
    a.setLength(3);
    CHECK(dump(a) == "[49 50 51]");
    CHECK(a.stringBuffer() == nullptr);
    U_array b(u"12345");
    b.setLength(7);
    CHECK(dump(b) == "[49 50 51 52 53 0 undefined]");
    U_array c(u"abc");
    // The text has length 4 with its zero at index 3, so index 4 is a plain append and leaves no
    // gap.
    c.setIntAtIndex(4, 90);
    CHECK(dump(c) == "[97 98 99 0 90]");
  }
  SECTION("gaps and stores of another sort") {
    U_array a;
    a.setIntAtIndex(2, 99);
    CHECK(dump(a) == "[undefined undefined 99]");
    U_array b;
    b.setLength(1);
    // This store fills the only element, so nothing undefined remains and int storage will do.
    b.setIntAtIndex(0, 99);
    CHECK(b.kind() == U_array::KindInts);
    CHECK(b.physicalLength() == 10);
    b.setAtIndex(0, U_val(100));
    CHECK(b.kind() == U_array::KindValues);
    CHECK(dump(b) == "[100]");
    U_array c;
    c.setLength(10);
    c.setAtIndex(0, U_val(99));
    CHECK(c.physicalLength() == 10);
    CHECK(c.kind() == U_array::KindValues);
    U_array d(0, 1);
    // Elements 2 and 3 are skipped and become undefined, which forces value storage. intBuffer
    // then gives null.
    d.setIntAtIndex(4, 999);
    CHECK(d.intBuffer() == nullptr);
    CHECK(dump(d) == "[0 1 undefined undefined 999]");
  }
  SECTION("bytes") {
    U_array a;
    a.setLength(3);
    // The first byte store into a length without storage fills the skipped elements with 255 and
    // stays with bytes. A later store that leaves a gap, as at index 9 below, switches to values,
    // and the gap reads undefined.
    a.setByteAtIndex(4, 7);
    CHECK(a.kind() == U_array::KindBytes);
    CHECK(dump(a) == "[255 255 255 255 7]");
    a.setByteAtIndex(5, 8);
    CHECK(a.kind() == U_array::KindBytes);
    a.setByteAtIndex(9, 1);
    CHECK(a.kind() == U_array::KindValues);
    CHECK(dump(a) == "[255 255 255 255 7 8 undefined undefined undefined 1]");
  }
}

TEST_CASE("reals", "[u_array]") {
  SECTION("a bool stored past a real array") {
    U_array a(1.5);
    CHECK(a.doubleBuffer() != nullptr);
    a.setAtIndex(2, U_val(true));
    CHECK(dump(a) == "[1.5 undefined true]");
    CHECK(a.doubleBuffer() == nullptr);
  }
  SECTION("setDoubles into a storage-less length keeps its size") {
    U_array a;
    a.setLength(7);
    double d[] = {1.0, 2.0, 3.0};
    // The length becomes the count given, 3, while the earlier length of 7 lives on as the
    // capacity.
    a.setDoubles(d, 3);
    CHECK(dump(a) == "[1.0 2.0 3.0]");
    CHECK(a.physicalLength() == 7);
  }
  SECTION("setDoubles onto a ring whose start is not 0") {
    U_array a(9.0);
    for (int i = 1; i < 10; ++i) a.setDoubleAtIndex(uint32_t(i), 9.0);
    a.relayFromSlot(6);
    double d[] = {1.0, 2.0, 3.0};
    a.setDoubles(d, 3);
    CHECK(dump(a) == "[1.0 2.0 3.0]");
    CHECK(a.physicalLength() == 10);
    // The source overlaps the target by one slot, so the values must be read before they are
    // overwritten or the storage is given up.
    a.setDoubles(a.doubleBuffer() + 1, 2);  // from its own storage
    CHECK(dump(a) == "[2.0 3.0]");
    a.setDoubles(nullptr, 0);
    CHECK(a.kind() == U_array::KindNone);
  }
  SECTION("conversions back to typed storage") {
    U_array a{U_val(2.9), U_val(-2.9), U_val(u"x"), U_val(std::nan("")), U_val(5e12), U_val(7)};
    // Each conversion changes its array in place, so each one gets its own copy.
    U_array b(a), c(a);
    a.toIntStorage();
    CHECK(a.kind() == U_array::KindInts);
    // Reals are cut towards zero, so -2.9 gives -2. The text gives -1, and both NaN and 5e12,
    // which is outside the int32 range, give the lowest int32.
    CHECK(dump(a) == "[2 -2 -1 -2147483648 -2147483648 7]");
    b.toDoubleStorage();
    CHECK(b.physicalLength() == 6);
    CHECK(b.doubleBuffer()[2] == -1.0);
    CHECK(b.doubleBuffer()[5] == 7.0);
    c.toPointerStorage();
    CHECK(c.pointerBuffer()[0] == nullptr);
  }
}

TEST_CASE("typed buffers re-lay the ring", "[u_array]") {
  U_array a;
  a.setIntAtIndex(0, 98);
  a.setIntAtIndex(1, 99);
  a.setIntAtIndex(2, 100);
  // Move the elements so that the ring starts at slot 8.
  a.relayFromSlot(8);
  REQUIRE(a.intSlots()[9] == 99);
  REQUIRE(a.intSlots()[0] == 100);
  // Asking for the buffer moves the elements so that element 0 lies in slot 0, since a caller
  // indexes the pointer without wrapping. Slots found before this call no longer hold.
  int32_t* buf = a.intBuffer();
  REQUIRE(buf != nullptr);
  CHECK(a.slotOf(0) == 0);
  CHECK(buf[0] == 98);
  CHECK(buf[2] == 100);
  // A buffer of another kind gives null; nothing is converted.
  CHECK(a.doubleBuffer() == nullptr);
  CHECK(a.pointerBuffer() == nullptr);
}

TEST_CASE("copies and assignment", "[u_array]") {
  U_array first;
  U_array copy(first);
  first.setIntAtIndex(2, 99);
  CHECK(intAt(first, 2) == 99);
  CHECK(copy.length() == 0);
  U_array second(first);
  CHECK(intAt(second, 2) == 99);
  second = copy;
  CHECK(second.length() == 0);
  // Self-assignment must not release the old elements before they are copied.
  first = first;
  CHECK(intAt(first, 2) == 99);
  second = first;
  CHECK(intAt(second, 2) == 99);
  CHECK(intAt(first, 2) == 99);

  SECTION("a map element is shared by the copy") {
    U_map* m = new U_map;
    U_array a(m);
    // The array holds its own reference, so the map outlives this release with a count of 1.
    U_map::release(m);
    CHECK(m->refCount_ == 1);
    {
      U_array b(a);
      CHECK(m->refCount_ == 2);
    }
    CHECK(m->refCount_ == 1);
  }
  SECTION("assigning from an array the target's own elements keep alive") {
    U_array* inner = new U_array(7, 8, 9);
    U_array outer(inner);
    U_array::release(inner);  // outer's element holds the only reference
    // Releasing outer's old element frees inner, the very source of the copy, so the new elements
    // must be taken over before the old ones are let go.
    outer = *inner;
    CHECK(dump(outer) == "[7 8 9]");
  }
}

TEST_CASE("release and destroy", "[u_array]") {
  U_array* a = new U_array(1, 2);
  a->retain();
  U_array::release(a);
  CHECK(a->refCount() == 1);

  U_map* m = new U_map;
  auto sp = std::make_shared<int>(3);
  U_array* holder = new U_array{U_val(m), U_val(sp)};
  CHECK(m->refCount_ == 2);
  CHECK(sp.use_count() == 2);
  // destroy lets go of the shared_ptr but leaves the map's count as it was, unlike the end of an
  // ordinary array's life.
  holder->destroy();
  CHECK(m->refCount_ == 2);  // the collector accounts for it
  CHECK(sp.use_count() == 1);
  // Takes away by hand the reference the holder had counted, so that the release below is the last
  // one.
  m->refCount_ = 1;
  U_map::release(m);
  U_array::release(a);
}

TEST_CASE("constructors", "[u_array]") {
  U_array v{U_val(53)};
  CHECK(v.kind() == U_array::KindValues);
  U_array vv{U_val(53), U_val(57)};
  CHECK(dump(vv) == "[53 57]");
  U_array ints(53, 57);
  CHECK(ints.kind() == U_array::KindInts);
  CHECK(dump(ints) == "[53 57]");
  U_array reals(1.0, 2.0, 3.0, 4.0);
  CHECK(reals.kind() == U_array::KindReals);
  uint8_t bytes[] = {1, 2, 3};
  U_array b(bytes, 3);
  CHECK(b.kind() == U_array::KindBytes);
  U_array none(bytes, 0);
  CHECK(none.kind() == U_array::KindNone);
  U_array* x = new U_array(1);
  // The array takes its own reference to x, making 2. A null array pointer is stored as undefined.
  U_array pair(x, static_cast<U_array*>(nullptr));
  CHECK(x->refCount() == 2);
  CHECK(pair.elementAsValue(1).isUndefined());
  U_array::release(x);
}

TEST_CASE("growth beyond 2^31 slots stops the program with a message", "[u_array]") {
  struct Case {
    const char* what;
    void (*fn)();
  } cases[] = {
      {"store at index 2^31",
       [] {
         U_array a;
         a.setIntAtIndex(0x80000000u, 1);
       }},
      {"store at the last index",
       [] {
         U_array a;
         // In 32 bits, index + 1 would wrap to 0 here, so the limit must be checked before the
         // slot count is worked out.
         a.setAtIndex(0xFFFFFFFFu, U_val(1));
       }},
      {"length beyond 2^31 made real",
       [] {
         U_array a;
         // Setting the length allocates nothing, so it is the store after it that has to stop the
         // program.
         a.setLength(0x90000000u);
         a.setIntAtIndex(0, 1);
       }},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // Each case ends its process, so it runs in a child, and the parent checks the abort and the
    // message.
    ChildResult r = runInChild(c.fn);
    CHECK(r.aborted());
    CHECK(r.err.find("U_PANIC") != std::string::npos);
    CHECK(r.err.find("2^31") != std::string::npos);
  }
}
