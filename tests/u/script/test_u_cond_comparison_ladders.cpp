// conds whose tests compare one variable with numbers clause after clause:
// the tests after the first are read in one pass while they come out false.
// Every comparison, the variable on either side or missing, a variable that
// is not an integer, a head that changes or is bound to something else, a
// test that is not a comparison: the clause chosen, the value, the steps and
// the errors are as the tests read one by one give them.
#include <catch.hpp>

#include "evaluator_test_support.h"

TEST_CASE("cond: ladders of comparisons choose the clause the tests one by one choose", "[u_evaluator]") {
  // clang-format off
  const StepCase cases[] = {
      {u"[progn [setq c [lambda [n] [cond [[< n 10] 'a] [[< n 100] 'b] [[< n 1000] 'c] [[< n 10000] 'd] [true 'e]]]] "
       u"[array [c 5] [c 10] [c 99] [c 100] [c 999] [c 5000] [c 10000] [c -3] [c 123456]]]", 11, "[a b b c c d e a e]", ""},
      {u"[progn [setq c [lambda [n] [cond [[<= n 10] 'a] [[<= n 20] 'b] [[<= n 30] 'c]]]] "
       u"[array [c 10] [c 11] [c 20] [c 30] [c 31]]]", 7, "[a b b c false]", ""},
      {u"[progn [setq c [lambda [n] [cond [[> n 30] 'a] [[> n 20] 'b] [[> n 10] 'c] [[> n 0] 'd]]]] "
       u"[array [c 31] [c 30] [c 21] [c 11] [c 1] [c 0]]]", 9, "[a b b c d false]", ""},
      {u"[progn [setq c [lambda [n] [cond [[>= n 30] 'a] [[>= n 20] 'b] [[>= n 10] 'c]]]] "
       u"[array [c 30] [c 29] [c 20] [c 10] [c 9]]]", 7, "[a b b c false]", ""},
      {u"[progn [setq c [lambda [n] [cond [[= n 1] 'one] [[= n 2] 'two] [[= n 3] 'three] [[= n 4] 'four]]]] "
       u"[array [c 1] [c 2] [c 3] [c 4] [c 5]]]", 7, "[one two three four false]", ""},
      {u"[progn [setq c [lambda [n] [cond [[!= n 1] 'not1] [[!= n 2] 'not2] [[!= 3 n] 'not3]]]] "
       u"[array [c 1] [c 2] [c 3]]]", 5, "[not2 not1 not1]", ""},
      // The variable on the right, numbers only, two variables.
      {u"[progn [setq c [lambda [n] [cond [[< 100 n] 'big] [[< 10 n] 'mid] [[< 0 n] 'small] [true 'none]]]] "
       u"[array [c 101] [c 100] [c 11] [c 1] [c 0]]]", 7, "[big mid mid small none]", ""},
      {u"[progn [setq c [lambda [n] [cond [[< 5 3] 'x] [[< 4 3] 'y] [[< 3 3] 'z] [[< 2 3] n]]]] [c 'w]]", 2, "w", ""},
      {u"[progn [setq c [lambda [a b] [cond [[< a 1] 'a1] [[< b 1] 'b1] [[< a 2] 'a2] [[< b 2] 'b2] [true 'none]]]] "
       u"[array [c 5 5] [c 5 0] [c 1 5] [c 5 1] [c 0 0]]]", 7, "[none b1 a2 b2 a1]", ""},
      // A variable that is not an integer: a real, a keyword, unbound, an
      // array (an error).
      {u"[progn [setq c [lambda [n] [cond [[< n 1] 'a] [[< n 2] 'b] [[< n 3] 'c] [true 'd]]]] "
       u"[array [c 1.5] [c 2.5] [c 0.5] [c 7.0]]]", 7, "[b c a d]", ""},
      {u"[progn [setq c [lambda [] [cond [[< m 1] 'a] [[< m 2] 'b] [[< m 3] 'c] [true 'd]]]] [setq m 2] [c]]", 2, "c", ""},
      {u"[progn [setq c [lambda [] [cond [[< :k 1] 'a] [[< :k 2] 'b] [[< :k 3] 'c] [true 'd]]]] [c]]", 2, "d", ""},
      {u"[progn [setq c [lambda [] [cond [[< nothing 1] 'a] [[< nothing 2] 'b] [[< nothing 3] 'c] [true 'd]]]] [c]]",
       2, "d", ""},
      {u"[progn [setq c [lambda [n] [cond [[< n 1] 'a] [[< n 2] 'b] [[< n 3] 'c] [true 'd]]]] [c [array 1]]]", 2, "d", ""},
      // The head changes on the way, the tests are not comparisons, a test of
      // another shape, a comparison bound to something else.
      {u"[progn [setq c [lambda [n] [cond [[< n 0] 'neg] [[< n 1] 'zero] [[> n 100] 'big] [[> n 10] 'mid] [true 'small]]]] "
       u"[array [c -1] [c 0] [c 101] [c 11] [c 5]]]", 7, "[neg zero big mid small]", ""},
      {u"[progn [setq c [lambda [n] [cond [[+ n 1] 'sum] [[+ n 2] 'sum2] [true 'x]]]] [c 1]]", 2, "sum", ""},
      {u"[progn [setq c [lambda [n] [cond [[< n 1] 'a] [[< n 2 3] 'b] [[< n 3] 'c] [true 'd]]]] [array [c 2] [c 5]]]",
       2, "undefined", "Wrong number of args to <."},
      {u"[progn [setq c [lambda [n] [cond [[< n 1] 'a] [[< n] 'b] [[< n 3] 'c] [true 'd]]]] [c 5]]", 2, "undefined", "Wrong number of args to <."},
      {u"[progn [setq c [lambda [n <] [cond [[< n 1] 'a] [[< n 2] 'b] [[< n 3] 'c] [true 'd]]]] [c 2 >]]", 2, "a", ""},
      // All false, and a clause of its test alone.
      {u"[progn [setq c [lambda [n] [cond [[< n 1] 'a] [[< n 2] 'b] [[< n 3] 'c]]]] [c 9]]", 2, "false", ""},
      {u"[progn [setq c [lambda [n] [cond [[< n 1]] [[< n 2]] [[< n 3]] [[= n n]]]]] [array [c 0] [c 2] [c 7]]]", 5,
       "[true true true]", ""},
  };
  // clang-format on
  U_evaluator ev;
  checkStepCases(ev, cases);
}
