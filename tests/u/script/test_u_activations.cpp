// Activations and the maps behind them: variables read through chains of
// every shape (a call's environment, maps a script made a parent, a chain
// in a circle), closure records a running body changes, cond's clauses read
// in place until a form needs frames, and the records of freed small maps
// that new maps are made in again.
#include <catch.hpp>

#include <cstring>

#include "evaluator_test_support.h"
#include "u/value/u_symbols.h"

TEST_CASE("activations: lookups, closure records and cond read as the machine always did", "[u_evaluator]") {
  // clang-format off
  const StepCase cases[] = {
      // A parent a script made: its keys in another order, the link onward
      // after them; the next call's activation has its own parent again.
      {u"[progn [setq x 'global] [setq y 'gy] [setq g [let [] U_parentEnv]] [setq m [map '[x 5]]] "
       u"[setf [valueAt m 'U_parentEnv] g] [setq f [lambda [n] [cond [[= n 0] [array x y n]] "
       u"[true [setq U_parentEnv m] [array x y n [keys m] [f [- n 1]]]]]]] [f 1]]",
       6, "[5 gy 1 [x U_parentEnv] [global gy 0]]", ""},
      // A parent without a link onward: what it lacks is unbound.
      {u"[progn [setq x 'global] [setq m [map '[x 5]]] [setq f [lambda [n] [setq U_parentEnv m] x]] [f 1]]",
       2, "5", ""},
      {u"[progn [setq x 'global] [setq m [map '[x 5]]] [setq f [lambda [n] [setq U_parentEnv m] [+ x n]]] [f 1]]",
       0, "undefined", "Applying non-function: +"},
      // The link itself, read from an activation and from a let in it.
      {u"[progn [setq g [let [] U_parentEnv]] [setq f [lambda [n] [let [[p U_parentEnv]] "
       u"[array [= p g] [keys [let [] U_parentEnv]]]]]] [f 1]]",
       2, "[true [U_parentEnv p]]", ""},
      // A formal that hides a global, a key added after the formals, a
      // formal set by the body.
      {u"[progn [setq n 'globaln] [setq z 'globalz] [setq f [lambda [n] [setf [valueAt [let [] U_parentEnv] 'z] "
       u"[* n 10]] [setq n [+ n 1]] [array n z]]] [array [f 1] n z]]",
       2, "[[2 10] globaln globalz]", ""},
      // A chain that runs in a circle: a name bound in it is found, any
      // other ends the walk as unbound. (The circle is undone before the
      // end, through bindings made before it, so that nothing is left
      // holding itself.)
      {u"[progn [setq f [lambda [n] [let [[e [let [] U_parentEnv]] [s setf] [k 'U_parentEnv] [p U_parentEnv] [r 0]] "
       u"[setf [valueAt e k] e] [s r nothing] [s [valueAt e k] p] r]]] [array [f 3] [f 4]]]",
       5, "[undefined undefined]", ""},
      {u"[progn [setq f [lambda [n] [let [[e [let [] U_parentEnv]] [s setf] [k 'U_parentEnv] [p U_parentEnv] [r 0]] "
       u"[setf [valueAt e k] e] [s r n] [s [valueAt e k] p] r]]] [f 3]]",
       2, "3", ""},
      // Chains of several environments, read from a closure made in them,
      // and two environments made each other's parent (undone as above).
      {u"[let [[a 1]] [let [[b 2]] [let [[c 3]] [let [[d 4]] [setq f [lambda [e] [array a b c d e]]] "
       u"[array [f 5] [+ a b c d]]]]]]",
       2, "[[1 2 3 4 5] 10]", ""},
      {u"[let [[x 1] [g [let [] U_parentEnv]]] [let [[l1 [let [] U_parentEnv]] [s setf] [k 'U_parentEnv] [r 0]] "
       u"[setf [valueAt l1 k] [let [] U_parentEnv]] [s r x] [s [valueAt l1 k] g] r]]",
       2, "1", ""},
      {u"[let [[x 1] [g [let [] U_parentEnv]]] [let [[l1 [let [] U_parentEnv]] [s setf] [k 'U_parentEnv] [r 0]] "
       u"[setf [valueAt l1 k] [let [] U_parentEnv]] [s r nothing] [s [valueAt l1 k] g] r]]",
       2, "undefined", ""},
      // Globals that come into being while a closure reads globals.
      {u"[progn [setq f [lambda [n] [cond [[= n 0] [array late1 late2]] "
       u"[true [setq late1 n] [setq late2 [+ n 100]] [f [- n 1]]]]]] [f 3]]",
       2, "[1 101]", ""},
      // A body that replaces its own closure's body, or its whole record (the
      // running body then lives only in its frame), before calling again.
      {u"[progn [setq f [lambda [n] [cond [[= n 0] 'oldbody] [true [setf [valueAt [valueAt f 'U_funcConfig] 1] "
       u"'[array 'newbody n]] [f [- n 1]]]]]] [array [f 2] [f 5]]]",
       6, "[[newbody 1] [newbody 5]]", ""},
      {u"[progn [setq h [lambda [n] [array 'h n]]] [setq f [lambda [n] [cond [[= n 0] 'fdone] "
       u"[true [setf [valueAt f 'U_funcConfig] [valueAt h 'U_funcConfig]] [array n [f [- n 1]]]]]]] [f 3]]",
       6, "[3 [h 2]]", ""},
      // Formals that fill the room a new activation has after its parent,
      // more than it has, fewer arguments than formals, and more.
      {u"[progn [setq h [lambda [a b c] [array a b c]]] [array [h 1 2 3] [h 1] [h 1 2 3 4]]]", 5,
       "[[1 2 3] [1 undefined undefined] [1 2 3]]", ""},
      {u"[progn [setq g [lambda [a b c d e] [array a b c d e]]] [array [g 1 2 3 4 5] [g 1 2]]]", 5,
       "[[1 2 3 4 5] [1 2 undefined undefined undefined]]", ""},
      {u"[progn [setq g [lambda [a b c d e] [keys [let [] U_parentEnv]]]] [g 1]]", 2, "[U_parentEnv a b c d e]", ""},
      {u"[progn [setq g [lambda [a b c d e] [cond [[= a 0] [array a b c d e]] [true [array a [g [- a 1] a c d]]]]]] "
       u"[g 2 9 8 7 6]]",
       9, "[2 [1 [0 1 8 7 undefined]]]", ""},
      // Records a script stored: one laid out as closures make it, and ones
      // that are not records of a closure at all.
      {u"[progn [setq f [lambda [a] a]] [setf [valueAt f 'U_funcConfig] [array [let [] U_parentEnv] '[+ a 1] '[a]]] "
       u"[f 1]]",
       2, "2", ""},
      {u"[progn [setq f [lambda [a] a]] [setf [valueAt f 'U_funcConfig] [array]] [f 1]]", 0, "undefined",
       "Lambda function misconfigured."},
      {u"[progn [setq f [lambda [a] a]] [setf [valueAt f 'U_funcConfig] [array 1 2 3]] [f 1]]", 0, "undefined",
       "Lambda function misconfigured."},
      {u"[progn [setq f [lambda [a] a]] [setf [valueAt f 'U_funcConfig] 7] [f 1]]", 0, "undefined",
       "Lambda function misconfigured."},
      // The closure's own binding dropped by its body before a tail call.
      {u"[progn [setq f [lambda [n k] [cond [[= n 0] [k]] [true [setq f undefined] [k]]]]] "
       u"[setq g [lambda [] 'g]] [array [f 1 g] f]]",
       6, "[g undefined]", ""},
      // cond: a test that needs frames after tests whose values came at once,
      // and forms after it.
      {u"[progn [setq t2 [lambda [n] [= n 2]]] [setq f [lambda [n] [cond [[= n 0] 'zero] "
       u"[[t2 n] [setq w n] [+ w 1] [array 'two w]] [true [f [- n 1]]]]]] [array [f 0] [f 2] [f 5]]]",
       14, "[zero [two 2] [two 2]]", ""},
      // cond: false tests that need frames, a literal clause, a clause of numbers.
      {u"[progn [setq no [lambda [] false]] [array [cond [[no] 1] [false 2] [3 4]] [cond [[no] 1] [[no] 2]] "
       u"[cond [[no]] [5]]]]",
       6, "[4 false 5]", ""},
      // cond: a false or undefined value after a clause's test is no test.
      {u"[array [cond [true false 'after]] [cond [[= 1 1] undefined [+ 1 2]] [true 'other]]]", 2, "[after 3]", ""},
      // cond: the chosen clause changes the clauses of the running cond.
      {u"[progn [setq body '[cond [[= k 0] [setf [valueAt body 1] '[true 'changed]] 'first] [true 'second]]] "
       u"[setq k 0] [array [eval body] [eval body]]]",
       7, "[first changed]", ""},
  };
  // clang-format on
  U_evaluator ev;
  checkStepCases(ev, cases);
}

namespace {

// Every field a new map's constructor sets, compared with a map made by new.
void checkAsNew(const U_map* m) {
  U_map fresh;
  CHECK(m->refCount_ == 1);
  CHECK(m->count_ == 0);
  CHECK(m->buckets_ == nullptr);
  CHECK(m->firstNode_ == nullptr);
  CHECK(m->lastNodeLink_ == nullptr);
  CHECK(m->lastNode_ == nullptr);
  CHECK(m->lastSlot_ == fresh.lastSlot_);
  CHECK(m->functionSerial() == 0);
  CHECK(m->numBuckets_ == 0);
  CHECK(m->nextNodeId_ == 0);
  const U_mapNode& node = m->inlineNode_;
  CHECK(node.nextInBucket_ == nullptr);
  CHECK(node.nextInList_ == nullptr);
  CHECK(node.id_ == fresh.inlineNode_.id_);
  CHECK(node.flags_ == fresh.inlineNode_.flags_);
  CHECK(node.used_ == 0);
  CHECK(node.slots_ == m->inlineSlots_);
  CHECK(node.capacity_ == fresh.inlineNode_.capacity_);
  CHECK(node.keyBits_ == 0);
}

}  // namespace

TEST_CASE("activations: a map made in a freed map's record is as a new one", "[u_map]") {
  U_val held(false, new U_map);
  U_val items(false, new U_array);
  // What each map held before it was freed: a grown node of mixed keys, a
  // function's number, values that outlive it.
  struct Case {
    const char* what;
    void (*fill)(U_map* m, const U_val& held, const U_val& items);
  };
  const Case cases[] = {
      {"empty", [](U_map*, const U_val&, const U_val&) {}},
      {"symbols, ints and a pointer key past the inline room",
       [](U_map* m, const U_val& h, const U_val& a) {
         m->setAtKey(S::u_name.get(), h);
         for (int32_t k = 0; k < 8; ++k) m->setAtKey(k, U_val(k));
         m->setAtKey(static_cast<void*>(m), a);
       }},
      {"a function map",
       [](U_map* m, const U_val& h, const U_val&) {
         m->setAtKey(S::u_name.get(), h);
         m->giveFunctionSerial();
       }},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    int32_t heldCount = held.u_.map->refCount_;
    int32_t itemsCount = items.u_.array->refCount();
    U_map* m = new U_map;
    c.fill(m, held, items);
    U_map::release(m);
    // The values it held got their references back, exactly.
    CHECK(held.u_.map->refCount_ == heldCount);
    CHECK(items.u_.array->refCount() == itemsCount);
    uint32_t maps = U_map::numMapsAllocated, slots = U_map::numSlotsAllocated;
    U_map* again = U_map::newRecycled();
#ifndef U_MAP_NO_RECYCLING
    CHECK(again == m);
#endif
    CHECK(U_map::numMapsAllocated - maps == 1);
    CHECK(U_map::numSlotsAllocated - slots == U_mapNode::kNumSlots);
    checkAsNew(again);
    // It works as a new map does, past its inline room too.
    for (int32_t k = 0; k < 30; ++k) again->setAtKey(k, U_val(k * 2));
    CHECK(again->count_ == 30);
    CHECK(again->valAtKey(29).u_.i == 58);
    U_map::release(again);
  }
}

TEST_CASE("activations: environments a script keeps outlive the records reused after them", "[u_evaluator]") {
  // Activations made and freed by the thousand while others are kept: the
  // kept ones keep their bindings and parents, whatever records the freed
  // ones went on to serve.
  EvalOutcome out = evalText(
      u"[progn [setq kept [array]] [setq f [lambda [n] [cond [[< n 2] n] "
      u"[true [cond [[or [= n 7] [= n 12]] [pushEnd kept [let [] U_parentEnv]]]] [+ [f [- n 1]] [f [- n 2]]]]]]] "
      u"[setq r [f 16]] [setq total 0] "
      u"[doTimes [i [length kept]] [setq total [+ total [valueAt [valueAt kept i] 'n]]]] "
      u"[array r [length kept] total [keys [valueAt kept 0]]]]");
  CHECK(out.error == "");
  CHECK(out.value == "[987 60 445 [U_parentEnv n]]");
}
