// The built-in self-tests of maps: insertion order and replacement, the key
// kinds, maps held in maps, the change to buckets, walking, and big maps and
// their copies. Each answers the number of failed checks (0 passed); every
// failure is logged.
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }
int checkPrint(U_map& m, const char16_t* expected) { return testStringified(U_val(&m), expected); }

// The keys of a walk, printed as an array.
int checkWalkKeys(const U_map& m, const char16_t* expected) {
  U_val keys = U_val::newArray();
  for (U_mapIterator i = m.begin(); !i.atEnd(); i.next()) keys.u_.array->push(i.getKey());
  return testStringified(keys, expected);
}

uint32_t numBucketNodes(const U_map& m) {
  uint32_t n = 0;
  for (uint32_t b = 0; b < m.numBuckets_; ++b)
    for (U_mapNode* node = m.buckets_[b]; node; node = node->nextInBucket_) ++n;
  return n;
}

// Stores a value under every kind that is not a key; none may change the map.
int checkRefusedKeys(U_map& m) {
  int failures = 0;
  uint32_t count = m.length();
  U_val keys[] = {U_val(1.5), U_val(true), U_val::newMap(), U_val::newArray(), U_val()};
  for (const U_val& key : keys) failures += testInt(m.setAtKey(key, U_val(1)), 1, u"a refused key kind");
  return failures + testInt(m.length(), count, u"refused keys add nothing");
}

// Two keys that look alike but differ in kind are two entries; an equal text
// at another address finds the entry of the first.
int checkKeyIdentity() {
  int failures = 0;
  U_map m;
  m.setAtKey(u"x", U_val(1));
  m.setAtKey(sym(u"x"), U_val(2));
  m.setAtKey(5, U_val(3));
  m.setAtKey(reinterpret_cast<void*>(5), U_val(4));
  failures += testInt(m.length(), 4, u"text x, symbol x, int 5 and pointer 5 are four keys");
  const char16_t* first = U::internString(u"twin");
  const char16_t* second = u"twin";
  m.setAtKey(first, U_val(5));
  m.setAtKey(second, U_val(6));
  failures += testInt(m.length(), 5, u"an equal text at another address replaces");
  U_mapIterator i = m.begin();
  for (int k = 0; k < 4; ++k) i.next();
  failures += testSame(i.getKey(), U_val(first), u"the first text stays the key");
  failures += testSame(i.getValue(), U_val(6), u"the value of the twin key");
  return failures;
}

int checkClearAtKey() {
  int failures = 0;
  U_map m;
  m.setAtKey(1, U_val(10));
  m.setAtKey(2, U_val(20));
  m.clearAtKey(U_val(3), false);
  failures += testInt(m.length(), 3, u"clearing a missing key adds it");
  failures += checkWalkKeys(m, u"[1 2 3]");
  m.clearAtKey(U_val(1), false);
  failures += testInt(m.length(), 3, u"clearing a present key keeps the count");
  failures += checkPrint(m, u"{[1 undefined] [2 20] [3 undefined]}");
  return failures;
}

// Fills a map for the seed, checks it, its one-level and its deep copy.
int checkBigMap(uint32_t seed) {
  uint32_t count = seed * seed;
  U_map* map = nullptr;
  if (U_map::exerciseBigMap(seed, count, true, &map, nullptr, false) != Ok || !map)
    return testCheck(false, u"filling a big map");
  int failures = testInt(U_map::exerciseBigMap(seed, count, false, nullptr, map, false), Ok, u"the big map");
  U_map* clone = map->newClone();
  failures += testInt(U_map::exerciseBigMap(seed, count, false, nullptr, clone, false), Ok, u"its clone");
  U_map* deep = map->newCloneDeep();
  failures += testCheck(deep != nullptr, u"its deep clone is made");
  if (deep) failures += testInt(U_map::exerciseBigMap(seed, count, false, nullptr, deep, false), Ok, u"its deep clone");
  U_map::release(clone);
  if (deep) U_map::release(deep);
  U_map::release(map);
  return failures;
}

}  // namespace

int U_map::testBasics() {
  int failures = 0;
  U_map m;
  m.setAtKey(99, U_val(199));
  m.setAtKey(50, U_val(150));
  m.setAtKey(25, U_val(126));
  m.setAtKey(25, U_val(125));
  failures += checkWalkKeys(m, u"[99 50 25]");
  failures += checkPrint(m, u"{[99 199] [50 150] [25 125]}");
  failures += testSame(m.valAtKey(25), U_val(125), u"the value at 25");
  const char16_t* quoted = u"say \"hi\"";
  m.setAtKey(25, U_val(quoted));
  failures += testCheck(m.valAtKey(25).u_.wcs == quoted, u"the text pointer read back");
  U_symbol* apple = sym(u"Apple");
  m.setAtKey(25, U_val(apple));
  failures += testCheck(m.symbolAtKey(25) == apple, u"the symbol Apple read back");
  failures += checkPrint(m, u"{[99 199] [50 150] [25 Apple]}");
  U_symbol* slash = sym(u"back\\slash");
  m.setAtKey(25, U_val(slash));
  failures += testCheck(m.symbolAtKey(25) == slash, u"a symbol with a backslash read back");
  failures += checkWalkKeys(m, u"[99 50 25]");
  failures += testInt(m.length(), 3, u"replacing keeps the count");
  return failures + checkRefusedKeys(m) + checkKeyIdentity() + checkClearAtKey();
}

int U_map::testMapOfMaps() {
  int failures = 0;
  U_val m = U_val::newMap({99, 199, sym(u"map"), sym(u"map")});
  U_val outer = U_val::newMap({100, m});
  failures += testStringified(outer, u"{[100 {[99 199] [map map]}]}");
  m.getMapZ()->setAtKey(u"hello", U_val::newArray({5, 6}));
  failures += testStringified(outer, u"{[100 {[99 199] [map map] [\"hello\" [5 6]]}]}");
  U_val array = U_val::newArray({U_val(u"orange"), outer});
  failures += testStringified(array, u"[\"orange\" {[100 {[99 199] [map map] [\"hello\" [5 6]]}]}]");
  failures += testInt(m.getMapZ()->refCount_, 2, u"the inner map is shared, not copied");
  return failures;
}

int U_map::testEmptyStringKeys() {
  int failures = 0;
  U_map m;
  const char16_t* emptyText = u"";
  U_symbol* emptySymbol = sym(u"");
  m.setAtKey(emptyText, U_val(199));
  m.setAtKey(emptySymbol, U_val(299));
  failures += testInt(m.length(), 2, u"the empty text and the empty symbol are two keys");
  failures += testSame(m.valAtKey(emptyText), U_val(199), u"the value at the empty text");
  failures += testSame(m.valAtKey(emptySymbol), U_val(299), u"the value at the empty symbol");
  failures += testCheck(m.containsKey(U_val(u"")), u"an empty text at another address finds the entry");
  return failures;
}

int U_map::testIteratorCoverage() {
  int failures = 0;
  U_map empty;
  U_mapIterator end = empty.begin();
  failures += testCheck(end.atEnd() && end.getKey().isUndefined() && end.getValue().isUndefined(),
                        u"an empty map's walk is at its end");
  failures += testInt(end.next(), 1, u"next at the end");
  U_val pair = U::readTrusted(
      u"[compoundTokens {[active [1]] [aeolian [1]] [air [1]] [and [1]] [atomic [1]] [big [1]] [blue [1]] "
      u"[bottom [1]] [bowtie [1]] [bright [1]] [c [1]] [chain1 [1]] [chain2 [1]] [chain3 [1]] [chain4 [1]] "
      u"[chain5 [1]] [chain6 [1]] [chain7 [1]] [chain8 [1]] [chain9 [1]] [chain10 [1]] [charcoal [1]] "
      u"[clean [1]] [champagne [1]] [color [1]] [comet [1]] [crackle [1]] [crackling [1]] [concentric [1]] "
      u"[cross [1]] [crown [1]] [dense [1]]}]");
  U_map* tokens = pair.isArray() ? pair.u_.array->mapAtIndexZ(1) : nullptr;
  if (!tokens) return failures + testCheck(false, u"the token map reads");
  failures += testCheck(tokens->nextNodeId_ != 0, u"32 keys put the map in the bucket phase");
  int visited = 0, arrays = 0;
  for (U_mapIterator i = tokens->begin(); !i.atEnd(); i.next(), ++visited) arrays += i.getValue().isArray() ? 1 : 0;
  failures += testInt(visited, 32, u"entries walked") + testInt(arrays, 32, u"array values walked");
  uint32_t nodes = numBucketNodes(*tokens);
  failures += testCheck(nodes >= 5 && nodes <= 10, u"bucket nodes between 5 and 10");
  failures += testCheck(tokens->findSymbolKeyByName(u"crackle") == sym(u"crackle"), u"a symbol key by name");
  U_val pairs = U::readTrusted(u"[[banana 1][apple 2]]");
  U_val fruit(false, U_map::newFromPairs(pairs.u_.array));
  failures += testStringified(fruit, u"{[banana 1] [apple 2]}");
  failures += testInt(fruit.u_.map->setFromPairs(U::readTrusted(u"[[banana 3]]").u_.array), Ok, u"setFromPairs");
  failures += testStringified(fruit, u"{[banana 3] [apple 2]}");
  const char16_t* refused[] = {u"[[banana]]", u"[[banana 1 2]]", u"[[1.5 1]]"};
  for (const char16_t* text : refused) {
    failures += testInt(fruit.u_.map->setFromPairs(U::readTrusted(text).u_.array), 1, text);
  }
  failures += testStringified(fruit, u"{[banana 3] [apple 2]}");
  U_mapIterator second = fruit.u_.map->begin();
  second.next();
  second.setValue(U_val(7));
  failures += testStringified(fruit, u"{[banana 3] [apple 7]}");
  U_mapIterator a = tokens->begin();
  U_mapIterator b;
  b = a;
  b.next();
  failures += testSame(a.getKey(), U_val(sym(u"active")), u"a copied iterator moves alone");
  failures += testSame(b.getKey(), U_val(sym(u"aeolian")), u"the copy moved on");
  return failures;
}

// The layout the value library relies on: a value is two words and a map
// slot holds a value, a key and the kind-and-link word.
int U_map::testStructSizes() {
  return testInt(sizeof(U_val), 16, u"size of a value") + testInt(sizeof(U_mapSlot), 32, u"size of a map slot") +
         testInt(U_mapNode::kNumSlots, 18, u"slots per node");
}

int U_map::testBigMaps() {
  int failures = 0;
  for (uint32_t seed : {1u, 22u, 43u, 64u}) failures += checkBigMap(seed);
  failures += testInt(U_map::exerciseBigMap(1, 100001, true, nullptr, nullptr, false), 1, u"a count over 100,000");
  return failures;
}

U_REGISTER_SELF_TEST(U_map, testBasics);
U_REGISTER_SELF_TEST(U_map, testMapOfMaps);
U_REGISTER_SELF_TEST(U_map, testEmptyStringKeys);
U_REGISTER_SELF_TEST(U_map, testIteratorCoverage);
U_REGISTER_SELF_TEST(U_map, testStructSizes);
U_REGISTER_SELF_TEST(U_map, testBigMaps);
