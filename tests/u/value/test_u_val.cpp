// The dynamic value: kinds, truth, accessors, sharing and shared objects.
#include <catch.hpp>

#include <cmath>
#include <limits>

#include "test_support.h"
#include "u/value/u_val.h"

// Truth and false-or-undefined are separate questions. Zero, NaN, empty text and a null pointer
// are not truthy, yet just the bool false and undefined count as false-or-undefined. A null wide
// text keeps its text tag and is truthy, while a null symbol, array or map and an empty shared_ptr
// turn into undefined.
TEST_CASE("value kinds, truth and permissive reads", "[u_val]") {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The new array starts with a count of 1, and U_val(false, pointer) takes over that reference
  // instead of adding one. The table's values then own both containers, so nothing here deletes
  // them.
  U_array* empty = new U_array;
  U_map* emptyMap = new U_map;
  struct Case {
    const char* what;
    U_val v;
    U_val::Tag tag;
    bool truthy;
    bool falseOrUndefined;
  } cases[] = {
      {"int 0", U_val(0), U_val::TagInt, false, false},
      {"int 7", U_val(7), U_val::TagInt, true, false},
      {"real 0.0", U_val(0.0), U_val::TagDouble, false, false},
      {"real -0.0", U_val(-0.0), U_val::TagDouble, false, false},
      {"real NaN", U_val(nan), U_val::TagDouble, false, false},
      {"real +inf", U_val(inf), U_val::TagDouble, true, false},
      {"true", U_val(true), U_val::TagBool, true, false},
      {"false", U_val(false), U_val::TagBool, false, true},
      {"empty text", U_val(u""), U_val::TagWcs, false, false},
      {"text", U_val(u"apple"), U_val::TagWcs, true, false},
      {"null text", U_val(static_cast<const char16_t*>(nullptr)), U_val::TagWcs, true, false},
      {"empty array", U_val(false, empty), U_val::TagArray, true, false},
      {"empty map", U_val(false, emptyMap), U_val::TagMap, true, false},
      {"null pointer", U_val(static_cast<void*>(nullptr)), U_val::TagPointer, false, false},
      {"pointer", U_val(reinterpret_cast<void*>(0x600)), U_val::TagPointer, true, false},
      {"undefined", U_val(), U_val::TagUndefined, false, true},
      {"null symbol", U_val(static_cast<U_symbol*>(nullptr)), U_val::TagUndefined, false, true},
      {"null array", U_val(static_cast<U_array*>(nullptr)), U_val::TagUndefined, false, true},
      {"null map", U_val(static_cast<U_map*>(nullptr)), U_val::TagUndefined, false, true},
      {"empty shared_ptr", U_val(std::shared_ptr<int>()), U_val::TagUndefined, false, true},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(c.v.tag() == c.tag);
    CHECK(c.v.isTruthy() == c.truthy);
    CHECK(c.v.isFalseOrUndefined() == c.falseOrUndefined);
  }
  CHECK(empty->refCount() == 1);
}

TEST_CASE("status forms leave the output untouched when the kind does not fit", "[u_val]") {
  struct Case {
    U_val v;
    int intStrict;  // expected output (preset -1)
    // The permissive read truncates toward zero: 37.9 gives 37 and -2.9 gives -2. NaN and reals
    // outside the int range, such as 3e10, are still written, as INT32_MIN; bools, texts and
    // undefined write nothing.
    int intPermissive;
    double doublePermissive;
  } cases[] = {
      {U_val(37), 37, 37, 37.0},
      {U_val(37.9), -1, 37, 37.9},
      {U_val(-2.9), -1, -2, -2.9},
      {U_val(true), -1, -1, -1.0},
      {U_val(u"5"), -1, -1, -1.0},
      {U_val(), -1, -1, -1.0},
      {U_val(std::numeric_limits<double>::quiet_NaN()), -1, INT32_MIN, 0.0},
      {U_val(3e10), -1, INT32_MIN, 3e10},
      {U_val(-3e10), -1, INT32_MIN, -3e10},
  };
  for (const Case& c : cases) {
    int i = -1, p = -1;
    double d = -1.0;
    CHECK((c.v.intStrict(&i) == Ok) == c.v.isInt());
    CHECK(i == c.intStrict);
    c.v.intPermissive(&p);
    CHECK(p == c.intPermissive);
    c.v.doublePermissive(&d);
    // A NaN never compares equal, so its row skips this check and the 0.0 in the table goes
    // unused. The kind is tested first so that u_.d is read only for a real.
    if (!std::isnan(c.v.isDouble() ? c.v.u_.d : 0.0)) CHECK(d == c.doublePermissive);
  }
}

TEST_CASE("reals keep every bit pattern", "[u_val]") {
  U_val v(5.0);
  v = U_val(std::numeric_limits<double>::infinity());
  CHECK(v.isDouble());
  CHECK(std::isinf(v.getDoubleZ()));
  v = U_val(0.0 / std::numeric_limits<double>::infinity() * 0.0 + std::nan(""));
  CHECK(v.isDouble());
  CHECK(std::isnan(v.getDoubleZ()));
}

TEST_CASE("copies share arrays, and every self-assignment keeps counts", "[u_val]") {
  U_array* a = new U_array(1, 2, 3);
  U_val va(false, a);
  U_val vb = va;
  CHECK(a->refCount() == 2);
  va.getArrayZ()->setIntAtIndex(0, 42);
  int x = 0;
  REQUIRE(vb.getArrayZ()->elementAsValue(0).intStrict(&x) == Ok);
  CHECK(x == 42);

  auto sp = std::make_shared<int>(5);
  U_val vs(sp);
  U_map* m = new U_map;
  U_val vm(false, m);
  U_val values[] = {U_val(1), U_val(2.5), U_val(true), U_val(u"t"), va, vm, vs, U_val(), U_val(static_cast<void*>(&x))};
  // The baselines are taken after the table is built, since it adds holders: sp is then held by
  // itself, vs and the table (3), a by va, vb and the table (3), m by vm and the table (2).
  long useBefore = sp.use_count();
  int arrayBefore = a->refCount(), mapBefore = m->refCount_;
  for (U_val& v : values) {
    // Copy and move assignment onto the same object must both leave the counts alone. Releasing
    // the old contents before securing the new ones could free a container that is also the
    // source.
    U_val& same = v;
    v = same;
    U_val* p = &v;
    *p = std::move(*p);
  }
  CHECK(sp.use_count() == useBefore);
  CHECK(a->refCount() == arrayBefore);
  CHECK(m->refCount_ == mapBefore);
}

TEST_CASE("assigning from a value only the old contents keep alive", "[u_val]") {
  U_array* inner = new U_array(7, 8);
  U_array* outer = new U_array(inner);  // inner: count 2
  U_array::release(inner);              // only outer keeps inner now
  U_val v(false, outer);
  v = v.getArrayZ()->elementAsValue(0);  // temporary holds inner while outer goes
  REQUIRE(v.isArray());
  CHECK(v.getArrayZ() == inner);
  // During the assignment outer and the temporary both hold inner; with both gone, v is the single
  // holder. Reading 8 below needs inner's storage to be alive still.
  CHECK(inner->refCount() == 1);
  int x = 0;
  v.getArrayZ()->elementAsValue(1).intStrict(&x);
  CHECK(x == 8);
}

TEST_CASE("U_val shared_ptr", "[u_val]") {
  auto sp = std::make_shared<int>(42);
  std::weak_ptr<int> observer = sp;
  // Catch runs the test body anew for each section, so each starts with a fresh sp at count 1, and
  // the final check shows that the section's values gave back their references.
  REQUIRE(sp.use_count() == 1);
  SECTION("U_val manages shared_ptr use_count") {
    U_val a(sp);
    CHECK(sp.use_count() == 2);
    U_val b = a;
    CHECK(sp.use_count() == 3);
    a = U_val(1);
    CHECK(sp.use_count() == 2);
    b = U_val(1);
    CHECK(sp.use_count() == 1);
  }
  SECTION("extracting shared_ptr discriminates on type") {
    U_val a(sp);
    std::shared_ptr<int> gotInt;
    std::shared_ptr<float> gotFloat;
    CHECK(a.getSharedPtr(&gotInt) == Ok);
    CHECK(*gotInt == 42);
    // The type asked for must match the stored one: an int cannot be taken out as float, which
    // gives status 1 and leaves gotFloat empty.
    CHECK(a.getSharedPtr(&gotFloat) == 1);
    CHECK(!gotFloat);
  }
  SECTION("U_val from empty shared_ptr is undefined") { CHECK(U_val(std::shared_ptr<int>()).isUndefined()); }
  CHECK(sp.use_count() == 1);
}

TEST_CASE("shared objects order by address", "[u_val]") {
  auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
  auto lo = a.get() < b.get() ? a : b, hi = a.get() < b.get() ? b : a;
  CHECK(U_val::compareSharedPtrs(lo, hi) == -1);
  CHECK(U_val::compareSharedPtrs(hi, lo) == 1);
  CHECK(U_val::compareSharedPtrs(a, a) == 0);
}

TEST_CASE("text views of values", "[u_val]") {
  U_array* t = new U_array(u"pie");
  U_val vt(false, t);
  CHECK(u8(vt.getWcsPermissive()) == "pie");
  CHECK(u8(U_val(u"x").getWcsPermissive()) == "x");
  // A value with no text gives null and not an empty text, so callers must test the result; an
  // array of ints does the same.
  CHECK(U_val(3).getWcsPermissive() == nullptr);
  U_val ints(false, new U_array(1, 2));
  CHECK(ints.getWcsPermissive() == nullptr);
}
