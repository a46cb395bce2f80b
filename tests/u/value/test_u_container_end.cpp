// The end of an array of values or a small map (an argument list, an
// environment, a row): each value loses exactly one reference, and what only
// the container kept alive (maps, arrays, shared objects, also when it holds
// one more than once) is freed before the release returns, whether the
// container goes at once or through the queue of frees.
#include <catch.hpp>

#include <memory>

#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// The map's copy of the shared pointer raises use_count by one until the map is freed, which makes
// its end visible from outside. The caller receives the creation reference and must hand it on, as
// U_val(false, ...) does, or release it.
U_map* watcher(const std::shared_ptr<int>& watched) {
  auto* m = new U_map;
  m->setAtKey(1, U_val(watched));
  return m;
}

}  // namespace

TEST_CASE("a small map's end takes one reference off each value and frees what it alone held", "[u_map]") {
  auto watched = std::make_shared<int>(1);
  // Catch runs the case from the top for each section, so these start afresh with one reference,
  // the test's. Each section must bring them back to 1, or the releases at the end would not be
  // the last ones.
  U_map* kept = new U_map;
  U_array* keptArray = new U_array;
  U_symbol* a = U::internSymbol(u"a");
  U_symbol* b = U::internSymbol(u"b");
  U_symbol* c = U::internSymbol(u"c");
  U_symbol* d = U::internSymbol(u"d");
  SECTION("values that all outlive the map, in its record and in its 18-slot block") {
    for (int32_t count : {3, 12}) {
      U_map* m = new U_map;
      // Keys divisible by 3 hold kept, the next ones keptArray, the rest a plain int that has no
      // count.
      for (int32_t k = 0; k < count; ++k)
        m->setAtKey(k, k % 3 == 0 ? U_val(kept) : k % 3 == 1 ? U_val(keptArray) : U_val(k));
      // The quotient is the number of keys divisible by 3: (3 + 2) / 3 = 1 and (12 + 2) / 3 = 4,
      // so with the test's own reference the counts are 2 and 5.
      CHECK(kept->refCount_ == 1 + (count + 2) / 3);
      U_map::release(m);
      CHECK(kept->refCount_ == 1);
      CHECK(keptArray->refCount() == 1);
    }
  }
  SECTION("a last reference after values that outlive the map") {
    U_map* m = new U_map;
    m->setAtKey(a, U_val(kept));
    m->setAtKey(b, U_val(keptArray));
    // The map that dies sits between values that live on, so the release has to carry on past it
    // and still take the reference under d off kept.
    m->setAtKey(c, U_val(false, watcher(watched)));
    m->setAtKey(d, U_val(kept));
    CHECK(watched.use_count() == 2);
    U_map::release(m);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  SECTION("a map held under two keys and nowhere else") {
    U_map* twice = watcher(watched);
    U_map* m = new U_map;
    m->setAtKey(a, U_val(kept));
    // This line passes on the creation reference and the next one adds a second, so both belong to
    // m. With false on both lines the count would be 1 for two holders, and the map would be
    // released once too often.
    m->setAtKey(b, U_val(false, twice));
    m->setAtKey(c, U_val(twice));
    U_map::release(m);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
  }
  SECTION("a shared object among the values") {
    U_map* m = new U_map;
    m->setAtKey(a, U_val(keptArray));
    // Here the shared pointer is itself a value of the map, with no watcher between.
    m->setAtKey(b, U_val(watched));
    m->setAtKey(c, U_val(kept));
    U_map::release(m);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  SECTION("a map that ends while another map's end is under way") {
    U_map* inner = new U_map;
    inner->setAtKey(a, U_val(kept));
    inner->setAtKey(b, U_val(false, watcher(watched)));
    inner->setAtKey(c, U_val(keptArray));
    U_map* outer = new U_map;
    outer->setAtKey(a, U_val(kept));
    // The outer map gets the sole reference to inner, so releasing outer ends inner as well.
    outer->setAtKey(b, U_val(false, inner));
    // One reference each from the test, inner and outer.
    CHECK(kept->refCount_ == 3);
    U_map::release(outer);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  U_map::release(kept);
  U_array::release(keptArray);
}

TEST_CASE("an array's end takes one reference off each value and frees what it alone held", "[u_array]") {
  auto watched = std::make_shared<int>(1);
  U_map* kept = new U_map;           // held outside too
  U_array* keptArray = new U_array;  // held outside too
  SECTION("values that all outlive the array") {
    // The int and the symbol check that values other than the two counted objects do not disturb
    // the counts. The array holds kept twice, hence 3 with the test's reference.
    U_array* a = new U_array{U_val(kept), U_val(7), U_val(keptArray), U_val(kept), U_val(U::internSymbol(u"s"))};
    CHECK(kept->refCount_ == 3);
    CHECK(keptArray->refCount() == 2);
    U_array::release(a);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  SECTION("a last reference after values that outlive the array") {
    U_map* doomed = watcher(watched);
    // The braces build temporaries whose values the array copies. They are gone after the
    // statement, which leaves the array as the one holder of doomed.
    U_array* a = new U_array{U_val(kept), U_val(keptArray), U_val(false, doomed), U_val(kept)};
    CHECK(watched.use_count() == 2);
    U_array::release(a);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  SECTION("a map held twice by the array and nowhere else") {
    U_map* twice = watcher(watched);
    U_array* a = new U_array{U_val(kept), U_val(false, twice), U_val(twice), U_val(keptArray)};
    // Exactly the array's two elements are counted, so neither the test nor a temporary still
    // holds the map.
    CHECK(twice->refCount_ == 2);
    U_array::release(a);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  SECTION("a shared object among the values") {
    U_array* a = new U_array{U_val(kept), U_val(watched), U_val(keptArray)};
    CHECK(watched.use_count() == 2);
    U_array::release(a);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  SECTION("an array that ends while another array's end is under way") {
    // outer's end frees inner, whose end comes while outer's is running:
    // inner goes through the queue after values that outlive it.
    U_array* inner = new U_array{U_val(kept), U_val(false, watcher(watched)), U_val(keptArray)};
    U_array* outer = new U_array{U_val(kept), U_val(false, inner)};
    // The test, inner and outer hold it once each.
    CHECK(kept->refCount_ == 3);
    U_array::release(outer);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  SECTION("long arrays and arrays laid as a ring") {
    U_array* longOne = new U_array;
    // Even places get a fresh watcher and odd ones kept. That makes 20 watchers, so with the
    // test's own pointer use_count is 21.
    for (int i = 0; i < 40; ++i) longOne->push(i % 2 ? U_val(kept) : U_val(false, watcher(watched)));
    CHECK(watched.use_count() == 21);
    U_array::release(longOne);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    U_array* ring = new U_array{U_val(kept), U_val(keptArray)};
    ring->pushFront(U_val(false, watcher(watched)));  // element 0 in the last slot
    CHECK(ring->length() == 3);
    CHECK(watched.use_count() == 2);
    // The release must follow the ring to the wrapped element: if it missed that slot, use_count
    // would stay at 2.
    U_array::release(ring);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  U_map::release(kept);
  U_array::release(keptArray);
}
