// Applying closures: fresh activations and the ones a tail call binds again,
// the parent an activation holds, formals the quick bindings refuse (rest, a
// name given twice, missing arguments), environments a script keeps or
// changes, and cond's clauses around them. Steps, results and errors are
// those of the machine before its quick paths.
#include <catch.hpp>

#include "evaluator_test_support.h"

TEST_CASE("Closure calls bind, rebind and let go of their activations as before", "[u_evaluator]") {
  // clang-format off
  const StepCase cases[] = {
      // The body rebinds its activation's parent: the tail call must not
      // reuse that activation, or x would be read through the new parent.
      {u"[progn [setq x 'global] [setq e [let [[x 'other]] [let [] U_parentEnv]]] "
       u"[setq f [lambda [n] [cond [[= n 0] x] [true [setq U_parentEnv e] [f [- n 1]]]]]] [f 2]]",
       2, "global", ""},
      {u"[progn [setq x 'global] [setq e [let [[x 'other]] [let [] U_parentEnv]]] [setq f [lambda [n] [cond [[= n 0] x] "
       u"[true [setf [valueAt [let [] U_parentEnv] 'U_parentEnv] e] [f [- n 1]]]]]] [f 2]]",
       2, "global", ""},
      // Fewer arguments than formals: the missing ones are undefined again.
      {u"[progn [setq g [lambda [a b c] [cond [[= a 0] [array a b c]] [true [g [- a 1] 7]]]]] [g 3 1 2]]",
       2, "[0 7 undefined]", ""},
      {u"[progn [setq s [lambda [n o] [cond [[= n 0] [let [[e [let [] U_parentEnv]]] "
       u"[array [keys e] [valueAt e 'n] [valueAt e 'o]]]] [true [s [- n 1]]]]]] [s 3 'x]]",
       2, "[[U_parentEnv n o] 0 undefined]", ""},
      // Formals the quick bindings leave to the general one.
      {u"[progn [setq h [lambda [a rest b] [cond [[= a 0] b] [true [h [- a 1] a 5 6]]]]] [h 3 1 2]]",
       2, "[1 5 6]", ""},
      {u"[progn [setq k [lambda [a a] [cond [[= a 0] a] [true [k [- a 1] [- a 1]]]]]] [k 4 4]]", 2, "0", ""},
      // Arrays passed round by tail calls stay whole.
      {u"[progn [setq m [lambda [n acc] [cond [[= n 0] acc] [true [m [- n 1] [array n acc]]]]]] [m 3 [array]]]",
       2, "[1 [2 [3 []]]]", ""},
      // An activation a script holds is not bound again: each round has its own.
      {u"[progn [setq r [lambda [n] [cond [[= n 0] 'done] [true [setq n2 [let [] U_parentEnv]] [r [- n 1]]]]]] "
       u"[array [r 3] [keys n2] [valueAt n2 'n]]]",
       2, "[done [U_parentEnv n] 1]", ""},
      {u"[progn [setq q [lambda [n] [cond [[= n 0] 'done] [true [setq n3 [let [] U_parentEnv]] "
       u"[setf [valueAt n3 'extra] n] [q [- n 1]]]]]] [array [q 3] [keys n3] [valueAt n3 'n] [valueAt n3 'extra]]]",
       2, "[done [U_parentEnv n extra] 1 1]", ""},
      {u"[progn [setq envs [array]] [setq f [lambda [n] [cond [[= n 0] 0] [true [pushEnd envs [let [] U_parentEnv]] "
       u"[+ 1 [f [- n 1]]]]]]] [array [f 4] [length envs] [valueAt [valueAt envs 0] 'n] [valueAt [valueAt envs 3] 'n]]]",
       16, "[4 4 4 1]", ""},
      // Fresh activations, one per call, and what their values keep.
      {u"[progn [setq fib [lambda [n] [cond [[< n 2] n] [true [+ [fib [- n 1]] [fib [- n 2]]]]]]] [fib 15]]",
       3337, "610", ""},
      {u"[progn [setq mk [lambda [n] [lambda [] n]]] [setq a [mk 1]] [setq b [mk 2]] [array [a] [b] [a]]]",
       8, "[1 2 1]", ""},
      {u"[progn [setq f [lambda [m k] [cond [[= k 0] [valueAt m 'a]] "
       u"[true [+ [f [map [array 'a k]] [- k 1]] [valueAt m 'a]]]]]] [f [map '[a 100]] 20]]",
       63, "310", ""},
      {u"[progn [setq depth [lambda [n] [cond [[= n 0] [array]] [true [array n [depth [- n 1]]]]]]] [depth 6]]",
       21, "[6 [5 [4 [3 [2 [1 []]]]]]]", ""},
      {u"[progn [setq f [lambda [n] [cond [[= n 0] [valueAt 5 'x]] [true [+ 1 [f [- n 1]]]]]]] [f 30]]",
       0, "undefined", "Reference to datum that is not an array or map."},
      // cond: false and undefined tests, a clause of its test alone, no clauses.
      {u"[progn [setq c [lambda [n] [cond [false 1] [undefined 2] [[= n 0] 'zero] [n]]]] [array [c 0] [c 5]]]",
       5, "[zero 5]", ""},
      // Clauses of numbers (which the reader may store as numbers), clauses of
      // several forms, a clause test that is its own value.
      {u"[array [cond [1 2]] [cond [0 5 6]] [cond [1.5 2.5 3.5]] [cond [false 1] [undefined 2] [3 4 5]] [cond [false]] "
       u"[cond [7]]]",
       2, "[2 6 3.5 5 false 7]", ""},
      {u"[progn [setq f [lambda [n] [cond [[= n 0] 'a 'b [+ n 1]] [[= n 1] [setq z 1] [+ z n]] [true [f [- n 1]] 9]]]] "
       u"[array [f 0] [f 1] [f 5]]]",
       18, "[1 2 9]", ""},
      {u"[cond [false 1] \"text\"]", 0, "undefined", "Bad format of cond clause."},
      {u"[progn [setq f [lambda [n] [cond]]] [setq g [lambda [n] [cond [n]]]] [array [f 1] [g 0] [g false]]]",
       5, "[false 0 false]", ""},
  };
  // clang-format on
  U_evaluator ev;
  checkStepCases(ev, cases);
}
