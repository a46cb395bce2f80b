// setf of an element by its int key as a body form of doTimes (rows stored
// by number in a loop): stored without a frame when its value comes at
// once, and otherwise as the machine goes on. Steps, frames, environments,
// results, errors and traces are as the general path leaves them.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"
#include "u/text/u_writer.h"

namespace {

struct LoopCase {
  const char16_t* text;
  ObservedRun expected;
};

}  // namespace

TEST_CASE("doTimes: setf bodies store their rows as the general path does", "[u_evaluator]") {
  // clang-format off
  const LoopCase cases[] = {
      // Values at once: a map made, a variable, a number; the last value is
      // the loop's body value, the loop gives its result form.
      {u"[let [[rows [map]]] [doTimes [i 4 rows] [setf [valueAt rows i] [map [array 'id i] [array 'sq [* i i]]]]]]",
       {2, 1, 2, 2, "{[0 {[id 0] [sq 0]}] [1 {[id 1] [sq 1]}] [2 {[id 2] [sq 4]}] [3 {[id 3] [sq 9]}]}", "", ""}},
      {u"[let [[rows [map]] [v 'x]] [doTimes [i 3] [setf [valueAt rows i] v] [setf [valueAt rows [+ i 10]] 7]] rows]",
       {2, 1, 2, 2, "{[0 x] [10 7] [1 x] [11 7] [2 x] [12 7]}", "", ""}},
      // Values that need frames: a closure call, two a round so that they
      // go on from steps.
      {u"[progn [setq f [lambda [n] [* n 3]]] [setq rows [map]] "
       u"[doTimes [i 4] [setf [valueAt rows i] [f i]] [setf [valueAt rows [+ i 100]] [f [+ i 1]]]] rows]",
       {15, 4, 39, 9, "{[0 0] [100 3] [1 3] [101 6] [2 6] [102 9] [3 9] [103 12]}", "", ""}},
      // Places of other kinds: a symbol key, an array, an undefined
      // container, the container a form, a flag.
      {u"[let [[m [map]] [a [array 0 0 0]]] [doTimes [i 3] [setf [valueAt m 'k] i] [setf [valueAt a i] [* i 5]]] "
       u"[array m a]]",
       {2, 1, 2, 2, "[{[k 2]} [0 5 10]]", "", ""}},
      {u"[let [[m [map]]] [doTimes [i 2] [setf [valueAt [valueAt [array m] 0] i] i] [setf [valueAt m i] 1 true]] m]",
       {2, 1, 2, 2, "{[0 1] [1 1]}", "", ""}},
      {u"[doTimes [i 2] [setf [valueAt nowhere i] i]]",
       {2, 1, 2, 1, "undefined", "Reference to datum that is not an array or map.", "??? : [undefined [[i 2] [setf [valueAt nowhere... (undefined)"}},
      // setf bound to something else where the loop runs.
      {u"[let [[setf [lambda [a b] [array 'mine b]]] [out [array]]] [doTimes [i 2] [pushEnd out [setf [valueAt out i] i]]] "
       u"out]",
       {6, 4, 12, 4, "[[mine 0] [mine 1]]", "", ""}},
      {u"[let [[m [map]] [setf 5]] [doTimes [i 2] [setf [valueAt m i] i]]]",
       {3, 2, 4, 2, "undefined", "Applying non-function: setf", "??? : [undefined [[i 2] [setf [valueAt m i] i]... (undefined)"}},
      // Errors in the value, at once and under a frame.
      {u"[let [[m [map]]] [doTimes [i 3] [setf [valueAt m i] [+ i 'a]]]]",
       {2, 1, 2, 2, "undefined", "Adding non-number.", "??? --> evalSetfBody3 : [[[valueAt m i] [+ i 'a]] {} 0 #<@3>] (undefined)"}},
      {u"[progn [setq f [lambda [n] [valueAt n 'k]]] [let [[m [map]]] [doTimes [i 3] [setf [valueAt m i] [f i]]]]]",
       {2, 1, 2, 3, "undefined", "Reference to datum that is not an array or map.", "evalProgn --> ??? --> evalSetfBody3 --> evalLambdaBody : [valueAt n 'k] (undefined)"}},
  };
  // clang-format on
  for (const LoopCase& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    ObservedRun o = observeRun(ev, c.text);
    checkObservedRun(o, c.expected);
  }
}
