// Values made by the list, text and formatting built-ins: every call gives a
// value of its own, whichever way the evaluator gathered the arguments, and
// the values read the same as before they were built in fewer steps.
#include <catch.hpp>

#include "evaluator_test_support.h"

namespace {

struct Case {
  const char16_t* text;
  const char* value;
};

template <size_t N>
void checkCases(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome out = evalText(c.text);
    CHECK(out.error == "");
    CHECK(out.value == c.value);
  }
}

}  // namespace

// An array built from the same argument list shape again and again (constant
// arguments, arguments with frames of their own, arguments of a call inside
// a pure one) is a new array each time: changing one changes no other.
TEST_CASE("each array call answers an array of its own", "[u_evaluator]") {
  const Case cases[] = {
      {u"[let [[r [array]]] [doTimes [i 3] [pushEnd r [array 1 2]]] [setf [valueAt [valueAt r 0] 0] 'x] r]",
       "[[x 2] [1 2] [1 2]]"},
      {u"[let [[r [array]]] [doTimes [i 3] [pushEnd r [array i [* i i]]]] [setf [valueAt [valueAt r 1] 1] 'y] r]",
       "[[0 0] [1 y] [2 4]]"},
      {u"[let [[r [array]]] [doTimes [i 3] [pushEnd r [array [progn i] [let [[x i]] x] i]]] "
       u"[setf [valueAt [valueAt r 2] 0] 'z] r]",
       "[[0 0 0] [1 1 1] [z 2 2]]"},
      {u"[let [[a [array 1]] [b [array 1]]] [pushEnd a 2] [array a b [length a] [length b]]]", "[[1 2] [1] 2 1]"},
      {u"[+ [length [array 1 2 3]] [length [array 4]]]", "4"},
      {u"[let [[f [lambda [x] [array x x]]] [r [array]]] [doTimes [i 4] [pushEnd r [f i]]] "
       u"[setf [valueAt [valueAt r 3] 0] 'w] r]",
       "[[0 0] [1 1] [2 2] [w 3]]"},
      {u"[let [[r [array]]] [doTimes [i 2] [pushEnd r `[,i x]]] [pushEnd [valueAt r 0] 'more] r]",
       "[[0 x more] [1 x]]"},
      {u"[let [[a [array [array 1] [array 2]]]] [pushEnd [valueAt a 0] 9] a]", "[[1 9] [2]]"},
      {u"[array]", "[]"},
  };
  checkCases(cases);
}

TEST_CASE("pushEnd answers the value it appended", "[u_evaluator]") {
  const Case cases[] = {
      {u"[let [[r [array]]] [array [pushEnd r 1] [pushEnd r 'x] [pushEnd r [array 2]] [length r]]]", "[1 x [2] 3]"},
      {u"[let [[r [array]] [m [map [array 'k 1]]]] [setf [valueAt [pushEnd r m] 'k] 2] [valueAt m 'k]]", "2"},
      {u"[pushEnd 1 2]", "error"},
      {u"[pushEnd [array]]", "error"},
  };
  checkCases(cases);
}

// Maps of a few int or symbol keys are stored as one row: the entries keep
// the argument order, a repeated key keeps its first place with the later
// value, keys of two kinds are all found, and the map grows and is read as
// one stored key by key.
TEST_CASE("map of a few pairs reads as storing them one by one", "[u_evaluator]") {
  const Case cases[] = {
      {u"[map [array 'b 1] [array 'a 2] [array 'c 3]]", "{[b 1] [a 2] [c 3]}"},
      {u"[map [array 'a 1] [array 'b 2] [array 'a 3]]", "{[a 3] [b 2]}"},
      {u"[map [array 1 'x] [array 2 'y] [array 1 'z] [array 1 'w]]", "{[1 w] [2 y]}"},
      {u"[let [[m [map [array 1 'x] [array 'b 2]]]] [array [valueAt m 1] [valueAt m 'b] [valueAt m 2] m]]",
       "[x 2 undefined {[1 x] [b 2]}]"},
      {u"[let [[m [map [array 'a 1] [array 'b 2] [array 'c 3] [array 'd 4]]]] [setf [valueAt m 'e] 5] "
       u"[setf [valueAt m 'a] 0] [array [valueAt m 'e] [valueAt m 'd] [length [keys m]] m]]",
       "[5 4 5 {[a 0] [b 2] [c 3] [d 4] [e 5]}]"},
      {u"[map [array 'a 1] [array 'b 2] [array 'c 3] [array 'd 4] [array 'a 5]]", "{[a 5] [b 2] [c 3] [d 4]}"},
      {u"[map [array 'a 1] [array \"w\" 2] [array 'a 3]]", "{[a 3] [\"w\" 2]}"},
      {u"[let [[r [array]]] [doTimes [i 2] [pushEnd r [map [array 'i i] [array 'v [array i]]]]] "
       u"[setf [valueAt [valueAt r 0] 'i] 9] r]",
       "[{[i 9] [v [0]]} {[i 1] [v [1]]}]"},
  };
  checkCases(cases);
  for (const char16_t* text : {u"[map [array 'a 1] [array 'u_objectApi 2]]", u"[map [array 'a 1] 2]",
                               u"[map [array 'a 1] [array 'b 2 3]]", u"[map [array 'a 1] [array 1.5 2]]"}) {
    INFO(u8(text));
    CHECK(evalText(text).error == "Wrong format of map properties.");
  }
}

// Numbers into texts, with and without format, at the ends of the int range
// and at every digit count.
TEST_CASE("string and format of ints", "[u_evaluator]") {
  const Case cases[] = {
      {u"[string 0]", "\"0\""},
      {u"[string -7]", "\"-7\""},
      {u"[string [- -2147483647 1]]", "\"-2147483648\""},
      {u"[string 2147483647]", "\"2147483647\""},
      {u"[let [[r [array]] [n 1]] [doTimes [i 10] [pushEnd r [string n]] [setq n [* n 10]]] r]",
       "[\"1\" \"10\" \"100\" \"1000\" \"10000\" \"100000\" \"1000000\" \"10000000\" \"100000000\" \"1000000000\"]"},
      {u"[format \"row-~d|~0000d|~p is ~p (~p)\" 5 -3 \"name\" 'small 12]", "#[\"row-5|00-3|name is small (12)\"]"},
      {u"[format \"~p ~p ~p\" true undefined 1.5]", "#[\"true undefined 1.5\"]"},
      {u"[format 5]", "error"},
  };
  checkCases(cases);
}
