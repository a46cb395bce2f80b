// U_map::rememberedLayoutEpoch: it changes when the slots of a map in the
// bucket phase whose slots were remembered (U_map::rememberSlots) move or go
// away, and stays while only other maps' slots do; bucketLayoutEpoch
// changes in every case.
#include <catch.hpp>

#include <string>

#include "map_test_support.h"
#include "u/value/u_intern.h"

namespace {

// Keys 0, 10, 20 ... share bucket 0 of a map's first ten buckets: its node
// moves its slots at its third and seventh key.
constexpr int32_t kFirstBucketKeys[] = {100, 110, 120, 130, 140, 150};

// Both epochs around a change of a map.
struct Epochs {
  uint32_t layout = U_map::bucketLayoutEpoch;
  uint32_t remembered = U_map::rememberedLayoutEpoch;
  bool layoutChanged() const { return layout != U_map::bucketLayoutEpoch; }
  bool rememberedChanged() const { return remembered != U_map::rememberedLayoutEpoch; }
};

}  // namespace

TEST_CASE("remembered layout: only a map whose slots were remembered changes the remembered epoch", "[u_map]") {
  enum Change { GrowNode, GrowBuckets, Free };
  struct Case {
    const char* name;
    Change change;
    bool remembered;
  };
  // clang-format off
  const Case cases[] = {
      {"a node's slots move", GrowNode, false},
      {"a node's slots move", GrowNode, true},
      {"the buckets grow", GrowBuckets, false},
      {"the buckets grow", GrowBuckets, true},
      {"the buckets are freed", Free, false},
      {"the buckets are freed", Free, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name << (c.remembered ? ", remembered" : ", not remembered"));
    auto* m = new U_map;
    for (int32_t k = 0; k < 19; ++k) m->setAtKey(k, U_val(k));
    REQUIRE(m->numBuckets_ == 10);
    // Marked only now: the change to buckets came before any memory.
    if (c.remembered) m->rememberSlots();
    const U_mapSlot* kept = m->findSlot(U_mapKey(int32_t(0)));
    Epochs before;
    switch (c.change) {
      case GrowNode:
        for (int32_t k : kFirstBucketKeys) m->setAtKey(k, U_val(k));
        CHECK(m->findSlot(U_mapKey(int32_t(0))) != kept);
        CHECK(m->numBuckets_ == 10);
        break;
      case GrowBuckets:
        for (int32_t k = 19; m->numBuckets_ == 10; ++k) m->setAtKey(k, U_val(k));
        break;
      case Free:
        U_map::release(m);
        m = nullptr;
        break;
    }
    CHECK(before.layoutChanged());
    CHECK(before.rememberedChanged() == c.remembered);
    if (m) {
      // Every entry is where a search finds it, whichever epoch changed.
      for (int32_t k = 0; k < 19; ++k) REQUIRE(m->findSlot(U_mapKey(k))->value.getIntZ() == k);
      U_map::release(m);
    }
  }
}

TEST_CASE("remembered layout: values stored at present keys change neither epoch", "[u_map]") {
  auto* m = new U_map;
  for (int32_t k = 0; k < 40; ++k) m->setAtKey(k, U_val(k));
  m->rememberSlots();
  const U_mapSlot* kept = m->findSlot(U_mapKey(int32_t(7)));
  Epochs before;
  for (int32_t k = 0; k < 40; ++k) m->setAtKey(k, U_val(k + 1));
  CHECK_FALSE(before.layoutChanged());
  CHECK_FALSE(before.rememberedChanged());
  CHECK(m->findSlot(U_mapKey(int32_t(7))) == kept);
  CHECK(kept->value.getIntZ() == 8);
  U_map::release(m);
}
