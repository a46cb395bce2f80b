// A closure call's argument forms that are integer operations on integers
// ([- n 1], [+ acc 2]) are computed in one pass, both where the call is
// made at once and where it goes on from a working copy in a later step.
// Each case pins the value, the error and the steps of the general way:
// an operator bound locally (a let, a formal) or rebound globally, and
// arguments that are not integers, must read exactly as before.
#include <catch.hpp>

#include "evaluator_test_support.h"

TEST_CASE("Integer argument forms of closure calls read as the general way reads them", "[u_evaluator]") {
  const StepCase cases[] = {
      {u"[progn [setq pair [lambda [a b] [array a b]]] [setq n 5] 0]", 2, "0", ""},
      {u"[pair [- n 1] [+ n 2]]", 2, "[4 7]", ""},
      // The second call of the step goes on from a working copy with the
      // closure in the register: its arguments are read in the next step.
      {u"[array [pair [- n 1] 0] [pair [- n 2] [* n 3]]]", 4, "[[4 0] [3 15]]", ""},
      // An operator bound in a let, seen by the call made at once and by
      // the one left to the next step.
      {u"[let [[- [lambda [x y] [* x y]]]] [pair [- 6 2] [+ 1 1]]]", 2, "[12 2]", ""},
      {u"[let [[- [lambda [x y] [* x y]]]] [array [pair 1 2] [pair [- 3 4] [+ 3 4]]]]", 4, "[[1 2] [12 7]]", ""},
      // An operator that is a formal of the calling closure.
      {u"[progn [setq f [lambda [- x] [pair [- x 1] x]]] [f [lambda [p q] [+ p 90]] 5]]", 5, "[95 5]", ""},
      // Rebound globally, then bound again to the built-in.
      {u"[progn [setq oldPlus +] [setq + [lambda [x y] [array x y]]] [pair [+ 1 2] 3]]", 2, "[[1 2] 3]", ""},
      {u"[array [pair 0 0] [pair [+ 1 2] 3]]", 4, "[[0 0] [[1 2] 3]]", ""},
      {u"[progn [setq + oldPlus] [pair [+ 1 2] 3]]", 2, "[3 3]", ""},
      // Arguments that are not integers.
      {u"[pair [- 2.5 1] [+ n 0.5]]", 2, "[1.5 5.5]", ""},
      {u"[progn [setq s 'sym] [pair [= s s] [< n 9]]]", 2, "[true true]", ""},
      {u"[pair [- 'a 1] 2]", 2, "undefined", "Subtracting non-number."},
      {u"[array [pair 1 1] [pair [- 'a 1] 2]]", 3, "undefined", "Subtracting non-number."},
      // A loop of tail calls whose arguments are all integer forms.
      {u"[progn [setq count [lambda [i acc] [cond [[= i 0] acc] [true [count [- i 1] [+ acc 2]]]]]] [count 50 0]]", 6,
       "100", ""},
      {u"[progn [setq fib [lambda [k] [cond [[< k 2] k] [true [+ [fib [- k 1]] [fib [- k 2]]]]]]] [fib 12]]", 787,
       "144", ""},
  };
  U_evaluator ev;
  checkStepCases(ev, cases);
}
