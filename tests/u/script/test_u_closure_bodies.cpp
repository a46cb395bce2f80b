// Closure bodies run step by step: how many steps they take, how many frames
// the stack holds between steps, the environments they make and give back,
// and the trace an error leaves. A call's body whose value comes at once
// (a variable, a quote, a cond whose tests and chosen form come at once)
// may be run without its frame ever being pushed: nothing between steps,
// no result and no error trace may tell.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"
#include "u/text/u_writer.h"

namespace {

// What observeRun sees of a run, and the references the global environment
// gained over it.
struct Observed {
  uint64_t steps = 0;
  uint32_t maxFrames = 0;
  uint64_t frameSum = 0;
  int32_t environments = 0;
  int32_t globalReferences = 0;
  std::string value;
  std::string error;
  std::string trace;
};

Observed observe(U_evaluator& ev, const char16_t* text) {
  int32_t globalBefore = ev.globalEnv_->refCount_;
  ObservedRun r = observeRun(ev, text);
  return Observed{r.steps, r.maxFrames, r.frameSum, r.environments, ev.globalEnv_->refCount_ - globalBefore,
                  r.value, r.error,     r.trace};
}

void checkObserved(const Observed& o, const Observed& e) {
  CHECK(o.steps == e.steps);
  CHECK(o.maxFrames == e.maxFrames);
  CHECK(o.frameSum == e.frameSum);
  CHECK(o.environments == e.environments);
  CHECK(o.globalReferences == e.globalReferences);
  CHECK(o.value == e.value);
  CHECK(o.error == e.error);
  CHECK(o.trace == e.trace);
}

struct BodyCase {
  const char16_t* text;
  Observed expected;
};

}  // namespace

TEST_CASE("closures: bodies whose values come at once look as if their frames ran", "[u_evaluator]") {
  // clang-format off
  const BodyCase cases[] = {
      // Leaves of a recursion: a cond whose test and chosen form come at once.
      {u"[progn [setq fib [lambda [n] [cond [[< n 2] n] [true [+ [fib [- n 1]] [fib [- n 2]]]]]]] [fib 10]]",
       {300, 20, 3666, 177, 1, "55", "", ""}},
      // Bodies that are a variable, a literal, a quote, an integer operation,
      // and a closure call.
      {u"[progn [setq k [lambda [x] x]] [setq l [lambda [] 7]] [setq q [lambda [] 'q]] [setq i [lambda [x] [+ x 1]]] "
       u"[setq c [lambda [x] [i [k x]]]] [array [k 1] [k [k 2]] [l] [q] [i 4] [i [i 5]] [c 9]]]",
       {12, 4, 27, 11, 5, "[1 2 7 q 5 7 10]", "", ""}},
      // cond bodies: every test false, a clause of its test alone, a literal
      // test, several forms in the chosen clause, a quote chosen.
      {u"[progn [setq f [lambda [n] [cond [[= n 0] 'zero 'z] [[= n 1]] [false 5] [[< n 5] [+ n 1] [* n 2]]]]] "
       u"[array [f 0] [f 1] [f 3] [f 9]]]",
       {7, 3, 13, 4, 1, "[z true 6 false]", "", ""}},
      // A chosen form that needs frames (a let, a call), and a test that does.
      {u"[progn [setq t2 [lambda [n] [= n 2]]] [setq g [lambda [n] [cond [[t2 n] [let [[e 1]] [+ e n]]] "
       u"[[= n 0] [keys [let [] U_parentEnv]]] [true [g [- n 1]]]]]] [array [g 2] [g 0] [g 5]]]",
       {17, 5, 54, 12, 2, "[3 [U_parentEnv n] 3]", "", ""}},
      // Tail calls from the chosen form of a cond whose tests came at once.
      {u"[progn [setq loop [lambda [i acc] [cond [[= i 0] acc] [true [loop [- i 1] [+ acc 2]]]]]] [loop 300 0]]",
       {16, 3, 41, 1, 1, "600", "", ""}},
      // Activations the result keeps: each call's own environment.
      {u"[progn [setq mk [lambda [n] [cond [[< n 0] 'none] [true [let [] U_parentEnv]]]]] [setq e1 [mk 1]] "
       u"[setq e2 [mk 2]] [array [valueAt e1 'n] [valueAt e2 'n] [= e1 e2]]]",
       {5, 3, 8, 4, 3, "[1 2 false]", "", ""}},
      // A formal named cond: the body's head is read in the activation.
      {u"[progn [setq h [lambda [cond] cond]] "
       u"[setf [valueAt h 'U_funcConfig] [array [let [] U_parentEnv] '[cond 1 2] '[cond]]] [array [h +] [h *]]]",
       {5, 3, 8, 3, 1, "[3 2]", "", ""}},
      // conds of more than two clauses: tests with one head again and again,
      // heads that change from test to test, arguments that are not
      // integers, a head that is a formal of the activation.
      {u"[progn [setq k [lambda [n] [cond [[< n 10] 'a] [[< n 100] 'b] [[> n 1000] 'd] [[< n 1000] 'c] "
       u"[[= n 1000] 'e] [true 'f]]]] [array [k 5] [k 50] [k 500] [k 5000] [k 1000] [k 'x] [k 2.5]]]",
       {9, 3, 18, 7, 1, "[a b c d e d a]", "", ""}},
      {u"[progn [setq m [lambda [< n] [cond [[< n 10] 'small] [[< n 100] 'mid] [[< 100 n] 'big] [true 'none]]]] "
       u"[array [m < 5] [m > 5] [m > 50] [m = 100] [m + 1000]]]",
       {7, 3, 13, 5, 1, "[small big small mid small]", "", ""}},
      // Errors raised by the chosen form, by a test, and by a clause of the
      // wrong format (a body stored as data, never expanded): the trace
      // shows the frame of the body that raised it.
      {u"[progn [setq e [lambda [n] [cond [[< n 2] [valueAt 5 'x]] [true [e [- n 1]]]]]] [e 3]]",
       {2, 1, 2, 1, 2, "undefined", "Reference to datum that is not an array or map.",
        "evalProgn --> evalLambdaBody : [cond [[< n 2] [valueAt 5 'x]] [true [e ... (undefined)"}},
      {u"[progn [setq e [lambda [n] [cond [[valueAt n 'x] 1] [true 2]]]] [+ 1 [e 3]]]",
       {2, 1, 2, 1, 3, "undefined", "Reference to datum that is not an array or map.",
        "evalProgn --> evalExpr --> evalLambdaBody --> evalCond : [[[[valueAt n 'x] 1] [true 2]] 0] (undefined)"}},
      {u"[progn [setq w [lambda [n] n]] [setf [valueAt w 'U_funcConfig] [array [let [] U_parentEnv] "
       u"'[cond [[< n 2] n] 5] '[n]]] [+ 1 [w 1]]]",
       {2, 1, 2, 2, 3, "undefined", "Wrong format of cond clause.",
        "evalProgn --> evalExpr --> evalLambdaBody : [cond [[< n 2] n] 5] (undefined)"}},
      {u"[progn [setq w [lambda [n] [valueAt n 'x]]] [+ 1 [w 1]]]",
       {2, 1, 2, 1, 3, "undefined", "Reference to datum that is not an array or map.",
        "evalProgn --> evalExpr --> evalLambdaBody : [valueAt n 'x] (undefined)"}},
  };
  // clang-format on
  for (const BodyCase& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    checkObserved(observe(ev, c.text), c.expected);
  }
}

TEST_CASE("closures: setq in a let body looks as if it ran under the body's frame", "[u_evaluator]") {
  // clang-format off
  const BodyCase cases[] = {
      // Values that come at once, values that need frames, a variable bound
      // nowhere yet (bound globally), a text.
      {u"[progn [setq f [lambda [n] [* n 10]]] [let [[x 1] [y 2]] [setq x [+ x y]] [setq y [f x]] "
       u"[setq late [array x y]] [setq x \"t\"] [array x y late]]]",
       {2, 1, 2, 2, 1, "[\"t\" 30 [3 30]]", "", ""}},
      // A setq whose value needs frames after values that came at once.
      {u"[progn [setq f [lambda [n] [* n 10]]] [let [[x 1]] [setq x [+ 1 [f x] [f [+ x 1]]]] x]]",
       {7, 5, 17, 3, 1, "31", "", ""}},
      // setq rebound, and setq with a flag: the general path.
      {u"[let [[setq array] [x 5]] [setq x 7]]",
       {2, 1, 2, 1, 0, "[5 7]", "", ""}},
      {u"[let [[x [array 1]]] [setq x 5 false] [setq x 6 true] x]",
       {2, 1, 2, 1, 0, "6", "", ""}},
      // Errors: a value that fails at once, one that fails under frames, a
      // target that is not a symbol.
      {u"[let [[x 1]] [setq x [valueAt 5 'k]] x]",
       {2, 1, 2, 1, 0, "undefined", "Reference to datum that is not an array or map.",
        "evalLetBody --> evalSetqBody : [x [valueAt 5 'k]] (undefined)"}},
      {u"[progn [setq f [lambda [n] [valueAt n 'k]]] [let [[x 1]] [setq x [+ 1 [f x]]] x]]",
       {2, 1, 2, 2, 3, "undefined", "Reference to datum that is not an array or map.",
        "evalProgn --> evalLetBody --> evalSetqBody --> evalExpr --> evalLambdaBody : [valueAt n 'k] (undefined)"}},
      {u"[let [[x 1]] [setq 5 x] x]",
       {2, 1, 2, 1, 0, "undefined", "Missing symbol in setq.",
        "evalLetBody : [undefined [[[x 1]] [setq 5 x] x] 1 {[U_... (undefined)"}},
      // In a loop: the body's environment and the loop's.
      {u"[let [[total 0]] [doTimes [i 50] [let [[k [* i 2]]] [setq total [+ total k]]]] total]",
       {2, 1, 2, 52, 0, "2450", "", ""}},
  };
  // clang-format on
  for (const BodyCase& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    checkObserved(observe(ev, c.text), c.expected);
  }
}

TEST_CASE("closures: one formal is bound as the general binding binds it", "[u_evaluator]") {
  // clang-format off
  const StepCase cases[] = {
      // Fewer and more arguments than the one formal, values of every kind.
      {u"[progn [setq one [lambda [a] [array a]]] [array [one] [one 1 2] [one 'x] [one [map '[k 1]]] [one \"t\"]]]",
       0, "[[undefined] [1] [x] [{[k 1]}] [\"t\"]]", ""},
      // What the activation holds: its parent first, then the formal.
      {u"[progn [setq e [lambda [a] [let [] U_parentEnv]]] [setq k [e 7]] [array [keys k] [valueAt k 'a]]]",
       0, "[[U_parentEnv a] 7]", ""},
      // Formals the quick binding leaves to the general one (records stored
      // as data, never expanded): the parent's key, rest, and a formal that
      // is not a symbol.
      {u"[progn [setq p [lambda [a] a]] [setf [valueAt p 'U_funcConfig] [array [let [] U_parentEnv] 'U_parentEnv "
       u"'[U_parentEnv]]] [p 5]]",
       0, "5", ""},
      {u"[progn [setq r [lambda [a] a]] [setf [valueAt r 'U_funcConfig] [array [let [] U_parentEnv] 'rest '[rest]]] "
       u"[r 5 6]]",
       0, "undefined", ""},
      {u"[progn [setq q [lambda [a] a]] [setf [valueAt q 'U_funcConfig] [array [let [] U_parentEnv] ''five '[5]]] [q 1]]",
       0, "five", ""},
      // A recursion through one formal, with its leaves' environments kept.
      {u"[progn [setq envs [array]] [setq d [lambda [n] [cond [[= n 0] [pushEnd envs [let [] U_parentEnv]] 0] "
       u"[true [+ 1 [d [- n 1]]]]]]] [array [d 5] [length envs] [valueAt [valueAt envs 0] 'n]]]",
       0, "[5 1 0]", ""},
  };
  // clang-format on
  U_evaluator ev;
  checkStepCases(ev, cases);
}

TEST_CASE("closures: setq and setf store into bindings and give the value stored", "[u_evaluator]") {
  // clang-format off
  const StepCase cases[] = {
      // A variable bound already takes values of every kind in its slot,
      // over values of every kind, and setq gives the value.
      {u"[progn [setq x [map]] [array [setq x 5] x [setq x 2.5] x [setq x 'sym] x [setq x \"text\"] x [setq x true] x]]",
       0, "[5 5 2.5 2.5 sym sym \"text\" \"text\" true true]", ""},
      {u"[let [[y [array 1 2]] [z \"old\"]] [array [setq y undefined] y [setq z y] z [length [setq y [array 3]]] "
       u"[valueAt y 0] [setq z 4] z]]",
       0, "[undefined undefined undefined undefined 1 3 4 4]", ""},
      // With a flag (the old value let go first when it is true).
      {u"[progn [setq v 1] [array [setq v 5 false] v [setq v 6 true] v [setq v [array 7] false] [valueAt v 0]]]",
       0, "[5 5 6 6 [7] 7]", ""},
      // The value is the variable's own, and one in a closure's environment.
      {u"[progn [setq w 3] [array [setq w w] [setq w [+ w 1]] w]]", 0, "[3 4 4]", ""},
      {u"[progn [setq mk [lambda [n] [lambda [] [setq n [+ n 1]]]]] [setq c [mk 10]] [array [c] [c] [c]]]",
       0, "[11 12 13]", ""},
      // setf on arrays and maps, the access form's head read in place.
      {u"[let [[a [array 1 2 3]] [m [map]]] [array [setf [valueAt a 1] 'b] [valueAt a 1] [setf [valueAt m 'k] 7] "
       u"[valueAt m 'k] [setf [U_valueAt a 0] 'z] [valueAt a 0] [length a]]]",
       0, "[b b 7 7 z z 3]", ""},
      // Parts that are values or variables, unbound ones among them.
      {u"[let [[a [array 1 2]] [i 1] [v 'x]] [array [setf [valueAt a i] v] [setf [valueAt a 0] 9] a]]", 0,
       "[x 9 [9 x]]", ""},
      {u"[let [[m [map]]] [setf [valueAt m nokey] 1]]", 0, "undefined", "Bad key for setf to map reference."},
      {u"[let [[a [array 1]]] [setf [valueAt a noindex] 1]]", 0, "undefined",
       "Bad index for setf to array reference."},
      {u"[setf [valueAt 5 0] 1]", 0, "undefined", "Reference to datum that is not an array or map."},
      {u"[setf [valueAt nothing 0] 1]", 0, "undefined", "Reference to datum that is not an array or map."},
      {u"[let [[a [array 1]]] [setf [keys a 0] 5]]", 0, "undefined",
       "First argument to setf must be a symbol or an array or map reference."},
  };
  // clang-format on
  U_evaluator ev;
  checkStepCases(ev, cases);
}
