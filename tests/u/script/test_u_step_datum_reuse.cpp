// A step's datum that nothing else holds when the step is over is emptied
// and kept for the machine's next lists. These cases check that a datum
// something else still holds (the error form, a closure's environment, a
// value the script kept) reads whole afterwards, and that datums dropped
// by the hundreds give the same values.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

TEST_CASE("A step's datum that the error still holds reads whole afterwards", "[u_evaluator]") {
  // The head [cond ...] needs a frame, so the application runs from a
  // working copy, which the step then raises with: the error form is that
  // copy, held past the step that dropped its datum.
  struct Case {
    const char16_t* text;
    const char* error;
    const char* form;
  };
  const Case cases[] = {
      {u"[[cond [true 5]] 1 2]", "Applying non-function.", "[5 1 2]"},
      {u"[progn [setq k 7] [[cond [true k]] [+ k 1] 3]]", "Applying non-function.", "[7 8 3]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    Stepped run = stepThrough(ev, c.text);
    CHECK(run.error == c.error);
    CHECK(stringifiedForm(ev.errorForm_) == c.form);
    // Lists the machine takes after the error do not write into it.
    CHECK(evalOn(ev, u"[array [+ 1 2] [array 4 5] [+ 6 7]]").value == "[3 [4 5] 13]");
    CHECK(stringifiedForm(ev.errorForm_) == c.form);
  }
}

TEST_CASE("Let environments outlive the steps whose datums held them", "[u_evaluator]") {
  // Each let's body waits on a frame for its second closure call of the
  // step, so its datum (holding the let's environment) is dropped by a step;
  // a closure made in the let keeps that environment and reads it later.
  const StepCase cases[] = {
      {u"[progn [setq id [lambda [v] v]] 0]", 0, "0", ""},
      {u"[progn [setq keep [let [[a 10] [b 20]] [id a] [id b] [lambda [] [array a b]]]] 0]", 0, "0", ""},
      {u"[keep]", 0, "[10 20]", ""},
      {u"[setq all [array]]", 0, "[]", ""},
      // Far more lets than the machine keeps lists for.
      {u"[doTimes [i 300] [let [[x i] [y [* i 2]]] [id x] [pushEnd all [let [[z [+ x y]]] [id z] [array x z]]]]]", 0,
       "undefined", ""},
      {u"[array [length all] [valueAt all 0] [valueAt all 1] [valueAt all 299]]", 0, "[300 [0 0] [1 3] [299 897]]", ""},
      {u"[keep]", 0, "[10 20]", ""},
  };
  U_evaluator ev;
  checkStepCases(ev, cases);
}
