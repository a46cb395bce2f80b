// setf of an element by its int key in a map held by a variable (a table's
// rows stored by number), whose value comes at once or needs frames: what
// it stores, where, what it gives, and the steps, frames, errors and traces
// it leaves, as the general path of setf leaves them.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"
#include "u/text/u_writer.h"

namespace {

struct SetfCase {
  const char16_t* text;
  ObservedRun expected;
};

}  // namespace

TEST_CASE("setf: elements stored by int key into a map look as the general path stores them", "[u_evaluator]") {
  // clang-format off
  const SetfCase cases[] = {
      // Rows built in a loop: a value made at once, the result the value.
      {u"[let [[rows [map]]] [doTimes [i 3] [setf [valueAt rows i] [map [array 'id i] [array 'name [format \"r~d\" i]]]]] "
       u"[array [setf [valueAt rows 7] [array i]] [keys rows] [valueAt rows 2]]]",
       {2, 1, 2, 2, "[[undefined] [0 1 2 7] {[id 2] [name #[\"r2\"]]}]", "", ""}},
      // A value that is a variable, a literal, an unbound variable, the map itself.
      {u"[let [[m [map]] [k 4] [v 'x]] [array [setf [valueAt m k] v] [setf [valueAt m 5] 6] [setf [valueAt m 0] nothing] "
       u"[setf [valueAt m 1] m] [keys m] [valueAt m 4] [valueAt m 5]]]",
       {2, 1, 2, 1, "[x 6 undefined {[4 x] [5 6] [0 undefined] [1 #<@1>]} [4 5 0 1] x 6]", "", ""}},
      // A value that needs frames (a closure call) which rebinds the container
      // variable: the map read before it is the one stored into.
      {u"[progn [setq m1 [map]] [setq m2 [map]] [setq m m1] [setq f [lambda [] [setq m m2] 5]] "
       u"[array [setf [valueAt m 1] [f]] [valueAt m1 1] [valueAt m2 1] [keys m2]]]",
       {2, 1, 2, 1, "[5 5 undefined []]", "", ""}},
      // Values that need frames in a loop, two calls a round, so that they
      // go on from steps.
      {u"[progn [setq f [lambda [n] [* n n]]] [setq m [map]] "
       u"[doTimes [i 3] [setf [valueAt m i] [f i]] [setf [valueAt m [+ i 10]] [f [+ i 1]]]] m]",
       {12, 4, 30, 7, "{[0 0] [10 1] [1 1] [11 4] [2 4] [12 9]}", "", ""}},
      // The same where the call changes the map itself first.
      {u"[progn [setq m [map]] [setq f [lambda [] [setf [valueAt m 1] 'first] 'second]] "
       u"[array [setf [valueAt m 1] [f]] [valueAt m 1]]]",
       {2, 1, 2, 1, "[second second]", "", ""}},
      // Keys and containers of other kinds go the general way: a symbol key,
      // a text key, an array, an undefined container, a flag.
      {u"[let [[m [map]] [a [array 1 2]] [s 'k]] [array [setf [valueAt m s] 1] [setf [valueAt m \"t\"] 2] "
       u"[setf [valueAt a 1] 9] a [keys m]]]",
       {2, 1, 2, 1, "[1 2 9 [1 9] [k \"t\"]]", "", ""}},
      {u"[let [[m [map]] [k 3]] [setf [valueAt m k] [array 1] true] [setf [valueAt m k] 2 true] m]",
       {2, 1, 2, 1, "{[3 2]}", "", ""}},
      {u"[let [[k 3]] [setf [valueAt nowhere k] [+ k 1]]]",
       {2, 1, 2, 1, "undefined", "Reference to datum that is not an array or map.", " : undefined (undefined)"}},
      // Errors in the value form, at once and under a frame.
      {u"[let [[m [map]] [k 3]] [setf [valueAt m k] [+ k 'a]]]",
       {2, 1, 2, 1, "undefined", "Adding non-number.", "evalSetfBody3 : [[[valueAt m k] [+ k 'a]] {} 3 #<@3>] (undefined)"}},
      {u"[progn [setq f [lambda [n] [valueAt n 'k]]] [let [[m [map]] [k 3]] [setf [valueAt m k] [f 5]]]]",
       {2, 1, 2, 2, "undefined", "Reference to datum that is not an array or map.", "evalProgn --> evalSetfBody3 --> evalLambdaBody : [valueAt n 'k] (undefined)"}},
  };
  // clang-format on
  for (const SetfCase& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    ObservedRun o = observeRun(ev, c.text);
    checkObservedRun(o, c.expected);
  }
}
