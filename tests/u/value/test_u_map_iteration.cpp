// Walking maps, building them from pairs, finding symbol keys by name, and
// allocation statistics.
#include <catch.hpp>

#include <limits>
#include <string>
#include <vector>

#include "map_test_support.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The array's only reference passes to the returned value, so the pair lives as long as something
// holds it.
U_val pair(const U_val& key, const U_val& value) { return U_val(false, new U_array{key, value}); }

// Lists the keys in walk order, which lets a test compare both the set of keys and their order as
// one string.
std::string keys(const U_map& m) {
  std::string s;
  for (U_mapIterator it = m.begin(); !it.atEnd(); it.next()) s += (s.empty() ? "" : " ") + readable(it.getKey());
  return s;
}

}  // namespace

TEST_CASE("an empty map's walk is at its end", "[u_map_iteration]") {
  U_map m;
  U_mapIterator it = m.begin();
  CHECK(it.atEnd());
  CHECK(it.getKey().isUndefined());
  CHECK(it.getValue().isUndefined());
  // Stepping past the end reports 1 instead of moving, so repeating the call is harmless.
  CHECK(it.next() == 1);
  // Outputs start with recognisable values, so the checks can tell that a failed read returns 1
  // and also leaves its output alone.
  U_val out(7);
  U_map* map = nullptr;
  U_symbol* symbol = nullptr;
  int32_t i = -1;
  double d = -1.0;
  CHECK(it.copyValue(&out) == 1);
  CHECK(out.getIntZ() == 7);
  CHECK(it.getMapValue(&map) == 1);
  CHECK(it.getSymbolValue(&symbol) == 1);
  CHECK(it.intValuePermissive(&i) == 1);
  CHECK(it.doubleValuePermissive(&d) == 1);
  CHECK(it.setValue(U_val(1)) == 1);
  CHECK((map == nullptr && symbol == nullptr && i == -1 && d == -1.0));
  // Setting a value at the end must not create an entry.
  CHECK(m.length() == 0);
}

TEST_CASE("typed reads of the current value", "[u_map_iteration]") {
  // Numbers convert both ways, with reals cut toward zero: 2.9 reads as 2 and -2.9 as -2. A
  // boolean is not taken as a number, so it fails and the presets stay.
  U_val inner(false, new U_map);
  struct Case {
    const char* what;
    U_val value;
    int intStatus;
    int32_t intValue;  // preset -1
    int doubleStatus;
    double doubleValue;  // preset -1
    bool isMap;
    bool isSymbol;
  } cases[] = {
      {"int", U_val(7), Ok, 7, Ok, 7.0, false, false},
      {"real", U_val(2.9), Ok, 2, Ok, 2.9, false, false},
      {"negative real", U_val(-2.9), Ok, -2, Ok, -2.9, false, false},
      {"boolean", U_val(true), 1, -1, 1, -1.0, false, false},
      {"map", inner, 1, -1, 1, -1.0, true, false},
      {"symbol", U_val(sym(u"blue")), 1, -1, 1, -1.0, false, true},
      {"undefined", U_val(), 1, -1, 1, -1.0, false, false},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_map m;
    m.setAtKey(sym(u"k"), c.value);
    U_mapIterator it = m.begin();
    int32_t i = -1;
    double d = -1.0;
    U_map* map = nullptr;
    U_symbol* symbol = nullptr;
    CHECK(it.intValuePermissive(&i) == c.intStatus);
    CHECK(i == c.intValue);
    CHECK(it.doubleValuePermissive(&d) == c.doubleStatus);
    CHECK(d == c.doubleValue);
    CHECK((it.getMapValue(&map) == Ok) == c.isMap);
    CHECK((map != nullptr) == c.isMap);
    CHECK((it.getSymbolValue(&symbol) == Ok) == c.isSymbol);
    CHECK((symbol == sym(u"blue")) == c.isSymbol);
    U_val copy;
    CHECK(it.copyValue(&copy) == Ok);
    // Copying works for each kind, undefined included: an entry holding undefined is still an
    // entry, unlike the end of the walk.
    CHECK(copy.tag() == c.value.tag());
  }
}

TEST_CASE("a map of 32 symbol keys uses every one of its 10 buckets", "[u_map_iteration]") {
  // The array's order is part of the test, because the walk below expects the key at position i to
  // be names[i].
  const char16_t* names[] = {u"active",     u"aeolian", u"air",       u"and",    u"atomic", u"big",     u"blue",
                             u"bottom",     u"bowtie",  u"bright",    u"c",      u"chain1", u"chain2",  u"chain3",
                             u"chain4",     u"chain5",  u"chain6",    u"chain7", u"chain8", u"chain9",  u"chain10",
                             u"charcoal",   u"clean",   u"champagne", u"color",  u"comet",  u"crackle", u"crackling",
                             u"concentric", u"cross",   u"crown",     u"dense"};
  U_map m;
  for (const char16_t* n : names) m.setAtKey(sym(n), U_val(false, new U_array(1, 2)));
  REQUIRE(m.length() == 32);
  CHECK(m.numBuckets_ == 10);
  // One node per bucket: ten were made for ten buckets, which the loop at the end confirms by
  // finding every bucket filled and none with a second node.
  CHECK(m.nextNodeId_ == 10);
  int visited = 0;
  for (U_mapIterator it = m.begin(); !it.atEnd(); it.next(), ++visited) {
    // Keeps names[visited] in range if the walk fails to end.
    REQUIRE(visited < 32);
    CHECK(it.getKey().getSymbolZ() == sym(names[visited]));
    CHECK(it.getValue().isArray());
  }
  CHECK(visited == 32);
  for (uint32_t b = 0; b < 10; ++b) {
    INFO("bucket " << b);
    REQUIRE(m.buckets_[b] != nullptr);
    CHECK(m.buckets_[b]->nextInBucket_ == nullptr);
  }
}

TEST_CASE("maps from pairs", "[u_map_iteration]") {
  U_array pairs{pair(U_val(sym(u"banana")), U_val(1)), pair(U_val(sym(u"apple")), U_val(2))};
  U_map* m = U_map::newFromPairs(&pairs);
  REQUIRE(m != nullptr);
  CHECK(readable(U_val(m)) == "{[banana 1] [apple 2]}");
  // A key already present gets the new value but keeps its place, so banana still comes before
  // apple.
  U_array more{pair(U_val(sym(u"banana")), U_val(3))};
  CHECK(m->setFromPairs(&more) == Ok);
  CHECK(readable(U_val(m)) == "{[banana 3] [apple 2]}");
  U_array none;
  // An empty list is a success that changes nothing, while a null list further down is an error.
  CHECK(m->setFromPairs(&none) == Ok);
  CHECK(m->length() == 2);

  U_val one(false, new U_array{U_val(sym(u"cherry"))});
  U_val three(false, new U_array{U_val(sym(u"cherry")), U_val(1), U_val(2)});
  U_val ints(false, new U_array(4, 5));  // a pair in integer storage
  struct Case {
    const char* what;
    U_val bad;  // appended after a good pair
    bool accepted;
  } cases[] = {
      {"one element", one, false},
      {"three elements", three, false},
      {"real key", pair(U_val(1.5), U_val(1)), false},
      {"array key", pair(ints, U_val(1)), false},
      {"not an array", U_val(sym(u"cherry")), false},
      {"undefined", U_val(), false},
      {"pair of ints", ints, true},
  };
  // The order of the cases matters: the rejected lists come first and each must leave the map as
  // it was. The accepted one is last because it adds cherry and 4 for good.
  for (const Case& c : cases) {
    INFO(c.what);
    // The good pair stands before the doubtful one. If pairs were stored as they are read, cherry
    // would already be in the map when the second is refused, so the whole list has to be checked
    // first.
    U_array list{pair(U_val(sym(u"cherry")), U_val(9)), c.bad};
    CHECK((m->setFromPairs(&list) == Ok) == c.accepted);
    U_map* made = U_map::newFromPairs(&list);
    // A refused list gives no map at all, not one filled halfway.
    CHECK((made != nullptr) == c.accepted);
    if (made) U_map::release(made);
    if (!c.accepted) CHECK(readable(U_val(m)) == "{[banana 3] [apple 2]}");
  }
  CHECK(readable(U_val(m)) == "{[banana 3] [apple 2] [cherry 9] [4 5]}");
  CHECK(m->setFromPairs(nullptr) == 1);
  CHECK(U_map::newFromPairs(nullptr) == nullptr);
  U_map::release(m);
}

TEST_CASE("setting values while walking", "[u_map_iteration]") {
  // The larger size has more than 18 keys and so covers the bucket phase; the smaller one covers
  // the inline node.
  for (uint32_t size : {4u, 30u}) {
    INFO(size << " keys");
    U_map m;
    for (uint32_t k = 0; k < size; ++k) m.setAtKey(static_cast<int32_t>(k), U_val(static_cast<int32_t>(k)));
    std::string before = keys(m);
    U_mapIterator it = m.begin();
    it.next();
    // Writes through the iterator into the second entry, key 1. A text replaces an int, so the new
    // value's kind may differ.
    CHECK(it.setValue(U_val(u"second")) == Ok);
    CHECK(keys(m) == before);
    uint32_t i = 0;
    for (U_mapIterator w = m.begin(); !w.atEnd(); w.next(), ++i) {
      if (i == 1) CHECK(u8(w.getValue().u_.wcs) == "second");
      else CHECK(w.getValue().getIntZ() == static_cast<int>(i));
    }
  }
}

TEST_CASE("copied iterators move on their own", "[u_map_iteration]") {
  U_map m;
  // Forty keys put the map into buckets, where an iterator keeps an array of nodes of its own.
  // Copying is interesting because of that array.
  for (int32_t k = 0; k < 40; ++k) m.setAtKey(k, U_val(k));
  U_mapIterator a = m.begin();
  a.next();
  U_mapIterator b;
  b = a;
  REQUIRE(b.nodes_ != nullptr);
  // Sharing the array would let the first iterator to end free it under the other.
  CHECK(b.nodes_ != a.nodes_);
  b.next();
  CHECK(a.getKey().getIntZ() == 1);
  CHECK(b.getKey().getIntZ() == 2);
  {
    // Ends at the closing brace while a is still in use, so the walk of a that follows would fail
    // if c had freed a's array.
    U_mapIterator c(a);
    c.next();
    c.next();
    CHECK(c.getKey().getIntZ() == 3);
  }
  // a's node array is still its own.
  for (int32_t k = 1; k < 40; ++k, a.next()) REQUIRE(a.getKey().getIntZ() == k);
  CHECK(a.atEnd());
  // Assigning an iterator to itself must not free the node array before copying from it; b has to
  // stay at key 2.
  b = b;
  CHECK(b.getKey().getIntZ() == 2);
}

TEST_CASE("symbol keys found by name", "[u_map_iteration]") {
  // With the text key and the int key the maps hold 5 and 52 entries, so the search runs over the
  // inline node and over buckets.
  for (uint32_t size : {3u, 50u}) {
    INFO(size << " keys");
    U_map m;
    m.setAtKey(u"textKey", U_val(1));
    for (uint32_t k = 0; k < size; ++k) {
      std::u16string name = u"name";
      for (char c : std::to_string(k)) name += char16_t(c);
      m.setAtKey(sym(name.c_str()), U_val(static_cast<int32_t>(k)));
    }
    m.setAtKey(7, U_val(1));
    CHECK(m.findSymbolKeyByName(u"name0") == sym(u"name0"));
    CHECK(m.findSymbolKeyByName(size > 10 ? u"name42" : u"name2") == sym(size > 10 ? u"name42" : u"name2"));
    // The text is present as a key, but not as a symbol, and so must not be found.
    CHECK(m.findSymbolKeyByName(u"textKey") == nullptr);
    // The whole name has to match, in the same case: a mere beginning such as "name" or a
    // different capital finds nothing.
    CHECK(m.findSymbolKeyByName(u"name") == nullptr);
    CHECK(m.findSymbolKeyByName(u"Name0") == nullptr);
    CHECK(m.findSymbolKeyByName(nullptr) == nullptr);
  }
  U_map ints;
  ints.setAtKey(1, U_val(1));
  CHECK(ints.findSymbolKeyByName(u"name0") == nullptr);
}

TEST_CASE("map statistics over a scope", "[u_map_iteration]") {
  std::vector<std::string> pieces;
  // The sink collects the log in a local vector by reference, so it is removed below before the
  // vector goes out of scope.
  U::setLogSink([&](const char* bytes, int count) { pieces.emplace_back(bytes, count); });
  int32_t d[3] = {-1, -1, -1};
  {
    U_mapStats stats(u"map metrics: ");
    U_map a;
    for (int32_t k = 0; k < 19; ++k) a.setAtKey(k, U_val(k));
    U_map b;
    b.setAtKey(1, U_val(1));
    stats.differences(d);
    // Asking for the differences logs nothing. The report is written when stats ends at the brace,
    // which is why the text is searched after the scope.
    CHECK(pieces.empty());
  }
  U::setLogSink(nullptr);
  CHECK(d[0] == 2);
  // The first 18 keys count once in the inline node, then all 19 count in the buckets after the
  // move, and the second map adds 1: 38 in total.
  CHECK(d[1] == 18 + 19 + 1);
  // The first map's inline node gives 18, its ten bucket nodes 180 and the second map's inline
  // node 18: 216.
  CHECK(d[2] == 18 + 10 * 18 + 18);
  std::string all;
  for (auto& p : pieces) all += p;
  CHECK(all.find("u_map.cpp[  132]") != std::string::npos);
  CHECK(all.find("map metrics: ") != std::string::npos);

  // Differences are taken modulo 2^32 like the counters.
  U_mapStats late(u"x");
  // A starting value one above the counter makes the difference 2^32 - 1, which reads as -1 in the
  // signed output.
  late.numMapsAllocated = U_map::numMapsAllocated + 1;
  late.differences(d);
  CHECK(d[0] == -1);
  // Put back so that the report written when late ends starts from the real counter.
  late.numMapsAllocated = U_map::numMapsAllocated;
}
