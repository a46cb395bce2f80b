// The inline node's room: the first few entries live inside the map record,
// the next ones in an 18-slot block, the 19th key goes to buckets. Nothing a
// caller sees may change at those steps: order, lookups, copies, clearing,
// freeing and the counters.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "map_test_support.h"
#include "u/value/u_intern.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Stable texts for wide-text keys.
const char16_t* const kTexts[] = {u"t0", u"t1", u"t2", u"t3", u"t4", u"t5", u"t6", u"t7", u"t8", u"t9"};

// Key i of a mixed sequence: ints, symbols and texts in turn (texts only for
// the first 30 keys, so that every key stays distinct).
U_val keyAt(uint32_t i) {
  // The remainder picks the kind and the rest of i keeps keys apart: i = 3 gives the int 21, i = 4
  // the symbol "ke0", i = 5 the text "t1". Texts run out after i = 29, so i = 32 gives the int
  // -32, which cannot meet the first case's ints because those are never negative.
  switch (i % 3) {
    case 0: return U_val(static_cast<int32_t>(i * 7));
    case 1: return U_val(sym((u"k" + std::u16string(1, char16_t(u'a' + i % 26)) + char16_t(u'0' + i / 26)).c_str()));
    default: return i < 30 ? U_val(kTexts[i / 3]) : U_val(static_cast<int32_t>(-static_cast<int32_t>(i)));
  }
}

// Stores 100 + i at key i. The returned map carries one reference that the caller must give up,
// either by U_map::release or by handing the map to U_val(false, ...), which takes the reference
// over instead of adding one.
U_map* filled(uint32_t n) {
  auto* m = new U_map;
  for (uint32_t i = 0; i < n; ++i) REQUIRE(m->setAtKey(keyAt(i), U_val(static_cast<int32_t>(100 + i))) == Ok);
  return m;
}

// Every key in the order stored, with the value expected at it.
void checkWalk(const U_map& m, const std::vector<U_val>& keys, const std::vector<U_val>& values) {
  // Length is settled first, and the bound check inside the loop stops the test before keys[i]
  // could be read past its end if the walk yields too many entries.
  REQUIRE(m.length() == keys.size());
  size_t i = 0;
  for (U_mapIterator it = m.begin(); !it.atEnd(); it.next(), ++i) {
    REQUIRE(i < keys.size());
    INFO("entry " << i);
    CHECK(readable(it.getKey()) == readable(keys[i]));
    CHECK(readable(it.getValue()) == readable(values[i]));
    U_mapKey k;
    // Each key is also looked up on its own, so the walk and findSlot must agree on the same
    // value. A slot that moved but was not found again would show here.
    REQUIRE(U_mapKey::fromVal(keys[i], &k));
    const U_mapSlot* s = m.findSlot(k);
    REQUIRE(s != nullptr);
    CHECK(readable(s->value) == readable(values[i]));
  }
  // Catches a walk that stops early, which the checks inside the loop cannot notice.
  CHECK(i == keys.size());
}

enum class Room { InRecord, Block, Buckets };

// Buckets are tested first because in that phase the inline node is empty and its slot pointer
// says nothing about where the entries are. Otherwise the pointer decides: it refers either to the
// array inside the map record or to a separate block.
Room roomOf(const U_map& m) {
  if (m.numBuckets_ != 0) return Room::Buckets;
  return m.inlineNode_.slots_ == m.inlineSlots_ ? Room::InRecord : Room::Block;
}

// The initializers read the static counters at construction, so declaring a Counters is taking a
// snapshot. Tests subtract it from the live counters later, and unsigned subtraction stays right
// if a counter wraps.
struct Counters {
  uint32_t maps = U_map::numMapsAllocated, used = U_map::numSlotsUsed, allocated = U_map::numSlotsAllocated;
};

}  // namespace

TEST_CASE("inline room: keys 1 to many keep order, lookups and counters", "[u_map]") {
  // The table below relies on this: r + 1 keys must still fit the 18-slot block, or that row would
  // expect the wrong room.
  static_assert(U_map::kInlineSlots >= 1 && U_map::kInlineSlots < U_mapNode::kNumSlots);
  constexpr uint32_t r = U_map::kInlineSlots;
  // Rows sit on both sides of each step: r and r + 1 for leaving the record, 18 and 19 for going
  // to buckets, 60 and 91 for ten buckets against a hundred.
  struct Case {
    uint32_t keys;
    Room room;
    uint32_t buckets;
  } cases[] = {
      {1, Room::InRecord, 0},  {r - 1, Room::InRecord, 0}, {r, Room::InRecord, 0},
      {r + 1, Room::Block, 0}, {17, Room::Block, 0},       {18, Room::Block, 0},
      {19, Room::Buckets, 10}, {60, Room::Buckets, 10},    {91, Room::Buckets, 100},
  };
  for (const Case& c : cases) {
    INFO(c.keys << " keys");
    std::vector<U_val> keys, values;
    for (uint32_t i = 0; i < c.keys; ++i) {
      keys.push_back(keyAt(i));  // symbols interned before the counters are read
      values.push_back(U_val(static_cast<int32_t>(100 + i)));
    }
    Counters before;
    // The flag false makes held take over the reference from filled, so the map is freed at the
    // end of each round even though nothing releases it by name.
    U_val held(false, filled(c.keys));
    U_map& m = *held.u_.map;
    CHECK(roomOf(m) == c.room);
    CHECK(m.numBuckets_ == c.buckets);
    // Moving to the block counts nothing: the node was counted when made.
    if (c.buckets == 0) {
      // All 18 slots count as allocated even while the entries sit in the record: a map of one key
      // adds 18 to the allocated counter and 1 to the used one.
      CHECK(U_map::numSlotsAllocated - before.allocated == 18);
      CHECK(U_map::numSlotsUsed - before.used == c.keys);
      CHECK(m.inlineNode_.used_ == c.keys);
    } else {
      CHECK(m.inlineNode_.used_ == 0);
    }
    checkWalk(m, keys, values);
    CHECK(m.findSlot(U_mapKey(int32_t(-99999))) == nullptr);
    // "kb0" is keyAt(1), so a map with a single key does not hold it, and the expected result
    // depends on the key count.
    CHECK(m.findSymbolKeyByName(u"kb0") == (c.keys > 1 ? sym(u"kb0") : nullptr));
    CHECK(m.findSymbolKeyByName(u"nokey") == nullptr);

    // Replacing keeps place and phase; the collect flag frees a cycle held only there.
    for (uint32_t i = 0; i < c.keys; i += 2) {
      // Every second value is replaced, with i = 4 getting -5. The expected list is changed in
      // step so that checkWalk below can show that no entry moved.
      m.setAtKey(keys[i], U_val(static_cast<int32_t>(-1 - static_cast<int32_t>(i))));
      values[i] = U_val(static_cast<int32_t>(-1 - static_cast<int32_t>(i)));
    }
    U_array* array = new U_array(1, 2);
    m.setAtKey(keys[0], U_val(array));
    // One reference comes from new and one from the map's entry. Clearing must drop exactly the
    // entry's, which leaves 1 for the explicit release.
    CHECK(array->refCount() == 2);
    CHECK(m.clearAtKey(keys[0], true) == Ok);
    CHECK(array->refCount() == 1);
    U_array::release(array);
    // Clearing leaves the key in place with an undefined value, so the expected list keeps its
    // length and just this value changes.
    values[0] = U_val();
    CHECK(roomOf(m) == c.room);
    checkWalk(m, keys, values);

    // Clearing a missing key appends it: the room may change, the order not.
    CHECK(m.clearAtKey(U_val(u"missing"), false) == Ok);
    keys.push_back(U_val(u"missing"));
    values.push_back(U_val());
    checkWalk(m, keys, values);
    // One more key matters in two rows: r keys become r + 1 and move to the block, 18 become 19
    // and move to buckets. Elsewhere the room stays, for example 17 becoming 18 still fits the
    // block.
    CHECK(roomOf(m) == (c.keys == r ? Room::Block : c.keys == 18 ? Room::Buckets : c.room));
  }
}

TEST_CASE("inline room: a key added through the node grows it too", "[u_map]") {
  // Callers that know a key is new append to the inline node directly and
  // count it themselves.
  U_map m;
  for (uint32_t i = 0; i < 18; ++i) {
    REQUIRE(m.inlineNode_.appendAtKey(U_mapKey(static_cast<int32_t>(i)), U_val(static_cast<int32_t>(i))) == Ok);
    ++m.count_;
    // After key i the node holds i + 1 entries, so i = kInlineSlots is the first append that no
    // longer fits the record.
    CHECK(roomOf(m) == (i < U_map::kInlineSlots ? Room::InRecord : Room::Block));
  }
  // A full node answers 1 and takes nothing. The store through the map that follows is what moves
  // the 18 entries to buckets and adds the 19th.
  CHECK(m.inlineNode_.appendAtKey(U_mapKey(int32_t(18)), U_val(18)) == 1);
  m.setAtKey(int32_t(18), U_val(18));
  CHECK(m.numBuckets_ == 10);
  int32_t expected = 0;
  for (U_mapIterator it = m.begin(); !it.atEnd(); it.next(), ++expected) {
    CHECK(it.getKey().getIntZ() == expected);
    CHECK(it.getValue().getIntZ() == expected);
  }
  CHECK(expected == 19);
}

TEST_CASE("inline room: a value read from a slot that moves is stored whole", "[u_map]") {
  constexpr uint32_t r = U_map::kInlineSlots;
  for (bool throughNode : {false, true}) {
    INFO((throughNode ? "node append" : "map store"));
    U_map m;
    for (uint32_t k = 0; k < r; ++k) m.setAtKey(static_cast<int32_t>(k), U_val(false, new U_array(int(k))));
    // A reference into the slot array itself, not a copy. With r entries the record is full, so
    // the next store moves the slots while its argument still refers to the old place; the value
    // has to be secured before the move.
    const U_val& inside = m.inlineNode_.slots_[0].value;
    // Read before the store, because afterwards the reference no longer names the live slot.
    U_array* first = inside.getArrayZ();
    if (throughNode) {
      REQUIRE(m.inlineNode_.appendAtKey(U_mapKey(int32_t(1000)), inside) == Ok);
      ++m.count_;
    } else {
      m.setAtKey(1000, inside);
    }
    REQUIRE(roomOf(m) == Room::Block);
    CHECK(m.findSlot(U_mapKey(int32_t(1000)))->value.getArrayZ() == first);
    CHECK(m.findSlot(U_mapKey(int32_t(0)))->value.getArrayZ() == first);
    // One reference for key 0 and one for key 1000. Any other count would mean the move duplicated
    // or lost a reference.
    CHECK(first->refCount() == 2);
  }
}

TEST_CASE("inline room: copies of small, grown and bucket maps", "[u_map]") {
  constexpr uint32_t r = U_map::kInlineSlots;
  // "watched" adds one key to each size, so the copies are made at 1, 3, r + 1, r + 2, 19, 20 and
  // 61 entries.
  for (uint32_t size : {0u, 2u, r, r + 1, 18u, 19u, 60u}) {
    INFO(size << " keys");
    auto watched = std::make_shared<int>(7);
    U_map* m = filled(size);
    sym(u"watched");
    m->setAtKey(sym(u"watched"), U_val(watched));
    Room room = roomOf(*m);
    Counters before;
    U_map* copy = m->newClone();
    CHECK(U_map::numMapsAllocated - before.maps == 1);
    // The inline node counts for 18 slots and so does each bucket node, whatever room its block
    // really has. A small map gives 18 * 1; one with ten bucket nodes gives 18 * 11 = 198.
    CHECK(U_map::numSlotsAllocated - before.allocated == 18 * (1 + copy->nextNodeId_));
    CHECK(U_map::numSlotsUsed - before.used == size + 1);
    CHECK(roomOf(*copy) == room);
    CHECK(readable(U_val(copy)) == readable(U_val(m)));
    // Three owners: the local pointer, the source's entry and the copy's entry.
    CHECK(watched.use_count() == 3);
    // Growing the copy leaves the source as it was.
    std::string source = readable(U_val(m));
    // These keys lie far above any int that filled makes, so all 20 are new. With the size + 1
    // entries copied, that gives size + 21.
    for (int32_t k = 0; k < 20; ++k) copy->setAtKey(100000 + k, U_val(k));
    copy->setAtKey(sym(u"watched"), U_val(1));
    CHECK(readable(U_val(m)) == source);
    CHECK(copy->length() == size + 21);
    // Overwriting the copy's entry drops its share and leaves the local pointer and the source.
    CHECK(watched.use_count() == 2);
    // Clearing in the source leaves the copy.
    m->clearAtKey(sym(u"watched"), true);
    CHECK(watched.use_count() == 1);
    CHECK(copy->findSlot(U_mapKey(static_cast<const U_symbol*>(sym(u"watched"))))->value.getIntZ() == 1);
    U_map::release(copy);
    U_map::release(m);
  }
}

TEST_CASE("inline room: maps of every phase are freed, also from inside a release", "[u_map]") {
  constexpr uint32_t r = U_map::kInlineSlots;
  const uint32_t sizes[] = {1u, r, r + 1, 18u, 19u, 60u};
  std::vector<std::weak_ptr<int>> watches;
  U_val outer(false, new U_map);
  for (uint32_t size : sizes) {
    // Each inner map holds a value whose release frees another map of the
    // same size, which holds a value of its own.
    auto last = std::make_shared<int>(0);
    watches.push_back(last);
    U_map* freedInside = filled(size);
    freedInside->setAtKey(sym(u"last"), U_val(last));
    // From here the map freedInside is the sole owner, so the weak pointer expires exactly when
    // that map's values are released.
    last.reset();
    // The deleter runs when the last share of releaser goes, which is while the inner map is being
    // freed. That starts a second map's release inside the first one, so the freeing code must not
    // depend on state that the nested call changes.
    std::shared_ptr<int> releaser(new int(1), [freedInside](int* p) {
      delete p;
      U_map::release(freedInside);
    });
    watches.push_back(releaser);
    U_map* inner = filled(size);
    inner->setAtKey(sym(u"releaser"), U_val(releaser));
    releaser.reset();
    outer.u_.map->setAtKey(static_cast<int32_t>(size), U_val(false, inner));
  }
  for (const auto& w : watches) CHECK(!w.expired());
  // Dropping outer must reach everything in one go: each inner map, its releaser, the map freed by
  // the deleter and the value in that map.
  outer = U_val();
  for (const auto& w : watches) CHECK(w.expired());
}

TEST_CASE("inline room: cycles through small and grown maps are collected", "[u_map][cycles]") {
  constexpr uint32_t r = U_map::kInlineSlots;
  for (uint32_t size : {1u, r, r + 1, 18u, 19u}) {
    INFO(size << " keys");
    auto watched = std::make_shared<int>(3);
    U_map* a = filled(size);
    U_map* b = filled(size);
    a->setAtKey(sym(u"other"), U_val(b));
    b->setAtKey(sym(u"other"), U_val(a));
    b->setAtKey(sym(u"watched"), U_val(watched));
    // Each map has two references, its creator's and the other map's entry. This drops b to 1,
    // held by a, so watched is still owned by the test and by b.
    U_map::release(b);
    CHECK(watched.use_count() == 2);
    // An ordinary release would leave a at 1, held by b, and neither would ever end. This one has
    // to see that the two maps are kept alive just by each other.
    U_map::releaseCollectingCycles(a);
    CHECK(watched.use_count() == 1);
  }
}

TEST_CASE("inline room: nodes on their own and bucket nodes", "[u_map]") {
  SECTION("a node made alone takes a block at its first key and keeps it when reset") {
    U_mapNode node;
    CHECK(node.capacity_ == 0);
    CHECK(node.appendAtKey(U_mapKey(int32_t(1)), U_val(1)) == Ok);
    CHECK(node.capacity_ == U_mapNode::kNumSlots);
    CHECK((node.flags_ & U_mapNode::kOwnsSlots) != 0);
    U_mapSlot* block = node.slots_;
    node.reset();
    CHECK(node.used_ == 0);
    CHECK(node.slots_ == block);
    // The first key was an int and the next is a text, so the flag must be back in its starting
    // state before another kind of key arrives.
    CHECK((node.flags_ & U_mapNode::kSameKeyKind) != 0);
    CHECK(node.appendAtKey(U_mapKey(u"x"), U_val(2)) == Ok);
    CHECK(node.slots_ == block);
    U_mapNode copy(node);
    // A copied node needs its own slots, since both nodes free what they own at the end of the
    // section.
    CHECK(copy.slots_ != node.slots_);
    CHECK(copy.used_ == 1);
    CHECK(copy.findSlot(U_mapKey(u"x"))->value.getIntZ() == 2);
    U_mapNode empty;
    U_mapNode emptyCopy(empty);
    CHECK(emptyCopy.slots_ == nullptr);
    // A node that never had a key has no slot array, and a lookup must cope with that.
    CHECK(emptyCopy.findSlot(U_mapKey(int32_t(1))) == nullptr);
  }
  SECTION("a node's key bits cover every key it holds, through growth, copies and resets") {
    // Tests coverage in one direction: each stored key must have its bit set, while further bits
    // may be set too.
    auto covered = [](const U_mapNode& n) {
      for (uint32_t i = 0; i < n.used_; ++i)
        if (!(n.keyBits_ & U_mapNode::keyBit(n.slots_[i].key))) return false;
      return true;
    };
    U_val holder(false, new U_map);
    U_map* m = holder.u_.map;
    for (uint32_t i = 0; i < 18; ++i) {
      U_val key = keyAt(i);
      CHECK(m->setAtKey(key, U_val(int32_t(i))) == Ok);
      CHECK(covered(m->inlineNode_));
    }
    // Clearing a value keeps its key, and so its bit.
    uint32_t before = m->inlineNode_.keyBits_;
    CHECK(m->clearAtKey(keyAt(4), false) == Ok);
    CHECK(m->inlineNode_.keyBits_ == before);
    CHECK(covered(m->inlineNode_));
    U_val copy(false, m->newClone());
    CHECK(copy.u_.map->inlineNode_.keyBits_ == before);
    CHECK(covered(copy.u_.map->inlineNode_));
    // The 19th key moves the entries to buckets and empties the small node.
    CHECK(m->setAtKey(keyAt(18), U_val(18)) == Ok);
    REQUIRE(m->numBuckets_ != 0);
    CHECK(m->inlineNode_.used_ == 0);
    CHECK(m->inlineNode_.keyBits_ == 0);
    for (U_mapNode* n = m->firstNode_; n; n = n->nextInList_) CHECK(covered(*n));
    // A symbol knows its own bit as a key.
    for (uint32_t i = 1; i < 19; i += 3) {
      U_symbol* symbol = keyAt(i).u_.sym;
      // A symbol's key bit comes from its address, and keyBitIndex_ must name that same bit. For i
      // = 1, 4, 7 and so on, keyAt yields symbols.
      CHECK(U_mapNode::keyBit(reinterpret_cast<uintptr_t>(symbol)) == uint32_t(1) << symbol->keyBitIndex_);
    }
  }
  SECTION("a bucket node starts with two slots in its own block and grows to 6, then 18") {
    U_mapNode* node = U_mapNode::newWithSlots();
    CHECK(node->capacity_ == 2);
    // The two slots belong to the node's own allocation, directly behind the record, so there is
    // no separate block for the node to free.
    CHECK((node->flags_ & U_mapNode::kOwnsSlots) == 0);
    const U_mapSlot* room = node->slots_;
    CHECK(reinterpret_cast<const char*>(room) == reinterpret_cast<const char*>(node) + sizeof(U_mapNode));
    // Capacity after each key: the room, the middle block, then all 18.
    const uint16_t capacities[18] = {2, 2, 6, 6, 6, 6, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18};
    for (int32_t k = 0; k < 18; ++k) {
      INFO("key " << k);
      CHECK(node->appendAtKey(U_mapKey(k), U_val(false, new U_array(k))) == Ok);
      CHECK(node->capacity_ == capacities[k]);
      // The third key moves the entries to a separate block, and from then on the node must free
      // it.
      CHECK(((node->flags_ & U_mapNode::kOwnsSlots) != 0) == (k >= 2));
      // Moved entries keep their keys, values and order.
      for (int32_t j = 0; j <= k; ++j) REQUIRE(node->findSlot(U_mapKey(j)) == &node->slots_[j]);
      // Growing moves the entries rather than copying them, so the array keeps its single
      // reference through both steps.
      CHECK(node->slots_[0].value.getArrayZ()->refCount() == 1);
    }
    CHECK(node->slots_ != room);
    CHECK(node->appendAtKey(U_mapKey(int32_t(18)), U_val(18)) == 1);
    U_mapNode* copy = U_mapNode::newCopyWithSlots(*node);
    CHECK(copy->used_ == 18);
    CHECK(copy->capacity_ == 18);
    CHECK((copy->flags_ & U_mapNode::kOwnsSlots) == 0);
    CHECK(copy->slots_[17].value.getArrayZ() == node->slots_[17].value.getArrayZ());
    // The copy shares the arrays and adds a reference to each. Deleting the original must take
    // back just its own, leaving 1.
    CHECK(copy->slots_[17].value.getArrayZ()->refCount() == 2);
    U_mapNode::deleteWithSlots(node);
    CHECK(copy->slots_[17].value.getArrayZ()->refCount() == 1);
    U_mapNode::deleteWithSlots(copy);
    U_mapNode::deleteWithSlots(nullptr);
  }
  SECTION("a copy of a bucket node holds its entries in its own block, in the smallest room that fits") {
    for (int32_t count : {0, 1, 2, 3, 6, 7, 18}) {
      INFO(count << " keys");
      U_mapNode* node = U_mapNode::newWithSlots();
      for (int32_t k = 0; k < count; ++k) REQUIRE(node->appendAtKey(U_mapKey(k), U_val(100 + k)) == Ok);
      U_mapNode* copy = U_mapNode::newCopyWithSlots(*node);
      // Room follows the entries copied: 3 keys need the 6-slot size, 7 need 18.
      CHECK(copy->capacity_ == (count <= 2 ? 2 : count <= 6 ? 6 : 18));
      CHECK((copy->flags_ & U_mapNode::kOwnsSlots) == 0);
      CHECK(copy->used_ == count);
      for (int32_t k = 0; k < count; ++k) REQUIRE(copy->findSlot(U_mapKey(k))->value.getIntZ() == 100 + k);
      // A copy grows as the original would.
      if (count < 18) {
        // With 2, 6 or 7 entries copied this differs: the first two are full and must grow out of
        // their own block, the third has room left. A count of 18 is left out because a full node
        // refuses the key.
        CHECK(copy->appendAtKey(U_mapKey(int32_t(-1)), U_val(-1)) == Ok);
        CHECK(copy->findSlot(U_mapKey(int32_t(-1)))->value.getIntZ() == -1);
        if (count > 0) CHECK(copy->findSlot(U_mapKey(int32_t(0)))->value.getIntZ() == 100);
      }
      U_mapNode::deleteWithSlots(node);
      U_mapNode::deleteWithSlots(copy);
    }
  }
}

TEST_CASE("inline room: slots remembered in the bucket phase are dropped when a node's slots move", "[u_map]") {
  // Ten buckets: keys 0, 10, 20 ... share bucket 0, so its node moves its
  // slots at its third and seventh key. A caller that kept a slot address
  // with the epoch sees the epoch change whenever that happens.
  U_map m;
  // Bucket 0 starts with keys 0 and 10, which fill its node's first two slots.
  for (int32_t k = 0; k < 19; ++k) m.setAtKey(k, U_val(k));
  REQUIRE(m.numBuckets_ == 10);
  int moves = 0;
  for (int32_t round = 0; round < 8; ++round) {
    INFO("round " << round);
    const U_mapSlot* kept = m.findSlot(U_mapKey(int32_t(0)));
    uint32_t epoch = U_map::bucketLayoutEpoch;
    int32_t key = 100 + round * 10;
    // Key 100 is the third in bucket 0 and key 140 the seventh, so slots move in rounds 0 and 4
    // and the count ends at 2.
    m.setAtKey(key, U_val(key));
    const U_mapSlot* now = m.findSlot(U_mapKey(int32_t(0)));
    REQUIRE(now != nullptr);
    CHECK(now->value.getIntZ() == 0);
    // Only the addresses are compared. After a move the kept pointer must not be read, which is
    // why the epoch has to tell callers to look the key up again.
    if (now != kept) {
      ++moves;
      CHECK(U_map::bucketLayoutEpoch != epoch);
    }
    CHECK(m.findSlot(U_mapKey(key))->value.getIntZ() == key);
  }
  CHECK(moves == 2);
  uint32_t k = 0;
  // The walk follows insertion order across buckets: 0 to 18 first, then 100 to 170, although
  // those eight share one node with 0 and 10.
  for (U_mapIterator it = m.begin(); !it.atEnd(); it.next(), ++k)
    REQUIRE(it.getKey().getIntZ() == (k < 19 ? int32_t(k) : int32_t(100 + (k - 19) * 10)));
  CHECK(k == 27);
}
