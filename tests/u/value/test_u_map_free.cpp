// The end of a small map (an environment, a row): each value loses exactly
// one reference, and what only the map kept alive (maps, arrays, shared
// objects, also when the map holds it under several keys) is freed before
// the release returns, whether the map goes at once or through the queue.
#include <catch.hpp>

#include <memory>

#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

U_map* watcher(const std::shared_ptr<int>& watched) {
  auto* m = new U_map;
  m->setAtKey(1, U_val(watched));
  return m;
}

}  // namespace

TEST_CASE("a small map's end takes one reference off each value and frees what it alone held", "[u_map]") {
  auto watched = std::make_shared<int>(1);
  U_map* kept = new U_map;
  U_array* keptArray = new U_array;
  U_symbol* a = U::internSymbol(u"a");
  U_symbol* b = U::internSymbol(u"b");
  U_symbol* c = U::internSymbol(u"c");
  U_symbol* d = U::internSymbol(u"d");
  SECTION("values that all outlive the map, in its record and in its 18-slot block") {
    for (int32_t count : {3, 12}) {
      U_map* m = new U_map;
      for (int32_t k = 0; k < count; ++k)
        m->setAtKey(k, k % 3 == 0 ? U_val(kept) : k % 3 == 1 ? U_val(keptArray) : U_val(k));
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
    m->setAtKey(b, U_val(false, twice));
    m->setAtKey(c, U_val(twice));
    U_map::release(m);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
  }
  SECTION("a shared object among the values") {
    U_map* m = new U_map;
    m->setAtKey(a, U_val(keptArray));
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
    outer->setAtKey(b, U_val(false, inner));
    CHECK(kept->refCount_ == 3);
    U_map::release(outer);
    CHECK(watched.use_count() == 1);
    CHECK(kept->refCount_ == 1);
    CHECK(keptArray->refCount() == 1);
  }
  U_map::release(kept);
  U_array::release(keptArray);
}
