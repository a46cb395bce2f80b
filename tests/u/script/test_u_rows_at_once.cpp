// Rows made from a few key-value pairs at once are written straight into
// the new map's inline slots. They must read, print, grow and keep their
// order as if each pair had been stored in turn, whatever mix of key kinds
// they have, and the node's key bits and same-kind flag must cover every key.
#include <catch.hpp>

#include <string>
#include <vector>

#include "evaluator_test_support.h"
#include "u/script/u_evaluator_heads.h"
#include "u/value/u_val.h"

TEST_CASE("rows made at once read, print and grow as rows stored pair by pair", "[u_evaluator]") {
  struct RowCase {
    const char16_t* text;
    const char* value;
  };
  const RowCase cases[] = {
      {u"[map [array 'id 1] [array 'size 2] [array 'name \"n\"]]", "{[id 1] [size 2] [name \"n\"]}"},
      // Mixed kinds: each key is found by its own kind.
      {u"[let [[r [map [array 'a 1] [array 7 2] [array 'b 3]]]] [array [valueAt r 'a] [valueAt r 7] [valueAt r 'b]]]",
       "[1 2 3]"},
      {u"[let [[r [map [array 7 1] [array 'a 2]]]] [array [valueAt r 7] [valueAt r 'a] [valueAt r 'x] [valueAt r 8]]]",
       "[1 2 undefined undefined]"},
      // An int and a symbol with the same bits are different keys.
      {u"[let [[r [map [array 0 'zero] [array 'u 'sym]]]] [array [valueAt r 0] [valueAt r 'u] [length r]]]",
       "[zero sym 2]"},
      // A repeated key is stored twice in turn: the later value, one entry.
      {u"[map [array 'a 1] [array 'b 2] [array 'a 3]]", "{[a 3] [b 2]}"},
      // Four pairs fill the inline room; more go on through the general way.
      {u"[map [array 1 'a] [array 2 'b] [array 3 'c] [array 4 'd]]", "{[1 a] [2 b] [3 c] [4 d]}"},
      {u"[map [array 1 'a] [array 2 'b] [array 3 'c] [array 4 'd] [array 5 'e]]", "{[1 a] [2 b] [3 c] [4 d] [5 e]}"},
      // A row then grows past its room and into buckets, keeping its order,
      // and its first keys are replaced in place.
      {u"[let [[r [map [array 'id 1] [array 9 2] [array 'name 3]]]]"
       u"  [doTimes [i 30] [setf [valueAt r [+ i 100]] i]]"
       u"  [setf [valueAt r 'id] 'one] [setf [valueAt r 9] 'nine]"
       u"  [array [length r] [valueAt r 'id] [valueAt r 9] [valueAt r 'name] [valueAt r 129] [valueAt [keys r] 3]]]",
       "[33 one nine 3 29 100]"},
      // Maps and texts as values keep their counts: the row outlives the
      // text's other holders and still prints it.
      {u"[let [[t [format \"t~d\" 5]]] [let [[r [map [array 'k t] [array 'm [map [array 'x 1]]]]]] [setq t 0] r]]",
       "{[k #[\"t5\"]] [m {[x 1]}]}"},
  };
  for (const RowCase& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalText(c.text);
    CHECK(o.error.empty());
    CHECK(o.value == c.value);
  }
}

TEST_CASE("a row made at once has every key's bit and the same-kind flag as appends would give", "[u_evaluator]") {
  struct KindCase {
    const char* name;
    std::vector<U_val> keys;
  };
  const KindCase cases[] = {
      {"symbols", {U_val(U::internSymbol(u"id")), U_val(U::internSymbol(u"size")), U_val(U::internSymbol(u"name"))}},
      {"ints", {U_val(3), U_val(-1), U_val(1 << 20), U_val(0)}},
      {"mixed", {U_val(U::internSymbol(u"id")), U_val(4), U_val(U::internSymbol(u"name"))}},
      {"one int", {U_val(42)}},
  };
  for (const KindCase& c : cases) {
    INFO(c.name);
    const uint32_t n = uint32_t(c.keys.size());
    std::vector<U_val> values;
    for (uint32_t i = 0; i < n; ++i) values.push_back(U_val(int(i) * 10));
    U_val made;
    REQUIRE(U_builtins::mapOfPairs(c.keys.data(), values.data(), n, &made));
    REQUIRE(made.isMap());
    // The same row stored pair by pair.
    U_map stored;
    for (uint32_t i = 0; i < n; ++i) stored.setAtKey(c.keys[i], values[i]);
    const U_mapNode& a = made.u_.map->inlineNode_;
    const U_mapNode& b = stored.inlineNode_;
    CHECK(made.u_.map->length() == n);
    CHECK(a.used_ == b.used_);
    CHECK(a.keyBits_ == b.keyBits_);
    CHECK(a.flags_ == b.flags_);
    for (uint32_t i = 0; i < n; ++i) {
      CHECK(a.slots_[i].key == b.slots_[i].key);
      CHECK(a.slots_[i].kindAndLink == b.slots_[i].kindAndLink);
      CHECK(U_val::equalShallow(a.slots_[i].value, b.slots_[i].value));
      U_mapKey k;
      REQUIRE(U_mapKey::fromVal(c.keys[i], &k));
      CHECK((a.keyBits_ & U_mapNode::keyBit(k.bits)) != 0);
      CHECK(made.u_.map->findSlot(k) == &a.slots_[i]);
    }
  }
}
