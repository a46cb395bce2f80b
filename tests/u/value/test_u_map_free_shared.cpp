// Freeing a small map whose values' maps and arrays have more holders than
// the map has entries (an activation holding its parent and its arguments):
// each loses exactly one reference per entry, nothing it holds goes, and a
// value held by no one else still goes with the map.
#include <catch.hpp>

#include <memory>
#include <vector>

#include "value_test_support.h"

namespace {

struct Witness {
  explicit Witness(int* ends) : ends_(ends) {}
  ~Witness() { ++*ends_; }
  int* ends_;
};

}  // namespace

TEST_CASE("a small map freed at once takes one reference off values with many holders", "[u][free]") {
  int ends = 0;
  U_val parent(false, new U_map);
  parent.u_.map->setAtKey(1, U_val(std::make_shared<Witness>(&ends)));
  U_val list(false, new U_array);
  list.u_.array->setAtIndex(0, U_val(std::make_shared<Witness>(&ends)));
  // Holders beyond the small maps' entries.
  std::vector<U_val> others(6, parent);
  std::vector<U_val> moreOthers(6, list);
  for (int entries : {1, 2, 3, 4, 5}) {
    CAPTURE(entries);
    int32_t parentRefs = parent.u_.map->refCount_;
    int32_t listRefs = list.u_.array->refCount();
    {
      U_val m(false, new U_map);
      m.u_.map->setAtKey(sym(u"parent").u_.sym, parent);
      for (int i = 1; i < entries; ++i) m.u_.map->setAtKey(i, i % 2 ? list : U_val(i));
    }
    CHECK(parent.u_.map->refCount_ == parentRefs);
    CHECK(list.u_.array->refCount() == listRefs);
    CHECK(ends == 0);
  }
  // The last value of its kind goes with the map that held it.
  {
    U_val m(false, new U_map);
    m.u_.map->setAtKey(1, list);
    m.u_.map->setAtKey(2, U_val(7));
    list = U_val();
    moreOthers.clear();
    CHECK(ends == 0);
  }
  CHECK(ends == 1);
  others.clear();
  parent = U_val();
  CHECK(ends == 2);
}
