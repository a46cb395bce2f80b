// The arithmetic and order built-ins on every mix of ints and reals (two ints
// take a shorter way that must agree with the general one), and parameter
// binding in fresh and reused activations.
#include <catch.hpp>

#include "evaluator_test_support.h"

TEST_CASE("Arithmetic and orders agree on ints, reals and their mixes", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* value;
  };
  const Case cases[] = {
      {u"[+ 2 3]", "5"},
      {u"[- 2 3]", "-1"},
      {u"[* -4 3]", "-12"},
      {u"[- 5]", "5"},
      {u"[+]", "0"},
      {u"[*]", "1"},
      {u"[+ 1 2 3]", "6"},
      {u"[- -2147483648 -2147483648]", "0"},
      {u"[- 0 -2147483648]", "-2147483648"},
      {u"[* 65536 65536]", "0"},
      {u"[* -1 -2147483648]", "-2147483648"},
      {u"[+ 1 2.5]", "3.5"},
      {u"[+ 2.5 1]", "3.5"},
      {u"[- 1.5 1]", "0.5"},
      {u"[- 1 1.5]", "-0.5"},
      {u"[* 2 1.5]", "3.0"},
      {u"[+ 2147483647 1.0]", "2147483648.0"},
      {u"[= 3 3]", "true"},
      {u"[= 3 4]", "false"},
      {u"[= 3 3.0]", "true"},
      {u"[= 3 3 3]", "true"},
      {u"[= 3 3 4]", "false"},
      {u"[= 3 'a]", "false"},
      {u"[< 1 2]", "true"},
      {u"[< 2 1]", "false"},
      {u"[< 1 1]", "false"},
      {u"[<= 1 1]", "true"},
      {u"[> 2 1]", "true"},
      {u"[>= 1 2]", "false"},
      {u"[!= 1 1]", "false"},
      {u"[!= 1 2]", "true"},
      {u"[< -2147483648 2147483647]", "true"},
      {u"[> -2147483648 2147483647]", "false"},
      {u"[> 2147483647 -2147483648]", "true"},
      {u"[< 1 1.5]", "true"},
      {u"[< 1.5 1]", "false"},
      {u"[compare 2 1]", "1"},
      {u"[compare -2147483648 2147483647]", "-1"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalText(c.text);
    CHECK(o.error == "");
    CHECK(o.value == c.value);
  }
}

// != is the negation of = for every pair, arrays and maps included: two
// distinct arrays with the same elements are not = and so are !=.
TEST_CASE("!= answers the negation of = on every pair", "[u_evaluator]") {
  struct Case {
    const char16_t* pair;  // the two arguments, bound to a and b
    bool equal;
  };
  const Case cases[] = {
      {u"[array 1] [array 1]", false},
      {u"'[1] '[1]", false},
      {u"[array] [array]", false},
      {u"[map [array 1 2]] [map [array 1 2]]", false},
      {u"1 1.0", true},
      {u"1 2", false},
      {u"\"a\" \"a\"", true},
      {u"'x 'x", true},
      {u"undefined undefined", true},
      {u"[/ 0.0 0.0] [/ 0.0 0.0]", false},
      {u"1 'x", false},
  };
  for (const Case& c : cases) {
    std::u16string bind = std::u16string(u"[let [[p [array ") + c.pair +
                          u"]] [a undefined] [b undefined]] "
                          u"[setq a [valueAt p 0]] [setq b [valueAt p 1]] [array [= a b] [!= a b]]]";
    INFO(u8(bind.c_str()));
    EvalOutcome o = evalText(bind.c_str());
    CHECK(o.error == "");
    CHECK(o.value == (c.equal ? "[true false]" : "[false true]"));
  }
  // The same array is = to itself and not != to it.
  CHECK(evalText(u"[let [[a [array 1]]] [array [= a a] [!= a a]]]").value == "[true false]");
}

TEST_CASE("Arithmetic and orders refuse what they refused before", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* message;
  };
  const Case cases[] = {
      {u"[+ 1 \"a\"]", "Adding non-number."},         {u"[+ 'a 1]", "Adding non-number."},
      {u"[- 1 [array]]", "Subtracting non-number."},  {u"[* 2 true]", "Multiplying non-number."},
      {u"[< 1]", "Wrong number of args to <."},       {u"[< 1 2 3]", "Wrong number of args to <."},
      {u"[>= 1 2 3]", "Wrong number of args to >=."},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalText(c.text);
    CHECK(o.error == c.message);
    CHECK(o.value == "undefined");
  }
}

TEST_CASE("Parameters bind alike in fresh and in reused activations", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* value;
  };
  const Case cases[] = {
      // Missing arguments are undefined, extra ones ignored.
      {u"[[lambda [a b] [array a b]] 1]", "[1 undefined]"},
      {u"[[lambda [a] a] 1 2]", "1"},
      {u"[[lambda [] 7] 1 2]", "7"},
      // A formal named twice takes the later argument.
      {u"[[lambda [a a] a] 1 2]", "2"},
      // rest gathers the arguments from its own place on, also when a tail
      // call binds again.
      {u"[[lambda [a rest r] [array a r]] 1 2 3]", "[1 [2 3]]"},
      {u"[progn [setq f [lambda [n rest r] [cond [[= n 0] r] [true [f [- n 1] n 8 9]]]]] [f 3 0]]", "[1 8 9]"},
      // Tail calls binding again: fewer arguments leave formals undefined.
      {u"[progn [setq f [lambda [n acc] [cond [[= n 0] acc] [true [f [- n 1]]]]]] [f 2 5]]", "undefined"},
      {u"[progn [setq f [lambda [n a a] [cond [[= n 0] a] [true [f [- n 1] n [* n 10]]]]]] [f 3 0 0]]", "10"},
      // Nineteen formals: more than a small activation holds.
      {u"[[lambda [a b c d e f g h i j k l m n o p q r s] [array a s]] 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 "
       u"19]",
       "[1 19]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalText(c.text);
    CHECK(o.error == "");
    CHECK(o.value == c.value);
  }
}
