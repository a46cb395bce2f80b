// The end of an array of values: each value loses exactly one reference,
// and what only the array kept alive (maps, arrays, shared objects, also
// when the array holds it more than once) is freed before the release
// returns, whether the array goes at once or through the queue of frees.
#include <catch.hpp>

#include <memory>

#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// A map that lets go of the shared object when it is freed.
U_map* watcher(const std::shared_ptr<int>& watched) {
  auto* m = new U_map;
  m->setAtKey(1, U_val(watched));
  return m;
}

}  // namespace

TEST_CASE("an array's end takes one reference off each value and frees what it alone held", "[u_array]") {
  auto watched = std::make_shared<int>(1);
  U_map* kept = new U_map;           // held outside too
  U_array* keptArray = new U_array;  // held outside too
  SECTION("values that all outlive the array") {
    U_array* a = new U_array{U_val(kept), U_val(7), U_val(keptArray), U_val(kept), U_val(U::internSymbol(u"s"))};
    CHECK(kept->refCount_ == 3);
    CHECK(keptArray->refCount() == 2);
    U_array::release(a);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  SECTION("a last reference after values that outlive the array") {
    U_map* doomed = watcher(watched);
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
    CHECK(kept->refCount_ == 3);
    U_array::release(outer);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  SECTION("long arrays and arrays laid as a ring") {
    U_array* longOne = new U_array;
    for (int i = 0; i < 40; ++i) longOne->push(i % 2 ? U_val(kept) : U_val(false, watcher(watched)));
    CHECK(watched.use_count() == 21);
    U_array::release(longOne);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    U_array* ring = new U_array{U_val(kept), U_val(keptArray)};
    ring->pushFront(U_val(false, watcher(watched)));  // element 0 in the last slot
    CHECK(ring->length() == 3);
    CHECK(watched.use_count() == 2);
    U_array::release(ring);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  U_map::release(kept);
  U_array::release(keptArray);
}
