// Map storage: keys and their kinds, insertion order, the inline phase,
// conversion and growth, clearing, copies, counters and ownership of values.
#include <catch.hpp>

#include <memory>
#include <vector>

#include "map_test_support.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"

namespace {

// Interning yields one symbol per name, so two calls with the same text give the same pointer. The
// tests rely on this when they compare stored symbols by address or by bits.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Snapshot of the program-wide counters, taken when the object is constructed. Declare it just
// before the step to be measured and compare differences, since maps made by earlier tests have
// already raised the totals.
struct Counters {
  uint32_t maps = U_map::numMapsAllocated, used = U_map::numSlotsUsed, allocated = U_map::numSlotsAllocated;
};

}  // namespace

// The second store at 25 finds the key present and overwrites the value in its slot, so the length
// stays 3 and 25 stays last.
TEST_CASE("replacing a value keeps the key's place", "[u_map]") {
  U_map m;
  m.setAtKey(99, U_val(199));
  m.setAtKey(50, U_val(150));
  m.setAtKey(25, U_val(126));
  m.setAtKey(25, U_val(125));
  CHECK(readable(m) == "{[99 199] [50 150] [25 125]}");
  CHECK(m.length() == 3);
  CHECK(m.findSlot(U_mapKey(25))->value.getIntZ() == 125);

  // The printed form escapes quotes inside a text, while a symbol's name is printed raw, so the
  // backslash in a\b appears once.
  const char16_t* quote = u"say \"hi\"";
  struct Case {
    U_val value;
    const char* expected;
  } cases[] = {
      {U_val(quote), "{[99 199] [50 150] [25 \"say \\\"hi\\\"\"]}"},
      {U_val(sym(u"Apple")), "{[99 199] [50 150] [25 Apple]}"},
      {U_val(sym(u"a\\b")), "{[99 199] [50 150] [25 a\\b]}"},
  };
  for (const Case& c : cases) {
    m.setAtKey(25, c.value);
    CHECK(readable(m) == c.expected);
    // Printed text alone would also match for a copied string. Comparing the tag and the raw bits
    // shows that the very pointer or symbol passed in was stored.
    const U_val& stored = m.findSlot(U_mapKey(25))->value;
    CHECK(stored.tag() == c.value.tag());
    CHECK(stored.u_.bits == c.value.u_.bits);  // the same text pointer or symbol
  }
}

// A key is its kind plus its content: integer 5 and pointer 5 do not collide, nor do a text and a
// symbol of the same spelling. Seven stores therefore give seven entries.
TEST_CASE("keys of each kind are distinct keys", "[u_map]") {
  U_map m;
  m.setAtKey(u"", U_val(199));
  m.setAtKey(sym(u""), U_val(299));
  m.setAtKey(u"x", U_val(1));
  m.setAtKey(sym(u"x"), U_val(2));
  m.setAtKey(5, U_val(3));
  m.setAtKey(reinterpret_cast<void*>(5), U_val(4));
  // A null untyped pointer is a valid key with an entry of its own, unlike a null symbol or null
  // text, for which the searches at the end find nothing.
  m.setAtKey(static_cast<void*>(nullptr), U_val(5));
  CHECK(m.length() == 7);
  struct Case {
    const char* what;
    U_mapKey key;
    int value;
  } cases[] = {
      {"empty text", U_mapKey(u""), 199},
      {"empty symbol", U_mapKey(static_cast<const U_symbol*>(sym(u""))), 299},
      {"text x", U_mapKey(u"x"), 1},
      {"symbol x", U_mapKey(static_cast<const U_symbol*>(sym(u"x"))), 2},
      {"int 5", U_mapKey(5), 3},
      {"pointer 5", U_mapKey(reinterpret_cast<const void*>(5)), 4},
      {"null pointer", U_mapKey(static_cast<const void*>(nullptr)), 5},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    const U_mapSlot* s = m.findSlot(c.key);
    REQUIRE(s != nullptr);
    CHECK(s->value.getIntZ() == c.value);
  }
  CHECK(m.findSlot(U_mapKey(static_cast<const U_symbol*>(nullptr))) == nullptr);
  CHECK(m.findSlot(U_mapKey(static_cast<const char16_t*>(nullptr))) == nullptr);
}

TEST_CASE("only integers, symbols, texts and pointers are keys", "[u_map]") {
  // The false argument makes the value take over the reference that new created instead of adding
  // one, so no release is needed here.
  U_val map(false, new U_map);
  U_val array(false, new U_array(1, 2));
  U_val text(false, new U_array(u"99"));
  struct Case {
    const char* what;
    U_val key;
    bool valid;
  } cases[] = {
      {"int", U_val(7), true},       {"symbol", U_val(sym(u"k")), true},
      {"text", U_val(u"k"), true},   {"pointer", U_val(static_cast<void*>(&map)), true},
      {"real", U_val(99.0), false},  {"boolean", U_val(true), false},
      {"map", map, false},           {"array", array, false},
      {"text array", text, false},   {"shared object", U_val(std::make_shared<int>(1)), false},
      {"undefined", U_val(), false}, {"null text", U_val(static_cast<const char16_t*>(nullptr)), false},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_map m;
    // One entry is present beforehand, so a refused key can be shown to leave the map as it was.
    // The real 99.0 and the text array "99" must not be taken for this integer key.
    m.setAtKey(99, U_val(199));
    CHECK(U_map::isValidKey(c.key) == c.valid);
    CHECK((m.setAtKey(c.key, U_val(1)) == Ok) == c.valid);
    CHECK((m.clearAtKey(c.key, false) == Ok) == c.valid);
    // A valid key gives length 2 even after the clear, because clearing leaves the key in place
    // with an undefined value. A refused key adds nothing, neither by the store nor by the clear.
    CHECK(m.length() == (c.valid ? 2u : 1u));
    if (!c.valid) CHECK(readable(m) == "{[99 199]}");
  }
}

TEST_CASE("a text key is matched by content and keeps its first pointer", "[u_map]") {
  U_map m;
  const char16_t* first = u"abc";
  m.setAtKey(first, U_val(1));
  char16_t other[] = u"abc";
  // This text lives on the stack and is accepted only because an equal key is already present: the
  // map keeps the first pointer and takes just the value. As a new key it would stop a debug
  // build.
  m.setAtKey(static_cast<const char16_t*>(other), U_val(2));
  CHECK(m.length() == 1);
  U_mapIterator it = m.begin();
  CHECK(it.getKey().u_.wcs == first);
  CHECK(it.getValue().getIntZ() == 2);
  // Neither a prefix of the stored text nor a longer text that starts with it may match.
  CHECK(m.findSlot(U_mapKey(u"ab")) == nullptr);
  CHECK(m.findSlot(U_mapKey(u"abcd")) == nullptr);
}

// The used counter also counts entries stored again on conversion. With 19 keys, 18 went into the
// inline node, then all 19 into buckets, giving 37. The limit is nine keys per bucket: the 91st
// key moves 10 buckets to 100, the 901st moves 100 to 1000.
TEST_CASE("phases: inline up to 18 keys, then 10, 100, 1000 buckets", "[u_map]") {
  // Keys 0, 1, 2 ... fill the buckets evenly; the counters follow each step.
  struct Case {
    uint32_t keys;
    uint32_t buckets;
    // Nodes are made only for buckets that receive a key. Just after growth to 100 buckets, keys 0
    // to 90 each land in a different bucket, so there are 91 nodes, not 100.
    uint32_t nodes;
    uint32_t used;
    // Slots are counted 18 per node, the inline node included, from the first key on. Nodes given
    // up by a growth stay in the total, hence the sum over all phases.
    uint32_t allocated;
  } cases[] = {
      {1, 0, 0, 1, 18},
      {U_map::kInlineSlots, 0, 0, U_map::kInlineSlots, 18},
      {U_map::kInlineSlots + 1, 0, 0, U_map::kInlineSlots + 1, 18},
      {18, 0, 0, 18, 18},
      {19, 10, 10, 18 + 19, 18 + 10 * 18},
      {90, 10, 10, 18 + 19 + 71, 18 + 10 * 18},
      {91, 100, 91, 18 + 19 + 71 + 91, 18 + 10 * 18 + 91 * 18},
      {900, 100, 100, 18 + 19 + 71 + 91 + 809, 18 + 10 * 18 + 100 * 18},
      {901, 1000, 901, 18 + 19 + 71 + 91 + 809 + 901, 18 + 10 * 18 + 100 * 18 + 901 * 18},
  };
  for (const Case& c : cases) {
    INFO(c.keys << " keys");
    // Must come before the map is constructed, as the map itself and its 18 inline slots are part
    // of the expected differences.
    Counters before;
    {
      U_map m;
      for (uint32_t k = 0; k < c.keys; ++k) m.setAtKey(static_cast<int32_t>(k), U_val(static_cast<int32_t>(1000 + k)));
      CHECK(m.length() == c.keys);
      CHECK(m.numBuckets_ == c.buckets);
      CHECK(m.nextNodeId_ == c.nodes);
      CHECK(U_map::numMapsAllocated - before.maps == 1);
      CHECK(U_map::numSlotsUsed - before.used == c.used);
      CHECK(U_map::numSlotsAllocated - before.allocated == c.allocated);
      // Conversion moves the entries out of the inline node; any left there would exist twice.
      if (c.buckets) CHECK(m.inlineNode_.used_ == 0);
      // The walk gives every key in the order stored, with its value.
      uint32_t k = 0;
      for (U_mapIterator it = m.begin(); !it.atEnd(); it.next(), ++k) {
        REQUIRE(it.getKey().getIntZ() == static_cast<int>(k));
        REQUIRE(it.getValue().getIntZ() == static_cast<int>(1000 + k));
      }
      CHECK(k == c.keys);
      // Storing at a present key never converts or grows.
      m.setAtKey(0, U_val(-1));
      CHECK(m.numBuckets_ == c.buckets);
      CHECK(m.begin().getValue().getIntZ() == -1);
    }
    CHECK(U_map::numMapsAllocated - before.maps == 1);  // the counters never go down
  }
}

TEST_CASE("conversion and growth keep the order of keys stored out of order", "[u_map]") {
  // Keys spread over the buckets in an order unrelated to their hashes, and
  // every tenth key stored twice.
  U_map m;
  std::vector<int32_t> order;
  for (int32_t i = 0; i < 950; ++i) {
    // 10007 is prime and i stays below it, so the 950 keys are all different, within -5000 to
    // 5006. The first three are -5000, 2919 and 831.
    int32_t key = (i * 7919) % 10007 - 5000;
    m.setAtKey(key, U_val(i));
    order.push_back(key);
    // Stores again at a key that is already present, which must not move it in the order. For i =
    // 940 this is order[470], whose value becomes -940.
    if (i % 10 == 0) m.setAtKey(order[i / 2], U_val(-i));
  }
  REQUIRE(m.length() == 950);
  CHECK(m.numBuckets_ == 1000);
  size_t i = 0;
  for (U_mapIterator it = m.begin(); !it.atEnd(); it.next(), ++i) {
    REQUIRE(i < order.size());
    REQUIRE(it.getKey().getIntZ() == order[i]);
  }
  CHECK(i == 950);
  // The last store at each key wins.
  CHECK(m.findSlot(U_mapKey(order[470]))->value.getIntZ() == -940);
  CHECK(m.findSlot(U_mapKey(order[949]))->value.getIntZ() == 949);
}

TEST_CASE("keys land in the bucket of their hash", "[u_map]") {
  U_map m;
  // Nineteen keys are the fewest that bring buckets into being; bucketIndex fails on a map without
  // them.
  for (int32_t k = 100; k < 119; ++k) m.setAtKey(k, U_val(k));
  REQUIRE(m.numBuckets_ == 10);
  int x = 0;
  struct Case {
    const char* what;
    U_val key;
    // The bucket is the hash modulo the ten buckets: 4294967295 gives 5 and 4369 gives 9. A text
    // and a symbol of the same spelling share a hash, and so a bucket, yet remain separate keys.
    uint32_t hash;
    uint32_t bucket;
  } cases[] = {
      {"text abc", U_val(u"abc"), 807794786u, 6},
      {"int -1", U_val(-1), 4294967295u, 5},
      {"pointer 4096", U_val(reinterpret_cast<void*>(4096)), 4369u, 9},
      {"pointer with high bits", U_val(reinterpret_cast<void*>(0x100000001ull)), 1u, 1},
      {"symbol abc", U_val(sym(u"abc")), 807794786u, 6},
      {"int 7", U_val(7), 7u, 7},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_mapKey k;
    REQUIRE(U_mapKey::fromVal(c.key, &k));
    CHECK(k.hash() == c.hash);
    uint32_t b = 99;
    // Asked before the key is stored: the bucket follows from the hash alone, so the key need not
    // be present.
    REQUIRE(m.bucketIndex(c.key, &b) == Ok);
    CHECK(b == c.bucket);
    m.setAtKey(c.key, U_val(&x));
    bool inChain = false;
    // A bucket is a chain of nodes, so the whole chain is searched. The six added keys bring the
    // map to 25, far below the 91 that would grow it and make the expected bucket numbers wrong.
    for (U_mapNode* n = m.buckets_[c.bucket]; n; n = n->nextInBucket_) inChain = inChain || n->findSlot(k) != nullptr;
    CHECK(inChain);
  }
  uint32_t b = 99;
  // A real gets a bucket from its whole part, 5.7 giving 5, although reals are refused as keys. An
  // Ok from bucketIndex therefore does not mean that the key is valid or present.
  CHECK(m.bucketIndex(U_val(5.7), &b) == Ok);
  CHECK(b == 5);
  CHECK(m.findSlot(U_mapKey(5)) == nullptr);
  b = 99;
  CHECK(m.bucketIndex(U_val(true), &b) == 1);
  CHECK(m.bucketIndex(U_val(), &b) == 1);
  // On failure the output is left untouched, so callers must look at the result before using the
  // index.
  CHECK(b == 99);
  U_map small;
  CHECK(small.bucketIndex(U_val(1), &b) == 1);
}

TEST_CASE("clearing stores undefined and never removes", "[u_map]") {
  // Three keys stay in the inline node and forty are in buckets, so both storage forms are
  // covered.
  for (uint32_t size : {3u, 40u}) {
    INFO(size << " keys");
    U_map m;
    for (uint32_t k = 0; k < size; ++k) m.setAtKey(static_cast<int32_t>(k), U_val(1));
    U_array* old = new U_array(1, 2);
    m.setAtKey(1, U_val(old));
    // One reference belongs to the test and one to the map. Clearing must drop the map's at once,
    // not when the map dies.
    CHECK(old->refCount() == 2);
    CHECK(m.clearAtKey(U_val(1), true) == Ok);
    CHECK(old->refCount() == 1);
    U_array::release(old);
    CHECK(m.length() == size);
    CHECK(m.findSlot(U_mapKey(1))->value.isUndefined());

    // Clearing a missing key adds it with an undefined value, so the two clears raise the length
    // by two and the new keys come last in the walk.
    CHECK(m.clearAtKey(U_val(u"missing"), false) == Ok);
    m.clearAtKey(sym(u"gone"), false);
    CHECK(m.length() == size + 2);
    U_mapIterator it = m.begin();
    for (uint32_t i = 0; i < size; ++i) it.next();
    CHECK(u8(it.getKey().u_.wcs) == "missing");
    CHECK(it.getValue().isUndefined());
    it.next();
    CHECK(it.getKey().getSymbolZ() == sym(u"gone"));
    // Stepping off the last entry still returns Ok; the end shows only through atEnd.
    CHECK(it.next() == Ok);
    CHECK(it.atEnd());
  }
}

TEST_CASE("a value taken from the map survives the conversion or growth it causes", "[u_map]") {
  // The sizes sit at three limits: the inline slots are full, the inline phase is full, and ten
  // buckets hold their maximum of 90. One more key triggers a different move of the slots each
  // time.
  for (uint32_t size : {uint32_t(U_map::kInlineSlots), 18u, 90u}) {
    INFO(size << " keys");
    U_map m;
    for (uint32_t k = 0; k < size; ++k)
      m.setAtKey(static_cast<int32_t>(k), U_val(false, new U_array(static_cast<int>(k))));
    // A reference into the map's own slot, not a copy. The store below must secure the value
    // before it moves or frees the slots, or it would read memory that is gone.
    const U_val& inside = m.findSlot(U_mapKey(0))->value;
    U_array* first = inside.getArrayZ();
    m.setAtKey(1000, inside);  // the new key moves the slots, converts or grows the map
    CHECK(m.length() == size + 1);
    CHECK(m.findSlot(U_mapKey(1000))->value.getArrayZ() == first);
    // One reference for key 0 and one for key 1000; the move itself must neither add nor lose any.
    CHECK(first->refCount() == 2);
  }
}

TEST_CASE("copies share values one level and keep order and pointers", "[u_map]") {
  for (uint32_t size : {5u, 200u}) {
    INFO(size << " keys");
    U_map* m = new U_map;
    U_array* shared = new U_array(5, 6);
    const char16_t* text = u"borrowed";
    for (uint32_t k = 0; k < size; ++k) m->setAtKey(static_cast<int32_t>(k * 3), U_val(static_cast<int32_t>(k)));
    m->setAtKey(text, U_val(shared));
    m->setAtKey(sym(u"s"), U_val(text));
    Counters before;
    U_map* copy = m->newClone();
    CHECK(copy->refCount_ == 1);
    // The references are the test's own, the original map's and the copy's. The array is shared,
    // not cloned.
    CHECK(shared->refCount() == 3);
    CHECK(U_map::numMapsAllocated - before.maps == 1);
    // A clone allocates its inline node plus one node for each bucket node, and counts every entry
    // once. It does not replay the conversions that built the original.
    CHECK(U_map::numSlotsAllocated - before.allocated == 18 * (1 + copy->nextNodeId_));
    CHECK(U_map::numSlotsUsed - before.used == size + 2);
    CHECK(readable(U_val(copy)) == readable(U_val(m)));
    CHECK(copy->numBuckets_ == m->numBuckets_);
    U_mapIterator a = m->begin(), b = copy->begin();
    for (; !a.atEnd(); a.next(), b.next()) {
      REQUIRE(!b.atEnd());
      // Equal bits mean that text keys and values keep the same pointers, so a borrowed text must
      // outlive the copy too.
      CHECK(a.getKey().u_.bits == b.getKey().u_.bits);
      CHECK(a.getValue().u_.bits == b.getValue().u_.bits);
    }
    CHECK(b.atEnd());
    // The two maps are independent from here on.
    copy->setAtKey(0, U_val(-5));
    // One change to a present key and one new key: neither the value nor the entry may show in the
    // original.
    copy->setAtKey(-1, U_val(-1));
    CHECK(m->findSlot(U_mapKey(0))->value.getIntZ() == 0);
    CHECK(m->findSlot(U_mapKey(-1)) == nullptr);
    CHECK(m->length() == size + 2);
    U_map::release(copy);
    CHECK(shared->refCount() == 2);
    U_map::release(m);
    CHECK(shared->refCount() == 1);
    U_array::release(shared);
  }
}

TEST_CASE("copy logging", "[u_map]") {
  std::vector<std::string> lines;
  // The sink writes to a local vector, so it has to be taken off again before the vector goes out
  // of scope.
  U::setLogSink([&](const char* bytes, int count) { lines.emplace_back(bytes, count); });
  U_array on{U_val(true)}, off{U_val(0)}, none;
  CHECK(U_map::setCopyLogging(on).getBoolZ());
  CHECK(U_map::copyLogging());
  U_map m;
  m.setAtKey(1, U_val(1));
  m.setAtKey(2, U_val(2));
  U_map::release(m.newClone());
  CHECK(U_map::setCopyLogging(off).getBoolZ() == false);
  U_map::release(m.newClone());
  // The result is the new state. An empty array flips the setting: it was off, so the first such
  // call turns it on and the second turns it off, which also leaves logging off for later tests.
  CHECK(U_map::setCopyLogging(none).getBoolZ() == true);
  CHECK(U_map::setCopyLogging(none).getBoolZ() == false);
  U::setLogSink(nullptr);
  // One line: prefix, space, text, line feed.
  std::string all;
  for (auto& l : lines) all += l;
  CHECK(all.find("u_map.cpp[  161] 2\n") != std::string::npos);
  // Only the one copy made while logging was on (the clock in the prefix may
  // hold the same digits, so the search is for the source position).
  CHECK(all.find("[  161]", all.find("[  161]") + 1) == std::string::npos);
}

TEST_CASE("maps as values of values and of maps", "[u_map]") {
  auto watched = std::make_shared<int>(1);
  std::weak_ptr<int> watch = watched;
  U_map* inner = new U_map;
  inner->setAtKey(99, U_val(199));
  inner->setAtKey(sym(u"map"), U_val(sym(u"map")));
  inner->setAtKey(u"watched", U_val(watched));
  // After this the map holds the only strong reference, so the weak pointer expires exactly when
  // the map frees its values.
  watched.reset();
  {
    U_val outer(false, new U_map);
    outer.getMapZ()->setAtKey(100, U_val(inner));
    CHECK(inner->refCount_ == 2);
    U_array* six = new U_array(5, 6);
    // Changes the inner map after it was stored in the outer one. The change shows through the
    // outer map because both refer to the same object.
    inner->setAtKey(u"hello", U_val(false, six));
    CHECK(readable(outer) == "{[100 {[99 199] [map map] [\"watched\" ?] [\"hello\" [5 6]]}]}");
    U_val list(false, new U_array{U_val(u"orange"), outer});
    CHECK(readable(list) == "[\"orange\" {[100 {[99 199] [map map] [\"watched\" ?] [\"hello\" [5 6]]}]}]");
    U_val copy = outer;
    // The three references are held by outer, the list element and copy. All end with the scope,
    // which frees the outer map and returns the inner one to the test's single reference.
    CHECK(outer.getMapZ()->refCount_ == 3);
  }
  CHECK(inner->refCount_ == 1);
  CHECK(!watch.expired());
  U_map::release(inner);
  CHECK(watch.expired());

  // A big map frees the values of every bucket node.
  auto many = std::make_shared<int>(2);
  {
    U_val big(false, new U_map);
    for (int32_t k = 0; k < 500; ++k) big.getMapZ()->setAtKey(k, U_val(many));
    CHECK(many.use_count() == 501);
  }
  CHECK(many.use_count() == 1);
}

TEST_CASE("destroy frees the map whatever its count", "[u_map]") {
  for (uint32_t size : {2u, 60u}) {
    auto watched = std::make_shared<int>(3);
    U_map* m = new U_map;
    for (int32_t k = 0; k < static_cast<int32_t>(size); ++k) m->setAtKey(k, U_val(watched));
    // With a count of 2, a release would only lower the count. destroy must free the values
    // regardless, leaving the test's own pointer as the last one.
    ++m->refCount_;
    m->destroy();
    CHECK(watched.use_count() == 1);
  }
}

TEST_CASE("node operations", "[u_map]") {
  U_mapNode node;
  U_val out;
  // A recognisable value, to show that a failed linkAtSlot does not write its output.
  uint32_t link = 7;
  CHECK(node.getValAtKey(U_val(1), &out) == 1);
  CHECK(node.keyAtSlot(0, &out) == 1);
  CHECK(node.linkAtSlot(0, &link) == 1);
  CHECK(link == 7);
  CHECK(node.setAtKey(U_val(1), U_val(10)) == Ok);
  CHECK(node.setAtKey(U_val(2.0), U_val(10)) == 1);
  // The refused real must not clear the flag; only the symbol stored next makes the node one of
  // mixed kinds.
  CHECK((node.flags_ & U_mapNode::kSameKeyKind) != 0);
  CHECK(node.setAtKey(U_val(sym(u"k")), U_val(11)) == Ok);
  CHECK((node.flags_ & U_mapNode::kSameKeyKind) == 0);
  // replaceAtKey never adds: a missing key is reported with 1 and the node stays as it is.
  CHECK(node.replaceAtKey(U_mapKey(3), U_val(0), false) == 1);
  CHECK(node.containsKey(U_val(sym(u"k"))));
  CHECK(node.keyAtSlot(1, &out) == Ok);
  CHECK(out.getSymbolZ() == sym(u"k"));
  CHECK(node.setLinkAtSlot(0, 12345) == Ok);
  CHECK(node.linkAtSlot(0, &link) == Ok);
  CHECK(link == 12345);
  // Setting the link must leave the slot's key kind intact.
  CHECK(node.slots_[0].kind() == U_mapKey::KindInt);
  CHECK(node.findSymbolKeyByName(u"k") == sym(u"k"));
  CHECK(node.findSymbolKeyByName(nullptr) == nullptr);
  // Two keys are present and sixteen follow, which fills all 18 slots. After that new keys are
  // refused, while a present key can still be given a value.
  for (int32_t k = 2; k < 18; ++k) CHECK(node.appendAtKey(U_mapKey(k), U_val(k)) == Ok);
  CHECK(node.appendAtKey(U_mapKey(100), U_val(0)) == 1);
  CHECK(node.setAtKey(U_val(100), U_val(0)) == 1);
  CHECK(node.setAtKey(U_val(5), U_val(-5)) == Ok);  // a present key still fits
  CHECK(node.clearAtKey(U_val(5), false) == Ok);
  CHECK(node.getValAtKey(U_val(5), &out) == Ok);
  CHECK(out.isUndefined());
  node.reset();
  CHECK(node.used_ == 0);
  CHECK(node.containsKey(U_val(1)) == false);
  CHECK((node.flags_ & U_mapNode::kSameKeyKind) != 0);
}

TEST_CASE("entry positions that do not fit 29 bits stop the program", "[u_map]") {
  CHECK(stopsTheProgram([] {
    U_mapNode node;
    node.appendAtKey(U_mapKey(1), U_val(1));
    // The largest position that fits is 536870911; this is one more.
    node.setLinkAtSlot(0, uint32_t(1) << 29);
  }));
  CHECK(stopsTheProgram([] {
    U_map m;
    // Multiples of ten all hash to bucket 0 of ten, so bucket 1 has no node yet. Storing key 1
    // must then make one, which uses the number set by hand.
    for (int32_t k = 0; k < 19; ++k) m.setAtKey(k * 10, U_val(k));  // one bucket in use
    m.nextNodeId_ = (uint32_t(1) << 29) / 18;                       // its slot 17 would not fit
    m.setAtKey(1, U_val(1));                                        // needs a node in another bucket
  }));
  CHECK_FALSE(stopsTheProgram([] {
    U_map m;
    for (int32_t k = 0; k < 19; ++k) m.setAtKey(k * 10, U_val(k));
    // A node's positions run from 18 times its number. Number 29826161 would cover 536870898 to
    // 536870915 and cross the limit of 536870912; the one before it ends at 536870897.
    m.nextNodeId_ = (uint32_t(1) << 29) / 18 - 1;  // the last node that fits
    m.setAtKey(1, U_val(1));
  }));
  CHECK_FALSE(stopsTheProgram([] {
    U_mapNode node;
    node.appendAtKey(U_mapKey(1), U_val(1));
    node.setLinkAtSlot(0, (uint32_t(1) << 29) - 1);
  }));
}

// A map keeps the pointer of a text key, not a copy of its characters, so the text has to outlive
// the map. The non-null rows spell the same word: what decides is where the text is stored, not
// what it says.
TEST_CASE("stable texts for keys", "[u_map]") {
  U_array* source = new U_array(u"kiwi");
  char16_t onStack[] = u"kiwi";
  struct Case {
    const char* what;
    const char16_t* text;
    bool stable;
  } cases[] = {
      {"literal", u"kiwi", true},
      {"interned text", U::internString(source->stringBuffer()), true},
      {"symbol name", sym(u"kiwi")->name_, true},
      {"array buffer", source->stringBuffer(), false},
      {"stack buffer", onStack, false},
      {"null", nullptr, false},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(U_map::isStableWcs(c.text) == c.stable);
  }
  // Debug builds refuse to keep an unstable text as a new key.
  bool checked = true;
#ifdef NDEBUG
  checked = false;
#endif
  CHECK(stopsTheProgram([] {
          char16_t local[] = u"temporary";
          U_map doomed;
          doomed.setAtKey(static_cast<const char16_t*>(local), U_val(1));
        }) == checked);
  CHECK_FALSE(stopsTheProgram([] {
    U_map fine;
    fine.setAtKey(u"literal", U_val(1));
    fine.setAtKey(U::internString(u"interned"), U_val(1));
  }));

  // A key made from an array's text through interning outlives the array.
  U_map m;
  m.setAtKey(U::internString(source->stringBuffer()), U_val(1));
  // Overwriting the buffer before releasing it exposes a key that still points into the array: it
  // would read "Xiwi" and the search would fail.
  source->stringBuffer()[0] = u'X';
  U_array::release(source);
  CHECK(m.findSlot(U_mapKey(u"kiwi")) != nullptr);
  CHECK(u8(m.begin().getKey().u_.wcs) == "kiwi");
}

TEST_CASE("big maps of mixed keys", "[u_map]") {
  CHECK(U_map::exerciseBigMaps(64, 21, false, 1) == Ok);  // seeds 1, 22, 43, 64
  // A count above 100000 is refused with 1; the call after it shows the same result for a step of
  // 0.
  CHECK(U_map::exerciseBigMap(1, 100001, true, nullptr, nullptr, false) == 1);
  CHECK(U_map::exerciseBigMaps(3, 0, false, 0) == 1);
  U_map* m = nullptr;
  // Builds a map and hands it out through the pointer, after which the test owns it and must
  // release it. 90001 is one key past nine per bucket for 10000 buckets, hence the 100000 below.
  REQUIRE(U_map::exerciseBigMap(1, 90001, true, &m, nullptr, false) == Ok);
  REQUIRE(m != nullptr);
  CHECK(m->numBuckets_ == 100000);
  // With building turned off the given map is checked against what the seed and count would
  // produce, so the same pair passes and another seed or count gives 1.
  CHECK(U_map::exerciseBigMap(1, 90001, false, nullptr, m, false) == Ok);
  CHECK(U_map::exerciseBigMap(1, 90001, false, nullptr, m, true) == Ok);
  CHECK(U_map::exerciseBigMap(2, 90001, false, nullptr, m, false) == 1);  // other entries
  CHECK(U_map::exerciseBigMap(1, 90000, false, nullptr, m, false) == 1);  // other count
  // Neither building nor given a map, so there is nothing to check and the call fails.
  CHECK(U_map::exerciseBigMap(1, 5, false, nullptr, nullptr, false) == 1);
  U_map::release(m);
}
