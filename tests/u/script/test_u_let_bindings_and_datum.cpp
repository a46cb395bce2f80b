// let step by step: its init forms (at once or with frames), its body (a
// setq, forms that need frames, the last form under the let's frame), and
// what it leaves behind (the environment a script keeps, the references it
// holds, the trace an error leaves). A let whose work is over lets go of
// its argument list before its datum goes; nothing between steps, no result
// and no error trace may tell.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"
#include "u/text/u_writer.h"

namespace {

struct LetCase {
  const char16_t* text;
  ObservedRun expected;
};

void checkCases(const LetCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const LetCase& c = cases[i];
    INFO(u8(c.text));
    U_evaluator ev;
    ObservedRun o = observeRun(ev, c.text);
    checkObservedRun(o, c.expected);
  }
}

}  // namespace

TEST_CASE("let: init forms and bodies with frames look as they always did", "[u_evaluator]") {
  // clang-format off
  const LetCase cases[] = {
      // Init forms that need frames (a closure call per step) and ones that
      // come at once, a setq, and a body that needs frames, in a loop.
      {u"[progn [setq f [lambda [n] [* n 2]]] [setq acc [array]] "
       u"[doTimes [i 6] [let [[r [f i]] [k 3] [s [f [+ i 1]]]] [setq q [+ r s k]] [pushEnd acc [f q]]]] acc]",
       {21, 4, 57, 25, "[10 18 26 34 42 50]", "", ""}},
      // One body form, run in the let's caller's continuation.
      {u"[progn [setq f [lambda [n] [+ n 1]]] [let [[a [f 1]]] [f a]]]",
       {4, 2, 5, 3, "3", "", ""}},
      // A let whose bindings and body all come at once.
      {u"[let [[a 1] [b [+ 2 3]]] [setq a [* a b]] [array a b]]",
       {2, 1, 2, 1, "[5 5]", "", ""}},
      // Nested lets: the inner one's init forms see the outer bindings, not
      // its own.
      {u"[progn [setq f [lambda [n] [* n 10]]] [setq a 5] "
       u"[let [[a [f 1]]] [let [[a [f a]] [b a]] [f 0] [array a b]]]]",
       {5, 3, 8, 5, "[100 10]", "", ""}},
      // The environment a let body gives back, kept past the let.
      {u"[progn [setq f [lambda [n] n]] [setq e [let [[a [f 1]] [b 2]] [f a] [let [] U_parentEnv]]] "
       u"[array [keys e] [valueAt e 'a] [valueAt e 'b]]]",
       {6, 4, 12, 4, "[[U_parentEnv a b] 1 2]", "", ""}},
      // Closures made in a let body keep its environment alive and intact.
      {u"[progn [setq mk [lambda [x] [let [[y [+ x 1]] [z [array x]]] [setq x [* x 3]] [lambda [] [array x y z]]]]] "
       u"[setq c1 [mk 1]] [setq c2 [mk 5]] [array [c1] [c2] [c1]]]",
       {8, 3, 14, 7, "[[3 2 [1]] [15 6 [5]] [3 2 #<@2>]]", "", ""}},
      // A let as a closure's body, called by steps again and again.
      {u"[progn [setq g [lambda [n] [let [[m [+ n 1]]] [setq n [* m 2]] [array n m]]]] "
       u"[setq h [lambda [n] [let [[p [g n]]] [g [valueAt p 1]]]]] [array [h 1] [h 2] [h 3]]]",
       {15, 5, 45, 18, "[[6 3] [8 4] [10 5]]", "", ""}},
      // Errors: in an init form that needs frames, in the last body form
      // after frames, and a binding of the wrong shape after one that ran.
      {u"[progn [setq f [lambda [n] [valueAt n 'k]]] [let [[a [f 5]]] a]]",
       {2, 1, 2, 2, "undefined", "Reference to datum that is not an array or map.", "evalProgn --> evalLetBindings --> evalLambdaBody : [valueAt n 'k] (undefined)"}},
      {u"[progn [setq f [lambda [n] n]] [let [[a [f 1]]] [f a] [f a] [undefinedHere a]]]",
       {5, 3, 10, 4, "undefined", "Applying non-function: undefinedHere", "evalProgn --> evalLetBody : [undefined [[[a [f 1]]] [f a] [f a] [und... (undefined)"}},
      {u"[progn [setq f [lambda [n] n]] [let [[a [f 1]] 5] a]]",
       {1, 1, 1, 0, "undefined", "Binding format wrong in let().", "macroExpandAndEvalIterate --> expandArgs : [[progn [setq f [lambda [n] n]] [let [[a... (undefined)"}},
      {u"[let [[a 1] [b]] a]",
       {1, 1, 1, 0, "undefined", "Binding format wrong in let().", "macroExpandAndEvalIterate : false (undefined)"}},
  };
  // clang-format on
  checkCases(cases, sizeof cases / sizeof cases[0]);
}

TEST_CASE("let: an init form that changes its own let binds what the bindings say after it", "[u_evaluator]") {
  // The let is a closure's body, so that a script reaches the very forms
  // the machine evaluates (source gives the body itself): g changes the
  // binding after the one it is the init form of, or the symbol of its own
  // binding, while its call runs under the let's frame.
  // clang-format off
  const LetCase cases[] = {
      {u"[progn [setq h [lambda [] [let [[a [g]] [b 2]] [array a b]]]] "
       u"[setq g [lambda [] [setf [valueAt [valueAt [valueAt [source h] 2] 1] 1] 7] 1]] [h]]",
       {4, 4, 9, 3, "undefined", "Binding format wrong in let.", "evalProgn --> evalLambdaBody : [let [[a [g]] 7] [array a b]] (undefined)"}},
      {u"[progn [setq h [lambda [] [let [[a [g]] [b 2]] [array a b z]]]] [setq z 0] "
       u"[setq g [lambda [] [setf [valueAt [valueAt [valueAt [valueAt [source h] 2] 1] 0] 0] 'z] 1]] [h]]",
       {6, 4, 12, 3, "[undefined 2 1]", "", ""}},
      // The same from an init form whose value comes without a step (a
      // setf): the symbol is read after it, and a binding changed into
      // something that is not one binds nothing.
      {u"[progn [setq h [lambda [] [let [[a [setf [valueAt [valueAt [valueAt body 1] 0] 0] 'z]] [b 2]] "
       u"[array a b z]]]] [setq z 0] [setq body [valueAt [source h] 2]] [h]]",
       {2, 1, 2, 2, "[undefined 2 z]", "", ""}},
      {u"[progn [setq h [lambda [] [let [[a [setf [valueAt [valueAt body 1] 0] 5]] [b 2]] [array a b]]]] "
       u"[setq a 'outer] [setq body [valueAt [source h] 2]] [h]]",
       {2, 1, 2, 2, "[outer 2]", "", ""}},
      {u"[progn [setq h [lambda [] [let [[a [g]] [b 2]] [array a b]]]] [setq a 'outer] "
       u"[setq g [lambda [] [setf [valueAt [valueAt [valueAt [source h] 2] 1] 0] 5] 1]] [h]]",
       {6, 4, 12, 3, "[outer 2]", "", ""}},
  };
  // clang-format on
  checkCases(cases, sizeof cases / sizeof cases[0]);
}

TEST_CASE("let: the environment a finished let leaves has no reference too many", "[u_evaluator]") {
  // Run by steps (the closure calls need them) and at once: what is left
  // holding the let's environment is the register (and the machine, while
  // it is the current one), not the let's datum.
  struct Kept {
    const char16_t* text;
    const char* a;
  };
  const Kept cases[] = {
      {u"[progn [setq f [lambda [n] n]] [let [[a [f 1]] [b 2]] [f a] [f b] [let [] U_parentEnv]]]", "1"},
      {u"[let [[a 1] [b 2]] [setq a 3] [let [] U_parentEnv]]", "3"},
  };
  for (const Kept& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    ObservedRun o = observeRun(ev, c.text);
    CHECK(o.error == "");
    REQUIRE(ev.value_.isMap());
    U_map* env = ev.value_.u_.map;
    // The register, and the machine's current environment when the let was
    // the last work that entered one.
    CHECK(env->refCount_ == 1 + (ev.env_ == env ? 1 : 0));
    CHECK(stringifiedForm(env->valAtKey(U::internSymbol(u"a"))) == c.a);
  }
}
