// doTimes binds its variable to each iteration's number in the loop's
// environment: also when the body sets the variable (to a number or to
// something with a count), adds keys to that environment until it moves its
// slots or spreads them over buckets, or keeps the environment in closures.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

TEST_CASE("doTimes: the loop variable takes each iteration's number whatever the body did", "[u_evaluator]") {
  // clang-format off
  const StepCase cases[] = {
      {u"[let [[acc [array]]] [doTimes [i 5] [pushEnd acc i] [setq i [* i 10]]] acc]", 2, "[0 1 2 3 4]", ""},
      {u"[let [[acc [array]]] [doTimes [i 4] [pushEnd acc i] [setq i [array i]] [pushEnd acc i]] acc]", 2,
       "[0 [0] 1 [1] 2 [2] 3 [3]]", ""},
      {u"[let [[acc [array]]] [doTimes [i 30] [pushEnd acc i] [setf [valueAt [let [] U_parentEnv] [+ 100 i]] i]] "
       u"[array [length acc] [valueAt acc 29] [valueAt acc 3]]]", 2, "[30 29 3]", ""},
      {u"[let [[acc [array]]] [doTimes [i 6] [pushEnd acc i] [setf [valueAt [let [] U_parentEnv] 'extra] i] "
       u"[setf [valueAt [let [] U_parentEnv] 'i] 'gone]] acc]", 2, "[0 1 2 3 4 5]", ""},
      {u"[progn [setq fs [array]] [doTimes [i 3] [pushEnd fs [lambda [] i]]] [array [[valueAt fs 0]] [[valueAt fs 2]]]]", 14,
       "[3 3]", ""},
      {u"[doTimes [i 4 i] [setq i 'x]]", 2, "4", ""},
      {u"[let [[n 0]] [doTimes [i 3 n] [doTimes [j 4] [setq n [+ n [* i j]]]]]]", 2, "18", ""},
  };
  // clang-format on
  U_evaluator ev;
  checkStepCases(ev, cases);
}
