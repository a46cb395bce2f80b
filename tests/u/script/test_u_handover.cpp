// Heads bound in an environment in the bucket phase (the global one) are read
// through one entry per symbol that keeps the binding's slot and the decoding
// of the function map in it. These cases change, between calls of the same
// head, each thing that entry relies on: the slot's value, the map's layout
// and number, the environment's buckets, the environment itself.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

namespace {

struct Case {
  const char16_t* text;
  const char* expected;
  const char* error;
};

void checkCases(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    INFO(u8(c.text));
    // Once on its own and once after a warm-up that reads the same heads, so
    // that the entries are made before the script changes what they hold.
    U_evaluator ev;
    EvalOutcome warm = evalOn(ev, u"[progn [+ 1 2] [- 3 1] [< 1 2] [* 2 2]]");
    REQUIRE(warm.error.empty());
    EvalOutcome out = evalOn(ev, c.text);
    CHECK(out.value == c.expected);
    CHECK(out.error == c.error);
  }
}

}  // namespace

TEST_CASE("A global head read again after its binding, its map or its environment changed", "[u_evaluator]") {
  const Case cases[] = {
      // The slot given another closure (made before the old one goes), then
      // emptied and given one again (made where the old one may have been).
      {u"[progn [setq f [lambda [x] [+ x 1]]] [setq a [f 1]] [setq a [+ a [f 1]]]"
       u" [setq f [lambda [x] [* x 10]]] [setq b [f 1]] [setq f 0] [setq f [lambda [x] [- x 5]]]"
       u" [array a b [f 1] [f 2]]]",
       "[4 10 -4 -3]", ""},
      // A built-in's slot given a map the script built with the same
      // function but its keys in another order: the function where the old
      // layout had it, other entries where it had evaluation flag and
      // configuration.
      {u"[progn [setq g [lambda [x] [* x 3]]] [setq f [lambda [x] [+ x 1]]] [setq a [array [f 1] [f 2]]]"
       u" [setq f [map [array 'U_funcConfig [valueAt g 'U_funcConfig]] [array 'U_funcPointer [valueAt g "
       u"'U_funcPointer]] [array 'u_name 'made] [array 'U_funcEvalArgs true]]]"
       u" [array a [f 2] [f 3]]]",
       "[[2 3] 6 9]", ""},
      // The same for + itself, whose entry was made by the warm-up.
      {u"[progn [setq keep +] [setq + [map [array 'U_funcEvalArgs true] [array 'u_name 'plus]"
       u" [array 'U_funcPointer [valueAt * 'U_funcPointer]] [array 'U_funcConfig 0]]]"
       u" [setq r [+ 4 5]] [setq + keep] [array r [+ 4 5]]]",
       "[20 9]", ""},
      // The slot given a value that is no function, then a function again.
      {u"[progn [setq f [lambda [] 1]] [f] [f] [setq f 7] [f]]", "undefined", "Applying non-function: f"},
      {u"[progn [setq f [lambda [] 1]] [f] [setq f 7] [setq f [lambda [] 2]] [f]]", "2", ""},
      // A nearer environment in the bucket phase that binds the head, and one
      // that does not.
      {u"[progn [setq f [lambda [] 'global]] [setq a [f]]"
       u" [let [[v0 0] [v1 1] [v2 2] [v3 3] [v4 4] [v5 5] [v6 6] [v7 7] [v8 8] [v9 9] [v10 10] [v11 11] [v12 12]"
       u" [v13 13] [v14 14] [v15 15] [v16 16] [v17 17] [v18 18] [v19 19] [f [lambda [] 'near]]]"
       u" [array a [f] [+ v19 1]]]]",
       "[global near 20]", ""},
      {u"[progn [setq f [lambda [] 'global]] [setq a [f]]"
       u" [let [[v0 0] [v1 1] [v2 2] [v3 3] [v4 4] [v5 5] [v6 6] [v7 7] [v8 8] [v9 9] [v10 10] [v11 11] [v12 12]"
       u" [v13 13] [v14 14] [v15 15] [v16 16] [v17 17] [v18 18] [v19 19] [v20 20]]"
       u" [array a [f] [+ v20 1] [f]]]]",
       "[global global 21 global]", ""},
      // An unbound head, and a keyword as a head.
      {u"[progn [nothingHere 1]]", "undefined", "Applying non-function: nothingHere"},
      {u"[progn [:key 1]]", "undefined", "Applying non-function: :key"},
  };
  checkCases(cases, sizeof cases / sizeof cases[0]);
}

TEST_CASE("Global heads of evaluators that live side by side or one after another", "[u_evaluator]") {
  // Each evaluator has its own global environment; the entries of one are
  // never the other's, whether both are alive or the second is made where
  // the first was.
  for (int round = 0; round < 3; ++round) {
    INFO("round " << round);
    U_evaluator first;
    REQUIRE(evalOn(first, u"[setq f [lambda [x] [+ x 1]]]").error.empty());
    CHECK(evalOn(first, u"[array [f 1] [f 2]]").value == "[2 3]");
    {
      U_evaluator second;
      REQUIRE(evalOn(second, u"[setq f [lambda [x] [* x 100]]]").error.empty());
      for (int i = 0; i < 3; ++i) {
        CHECK(evalOn(second, u"[f 2]").value == "200");
        CHECK(evalOn(first, u"[f 2]").value == "3");
      }
    }
    auto* later = new U_evaluator;
    REQUIRE(evalOn(*later, u"[setq f [lambda [x] [- x 1]]]").error.empty());
    CHECK(evalOn(*later, u"[array [f 1] [f 2]]").value == "[0 1]");
    CHECK(evalOn(first, u"[f 5]").value == "6");
    later->release();
  }
}

TEST_CASE("A global head read again after the global environment's buckets grew", "[u_evaluator]") {
  // The binding's slot moves when the buckets grow; the binding is then
  // changed in its new place, while the old place may still hold the old map
  // (kept alive under another name).
  U_evaluator ev;
  REQUIRE(evalOn(ev, u"[progn [setq f [lambda [] 'old]] [setq keep f]]").error.empty());
  CHECK(evalOn(ev, u"[array [f] [f]]").value == "[old old]");
  for (int i = 0; i < 400; ++i) {
    std::u16string name = u"global";
    name += char16_t(u'a' + i % 26);
    name += char16_t(u'a' + i / 26);
    ev.globalEnv_->setAtKey(U::internSymbol(name.c_str()), U_val(i));
  }
  CHECK(evalOn(ev, u"[progn [setq f [lambda [] 'new]] [array [f] [f] globaljp]]").value == "[new new 399]");
}
