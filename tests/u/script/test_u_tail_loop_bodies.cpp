// Loops of tail calls: the body a tail call leaves to the loop, when it is
// the body that runs (one closure calling itself), another closure's (two
// calling each other), one a closure is rebound to while the loop runs, or
// one that raises an error; and the counts the bodies hold when the loops
// are over. Steps, frames, results and traces are as they always were.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"
#include "u/text/u_writer.h"

namespace {

struct TailCase {
  const char16_t* text;
  ObservedRun expected;
};

}  // namespace

TEST_CASE("tail loops: the bodies left to a loop run as they always did", "[u_evaluator]") {
  // clang-format off
  const TailCase cases[] = {
      // One closure calling itself, two calling each other, and a loop whose
      // body calls a closure with a loop of its own (not in tail position).
      {u"[progn [setq loop [lambda [i acc] [cond [[= i 0] acc] [true [loop [- i 1] [+ acc 2]]]]]] [loop 200 0]]",
       {12, 3, 29, 1, "400", "", ""}},
      {u"[progn [setq isEven [lambda [n] [cond [[= n 0] 'even] [true [isOdd [- n 1]]]]]] "
       u"[setq isOdd [lambda [n] [cond [[= n 0] 'odd] [true [isEven [- n 1]]]]]] [array [isEven 101] [isEven 64] [isOdd 7]]]",
       {350, 104, 15387, 175, "[odd even even]", "", ""}},
      {u"[progn [setq inner [lambda [i acc] [cond [[= i 0] acc] [true [inner [- i 1] [+ acc 1]]]]]] "
       u"[setq outer [lambda [j acc] [cond [[= j 0] acc] [true [outer [- j 1] [+ acc [inner j 0]]]]]]] [outer 30 0]]",
       {71, 6, 292, 31, "465", "", ""}},
      // A loop whose closure is rebound to another while the loop runs: the
      // bodies after it are the new closure's, which ends the loop its own way.
      {u"[progn [setq other [lambda [i acc] [cond [[= i 0] [array 'other acc]] [true [loop [- i 1] [+ acc 100]]]]]] "
       u"[setq loop [lambda [i acc] [cond [[= i 50] [progn [setq loop other] [loop [- i 1] acc]]] [[= i 0] acc] "
       u"[true [loop [- i 1] [+ acc 1]]]]]] [loop 80 0]]",
       {9, 5, 25, 2, "[other 4930]", "", ""}},
      // The body of a closure changed in place while its loop runs.
      {u"[progn [setq loop [lambda [i] [cond [[= i 5] [progn [setf [valueAt [valueAt loop 'U_funcConfig] 1] "
       u"'[cond [[= i 0] 'changed] [true [loop [- i 1]]]]] [loop [- i 1]]]] [[= i 0] 'same] "
       u"[true [loop [- i 1]]]]]] [loop 40]]",
       {5, 3, 8, 2, "changed", "", ""}},
      // An error in the middle of a loop.
      {u"[progn [setq loop [lambda [i] [cond [[= i 7] [valueAt i 'k]] [true [loop [- i 1]]]]]] [loop 90]]",
       {5, 3, 11, 1, "undefined", "Reference to datum that is not an array or map.", "evalProgn --> evalLambdaBody : [cond [[= i 7] [valueAt i 'k]] [true [lo... (undefined)"}},
  };
  // clang-format on
  for (const TailCase& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    ObservedRun o = observeRun(ev, c.text);
    checkObservedRun(o, c.expected);
  }
}

TEST_CASE("tail loops: a body holds no count more once its loops are over", "[u_evaluator]") {
  // The loops run by steps and at once, and one ends in an error; each
  // leaves the body of the closure it ran with the counts it had before, and
  // no body in the slot of the pending one.
  const char16_t* runs[] = {u"[loop 500 0]", u"[array [loop 3 0] [loop 40 1]]", u"[loop 20 'x]"};
  for (const char16_t* run : runs) {
    INFO(u8(run));
    U_evaluator ev;
    evalOn(ev, u"[setq loop [lambda [i acc] [cond [[= i 0] acc] [true [loop [- i 1] [+ acc 2]]]]]]");
    U_val body;
    ev.evaluate(&body, U::readTrusted(u"[valueAt [valueAt loop 'U_funcConfig] 1]"));
    REQUIRE(body.isArray());
    ev.setValue(U_val());  // the register held the body too
    const int32_t before = body.u_.array->refCount();
    ObservedRun o = observeRun(ev, run);
    // A run that failed left its frames to the cycle collector, the body's
    // among them.
    if (!ev.hasError()) CHECK(body.u_.array->refCount() == before);
    CHECK(ev.tailBody_.isUndefined());
    CHECK_FALSE(ev.tailPending_);
  }
}
