// Records of freed small maps made new again (U_map::newRecycled): the
// record keeps what free left in it, so whatever the freed map changed must
// not show in the new one, and a thread keeps at most a few such records.
#include <catch.hpp>

#include <thread>

#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// The fields a new map has, compared with a map made by the constructor.
void checkLikeFresh(const U_map* m) {
  const U_map fresh;
  CHECK(m->refCount_ == 1);
  CHECK(m->count_ == 0);
  CHECK(m->numBuckets_ == 0);
  CHECK(m->buckets_ == nullptr);
  CHECK(m->functionSerial() == 0);
  const U_mapNode& node = m->inlineNode_;
  CHECK(node.flags_ == fresh.inlineNode_.flags_);
  CHECK(node.used_ == 0);
  CHECK(node.keyBits_ == 0);
  CHECK(node.slots_ == m->inlineSlots_);
  CHECK(node.capacity_ == fresh.inlineNode_.capacity_);
}

}  // namespace

TEST_CASE("a map made in a kept record forgets the freed map's shape", "[u_map]") {
  U_val parent(false, new U_map);
  // Each fills a map in a way that changes a field free leaves as it is.
  struct Case {
    const char* what;
    void (*fill)(U_map* m, U_map* outer);
  };
  const Case cases[] = {
      {"an environment: the parent first, flagged",
       [](U_map* m, U_map* outer) {
         m->setAtKey(ES::U_parentEnv.get(), U_val(outer));
         m->inlineNode_.flags_ |= U_mapNode::kParentFirst;
         m->setAtKey(S::u_name.get(), U_val(7));
       }},
      {"keys of two kinds: no longer one kind",
       [](U_map* m, U_map*) {
         m->setAtKey(1, U_val(1));
         m->setAtKey(S::u_name.get(), U_val(2));
       }},
      {"slots moved to a block of their own",
       [](U_map* m, U_map*) {
         for (int32_t k = 0; k < 12; ++k) m->setAtKey(k, U_val(k));
       }},
      {"a function's number",
       [](U_map* m, U_map*) {
         m->setAtKey(S::u_name.get(), U_val(3));
         m->giveFunctionSerial();
       }},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    int32_t parentCount = parent.u_.map->refCount_;
    U_map* m = U_map::newRecycled();
    c.fill(m, parent.u_.map);
    REQUIRE(m->numBuckets_ == 0);
    U_map::release(m);
    CHECK(parent.u_.map->refCount_ == parentCount);
    U_map* again = U_map::newRecycled();
#ifndef U_MAP_NO_RECYCLING
    CHECK(again == m);
#endif
    checkLikeFresh(again);
    // The old keys are gone, the new ones are found, in and past the
    // inline room and into the buckets, and the order is the new one.
    CHECK_FALSE(again->containsKey(S::u_name.get()));
    CHECK_FALSE(again->containsKey(ES::U_parentEnv.get()));
    CHECK_FALSE(again->containsKey(int32_t(1)));
    for (int32_t k = 40; k > 10; --k) again->setAtKey(k, U_val(k + 1));
    CHECK(again->count_ == 30);
    CHECK(again->valAtKey(int32_t(11)).u_.i == 12);
    CHECK_FALSE(again->containsKey(int32_t(0)));
    U_mapIterator it = again->begin();
    REQUIRE_FALSE(it.atEnd());
    CHECK(it.getKey().u_.i == 40);
    U_map::release(again);
  }
}

TEST_CASE("a thread keeps a bounded number of records and starts with none", "[u_map]") {
  // In a thread of its own: the first record kept arms the thread's end.
  uint32_t before = 99, afterOne = 99, afterMany = 99, limitBefore = 99;
  U_map* first = nullptr;
  U_map* taken = nullptr;
  std::thread t([&] {
    before = u_mapRecycledRecords.count;
    limitBefore = u_mapRecycledRecords.limit;
    first = new U_map;
    U_map::release(first);
    afterOne = u_mapRecycledRecords.count;
    taken = U_map::newRecycled();
    U_map* many[2 * U_mapRecycledRecords::kMax];
    for (U_map*& m : many) m = U_map::newRecycled();
    for (U_map* m : many) U_map::release(m);
    afterMany = u_mapRecycledRecords.count;
    U_map::release(taken);
  });
  t.join();
  CHECK(before == 0);
  CHECK(limitBefore == 0);
#ifndef U_MAP_NO_RECYCLING
  CHECK(afterOne == 1);
  CHECK(taken == first);
  CHECK(afterMany == U_mapRecycledRecords::kMax);
#else
  CHECK(afterOne == 0);
  CHECK(afterMany == 0);
#endif
}
