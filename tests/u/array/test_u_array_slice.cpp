// Slicing, splitting, concatenating, filtering, grouping and joining arrays.
#include <catch.hpp>

#include <vector>

#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_storage_limit.h"
#include "u/value/u_val.h"

TEST_CASE("array slices: the built-in self-tests pass", "[u][slice]") {
  CHECK(U_array::testSlice() == 0);
  CHECK(U_array::testSplit() == 0);
  CHECK(U_array::testConcat() == 0);
  CHECK(U_array::testNewConcat() == 0);
  CHECK(U_array::testFilter() == 0);
  CHECK(U_array::testNewGroupMaps() == 0);
  CHECK(U_array::testNotExpandingReferencesInJoinPrintify() == 0);
}

TEST_CASE("array slices: results share maps and arrays and keep typed storage", "[u][slice]") {
  U_val inner(false, new U_array(1, 2));
  U_val a(false, new U_array);
  a.u_.array->push(inner);
  a.u_.array->push(U_val(7));
  U_val slice(false, a.u_.array->newSlice(0, 1));
  CHECK(slice.u_.array->arrayAtIndexZ(0) == inner.u_.array);
  // Three holders: inner itself, the element of a and the element of the slice. A slice that
  // copied the nested array would leave this at 2.
  CHECK(inner.u_.array->refCount() == 3);
  U_val reals = U::readTrusted(u"[[1.5] [2.5]]");
  U_val joined(false, reals.u_.array->newConcatArrays());
  CHECK(joined.u_.array->kind() == U_array::KindReals);
  U_val notValues(false, new U_array(1, 2));
  // The elements are ints, so there are no arrays to join and the answer is null.
  CHECK(notValues.u_.array->newConcatArrays() == nullptr);
}

TEST_CASE("array slices: a concatenation refused for its size frees what it began", "[u][slice]") {
  struct Case {
    const char* what;
    U_array* (*part)();
    uint32_t copies;
  } cases[] = {
      {"past 2^31 slots",
       [] {
         // 2049 parts of 2^20 bytes make 2^31 + 2^20 slots; 2048 parts would make exactly 2^31.
         std::vector<uint8_t> bytes(1u << 20, 7);
         return new U_array(bytes.data(), uint32_t(bytes.size()));
       },
       2049},
      {"past the largest block a script may ask for",
       [] {
         U_array* ints = new U_array;
         // Writing the last index makes an array of 2^20 ints in one step. 257 of them make 2^28 +
         // 2^20 ints, far below 2^31 slots, so here it is the size of the block that is refused.
         ints->setIntAtIndex((1u << 20) - 1, 1);
         return ints;
       },
       257},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_val part(false, c.part());
    U_val parts(false, new U_array);
    // The same part is pushed again and again, so the huge sum costs one reference per copy and
    // little memory.
    for (uint32_t i = 0; i < c.copies; ++i) parts.u_.array->push(part);
    U_storageRefusalScope scope;
    CHECK_THROWS_AS(parts.u_.array->newConcatArrays(), U_storageRefused);
    // One reference per element of parts plus the one of part itself, 2050 in the first case: the
    // refused call left none behind.
    CHECK(part.u_.array->refCount() == int32_t(c.copies) + 1);
  }
}

TEST_CASE("array slices: keys and values of a map", "[u][slice]") {
  CHECK(U_array::newFromMapKeys(nullptr) == nullptr);
  CHECK(U_array::newFromMapValues(nullptr) == nullptr);
  U_val m = U::readTrusted(u"{[pear 1] [2 fig] [apple [3]]}");
  REQUIRE(m.isMap());
  // Keys and values come out in the order the map was written, so index i of one array goes with
  // index i of the other.
  CHECK(testStringified(U_val(false, U_array::newFromMapKeys(m.u_.map)), u"[pear 2 apple]") == 0);
  CHECK(testStringified(U_val(false, U_array::newFromMapValues(m.u_.map)), u"[1 fig [3]]") == 0);
}

TEST_CASE("joining a map's values into a buffer", "[u_array][slice]") {
  U_map* m = new U_map;
  U_val hold(false, m);
  m->setAtKey(U::internSymbol(u"a"), U_val(u"Apple"));
  m->setAtKey(U::internSymbol(u"b"), U_val(12));
  m->setAtKey(U::internSymbol(u"c"), U_val(u"\u00c9T\u00c9"));
  const std::string joined = "Apple, 12, \u00c9T\u00c9";  // 14 units
  struct Case {
    uint32_t n;
    bool lower;
    int status;
    const char* expected;
  } cases[] = {
      {14, false, 1, "untouched"},  // exactly the joined length: no room for the 0
      {15, false, 0, "Apple, 12, \u00c9T\u00c9"},
      {15, true, 0, "apple, 12, \u00e9t\u00e9"},
      {0, false, 1, "untouched"},
  };
  for (const Case& c : cases) {
    // Filled anew for each case, so a refused call can be seen to write nothing.
    char16_t buffer[32] = u"untouched";
    CHECK(m->joinValuesIntoWcs(buffer, c.n, u", ", c.lower) == c.status);
    CHECK(u8(buffer) == c.expected);
  }
  U_map* empty = new U_map;
  U_val holdEmpty(false, empty);
  char16_t buffer[4] = u"xyz";
  // Joining nothing needs one unit, for the terminating 0.
  CHECK(empty->joinValuesIntoWcs(buffer, 1, u", ", false) == Ok);
  CHECK(u8(buffer).empty());
}
