// Collecting releases and the reference filter: garbage cycles are freed as a
// whole, everything still held from outside survives with exact counts.
#include <catch.hpp>

#include <memory>

#include "u/u_val.h"

namespace {

// Counts the containers freed: each holds a probe whose only owner it is.
int gFreed = 0;
struct Probe {
  ~Probe() { ++gFreed; }
};

struct Obj {
  bool isMap;
  void* p;
  U_map* map() const { return static_cast<U_map*>(p); }
  U_array* array() const { return static_cast<U_array*>(p); }
  U_val value() const { return isMap ? U_val(map()) : U_val(array()); }
  int32_t refs() const { return isMap ? map()->refCount_ : array()->refCount_; }
};

Obj makeArray() {
  auto* a = new U_array;
  a->push(U_val(std::make_shared<Probe>()));
  return Obj{false, a};
}

Obj makeMap() {
  auto* m = new U_map;
  m->setAtKey(0, U_val(std::make_shared<Probe>()));
  return Obj{true, m};
}

Obj make(bool isMap) { return isMap ? makeMap() : makeArray(); }

// a holds b (a map under the next int key).
void hold(Obj a, Obj b) {
  if (a.isMap) {
    a.map()->setAtKey(static_cast<int32_t>(a.map()->length()), b.value());
  } else {
    a.array()->push(b.value());
  }
}

void drop(Obj o) {
  if (o.isMap) {
    U_map::release(o.map());
  } else {
    U_array::release(o.array());
  }
}

void collect(Obj o) {
  if (o.isMap) {
    U::releaseCollectingCycles(o.map());
  } else {
    U::releaseCollectingCycles(o.array());
  }
}

}  // namespace

TEST_CASE("Collecting releases free garbage cycles", "[u_cycles]") {
  for (bool isMap : {false, true}) {
    INFO((isMap ? "maps" : "arrays"));
    SECTION("one object") {
      gFreed = 0;
      collect(make(isMap));
      CHECK(gFreed == 1);
    }
    SECTION("a chain") {
      gFreed = 0;
      Obj a = make(isMap), b = make(isMap), c = make(isMap);
      hold(a, b);
      hold(b, c);
      drop(b);
      drop(c);
      collect(a);
      CHECK(gFreed == 3);
    }
    SECTION("a cycle of three") {
      gFreed = 0;
      Obj a = make(isMap), b = make(isMap), c = make(isMap);
      hold(a, b);
      hold(b, c);
      hold(c, a);
      drop(b);
      drop(c);
      collect(a);
      CHECK(gFreed == 3);
    }
    SECTION("a cycle held by the root, and by the creator") {
      gFreed = 0;
      Obj a = make(isMap), b = make(isMap), c = make(isMap);
      hold(a, b);
      hold(b, c);
      hold(c, b);
      drop(c);
      collect(a);
      CHECK(gFreed == 1);
      CHECK(b.refs() == 2);
      CHECK(c.refs() == 1);
      collect(b);
      CHECK(gFreed == 3);
    }
    SECTION("two cycles, one still held") {
      gFreed = 0;
      Obj a = make(isMap), b = make(isMap), c = make(isMap), q = make(isMap), s = make(isMap);
      hold(a, b);
      hold(b, c);
      hold(c, b);
      hold(a, q);
      hold(q, s);
      hold(s, q);
      drop(b);
      drop(c);
      drop(q);
      collect(a);
      CHECK(gFreed == 3);
      CHECK(q.refs() == 1);
      CHECK(s.refs() == 2);
      collect(s);
      CHECK(gFreed == 5);
    }
  }
}

TEST_CASE("Collecting releases across maps and arrays", "[u_cycles]") {
  gFreed = 0;
  Obj x = makeArray(), m = makeMap(), y = makeArray();
  hold(x, m);
  hold(x, y);
  hold(m, y);
  hold(m, x);
  hold(y, m);
  hold(y, x);
  SECTION("all dropped") {
    drop(m);
    drop(y);
    collect(x);
    CHECK(gFreed == 3);
  }
  SECTION("all held") {
    collect(x);
    CHECK(gFreed == 0);
    collect(m);
    CHECK(gFreed == 0);
    collect(y);
    CHECK(gFreed == 3);
  }
}

TEST_CASE("A value's collecting release", "[u_cycles]") {
  gFreed = 0;
  Obj x = makeArray(), m = makeMap(), y = makeArray();
  hold(x, m);
  hold(x, y);
  hold(m, y);
  hold(y, m);
  collect(x);
  CHECK(gFreed == 1);
  collect(m);
  CHECK(gFreed == 1);
  CHECK(m.refs() == 1);
  U_val holder(false, y.array());
  holder.releaseCollecting();
  holder.tag_ = U_val::TagUndefined;
  CHECK(gFreed == 3);
}

TEST_CASE("Filtering keeps what is held from outside", "[u_cycles]") {
  gFreed = 0;
  Obj r = makeArray(), a = makeArray(), b = makeArray(), c = makeArray(), d = makeArray(), e = makeArray();
  hold(r, a);
  hold(a, b);
  hold(a, c);
  hold(a, d);
  hold(b, a);
  hold(d, c);
  hold(e, d);
  drop(a);
  drop(b);
  drop(c);
  drop(d);
  CHECK(r.array()->filterExternalReferences() == Ok);
  CHECK(r.array()->length() == 0);
  CHECK(gFreed == 3);  // A, B and R's own probe, which is no map or array
  CHECK(c.refs() == 1);
  CHECK(d.refs() == 1);
  drop(e);
  CHECK(gFreed == 6);
  drop(r);

  // Survivors stay in order; an array inside its own graph is refused.
  gFreed = 0;
  Obj keep1 = makeArray(), lost = makeArray(), keep2 = makeMap(), holder = makeArray();
  holder.array()->setLength(0);
  gFreed = 0;
  hold(holder, keep1);
  hold(holder, lost);
  holder.array()->push(U_val(5));
  hold(holder, keep2);
  drop(lost);
  CHECK(holder.array()->filterExternalReferences() == Ok);
  REQUIRE(holder.array()->length() == 2);
  CHECK(holder.array()->arrayAtIndexZ(0) == keep1.array());
  CHECK(holder.array()->mapAtIndexZ(1) == keep2.map());
  CHECK(keep1.refs() == 2);
  CHECK(gFreed == 1);
  hold(holder, holder);
  CHECK(holder.array()->filterExternalReferences() == 1);
  CHECK(holder.array()->length() == 3);
  collect(keep1);
  drop(keep2);
  collect(holder);
  CHECK(gFreed == 3);

  U_array* text = U_array::newStringFromWcs(u"abc");
  CHECK(text->filterExternalReferences() == Ok);
  CHECK(text->length() == 0);
  U_array::release(text);
}
