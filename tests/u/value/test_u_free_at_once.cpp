// Freeing small maps and arrays at once (without the flat queue) when their
// values outlive them: whatever a value's last reference holds is still freed,
// shared values only lose one reference per holder, objects still hear of the
// end, and deep structures still free without recursion.
#include <catch.hpp>

#include <memory>

#include "u/value/u_object_api.h"
#include "value_test_support.h"

namespace {

// A value whose end is seen: a shared pointer the last holder deletes.
struct Witness {
  explicit Witness(int* ends) : ends_(ends) {}
  ~Witness() { ++*ends_; }
  int* ends_;
};

U_val witness(int* ends) { return U_val(std::make_shared<Witness>(ends)); }

// An array with one reference whose end the witness reports.
U_array* newWitnessedArray(int* ends) {
  auto* a = new U_array;
  a->setAtIndex(0, witness(ends));
  return a;
}

U_map* newWitnessedMap(int* ends) {
  auto* m = new U_map;
  m->setAtKey(1, witness(ends));
  return m;
}

class ReleaseCounter : public U_objectApi {
 public:
  int copyObject(U_map*, void*, void**, U_objectApi**) override { return 1; }
  int releaseObject(U_map*, void*) override {
    ++releases;
    return 0;
  }
  int objectAttached(U_map*, void*) override { return 0; }
  void* queryInterface(U_symbol*, U_map*, void*) override { return nullptr; }
  int releases = 0;
};

}  // namespace

TEST_CASE("a freed map or array frees what only it held, however often it holds it", "[u][free]") {
  // holders: how many slots of the outer container hold the inner one, which
  // has no other reference.
  for (int holders : {1, 2, 3, 17}) {
    for (bool innerIsMap : {false, true}) {
      for (bool outerIsMap : {false, true}) {
        CAPTURE(holders);
        CAPTURE(innerIsMap);
        CAPTURE(outerIsMap);
        int ends = 0;
        U_val inner = innerIsMap ? U_val(false, newWitnessedMap(&ends)) : U_val(false, newWitnessedArray(&ends));
        U_val outer = outerIsMap ? U_val(false, new U_map) : U_val(false, new U_array);
        for (int i = 0; i < holders; ++i) {
          if (outerIsMap) {
            outer.u_.map->setAtKey(i, inner);
          } else {
            outer.u_.array->setAtIndex(static_cast<uint32_t>(i), inner);
          }
          if (outerIsMap) {
            outer.u_.map->setAtKey(100 + i, U_val(i));
          } else {
            outer.u_.array->setAtIndex(static_cast<uint32_t>(holders + i), U_val(i));
          }
        }
        inner = U_val();
        CHECK(ends == 0);
        outer = U_val();
        CHECK(ends == 1);
      }
    }
  }
}

TEST_CASE("freeing a small map or array takes one reference off each shared value", "[u][free]") {
  int ends = 0;
  U_val sharedMap(false, newWitnessedMap(&ends));
  U_val sharedArray(false, newWitnessedArray(&ends));
  {
    U_val m(false, new U_map);
    m.u_.map->setAtKey(1, sharedMap);
    m.u_.map->setAtKey(2, sharedArray);
    m.u_.map->setAtKey(3, sharedMap);
    m.u_.map->setAtKey(sym(u"name").u_.sym, U_val(u"text"));
    U_val a(false, new U_array);
    a.u_.array->setAtIndex(0, sharedArray);
    a.u_.array->setAtIndex(1, sharedMap);
    a.u_.array->setAtIndex(2, U_val(2.5));
    CHECK(sharedMap.u_.map->refCount_ == 4);
    CHECK(sharedArray.u_.array->refCount() == 3);
  }
  CHECK(sharedMap.u_.map->refCount_ == 1);
  CHECK(sharedArray.u_.array->refCount() == 1);
  CHECK(ends == 0);
  CHECK(sharedMap.u_.map->containsKey(1));
  CHECK(sharedArray.u_.array->length() == 1);
  sharedMap = U_val();
  sharedArray = U_val();
  CHECK(ends == 2);
}

TEST_CASE("a freed map whose values all outlive it still lets its object go", "[u][free]") {
  ReleaseCounter object;
  U_map* m = U_map::newObjectMap(U::internSymbol(u"thing"), &object, &object);
  m->setAtKey(7, U_val(7));
  U_map::release(m);
  CHECK(object.releases == 1);
}

TEST_CASE("a deep chain held twice at every level frees without recursion", "[u][free]") {
  // Each level holds the next under two keys (map) or at two indices (array),
  // and nothing else does: freeing the top frees every level.
  constexpr int kDepth = 1000000;
  for (bool maps : {false, true}) {
    CAPTURE(maps);
    int ends = 0;
    U_val next = maps ? U_val(false, newWitnessedMap(&ends)) : U_val(false, newWitnessedArray(&ends));
    for (int i = 0; i < kDepth; ++i) {
      U_val level = maps ? U_val(false, new U_map) : U_val(false, new U_array);
      if (maps) {
        level.u_.map->setAtKey(1, next);
        level.u_.map->setAtKey(2, next);
      } else {
        level.u_.array->setAtIndex(0, next);
        level.u_.array->setAtIndex(1, next);
      }
      next = level;
    }
    next = U_val();
    CHECK(ends == 1);
  }
}
