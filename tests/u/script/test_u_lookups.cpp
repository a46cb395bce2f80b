// Variable lookups that go through an environment in the bucket phase (the
// global one, as a rule), where each symbol remembers its last search: the
// memory must give way when keys are added, when the map's buckets grow,
// when another global environment is searched, and when a map is freed and
// another one is made at its address.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "evaluator_test_support.h"
#include "u/script/u_evaluator_maps.h"

TEST_CASE("lookups: globals read through remembered searches as the machine always read them", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* value;
  };
  // clang-format off
  const Case cases[] = {
      // A global found missing, then made: from a closure and from the top.
      {u"[progn [setq f [lambda [] [array late [+ 1 2]]]] [setq a [f]] [setq late 7] [array a [f] late]]",
       "[[undefined 3] [7 3] 7]"},
      // A global rebound by setq and by setf on the environment itself.
      {u"[progn [setq v 1] [setq f [lambda [] v]] [setq a [f]] [setq v 2] [setq b [f]] "
       u"[let [[g [let [] U_parentEnv]]] [setf [valueAt g 'v] 3]] [array a b [f] v]]",
       "[1 2 3 3]"},
      // The global environment's buckets grow under a remembered slot: the
      // slots move, and a value stored after that is the one read.
      {u"[progn [setq x 'before] [setq f [lambda [] x]] [setq a [f]] "
       u"[let [[g [let [] U_parentEnv]]] [doTimes [i 3000] [setf [valueAt g i] i]]] "
       u"[setq x 'after] [array a [f] x]]",
       "[before after after]"},
      // The same while a closure keeps reading: each round adds keys.
      {u"[progn [setq x 0] [setq f [lambda [] x]] [setq out [array]] "
       u"[let [[g [let [] U_parentEnv]]] [doTimes [r 4] [doTimes [i 400] [setf [valueAt g [+ [* r 1000] i]] i]] "
       u"[setq x [+ x 1]] [pushEnd out [f]]]] out]",
       "[1 2 3 4]"},
      // The global environment given a parent after a name was found missing
      // in it and its parent key was found missing too: the name is then read
      // from that parent, and not once the link is cleared again.
      {u"[let [[g [let [] U_parentEnv]] [m [map '[far 9]]] [before 0] [after 0] [cleared 0]] "
       u"[setq before far] [setf [valueAt g 'U_parentEnv] m] [setq after far] "
       u"[setf [valueAt g 'U_parentEnv] undefined] [setq cleared far] [array before after cleared]]",
       "[undefined 9 undefined]"},
      // A name a closure's own activation binds hides the global, and the
      // global is read again by a closure without the formal.
      {u"[progn [setq n 'global] [setq f [lambda [n] n]] [setq g [lambda [] n]] [array [f 1] [g] [f 2] [g]]]",
       "[1 global 2 global]"},
      // A map made in the record of a freed activation, made the parent of
      // another: it does not hold the link first as activations do.
      {u"[progn [setq f [lambda [a b] [+ a b]]] [setq s [+ [f 1 2] [f 3 4]]] [setq m [map '[x 5]]] "
       u"[setq g [lambda [n] [setq U_parentEnv m] x]] [array s [g 1] [keys m]]]",
       "[10 5 [x]]"},
      // An activation a script grows into the bucket phase, read from a let
      // inside it: its formal, a global and a key of its own.
      {u"[progn [setq y 'gy] [setq f [lambda [a] [let [[e [let [] U_parentEnv]]] "
       u"[doTimes [i 30] [setf [valueAt e i] i]] [array a y [valueAt e 29] [f2 a]]]]] "
       u"[setq f2 [lambda [b] [array b y]]] [f 7]]",
       "[7 gy 29 [7 gy]]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    Stepped run = stepThrough(ev, c.text);
    CHECK(run.error == "");
    CHECK(run.value == c.value);
  }
}

TEST_CASE("lookups: two evaluators read the same names from their own global environments", "[u_evaluator]") {
  U_evaluator a;
  U_evaluator b;
  REQUIRE(evalOn(a, u"[progn [setq shared 'ina] [setq onlyA 'a] [setq f [lambda [] [array shared onlyA]]]]").error ==
          "");
  REQUIRE(evalOn(b, u"[progn [setq shared 'inb] [setq f [lambda [] [array shared onlyA]]]]").error == "");
  // Each read follows one in the other evaluator, so that every search finds
  // the other one's memory.
  for (int round = 0; round < 3; ++round) {
    INFO("round " << round);
    CHECK(evalOn(a, u"[f]").value == "[ina a]");
    CHECK(evalOn(b, u"[f]").value == "[inb undefined]");
    CHECK(evalOn(a, u"shared").value == "ina");
    CHECK(evalOn(b, u"onlyA").value == "undefined");
  }
}

TEST_CASE("lookups: an evaluator made after another was freed does not see its globals", "[u_evaluator]") {
  const U_map* firstGlobal = nullptr;
  {
    U_evaluator first;
    REQUIRE(evalOn(first, u"[progn [setq gone 'old] [setq f [lambda [] gone]] [f]]").value == "old");
    firstGlobal = first.globalEnv_;
  }
  U_evaluator second;
  // The global environment may well be made at the first one's address.
  INFO("same address: " << (second.globalEnv_ == firstGlobal));
  CHECK(evalOn(second, u"gone").value == "undefined");
  CHECK(evalOn(second, u"[progn [setq f [lambda [] gone]] [f]]").value == "undefined");
  CHECK(evalOn(second, u"[progn [setq gone 'new] [f]]").value == "new");
}

namespace {

// A map in the bucket phase with the given number of symbol keys named from
// prefix, each bound to its index.
U_map* newBucketMap(const char16_t* prefix, int32_t numKeys) {
  auto* m = new U_map;
  for (int32_t i = 0; i < numKeys; ++i) {
    std::u16string name =
        std::u16string(prefix) + static_cast<char16_t>(u'a' + i % 26) + static_cast<char16_t>(u'a' + i / 26);
    m->setAtKey(U::internSymbol(name.c_str()), U_val(i));
  }
  return m;
}

}  // namespace

TEST_CASE("lookups: a map made at a freed map's address is searched anew", "[u_map]") {
  U_symbol* probe = U::internSymbol(u"lookups-probe");
  // Freed maps in the bucket phase: one that held the symbol, one in which
  // it was found missing. Each next map is made while nothing else is, so
  // that it lands in the freed record when the pool gives that back first.
  struct Case {
    const char* what;
    bool firstHolds;
  };
  const Case cases[] = {{"a slot remembered", true}, {"a search that found nothing remembered", false}};
  for (const Case& c : cases) {
    INFO(c.what);
    U_map* first = newBucketMap(u"lookups-first-", 30);
    if (c.firstHolds) first->setAtKey(probe, U_val(111));
    REQUIRE(first->numBuckets_ != 0);
    const U_mapSlot* s = U_evaluatorMaps::findBinding(probe, first);
    CHECK((s != nullptr) == c.firstHolds);
    const U_map* firstAddress = first;
    // Records of small maps kept for reuse would be given first: taken here.
    std::vector<U_val> kept;
    while (u_mapRecycledRecords.count > 0) kept.emplace_back(false, U_map::newRecycled());
    U_map::release(first);

    // The next one holds the symbol exactly when the first did not.
    U_map* second = newBucketMap(u"lookups-second-", 30);
    if (!c.firstHolds) second->setAtKey(probe, U_val(222));
    REQUIRE(second->numBuckets_ != 0);
    INFO("same address: " << (second == firstAddress));
    s = U_evaluatorMaps::findBinding(probe, second);
    if (c.firstHolds) {
      CHECK(s == nullptr);
    } else {
      REQUIRE(s != nullptr);
      CHECK(s->value.u_.i == 222);
    }
    // Read again through the memory, then after the symbol is stored.
    CHECK(U_evaluatorMaps::findBinding(probe, second) == s);
    second->setAtKey(probe, U_val(333));
    s = U_evaluatorMaps::findBinding(probe, second);
    REQUIRE(s != nullptr);
    CHECK(s->value.u_.i == 333);
    U_map::release(second);
  }
}

TEST_CASE("lookups: an environment without a parent made in a freed activation's record", "[u_evaluator]") {
  U_evaluator ev;
  // Activations made and freed: their records are kept for the next
  // environments the machine makes.
  REQUIRE(evalOn(ev, u"[progn [setq f [lambda [a b] [+ a b]]] [+ [f 1 2] [f 3 4]]]").value == "10");
  U_symbol* x = U::internSymbol(u"lookups-x");
  U_symbol* y = U::internSymbol(u"lookups-y");
  for (int round = 0; round < 3; ++round) {
    INFO("round " << round);
    U_val env(false, ev.newEnvironment(nullptr));
    U_map* m = env.u_.map;
    // Its first key is a variable, not the link onward.
    m->setAtKey(x, U_val(5));
    m->setAtKey(y, U_val(6));
    const U_mapSlot* s = U_evaluatorMaps::findBinding(x, m);
    REQUIRE(s != nullptr);
    CHECK(s->value.u_.i == 5);
    s = U_evaluatorMaps::findBinding(y, m);
    REQUIRE(s != nullptr);
    CHECK(s->value.u_.i == 6);
    CHECK(U::parentEnvironment(m) == nullptr);
    // And a child of it reads through it.
    U_val child(false, ev.newEnvironment(m));
    s = U_evaluatorMaps::findBinding(x, child.u_.map);
    REQUIRE(s != nullptr);
    CHECK(s->value.u_.i == 5);
    CHECK(U::parentEnvironment(child.u_.map) == m);
  }
}

TEST_CASE("lookups: a shared native object read through variables keeps one count per holder", "[u_evaluator]") {
  auto object = std::make_shared<int>(42);
  {
    U_evaluator ev;
    U_symbol* held = U::internSymbol(u"lookupsHeld");
    REQUIRE(ev.setVariable(held, U_val(object), false) == Ok);
    const char16_t* texts[] = {
        u"lookupsHeld",
        u"[array lookupsHeld lookupsHeld]",
        u"[progn [setq other lookupsHeld] [setq lookupsHeld 5] [setq lookupsHeld other] lookupsHeld]",
        u"[progn [setq f [lambda [x] [array x lookupsHeld]]] [f lookupsHeld]]",
        u"[progn [setq g [lambda [n x] [cond [[= n 0] x] [true [g [- n 1] x]]]]] [g 5 lookupsHeld]]",
    };
    for (const char16_t* text : texts) {
      INFO(u8(text));
      U_val out;
      ev.evaluate(&out, U::readTrusted(text));
      CHECK(u8(ev.errorText()) == "");
      const U_val* v = &out;
      if (out.isArray()) v = &out.u_.array->valueSlots()[out.u_.array->slotOf(0)];
      std::shared_ptr<int> back;
      REQUIRE(v->getSharedPtr(&back) == Ok);
      CHECK(back == object);
    }
  }
  // Every copy the evaluation made was its own, and each is gone.
  CHECK(object.use_count() == 1);
}
