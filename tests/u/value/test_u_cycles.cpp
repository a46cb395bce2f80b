// Reference cycles: the collecting releases, the collect flags of clearing
// and replacing, the reference filter, deep nesting, and shared objects whose
// destructors release maps and arrays while a collection frees them, webs of
// thousands of objects, the small objects a collection leaves out of its
// table, and collections put off until a scope closes.
#include <catch.hpp>

#include <memory>
#include <vector>

#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_deferred_collection.h"
#include "u/value/u_val.h"

namespace {

// Counts its live instances: held by a map or array, it shows whether that
// map or array was freed.
struct Witness {
  static inline int live = 0;
  Witness() { ++live; }
  ~Witness() { --live; }
};

U_val witness() { return U_val(std::make_shared<Witness>()); }

U_array* newWitnessedArray() {
  U_array* a = new U_array;
  a->push(witness());
  return a;
}

U_map* newWitnessedMap() {
  U_map* m = new U_map;
  m->setAtKey(int32_t(0), witness());
  return m;
}

}  // namespace

TEST_CASE("cycles: the built-in self-tests pass", "[u][cycles]") {
  CHECK(U_array::testCycles() == 0);
  CHECK(U_map::testCycles() == 0);
  CHECK(U_array::testFilterExternalReferences() == 0);
}

TEST_CASE("cycles: a three-map cycle is freed by one collecting release", "[u][cycles]") {
  int before = Witness::live;
  uint32_t mapsBefore = U_map::numMapsAllocated;
  U_map* a = newWitnessedMap();
  U_map* b = newWitnessedMap();
  U_map* c = newWitnessedMap();
  a->setAtKey(int32_t(1), U_val(b));
  b->setAtKey(int32_t(1), U_val(c));
  c->setAtKey(int32_t(1), U_val(a));
  U_map::release(b);
  U_map::release(c);
  CHECK(Witness::live == before + 3);
  CHECK(a->refCount_ == 2);
  U_map::releaseCollectingCycles(a);
  CHECK(Witness::live == before);
  // The three maps only: the collector's bookkeeping makes no maps.
  CHECK(U_map::numMapsAllocated - mapsBefore == 3);
}

TEST_CASE("cycles: the collect flag of clearing and replacing", "[u][cycles]") {
  // Each row: the holder, A, holds B under key or index 1; B and C hold each
  // other. Clearing or replacing B in A with the flag frees B and C; without
  // it they stay, held by each other.
  struct Row {
    bool useMap;
    bool replace;
    bool collect;
  };
  const Row rows[] = {{false, false, true}, {false, false, false}, {true, false, true},
                      {true, false, false}, {true, true, true},    {true, true, false}};
  for (const Row& row : rows) {
    int before = Witness::live;
    U_array* b = newWitnessedArray();
    U_map* c = newWitnessedMap();
    b->pushMap(c);
    c->setAtKey(int32_t(1), U_val(b));
    U_val holder = row.useMap ? U_val(false, new U_map) : U_val(false, new U_array);
    if (row.useMap) {
      holder.u_.map->setAtKey(int32_t(1), U_val(b));
    } else {
      holder.u_.array->setAtIndex(0, U_val(7));
      holder.u_.array->setAtIndex(1, U_val(b));
    }
    U_array::release(b);
    U_map::release(c);
    if (!row.useMap) {
      holder.u_.array->clearAtIndex(1, row.collect);
      CHECK(holder.u_.array->valAtIndex(1).isUndefined());
    } else if (row.replace) {
      U_mapSlot* slot = holder.u_.map->findSlot(U_mapKey(int32_t(1)));
      REQUIRE(slot != nullptr);
      holder.u_.map->inlineNode_.replaceAtKey(U_mapKey(int32_t(1)), U_val(5), row.collect);
      CHECK(slot->value.isInt());
    } else {
      CHECK(holder.u_.map->clearAtKey(U_val(1), row.collect) == Ok);
    }
    CHECK(Witness::live == before + (row.collect ? 0 : 2));
    if (!row.collect) {
      // Left over by the plain release: the cycle still stands.
      CHECK(b->refCount() == 1);
      CHECK(c->refCount_ == 1);
      b->retain();
      U_array::releaseCollectingCycles(b);
      CHECK(Witness::live == before);
    }
  }
}

TEST_CASE("cycles: the release holders", "[u][cycles]") {
  U_array* a = nullptr;
  U_map* m = nullptr;
  U::releaseArray(&a);
  U::releaseMap(&m);
  U::releaseArrayCollecting(&a, true);
  U::releaseMapCollecting(&m, false);
  CHECK(a == nullptr);
  CHECK(m == nullptr);
  int before = Witness::live;
  a = newWitnessedArray();
  U_array* kept = a;
  kept->retain();
  U::releaseArray(&a);
  CHECK(a == nullptr);
  CHECK(kept->refCount() == 1);
  m = newWitnessedMap();
  U::releaseMap(&m);
  CHECK(m == nullptr);
  CHECK(Witness::live == before + 1);
  a = kept;
  U::releaseArrayCollecting(&a, false);
  CHECK(Witness::live == before);
}

TEST_CASE("cycles: the filter keeps held elements in order and drops the rest", "[u][cycles]") {
  int before = Witness::live;
  U_val r(false, new U_array);
  U_val x(false, U_array::newStringFromWcs(u"x"));
  U_val y(false, new U_array(1, 2));
  U_array* garbage = newWitnessedArray();
  garbage->pushArray(garbage);  // a cycle that only r reaches
  r.u_.array->push(U_val(3));
  r.u_.array->push(U_val(false, garbage));
  r.u_.array->push(x);
  r.u_.array->push(witness());
  r.u_.array->push(y);
  CHECK(Witness::live == before + 2);
  CHECK(r.u_.array->filterExternalReferences() == Ok);
  CHECK(testStringified(r, u"[#[\"x\"] [1 2]]") == 0);
  CHECK(Witness::live == before);
  CHECK(x.u_.array->refCount() == 2);
  CHECK(y.u_.array->refCount() == 2);
  // Holding only external elements, a second filter changes nothing.
  CHECK(r.u_.array->filterExternalReferences() == Ok);
  CHECK(r.u_.array->length() == 2);
  CHECK(x.u_.array->refCount() == 2);
}

TEST_CASE("cycles: filtering storage without values empties it", "[u][cycles]") {
  const char16_t* texts[] = {u"[1 2 3]", u"[1.5]", u"#[\"ab\"]", u"#[0102]", u"[]"};
  for (const char16_t* t : texts) {
    U_val a = U::readTrusted(t);
    REQUIRE(a.isArray());
    CHECK(a.u_.array->filterExternalReferences() == Ok);
    CHECK(a.u_.array->length() == 0);
    CHECK(a.u_.array->kind() == U_array::KindNone);
  }
}

TEST_CASE("cycles: a million levels of nesting are walked without recursion", "[u][cycles]") {
  const uint32_t depth = 1000000;
  SECTION("a chain of arrays, released collecting") {
    U_array* inner = new U_array;
    U_array* outer = inner;
    for (uint32_t i = 1; i < depth; ++i) {
      U_array* a = new U_array;
      a->pushArray(outer);
      U_array::release(outer);
      outer = a;
    }
    // Closing the ring: nothing but the collector can free it now.
    inner->pushArray(outer);
    U_array::releaseCollectingCycles(outer);
  }
  SECTION("arrays and maps, every tenth level a map, filtered away") {
    int before = Witness::live;
    U_val outer(false, newWitnessedArray());
    for (uint32_t i = 1; i < depth; ++i) {
      U_val next = i % 10 == 0 ? U_val(false, new U_map) : U_val(false, new U_array);
      if (next.isMap()) {
        next.u_.map->setAtKey(int32_t(i), outer);
      } else {
        next.u_.array->push(outer);
      }
      outer = std::move(next);
    }
    U_val r(false, new U_array);
    r.u_.array->push(outer);
    outer = U_val();
    CHECK(r.u_.array->filterExternalReferences() == Ok);
    CHECK(r.u_.array->length() == 0);
    CHECK(Witness::live == before);
  }
}

TEST_CASE("cycles: shared objects freed with the garbage release their holdings afterwards", "[u][cycles]") {
  // A native holder: its destructor releases the value it keeps, as a native
  // object's release would. Held inside the garbage, it runs while the
  // collection frees that garbage.
  struct Holder {
    U_val held;
    bool collect;
    ~Holder() {
      held.releaseCollecting(collect);
      held.tag_ = U_val::TagUndefined;
    }
  };
  for (bool collect : {false, true}) {
    int before = Witness::live;
    // A and B hold each other; A also holds S and a holder of S; S holds T,
    // which holds S.
    U_map* a = newWitnessedMap();
    U_array* b = newWitnessedArray();
    U_array* s = newWitnessedArray();
    U_map* t = newWitnessedMap();
    a->setAtKey(int32_t(1), U_val(b));
    b->pushMap(a);
    a->setAtKey(int32_t(2), U_val(s));
    s->pushMap(t);
    t->setAtKey(int32_t(1), U_val(s));
    auto holder = std::make_shared<Holder>();
    holder->held = U_val(s);
    holder->collect = collect;
    a->setAtKey(int32_t(3), U_val(holder));
    holder.reset();
    U_array::release(b);
    U_array::release(s);
    U_map::release(t);
    CHECK(s->refCount() == 3);
    // The holder keeps S from outside: S and T survive the collection until
    // the holder lets go, after the freeing step.
    U_map::releaseCollectingCycles(a);
    if (collect) {
      CHECK(Witness::live == before);
    } else {
      CHECK(Witness::live == before + 2);
      CHECK(s->refCount() == 1);
      CHECK(t->refCount_ == 1);
      s->retain();
      U_array::releaseCollectingCycles(s);
      CHECK(Witness::live == before);
    }
  }
}

namespace {

// A web of n maps and arrays (maps at even places, arrays at odd ones), each
// holding a witness at key or index 0, its successor on a ring at 1 and the
// object 37 places back at 2: every object is reached three times, and the
// collector's table grows many times over.
struct Web {
  std::vector<U_val> objects;

  explicit Web(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
      objects.push_back(i % 2 == 0 ? U_val(false, newWitnessedMap()) : U_val(false, newWitnessedArray()));
    for (uint32_t i = 0; i < n; ++i) link(i, objects[(i + 1) % n]);
    for (uint32_t i = 0; i < n; ++i) link(i, objects[(i + n - 37) % n]);
  }

  void link(uint32_t from, const U_val& to) {
    U_val& f = objects[from];
    if (f.isMap()) {
      f.u_.map->setAtKey(int32_t(f.u_.map->length()), to);
    } else {
      f.u_.array->push(to);
    }
  }

  // Lets go of every object but the one at place i, which is returned.
  U_val keepOnly(uint32_t i) {
    U_val kept = objects[i];
    objects.clear();
    return kept;
  }
};

const void* addressOf(const U_val& v) {
  return v.isMap() ? static_cast<const void*>(v.u_.map) : static_cast<const void*>(v.u_.array);
}

int32_t countOf(const U_val& v) { return v.isMap() ? v.u_.map->refCount_ : v.u_.array->refCount(); }

U_val elementOf(const U_val& v, int32_t i) {
  return v.isMap() ? v.u_.map->valAtKey(i) : v.u_.array->valAtIndex(static_cast<uint32_t>(i));
}

void releaseCollecting(U_val* v) {
  v->releaseCollecting(true);
  v->tag_ = U_val::TagUndefined;
}

// A native object holding a web: its end releases the web collecting, which
// starts a collection of its own while the one that freed the holder ends.
struct WebHolder {
  U_val web;
  ~WebHolder() { releaseCollecting(&web); }
};

}  // namespace

// Walks the ring from the object given, n steps, and counts the objects that
// lost their witness or whose count differs from the expected one (the
// start's own expected count given apart); the walk must come back to the
// start.
uint32_t faultsOnRing(const U_val& start, uint32_t n, int32_t expected, int32_t expectedAtStart) {
  uint32_t faults = 0;
  U_val at = start;
  for (uint32_t k = 0; k < n; ++k) {
    // The walk's own reference counts too.
    if (countOf(at) - 1 != (k == 0 ? expectedAtStart : expected)) ++faults;
    if (!elementOf(at, 0).isSharedPtr()) ++faults;
    at = elementOf(at, 1);
    if (!at.isMap() && !at.isArray()) return faults + 1;
  }
  return faults + (addressOf(at) == addressOf(start) ? 0 : 1);
}

TEST_CASE("cycles: large webs of maps and arrays", "[u][cycles]") {
  const uint32_t n = 20000;
  const int before = Witness::live;
  SECTION("held only by the released reference, everything goes") {
    uint32_t mapsBefore = U_map::numMapsAllocated;
    Web web(n);
    CHECK(Witness::live == before + int(n));
    U_val root = web.keepOnly(0);
    releaseCollecting(&root);
    CHECK(Witness::live == before);
    CHECK(U_map::numMapsAllocated - mapsBefore == n / 2);
  }
  SECTION("one object held from outside keeps the whole web, counts exact") {
    Web web(n);
    U_val kept = web.objects[n / 2];
    U_val root = web.keepOnly(0);
    releaseCollecting(&root);
    CHECK(Witness::live == before + int(n));
    // Ring and stride hold every object; kept holds its own once more.
    CHECK(faultsOnRing(kept, n, 2, 3) == 0);
    releaseCollecting(&kept);
    CHECK(Witness::live == before);
  }
  SECTION("a web shared with the garbage from outside survives it intact") {
    const uint32_t m = 5000;
    Web shared(m);
    Web garbage(n);
    for (uint32_t i = 0; i < n; i += 3) garbage.link(i, shared.objects[i % m]);
    U_val kept = shared.keepOnly(1);
    U_val root = garbage.keepOnly(n - 1);
    CHECK(Witness::live == before + int(n + m));
    releaseCollecting(&root);
    CHECK(Witness::live == before + int(m));
    // The garbage's references are all taken off: the shared web's own and
    // the one outside are left.
    CHECK(faultsOnRing(kept, m, 2, 3) == 0);
    releaseCollecting(&kept);
    CHECK(Witness::live == before);
  }
  SECTION("native objects freed with the garbage start collections of their own") {
    // Every 2000th object of the outer web holds a holder of an inner web,
    // one of whose objects holds a holder of a third web, so collections
    // nest twice while the outer one frees its garbage.
    Web outer(n);
    uint32_t webs = 0;
    for (uint32_t i = 0; i < n; i += 2000) {
      auto deepest = std::make_shared<WebHolder>();
      Web third(3000);
      deepest->web = third.keepOnly(5);
      Web inner(3000);
      inner.link(7, U_val(deepest));
      auto holder = std::make_shared<WebHolder>();
      holder->web = inner.keepOnly(11);
      outer.link(i, U_val(holder));
      webs += 2;
    }
    CHECK(Witness::live == before + int(n + webs * 3000));
    U_val root = outer.keepOnly(3);
    releaseCollecting(&root);
    CHECK(Witness::live == before);
  }
}

TEST_CASE("cycles: filtering thousands of elements keeps the held ones in order", "[u][cycles]") {
  // Pairs of a map and an array holding each other; every seventh pair is
  // also held from outside. The filtered array holds every pair's map.
  const int before = Witness::live;
  const uint32_t pairs = 6000;
  U_val r(false, new U_array);
  std::vector<U_val> outside;
  for (uint32_t i = 0; i < pairs; ++i) {
    U_val m(false, newWitnessedMap());
    U_val a(false, newWitnessedArray());
    m.u_.map->setAtKey(int32_t(1), a);
    a.u_.array->push(m);
    r.u_.array->push(m);
    if (i % 7 == 0) outside.push_back(m);
  }
  CHECK(Witness::live == before + int(2 * pairs));
  CHECK(r.u_.array->filterExternalReferences() == Ok);
  REQUIRE(r.u_.array->length() == outside.size());
  uint32_t faults = 0;
  for (uint32_t k = 0; k < outside.size(); ++k) {
    U_val v = r.u_.array->valAtIndex(k);
    if (addressOf(v) != addressOf(outside[k])) ++faults;
    // Held by r, by its array and by us (and v for now).
    if (countOf(outside[k]) != 4) ++faults;
  }
  CHECK(faults == 0);
  CHECK(Witness::live == before + int(2 * outside.size()));
  r.u_.array->setLength(0);
  for (U_val& v : outside) releaseCollecting(&v);
  CHECK(Witness::live == before);
}

namespace {

// A map holding a witness and n more plain values: no map or array in it.
U_map* newLeafMap(int n) {
  U_map* m = newWitnessedMap();
  for (int i = 1; i <= n; ++i) m->setAtKey(int32_t(i), U_val(i));
  return m;
}

// Two maps holding each other, held by the caller through the first.
U_map* newPair() {
  U_map* a = newWitnessedMap();
  U_map* b = newWitnessedMap();
  a->setAtKey(int32_t(1), U_val(b));
  b->setAtKey(int32_t(1), U_val(a));
  U_map::release(b);
  return a;
}

}  // namespace

TEST_CASE("cycles: what a freed cycle holds that refers to nothing is released with it", "[u][cycles]") {
  // Each row: the cycle A <-> B holds the object through A (twice when
  // asked), and the caller may hold it too. Small plain maps and arrays are
  // left out of the collector's table; a map past the scanning limit goes in.
  struct Row {
    const char* name;
    bool array;
    int extraValues;
    bool heldTwice;
    bool heldOutside;
  };
  const Row rows[] = {
      {"small map", false, 0, false, false},
      {"small map held outside", false, 0, false, true},
      {"small map held twice", false, 3, true, false},
      {"map past the limit", false, 40, false, false},
      {"map past the limit held outside", false, 40, false, true},
      {"plain array", true, 0, false, false},
      {"plain array held outside", true, 0, false, true},
  };
  for (const Row& row : rows) {
    INFO(row.name);
    int before = Witness::live;
    U_map* a = newPair();
    U_val held = row.array ? U_val(false, newWitnessedArray()) : U_val(false, newLeafMap(row.extraValues));
    a->setAtKey(int32_t(2), held);
    if (row.heldTwice) a->setAtKey(int32_t(3), held);
    if (!row.heldOutside) held = U_val();
    U_map::releaseCollectingCycles(a);
    if (row.heldOutside) {
      // Only the caller's reference is left, and the object is whole.
      CHECK(Witness::live == before + 1);
      CHECK((row.array ? held.u_.array->refCount() : held.u_.map->refCount_) == 1);
      held = U_val();
    }
    CHECK(Witness::live == before);
  }
}

TEST_CASE("cycles: a plain object under a survivor keeps its references", "[u][cycles]") {
  // R -> S -> L with S held from outside: R goes, S and L stay as they were.
  int before = Witness::live;
  U_map* r = newPair();
  U_map* s = newWitnessedMap();
  U_map* l = newLeafMap(2);
  s->setAtKey(int32_t(1), U_val(l));
  r->setAtKey(int32_t(2), U_val(s));
  U_map::releaseCollectingCycles(r);
  CHECK(Witness::live == before + 2);
  CHECK(s->refCount_ == 1);
  CHECK(l->refCount_ == 2);
  U_map::release(l);
  U_map::release(s);
  CHECK(Witness::live == before);
}

TEST_CASE("cycles: collecting releases in a deferral run when the outermost scope closes", "[u][cycles]") {
  int before = Witness::live;
  U_map* kept = newPair();
  kept->refCount_++;  // the caller's own reference
  {
    U_deferredCycleCollection outer;
    U_map* first = newPair();
    U_map* twice = newPair();
    twice->refCount_++;
    U_map::releaseCollectingCycles(first);
    U_map::releaseCollectingCycles(twice);
    {
      U_deferredCycleCollection inner;
      U_map::releaseCollectingCycles(twice);
      U_map::releaseCollectingCycles(kept);
    }
    // The inner scope added to the outer one: nothing is freed yet.
    CHECK(Witness::live == before + 6);
  }
  // The three pairs were collected together; the one the caller holds stays.
  CHECK(Witness::live == before + 2);
  CHECK(kept->refCount_ == 2);
  U_map::releaseCollectingCycles(kept);
  CHECK(Witness::live == before);
  // With no scope open, a collecting release frees at once again.
  U_map* alone = newPair();
  U_map::releaseCollectingCycles(alone);
  CHECK(Witness::live == before);
}
