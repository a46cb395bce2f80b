// Equality and ordering of values, arrays and maps.
#include <catch.hpp>

#include <cmath>
#include <limits>

#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a text array, which is a different kind from a wide text value; several rows set one
// against the other.
U_val text(const char16_t* s) { return U_val(false, new U_array(s)); }
U_val sym(const char16_t* s) { return U_val(U::internSymbol(s)); }

U_val mapOf(std::initializer_list<std::pair<const char16_t*, U_val>> entries) {
  U_map* m = new U_map;
  // Entries go in one by one in list order. That order matters, because equalDeep tells a map
  // filled as a, b from one filled as b, a.
  for (auto& e : entries) m->setAtKey(U::internSymbol(e.first), e.second);
  return U_val(false, m);
}

U_val arrayOf(std::initializer_list<U_val> values) { return U_val(false, new U_array(values)); }

}  // namespace

// Numbers and wide texts compare by value, so 1 equals 1.0. Maps and shared objects compare by
// identity, so two empty maps differ, and so do two shared ints that both hold 1. A NaN does not
// even equal itself.
TEST_CASE("shallow equality", "[u_compare]") {
  U_val m = mapOf({});
  auto sp = std::make_shared<int>(1);
  struct Case {
    U_val a, b;
    bool equal;
  } cases[] = {
      {U_val(u"apple"), U_val(u"apple"), true},
      {U_val(1), U_val(1), true},
      {U_val(1), U_val(1.0), true},
      {U_val(1.0), U_val(1), true},
      {U_val(1), U_val(2), false},
      {U_val(1), U_val(2.0), false},
      {U_val(1.0), U_val(2), false},
      {U_val(0.0), U_val(-0.0), true},
      {U_val(kNaN), U_val(kNaN), false},
      {U_val(kNaN), U_val(1.0), false},
      {text(u"apple"), U_val(u"apple"), false},  // kinds differ
      {U_val(), U_val(), true},
      {U_val(true), U_val(1), false},
      {m, m, true},
      {m, mapOf({}), false},
      {sym(u"a"), sym(u"a"), true},
      {U_val(static_cast<const char16_t*>(nullptr)), U_val(u""), true},  // a null text reads as empty
      {U_val(sp), U_val(sp), true},
      {U_val(sp), U_val(std::make_shared<int>(1)), false},
  };
  for (const Case& c : cases) CHECK(U_val::equalShallow(c.a, c.b) == c.equal);
}

TEST_CASE("equality casting undefined to zero", "[u_compare]") {
  struct Case {
    U_val a;
    bool equalsUndefined;
  } cases[] = {{U_val(), true},   {U_val(0), true},    {U_val(0.0), true},
               {U_val(1), false}, {U_val(1.0), false}, {U_val(u""), false}};
  for (const Case& c : cases) {
    CHECK(U_val::equalCastingUndefinedToZero(c.a, U_val()) == c.equalsUndefined);
    CHECK(U_val::equalCastingUndefinedToZero(U_val(), c.a) == c.equalsUndefined);
  }
}

TEST_CASE("deep equality", "[u_compare]") {
  // These are the code units of dog and its terminator, held as separate values. Deep equality
  // matches them with the text dog, yet a typed int array of the same four numbers does not match
  // it.
  U_val dogValues = arrayOf({U_val(100), U_val(111), U_val(103), U_val(0)});
  U_val m1 = mapOf({{u"weight", U_val(42.0)}, {u"color", text(u"red")}});
  U_val m2 = mapOf({{u"weight", U_val(42.0)}});
  CHECK_FALSE(U_val::equalDeep(m1, m2));
  m2.getMapZ()->setAtKey(U::internSymbol(u"color"), text(u"red"));
  CHECK(U_val::equalDeep(m1, m2));

  U_val ab = mapOf({{u"a", U_val(1)}, {u"b", U_val(2)}});
  U_val ba = mapOf({{u"b", U_val(2)}, {u"a", U_val(1)}});
  U_val ints(false, new U_array(10, 20));
  U_val reals(false, new U_array(10.0, 20.0));
  U_val emptied(false, new U_array(1, 2));
  // This array once held ints and is now empty. It must equal a new array that never held
  // anything, so the earlier storage must not count when there are no elements.
  emptied.getArrayZ()->setLength(0);
  // Int and real arrays compare by number, so 10, 20 equals 10.0, 20.0. Two real arrays compare by
  // bit pattern, so 0.0 and -0.0 differ there although equalShallow calls them equal. Maps must
  // also agree in entry order, even when they sit inside an array.
  struct Case {
    U_val a, b;
    bool equal;
  } cases[] = {
      {U_val(), U_val(), true},
      {U_val(), U_val(1), false},
      {text(u"dog"), text(u"dog"), true},
      {text(u"dog"), text(u"dogs"), false},
      {text(u"dog"), dogValues, true},
      {mapOf({}), mapOf({}), true},
      {ab, ba, false},
      {arrayOf({ab}), arrayOf({ba}), false},
      {arrayOf({ab}), arrayOf({mapOf({{u"a", U_val(1)}, {u"b", U_val(2)}})}), true},
      {U_val(10.0), U_val(10), true},
      {U_val(10), U_val(10.0), true},
      {ints, reals, true},
      {emptied, U_val(false, new U_array), true},
      {U_val(false, new U_array(0.0)), U_val(false, new U_array(-0.0)), false},  // bit patterns
      {text(u"dog"), U_val(false, new U_array(100, 111, 103, 0)), false},        // text against ints
  };
  for (const Case& c : cases) CHECK(U_val::equalDeep(c.a, c.b) == c.equal);
  reals.getArrayZ()->setDoubleAtIndex(1, 21.0);
  CHECK_FALSE(U_val::equalDeep(ints, reals));
}

// operator== is looser than equalDeep: the order of map entries does not matter, and a text array
// equals a wide text. The entries of vc are a subset of those in va, {[1 2]} against {[1 2] [3
// 4]}, so the pair is compared from both sides; walking the keys of one map alone would miss the
// extra entry one way round.
TEST_CASE("operator== compares maps by content and texts across forms", "[u_compare]") {
  U_map* a = new U_map;
  a->setAtKey(1, U_val(2));
  a->setAtKey(3, U_val(4));
  U_map* b = new U_map;
  b->setAtKey(3, U_val(4));
  b->setAtKey(1, U_val(2));
  U_val va(false, a), vb(false, b);
  CHECK(va == vb);
  b->setAtKey(3, U_val(5));
  CHECK(va != vb);
  U_map* c = new U_map;
  c->setAtKey(1, U_val(2));
  U_val vc(false, c);
  CHECK(va != vc);
  CHECK(vc != va);
  CHECK(U_val(1) == U_val(1.0));
  CHECK(text(u"pie") == U_val(u"pie"));
  CHECK(arrayOf({}) == arrayOf({}));
  CHECK_FALSE(U_val(kNaN) == U_val(kNaN));
  CHECK(U_val(kNaN) != U_val(1.0));
}

// In this order a NaN comes after the numbers it is set against, 1e300 included, and ties with
// itself, although operator== calls it unequal. Sorting needs such a consistent place for it.
TEST_CASE("default order", "[u_compare]") {
  U_val m1 = mapOf({}), m2 = mapOf({});
  struct Case {
    U_val a, b;
    int order;
  } cases[] = {
      // The rows beyond those of U_val::testLessThan(), which runs as a self-test.
      {U_val(), U_val(), 0},
      {U_val(reinterpret_cast<void*>(256)), U_val(reinterpret_cast<void*>(512)), -1},
      {arrayOf({}), arrayOf({}), 0},
      {U_val(u"dog"), U_val(u"apple"), 1},
      {U_val(99), sym(u"a"), -1},
      {sym(u"plum"), U_val(u"plum"), -1},
      {text(u"plum"), U_val(u"plun"), -1},
      {U_val(u"\u00e9"), U_val(u"z"), 1},  // unsigned code units
      {U_val(kNaN), U_val(1e300), 1},
      {U_val(-1e300), U_val(kNaN), -1},
      {U_val(kNaN), U_val(kNaN), 0},
      {U_val(kNaN), U_val(5), 1},
  };
  for (const Case& c : cases) CHECK(U_val::compare(c.a, c.b) == c.order);
  // No fixed sign is expected for two distinct maps with equal contents: the order must be nonzero
  // and turn round when the arguments are swapped.
  int r = U_val::compare(m1, m2);
  CHECK(r != 0);
  CHECK(U_val::compare(m2, m1) == -r);
}

TEST_CASE("order with flags", "[u_compare]") {
  struct Case {
    U_val a, b;
    // Bit 1 compares ints and reals by number, bit 2 compares the two text forms by content, and 3
    // sets both. Without bit 1 the int 5 comes before 1.0 because of its kind; with it, 5 comes
    // after.
    int flags;
    int order;
  } cases[] = {
      {U_val(5), U_val(1.0), 0, -1},  // every int before every real
      {U_val(5), U_val(1.0), 1, 1},
      {U_val(u"b"), text(u"a"), 0, -1},  // wide texts before text arrays
      {U_val(u"b"), text(u"a"), 2, 1},
      {text(u"ab"), text(u"b"), 0, -1},
      {arrayOf({U_val(1), U_val(2)}), arrayOf({U_val(1)}), 3, 1},
      {arrayOf({U_val(1)}), arrayOf({U_val(1), U_val(2)}), 3, -1},
  };
  for (const Case& c : cases) CHECK(U_val::compareWithFlags(c.a, c.b, c.flags) == c.order);
}

TEST_CASE("numerical order with undefined as zero", "[u_compare]") {
  struct Case {
    U_val a, b;
    int status, order;
  } cases[] = {
      {U_val(), U_val(), Ok, 0},        {U_val(), U_val(0), Ok, 0},    {U_val(), U_val(0.0), Ok, 0},
      {U_val(1), U_val(0), Ok, 1},      {U_val(1), U_val(2), Ok, -1},  {U_val(1.0), U_val(0.0), Ok, 1},
      {U_val(1.0), U_val(2.0), Ok, -1}, {U_val(1), U_val(0.0), Ok, 1}, {U_val(1.0), U_val(2), Ok, -1},
      {U_val(0), U_val(), Ok, 0},       {U_val(1), U_val(), Ok, 1},    {U_val(1.0), U_val(), Ok, 1},
      {U_val(), U_val(1), Ok, -1},      {U_val(), U_val(1.0), Ok, -1}, {U_val(u"a"), U_val(1), 1, 99},
      {U_val(1), text(u"a"), 1, 99},
  };
  for (const Case& c : cases) {
    // The preset 99 survives when one side is a text, so status 1 also means that the output was
    // not written.
    int out = 99;
    CHECK(U_val::compareNumericalInterpretingUndefinedAsZero(c.a, c.b, &out) == c.status);
    CHECK(out == c.order);
  }
}

TEST_CASE("lexicographic order of arrays", "[u_compare]") {
  U_array* dog = new U_array(u"dog");
  U_array* dogWithMap = new U_array(u"do");
  // This puts a map in place of the o. An int sorts before a map, so dog is less than this array,
  // and index 1 settles it before the last elements are reached.
  dogWithMap->setAtIndex(1, U_val(false, new U_map));
  uint8_t dot[] = {'d', 'o', 't'}, dogb[] = {'d', 'o', 'g'}, dob[] = {'d', 'o'};
  struct Case {
    U_array* a;
    U_array* b;
    int order;
  } cases[] = {
      {new U_array, new U_array, 0},
      {new U_array(u"dog"), new U_array(u"dog"), 0},
      {new U_array(u"dog"), new U_array(u"do"), 1},
      {new U_array(u"dog"), dogWithMap, -1},
      {new U_array(1, 2), new U_array(1), 1},
      {new U_array(dot, 3), new U_array(dogb, 3), 1},
      {new U_array(dob, 2), new U_array(dob, 2), 0},
      {new U_array(dob, 2), new U_array(dogb, 3), -1},
      {new U_array(2147483647), new U_array(-1), 1},
      {new U_array(200.0), new U_array(-1.0), 1},
  };
  for (const Case& c : cases) {
    CHECK(U_array::compareLexicographic(c.a, c.b) == c.order);
    // Each table entry carries one reference, given back here, so an array may stand in the table
    // just once. The row with 2147483647 and -1 has a difference that overflows an int, so its
    // order cannot come from plain subtraction.
    U_array::release(c.a);
    U_array::release(c.b);
  }
  U_array::release(dog);
}

TEST_CASE("order against an all-zero array", "[u_compare]") {
  U_array* withSymbol = new U_array{U_val(U::internSymbol(u"x"))};
  struct Case {
    U_array* a;
    int order;
  } cases[] = {
      {new U_array, 0},
      {new U_array(0), 0},
      {new U_array(0, -1), -1},
      {new U_array(0, 1), 1},
      {new U_array{U_val(0), U_val(1.0)}, 1},
      {new U_array{U_val(0), U_val(-1.0)}, -1},
      {new U_array(0.0), 0},
      {new U_array(0.0, -0.5), -1},
      {new U_array(u""), 1},
      {withSymbol, 1},
  };
  for (const Case& c : cases) {
    // The first element that is not zero decides: 0, -1 gives -1 and 0, 1.0 gives 1. An empty
    // array and arrays of zeros give 0, but the empty text gives 1 although its one unit is the
    // terminator 0.
    CHECK(c.a->compareLexicographicWithZeros() == c.order);
    U_array::release(c.a);
  }
}

// A map is a boolean subset when the keys that are truthy in it are truthy in the other map too.
// Keys holding false or undefined ask for nothing, so falses is a subset even of an empty map.
TEST_CASE("boolean subsets", "[u_compare]") {
  U_val falses = mapOf({{u"a", U_val(false)}, {u"b", U_val()}});
  U_val empty = mapOf({});
  U_val xTrue = mapOf({{u"x", U_val(true)}}), xFalse = mapOf({{u"x", U_val(false)}});
  U_val x0 = mapOf({{u"x", U_val(0)}}), x1 = mapOf({{u"x", U_val(1)}});
  CHECK(falses.getMapZ()->isBooleanSubsetOf(empty.getMapZ()));
  CHECK_FALSE(xTrue.getMapZ()->isBooleanSubsetOf(xFalse.getMapZ()));
  CHECK(x0.getMapZ()->isBooleanSubsetOf(x1.getMapZ()));
  CHECK_FALSE(x1.getMapZ()->isBooleanSubsetOf(empty.getMapZ()));
}

TEST_CASE("operator== over values read from text", "[u_compare]") {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool equal;
  } cases[] = {
      {u"1", u"1", true},
      {u"1", u"1.0", true},
      {u"[]", u"[ ]", true},
      {u"[1 2]", u"[ 1  2    ]", true},
      {u"{}", u"{ }", true},
      {u"{[1 2] [3 4]}", u"{[1   2]  [3 4  ]}", true},
      {u"{[1 2] [3 4]}", u"{[3 4] [1 2]}", true},
      {u"{[1 2] [3 5]}", u"{[1   2]  [3 4  ]}", false},
      {u"{[1 2] [submap {[3 4]}]}", u"{[1 2]}", false},
      {u"{[1 2]}", u"{[1 2] [submap {[3 4]}]}", false},
      {u"\"dog\"", u"#[\"dog\"]", true},
  };
  for (const Case& c : cases) {
    INFO(u8(c.a) << " vs " << u8(c.b));
    U_val a = U::read(c.a), b = U::read(c.b);
    // Both texts must give a value before they are compared; otherwise a row that expects false
    // could pass just because one read came back undefined.
    REQUIRE(a.isDefined());
    REQUIRE(b.isDefined());
    CHECK((a == b) == c.equal);
  }
  // Deep equality minds the entry order.
  CHECK_FALSE(U_val::equalDeep(U::read(u"{[a 1] [b 2]}"), U::read(u"{[b 2] [a 1]}")));
  CHECK(U_val::equalDeep(U::read(u"{[a 1] [b 2]}"), U::read(u"{[a 1] [b 2]}")));
}
