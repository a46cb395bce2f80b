// Searching arrays: by equal value, by text, by testers, by the value at a key
// and by the first element of rows.
#include <catch.hpp>

#include "sort_test_support.h"
#include "u/value/u_tester.h"

namespace {

bool isTwo(const U_val& v) { return U_val::equalShallow(v, U_val(2)); }
// Two-argument form for U_tester1, which carries the value to look for, so the function itself
// names no number.
bool equalsParameter(const U_val& v, const U_val& p) { return U_val::equalShallow(v, p); }

}  // namespace

TEST_CASE("testers find the first and the last accepted element", "[search]") {
  U_array* ints = new U_array(1, 2, 3, 2);
  U_tester1 equals = U_tester1::equals(U_val(2));
  U_tester1 parameterized(equalsParameter, U_val(2));
  U_tester0 simple(isTwo);
  // The three testers have different types, and a braced list needs one element type, so each is
  // cast to the base U_testerApi they share.
  for (U_testerApi* t : {static_cast<U_testerApi*>(&equals), static_cast<U_testerApi*>(&parameterized),
                         static_cast<U_testerApi*>(&simple)}) {
    // In [1 2 3 2] the 2 stands at indexes 1 and 3, so a search that ran from the wrong end would
    // show.
    CHECK(ints->findFirstIndex(t) == 1);
    CHECK(ints->findLastIndex(t) == 3);
    CHECK(shown(ints->findFirst(t)) == "2");
    CHECK(shown(ints->findLast(t)) == "2");
  }
  U_tester1 five = U_tester1::equals(U_val(5));
  // A miss is -1 for an index and undefined for a value; a null tester counts as a miss too.
  CHECK(ints->findFirstIndex(&five) == -1);
  CHECK(ints->findFirst(&five).isUndefined());
  CHECK(ints->findFirstIndex(nullptr) == -1);
  U_array empty;
  CHECK(empty.findFirst(&equals).isUndefined());
  CHECK(empty.findLast(&equals).isUndefined());
  U_array::release(ints);
}

TEST_CASE("atKeyEqual finds element maps by the value at a key", "[search]") {
  U_val rows = readArray(u"[{[apple 1]} {[apple 2]} {[apple 3]} {[apple 2][plum 3]}]");
  U_tester1 t = U_tester1::atKeyEqual(sym(u"apple"), U_val(2));
  CHECK(rows.u_.array->findFirstIndex(&t) == 1);
  CHECK(rows.u_.array->findLastIndex(&t) == 3);
  U_val first = rows.u_.array->findFirst(&t);
  REQUIRE(first.isMap());
  // Pointer equality: the search hands back the element itself and not a copy of the map.
  CHECK(first.u_.map == rows.u_.array->mapAtIndexZ(1));
  CHECK(shown(rows.u_.array->findLast(&t)) == "{[apple 2] [plum 3]}");
}

TEST_CASE("indexOf and getIndexOf: shallow equality over every storage", "[search]") {
  U_array* ints = new U_array(1, 2, 3, 2);
  CHECK(ints->indexOf(U_val(2)) == 1);
  CHECK(ints->lastIndexOf(U_val(2)) == 3);
  // Shallow equality ignores the difference between int and real, so 2.0 finds the int 2 at index
  // 1.
  CHECK(ints->indexOf(U_val(2.0)) == 1);
  CHECK(ints->indexOf(U_val(7)) == -1);
  int out = -5;
  CHECK(ints->getIndexOf(U_val(3), &out) == Ok);
  CHECK(out == 2);
  // A miss returns 1 and leaves out alone, so it still holds the 2 from the hit before.
  CHECK(ints->getIndexOf(U_val(7), &out) == 1);
  CHECK(out == 2);
  U_array::release(ints);

  U_array* text = U_array::newStringFromWcs(u"AB");
  CHECK(text->indexOf(U_val(0)) == 2);  // the terminating 0 is an element
  CHECK(text->indexOf(U_val(65)) == 0);
  CHECK(text->indexOf(U_val(u"A")) == -1);
  U_array::release(text);

  const uint8_t bytes[] = {9, 8, 7};
  U_array b(bytes, 3);
  CHECK(b.indexOf(U_val(7)) == 2);

  U_val values = readArray(u"[a {} undefined 2.5]");
  CHECK(values.u_.array->indexOf(sym(u"a")) == 0);
  CHECK(values.u_.array->indexOf(U_val()) == 2);
  CHECK(values.u_.array->indexOf(U_val(false, new U_map)) == -1);  // maps by identity
  U_array storageLess;
  // Setting a length without storing anything leaves elements that read as undefined, so the
  // search for undefined stops at index 0.
  storageLess.setLength(2);
  CHECK(storageLess.indexOf(U_val()) == 0);
}

TEST_CASE("indexOfWcs finds both text forms; indexOf only the same form", "[search]") {
  U_array a;
  a.pushInt(1);
  U_array* t = U_array::newStringFromWcs(u"pear");
  a.pushArray(t);
  // The array took its own reference in pushArray, so the creator's can go; the text is found
  // below all the same.
  U_array::release(t);
  a.pushWcs(u"plum");
  a.pushWcs(u"pea");
  CHECK(a.indexOfWcs(u"pear") == 1);
  CHECK(a.indexOfWcs(u"plum") == 2);
  CHECK(a.indexOfWcs(u"pea") == 3);
  CHECK(a.indexOfWcs(u"pe") == -1);
  CHECK(a.indexOfWcs(nullptr) == -1);
  CHECK(a.indexOf(U_val(u"plum")) == 2);
  CHECK(a.indexOf(U_val(u"pear")) == -1);
  U_array* ints = new U_array(1, 2);
  CHECK(ints->indexOfWcs(u"1") == -1);
  U_array::release(ints);
}

TEST_CASE("findMapWithValueAtKey", "[search]") {
  U_val rows = readArray(u"[1 {[apple 1]} {[plum 2]} {[apple 2]} {}]");
  U_map* found = nullptr;
  CHECK(rows.u_.array->findMapWithValueAtKey(sym(u"apple"), U_val(2.0), &found) == Ok);
  CHECK(found == rows.u_.array->mapAtIndexZ(3));
  // A missing key counts as undefined: element 0 is no map and element 1 has an apple, so the map
  // at 2 is the answer.
  CHECK(rows.u_.array->findMapWithValueAtKey(sym(u"apple"), U_val(), &found) == Ok);
  CHECK(found == rows.u_.array->mapAtIndexZ(2));
  U_map* untouched = nullptr;
  CHECK(rows.u_.array->findMapWithValueAtKey(sym(u"apple"), U_val(3), &untouched) == 1);
  CHECK(rows.u_.array->findMapWithValueAtKey(U_val(1.5), U_val(1), &untouched) == 1);
  CHECK(untouched == nullptr);
  U_array* ints = new U_array(1, 2);
  CHECK(ints->findMapWithValueAtKey(sym(u"apple"), U_val(), &untouched) == 1);
  U_array::release(ints);
}

TEST_CASE("rows starting with a value", "[search]") {
  U_val rows = readArray(u"[5 [a 1] [] [b 2] [a 3]]");
  U_array* row = nullptr;
  uint32_t index = 99;
  CHECK(rows.u_.array->getRowStartingWith(sym(u"a"), &row) == Ok);
  CHECK(row == rows.u_.array->arrayAtIndexZ(1));
  CHECK(rows.u_.array->getIndexOfRowStartingWith(sym(u"b"), &index) == Ok);
  CHECK(index == 3);
  // An empty row has no first element and so matches undefined; that is the row at 2.
  CHECK(rows.u_.array->getRowStartingWith(U_val(), &row) == Ok);
  CHECK(row == rows.u_.array->arrayAtIndexZ(2));
  // The bare 5 is not a row, so nothing matches and index keeps the 3 found before.
  CHECK(rows.u_.array->getIndexOfRowStartingWith(U_val(5), &index) == 1);
  CHECK(index == 3);
  U_val empty = readArray(u"[]");
  CHECK(empty.u_.array->getRowStartingWith(U_val(), &row) == 1);
  U_array* ints = new U_array(1, 2);
  CHECK(ints->getIndexOfRowStartingWith(U_val(1), &index) == 1);
  U_array::release(ints);
}
