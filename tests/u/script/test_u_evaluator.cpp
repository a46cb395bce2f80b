// Scripts on the evaluator: results of the language's forms through the
// harness, stack and environment counts, closures and tail calls, and the
// errors that bad input gets.
#include <catch.hpp>

#include "evaluator_test_support.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/text/u_format.h"
#include "u/text/u_writer.h"

namespace {

std::string harness(const char16_t* text, const char16_t* expected, bool* failed) {
  const char16_t* got = nullptr;
  *failed = U::testEvaluate(false, text, expected, &got, nullptr);
  return u8(got);
}

struct HarnessCase {
  const char16_t* text;
  const char* expected;
};

// Each text evaluates to its expected readable result, and the harness says so.
template <size_t N>
void checkHarnessCases(const HarnessCase (&cases)[N]) {
  for (const HarnessCase& c : cases) {
    INFO(u8(c.text));
    U_val expected = U_val::newTextFromUtf8(c.expected);
    bool failed;
    CHECK(harness(c.text, expected.stringOrArrayStringBuffer(), &failed) == c.expected);
    CHECK_FALSE(failed);
  }
}

struct Counts {
  int32_t frames;
  int32_t environments;
};

Counts factorialCounts(const char16_t* format, int n, const char16_t* expected) {
  U_val text = U_val::newFormatted(format, U_val(n));
  bool failed = U::testEvaluate(false, text.stringOrArrayStringBuffer(), expected, nullptr, nullptr);
  CHECK_FALSE(failed);
  return Counts{U::lastTestMaxFrames(), U::lastTestEnvironmentsCreated()};
}

}  // namespace

// Arguments whose values come at once and arguments that need frames of
// their own, in one application: left to right, each seeing what the ones
// before it did.
TEST_CASE("Arguments keep their order around ones that need frames", "[u_evaluator]") {
  const HarnessCase cases[] = {
      {u"[let [[x 1]] [array x [+ x 0] [progn [setq x 5] x] x [+ x 0]]]", "[1 1 5 5 5]"},
      {u"[let [[x 1]] [array [+ x 1] [progn [setq x 7] x] [progn [setq x [* x 2]] x] [- x 1]]]", "[2 7 14 13]"},
      {u"[[progn +] 1 [progn 2] [* 2 2]]", "7"},
      {u"[progn [setq fib [lambda [n] [cond [[< n 2] n] [true [+ [fib [- n 1]] [fib [- n 2]]]]]]] [fib 7]]", "13"},
      {u"[progn [setq f [lambda [a b c] [array a b c]]] [f [+ 1 1] [f 1 2 3] [- 5 1]]]", "[2 [1 2 3] 4]"},
  };
  checkHarnessCases(cases);
}

TEST_CASE("The harness compares readable results", "[u_evaluator]") {
  const HarnessCase cases[] = {
      {u"[progn [setq fact [lambda[x r][cond [[= x 0] r] [true [fact [- x 1][* r x]]]]]] [fact 6 1]]", "720"},
      {u"[let [[x 10]] [let [[x 1][y x]] y]]", "10"},
      {u"[doTimes [i 10 i] 1 i]", "10"},
      {u"[progn [setq mk [lambda [n] [lambda [g] [if g [g false] n]]]] [setq a [mk 1]] [setq b [mk 2]] [a b]]", "2"},
      {u"[progn [setq hang [lambda[x][hang x]]] [hang 10]]", "undefined"},
      {u"[progn [setq hang [lambda[x][+ 1 [hang x]]]] [hang 10]]", "undefined"},
      {u"[/ -2147483648 -1]", "undefined"},
      {u"[+ 2147483647 1]", "-2147483648"},
      {u"[- -2147483648 1]", "2147483647"},
      {u"[* 2147483647 2]", "-2"},
      {u"[= [/ 0.0 0.0] [/ 0.0 0.0]]", "false"},
      {u"[= 1 [/ 0.0 0.0]]", "false"},
      {u"[let [[n [/ 0.0 0.0]]] [= n n]]", "false"},
  };
  checkHarnessCases(cases);
  bool failed;
  harness(u"[+ 1 2]", u"4", &failed);
  CHECK(failed);
  // Verbose runs log their steps, traces and outcome, and give the same answers.
  const char16_t* got = nullptr;
  CHECK_FALSE(U::testEvaluate(true, u"[let [[x 2]] [* x 21]]", u"42", &got, nullptr));
  CHECK(u8(got) == "42");
  CHECK(U::testEvaluate(true, u"[1 2]", u"undefined", &got, nullptr));
  CHECK_FALSE(U::testEvaluate(true, u"[progn [setq hang [lambda[x][hang x]]] [hang 10]]", u"undefined", &got, nullptr));
  // Bindings given to the harness are global variables of the run.
  U_val bindings = U_val::newArray({U_val::newArray({U_val(S::apple.get()), U_val(5)})});
  CHECK_FALSE(U::testEvaluate(false, u"[* apple 2]", u"10", &got, bindings.u_.array));
  harness(u"[1 2]", u"undefined", &failed);
  CHECK(failed);  // an error fails even when undefined was expected
}

TEST_CASE("Tail calls keep stack and environments constant", "[u_evaluator]") {
  const char16_t* plain = u"[progn [setq fact [lambda[x][cond [[= x 0] 1] [true [* x [fact [- x 1]]]]]]] [fact ~p]]";
  const char16_t* accumulating =
      u"[progn [setq fact [lambda[x r][cond [[= x 0] r] [true [fact [- x 1][* r x]]]]]] [fact ~p 1]]";
  Counts plain6 = factorialCounts(plain, 6, u"720");
  Counts plain7 = factorialCounts(plain, 7, u"5040");
  Counts acc6 = factorialCounts(accumulating, 6, u"720");
  Counts acc7 = factorialCounts(accumulating, 7, u"5040");
  Counts acc12 = factorialCounts(accumulating, 12, u"479001600");
  CHECK(acc7.frames == acc6.frames);
  CHECK(acc7.environments == acc6.environments);
  CHECK(acc12.frames == acc6.frames);
  CHECK(acc12.environments == acc6.environments);
  CHECK(plain7.frames > plain6.frames);
  CHECK(plain7.environments > plain6.environments);
  CHECK(acc6.frames < plain6.frames);
  CHECK(acc6.environments < plain6.environments);

  // The endless self call keeps a flat stack, the endless non-tail one grows.
  bool failed;
  harness(u"[progn [setq hang [lambda[x][hang x]]] [hang 10]]", u"undefined", &failed);
  int32_t flat = U::lastTestMaxFrames();
  harness(u"[progn [setq hang [lambda[x][+ 1 [hang x]]]] [hang 10]]", u"undefined", &failed);
  int32_t deep = U::lastTestMaxFrames();
  CHECK(flat < 5);
  CHECK(deep > 50);
}

TEST_CASE("A tail call reuses an environment only when nothing else sees it", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* expected;
  };
  const Case cases[] = {
      // Two closures of one lambda form share a body but not an environment.
      {u"[progn [setq mk [lambda [n] [lambda [g] [if g [g false] n]]]] [setq a [mk 1]] [setq b [mk 2]] [a b]]", "2"},
      {u"[progn [setq mk [lambda [n] [lambda [g] [if g [g false] n]]]] [setq a [mk 1]] [setq b [mk 2]] [b a]]", "1"},
      // Closures made in each round of a tail loop keep that round's value.
      {u"[progn [setq loop [lambda [i acc] [cond [[= i 3] acc] [true [loop [+ i 1] [concat acc [array [lambda [] "
       u"i]]]]]]]] [setq fs [loop 0 '[]]] [array [[valueAt fs 0]] [[valueAt fs 1]] [[valueAt fs 2]]]]",
       "[0 1 2]"},
      // A let in tail position of the body: its bindings stay out of the next round.
      {u"[progn [setq f [lambda [n acc] [let [[m [- n 1]]] [cond [[= n 0] acc] [true [f m [+ acc n]]]]]]] [f 100 0]]",
       "5050"},
      // An array stored into a parameter keeps the environment for collection.
      {u"[progn [setq g [lambda [n a] [setq a [array n]] [cond [[= n 0] a] [true [g [- n 1] a]]]]] [g 5 '[]]]", "[0]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalText(c.text);
    CHECK(o.error == "");
    CHECK(o.value == c.expected);
  }
}

TEST_CASE("A long tail loop runs in constant stack", "[u_evaluator]") {
  U_evaluator ev;
  ev.start(U::read(u"[progn [setq loop [lambda [i] [cond [[= i 0] 'done] [true [loop [- i 1]]]]]] [loop 20000]]"));
  uint32_t maxFrames = 0;
  while (!ev.isDone()) {
    ev.step();
    if (ev.numFrames() > maxFrames) maxFrames = ev.numFrames();
  }
  CHECK(stringifiedForm(ev.value_) == "done");
  CHECK(maxFrames < 8);
  CHECK(ev.numEnvironmentsCreated() < 5);
}

// map, valueAt and sortMaps read pairs, elements and cells where they lie
// when they can; typed storage, other keys and other orders take the general
// paths. Both give the same values.
TEST_CASE("Pairs and elements in every storage and keyed sorts of every cell", "[u_evaluator]") {
  const HarnessCase cases[] = {
      {u"[map [array 'a 1] [array 2 'b] [array \"w\" 3] [array 'c [array 1 2]]]", "{[a 1] [2 b] [\"w\" 3] [c [1 2]]}"},
      {u"[map [array 'a 1] [array 'a 2]]", "{[a 2]}"},
      {u"[map '[a 1] '[b [1 2]] '[3 x]]", "{[a 1] [b [1 2]] [3 x]}"},
      {u"[map [array 1 2] [array 3 4]]", "{[1 2] [3 4]}"},
      {u"[let [[p [array 'k 0]]] [setf [valueAt p 1] 5] [map p]]", "{[k 5]}"},
      {u"[map [array 'u_objec 1]]", "{[u_objec 1]}"},
      {u"[array]", "[]"},
      {u"[array 1 'a \"s\" 2.5]", "[1 a \"s\" 2.5]"},
      {u"[let [[a [array 'x]]] [setf [valueAt a 3] 1] a]", "[x undefined undefined 1]"},
      {u"[let [[a [array 1 2]]] [let [[b [array a a]]] [pushEnd a 3] [pushEnd b 4] [array a b]]]",
       "[[1 2 3] [#<@1> #<@1> 4]]"},
      {u"[valueAt [array 'a 'b 'c] 2]", "c"},
      {u"[valueAt [array 'a 'b 'c] 3]", "undefined"},
      {u"[valueAt [array 'a 'b 'c] -1]", "undefined"},
      {u"[valueAt [array 'a 'b 'c] 1.7]", "b"},
      {u"[valueAt [array 1 2 3] 1]", "2"},
      {u"[valueAt [array 1.5 2.5] 1]", "2.5"},
      {u"[valueAt [map [array 7 'x]] 7]", "x"},
      {u"[valueAt [map [array 'a 1]] 'b]", "undefined"},
      {u"[valueAt [map [array 'a 1]] \"a\"]", "undefined"},
      {u"[valueAt [map [array \"a\" 1]] \"a\"]", "1"},
      {u"[let [[r [array]]] [pushEnd r 1] [pushEnd r 'x] [array r [pushEnd r [array 1]]]]", "[[1 x [1]] #<@2>]"},
      // Equal numbers of either kind keep their order; -0 equals 0.
      {u"[sortMaps [array [map [array 'a 2]] [map [array 'a 1.0]] [map [array 'a 0]] [map [array 'a -0.0]] "
       u"[map [array 'a 1]]] 'a]",
       "[{[a 0]} {[a -0.0]} {[a 1.0]} {[a 1]} {[a 2]}]"},
      {u"[sortMaps [array [map [array 'a 2] [array 'b 1]] [map [array 'a 1] [array 'b 2]] "
       u"[map [array 'a 2] [array 'b 0]]] '[a b] [array < >]]",
       "[{[a 1] [b 2]} {[a 2] [b 1]} {[a 2] [b 0]}]"},
      {u"[sortMaps [array [map [array 'a 2] [array 'b 1]] [map [array 'a 1] [array 'b 2]] "
       u"[map [array 'a 2] [array 'b 0]]] '[a b] [array > <] '[false true]]",
       "[{[a 2] [b 1]} {[a 2] [b 0]} {[a 1] [b 2]}]"},
      // A missing key or a cell that is not a number: the general order.
      {u"[sortMaps [array [map [array 'a 2]] [map] [map [array 'a 'x]] [map [array 'a 1]]] 'a]",
       "[{[a 1]} {[a 2]} {[a x]} {}]"},
  };
  checkHarnessCases(cases);
}

TEST_CASE("Bad input gets the evaluator's messages", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* message;
  };
  const Case cases[] = {
      {u"[1 2]", "Applying non-function."},
      {u"[\"f\" [+ 1 2]]", "Applying non-function."},
      {u"[]", "Evaluating empty expression."},
      {u"[{} 1]", "Null function pointer."},
      // Function pointers in maps made by scripts or read from text never run.
      {u"[{[U_funcPointer #<0x401000>]} 1]", "Null function pointer."},
      {u"[{[U_funcPointer #<0x401000>] [U_funcEvalArgs false]} 1]", "Null function pointer."},
      {u"[[map [array 'U_funcPointer [pointer '[1 2]]]] 3]", "Null function pointer."},
      {u"[progn [setq m {[U_macroFuncPointer #<0x1234>]}] [m 1]]", "Null function pointer."},
      {u"[setf [valueAt [array] 100000000] 1]", "Bad index for setf to array reference."},
      {u"[setf [valueAt [array 1 2] -1] 1]", "Bad index for setf to array reference."},
      {u"[setf [valueAt [map] 'u_objectPointer] #<0x10>]", "Bad key for setf to map reference."},
      {u"[setf [valueAt [map] 'u_objectType] 'x]", "Bad key for setf to map reference."},
      {u"[map [array 'u_objectApi #<0x10>]]", "Wrong format of map properties."},
      {u"[mapFromArray [array [array 'u_objectPointer #<0x10>]]]", "Wrong format of map properties."},
      {u"[booleanMapFromArray '[u_objectApi]]", "Invalid map keys."},
      // Bindings read in place and bindings read the general way alike.
      {u"[let [1 2] 3]", "First binding format wrong in let."},
      {u"[let [[x]] 3]", "First binding format wrong in let."},
      {u"[let [\"ab\"] 1]", "First binding format wrong in let."},
      {u"[let [[1 2]] 1]", "First binding format wrong in let."},
      {u"[let [[x 1] [2 3]] x]", "Binding format wrong in let()."},
      {u"[let [[x 1] 5] x]", "Binding format wrong in let()."},
      {u"[let [[x 1] \"ab\"] x]", "Binding format wrong in let()."},
      {u"[let [[x 1] [y 2 3]] x]", "Binding format wrong in let()."},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalText(c.text);
    CHECK(o.error == c.message);
    CHECK(o.value == "undefined");
  }
}

TEST_CASE("The first error is the one reported", "[u_evaluator]") {
  U_evaluator ev;
  U_val out;
  ev.evaluate(&out, U::read(u"[+ [- 'a] [* 'b]]"));
  CHECK(u8(ev.errorText()) == "Subtracting non-number.");
  ev.setError(U_val(), U_val(u"Later."));
  CHECK(u8(ev.errorText()) == "Subtracting non-number.");
  CHECK(stringifiedForm(ev.errorForm_) == "[a]");  // the evaluated arguments
  ev.start(U_val(1));
  CHECK(u8(ev.errorText()) == "");
  CHECK_FALSE(ev.hasError());
}

TEST_CASE("Applications longer than their 16-bit indices are refused", "[u_evaluator]") {
  for (uint32_t length : {65535u, 65536u, 70000u}) {
    INFO(length);
    U_val form(false, new U_array);
    form.u_.array->push(U_val(S::tx_plus.get()));
    for (uint32_t i = 1; i < length; ++i) form.u_.array->push(U_val(1));
    for (int32_t mode : {U_evaluator::ModeEval, U_evaluator::ModeMacroExpandAndEval}) {
      U_evaluator ev;
      ev.setMode(mode);
      U_val out;
      ev.evaluate(&out, form);
      if (length <= U_evaluator::kMaxApplicationLength) {
        CHECK(u8(ev.errorText()) == "");
        CHECK(out.isInt());
        CHECK(out.u_.i == static_cast<int>(length - 1));
      } else {
        CHECK(u8(ev.errorText()) == "Application too long.");
      }
    }
  }
}

TEST_CASE("Deeply nested forms do not use the native stack", "[u_evaluator]") {
  const int depth = 5000;
  // [+ 1 [+ 1 ... [+ 1 0]]] built from the inside out.
  U_val form = U_val::newArray({U_val(S::tx_plus.get()), U_val(1), U_val(0)});
  for (int i = 1; i < depth; ++i) form = U_val::newArray({U_val(S::tx_plus.get()), U_val(1), form});
  for (int32_t mode : {U_evaluator::ModeEval, U_evaluator::ModeMacroExpandAndEval}) {
    U_evaluator ev;
    ev.setMode(mode);
    U_val out;
    ev.evaluate(&out, form);
    REQUIRE(out.isInt());
    CHECK(out.u_.i == depth);
  }
  // Nested heads [[[... [lambda [] 7] ...]]]: the innermost call gives 7,
  // which the next level up cannot apply.
  U_val heads = U_val::newArray({U_val(ES::lambda.get()), U_val::newArray(), U_val(7)});
  for (int i = 0; i < depth; ++i) heads = U_val::newArray({heads});
  for (int32_t mode : {U_evaluator::ModeEval, U_evaluator::ModeMacroExpandAndEval}) {
    U_evaluator ev;
    ev.setMode(mode);
    U_val out;
    ev.evaluate(&out, heads);
    CHECK(u8(ev.errorText()) == "Applying non-function.");
  }
}

TEST_CASE("Built-ins applied at once see what the general path sees", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* expected;
  };
  const Case cases[] = {
      // A script that rebinds an arithmetic name gets its own function, in
      // every place where the built-in would be applied at once.
      {u"[progn [setq - [lambda [a b] 42]] [- 5 1]]", "42"},
      {u"[progn [setq f [lambda [x] x]] [setq + [lambda [a b] 'mine]] [f [+ 1 2]]]", "mine"},
      {u"[progn [setq < [lambda [a b] true]] [cond [[< 5 1] 'yes] [true 'no]]]", "yes"},
      {u"[let [[* [lambda [a b] 'local]]] [let [[x [* 2 3]]] x]]", "local"},
      // Nested arithmetic in the arguments of a closure, in order.
      {u"[progn [setq f [lambda [x y] [array x y]]] [f [+ 1 [* 2 3]] [- 10 [+ 1 [logAnd 7 3]]]]]", "[7 6]"},
      {u"[progn [setq f [lambda [x] x]] [f [+ 1 [+ 1 [+ 1 [+ 1 [+ 1 [+ 1 [+ 1 [+ 1 [+ 1 [+ 1 0]]]]]]]]]]]]", "10"},
      // Argument lists a built-in keeps are not handed to the next call.
      {u"[let [[a [array 1 2]] [b [array 3 4]]] [array a b [array 5]]]", "[[1 2] [3 4] [5]]"},
      {u"[let [[l [array]]] [pushEnd l [array 1 2]] [pushEnd l [array 3]] l]", "[[1 2] [3]]"},
      // Working copies the machine keeps for reuse: never one a built-in kept.
      {u"[let [[a [[progn array] 1 2]] [b [[progn array] 3 [progn 4]]]] [array a b [[progn array] 5]]]",
       "[[1 2] [3 4] [5]]"},
      {u"[progn [setq f [lambda [x] [array x x]]] [let [[l [array]]] [doTimes [i 3] [pushEnd l [f i]]] l]]",
       "[[0 0] [1 1] [2 2]]"},
      // setq stores into the innermost binding, else the global one.
      {u"[progn [setq x 1] [let [[x 2]] [let [[y 3]] [setq x 4] [setq y 5] [setq z 6]]] [array x z]]", "[1 6]"},
      {u"[let [[x 1]] [let [[y 2]] [setq x 5] [setq y [array y]] [array x y]]]", "[5 [2]]"},
      // A name found missing from the global environment is found once bound.
      {u"[progn [setq r [lambda [] zz]] [r] [setq zz 5] [r]]", "5"},
      // cond without a frame for its tests, and with one for a closure's.
      {u"[cond [[= 1 2] 'a] [[< 1 2] 'b 'c] [true 'd]]", "c"},
      {u"[progn [setq t [lambda [] true]] [cond [[= 1 2] 'a] [[t] 'b] [true 'c]]]", "b"},
      {u"[cond [[= 1 2] 'a]]", "false"},
      {u"[cond [[+ 1 2]]]", "3"},
      {u"[progn [setq t [lambda [x] x]] [cond [[t false] 1] [[t 2] [t 3] 4] [true 5]]]", "4"},
      // A test that changes the cond's own form does not change the clauses
      // the running cond reads, whether or not the tests before it needed frames.
      {u"[progn [setq code '[cond [[f] 'a] [true 'b]]] [setq f [lambda [] [setf [valueAt code 2] '[true 'c]] false]] "
       u"[eval code]]",
       "b"},
      {u"[progn [setq code '[cond [false 1] [[f] 'a] [true 'b]]] "
       u"[setq f [lambda [] [setf [valueAt code 3] '[true 'c]] false]] [array [eval code] [eval code]]]",
       "[b c]"},
      // Reading and building built-ins at once, beside arguments that need frames
      // (the values made before such an argument are kept, not made again).
      {u"[let [[m [map [array 'a 1] [array 'b [array 2 3]]]]] [array [valueAt m 'a] [length [keys m]] "
       u"[valueAt [valueAt m 'b] 1] [format \"~d-~p\" 3 [array 1]] [string 12] [symbol \"q\"] "
       u"[concat [array 1] [array 2]] [mapFromArray [array [array 'z 1]]]]]",
       "[1 2 3 #[\"3-[1]\"] \"12\" q [1 2] {[z 1]}]"},
      {u"[progn [setq n 0] [setq f [lambda [] [setq n [+ n 1]]]] [array [array n] [f] [array n] [length [array [f] "
       u"n]]]]",
       "[[0] 1 [1] 2]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalText(c.text);
    CHECK(o.error == "");
    CHECK(o.value == c.expected);
  }
}

// The machine applies + - * = != < <= > >= logAnd logIor logXor to two
// integers itself, whether their values come at once or after frames. Each
// application is checked against the built-in itself, called with the two
// values, over the values where integer arithmetic goes wrong: the ends of
// the range, zero, signs, and (taking the general path) reals, texts, symbols
// and unbound names, which must still get the built-in's value or error.
namespace {

EvalOutcome builtinApplied(const char* op, const U_val& a, const U_val& b) {
  U_evaluator ev;
  U_val name = U_val::newTextFromUtf8(op);
  U_val f;
  ev.evaluate(&f, U::read(name.stringOrArrayStringBuffer()));
  U_nativeFunction function = f.isMap() ? U_evaluator::nativeFunctionOf(f.u_.map) : nullptr;
  if (!function) return EvalOutcome{"no built-in", ""};
  U_val args(false, new U_array{a, b});
  function(args.u_.array, U_val(), &ev);
  return EvalOutcome{stringifiedForm(ev.value_), u8(ev.errorText())};
}

}  // namespace

TEST_CASE("Integer operations done by the machine give the built-ins' values", "[u_evaluator]") {
  const char* ops[] = {"+", "-", "*", "=", "!=", "<", "<=", ">", ">=", "logAnd", "logIor", "logXor"};
  struct Value {
    const char* text;
    U_val value;  // what the text evaluates to
  };
  const Value values[] = {{"2147483647", U_val(2147483647)},
                          {"-2147483648", U_val(static_cast<int>(-2147483647 - 1))},
                          {"-1", U_val(-1)},
                          {"0", U_val(0)},
                          {"1", U_val(1)},
                          {"7", U_val(7)},
                          {"2.5", U_val(2.5)},
                          {"-0.0", U_val(-0.0)},
                          {"zz", U_val()},
                          {"'s", U_val(U::read(u"s"))},
                          {"\"t\"", U_val(u"t")}};
  for (const char* op : ops) {
    for (const Value& a : values) {
      for (const Value& b : values) {
        std::string direct = std::string("[") + op + " " + a.text + " " + b.text + "]";
        // Arguments that need frames, so that the operation comes after them.
        std::string afterFrames = std::string("[") + op + " [progn " + a.text + "] [progn " + b.text + "]]";
        // Through variables, as closures see their parameters.
        std::string bound = std::string("[let [[x ") + a.text + "] [y " + b.text + "]] [" + op + " x y]]";
        INFO(direct);
        EvalOutcome expected = builtinApplied(op, a.value, b.value);
        for (const std::string& text : {direct, afterFrames, bound}) {
          INFO(text);
          U_val t = U_val::newTextFromUtf8(text.c_str());
          EvalOutcome got = evalText(t.stringOrArrayStringBuffer());
          CHECK(got.value == expected.value);
          CHECK(got.error == expected.error);
        }
      }
    }
  }
  // The values themselves where 32-bit arithmetic wraps.
  const HarnessCase cases[] = {
      {u"[+ 2147483647 1]", "-2147483648"},
      {u"[- -2147483648 1]", "2147483647"},
      {u"[* 65536 65536]", "0"},
      {u"[* -2147483648 -1]", "-2147483648"},
      {u"[let [[n 3]] [array [< n 2] [>= n 3] [= n 3] [!= n 3] [- n 1]]]", "[false true true false 2]"},
      // Three arguments, or a rebound name, go the general way.
      {u"[+ 1 2 3]", "6"},
      {u"[let [[+ -]] [+ 5 3]]", "2"},
  };
  checkHarnessCases(cases);
  EvalOutcome unbound = evalText(u"[+ 1 zz]");
  CHECK(unbound.error == "Adding non-number.");
  CHECK(unbound.value == "undefined");
}

// Without expansion (which rejects it first), a malformed clause reaches cond
// itself: the machine's own application of cond and the general one report it
// for the same list of clauses.
TEST_CASE("cond reports a malformed clause alike on every path", "[u_evaluator]") {
  const char16_t* texts[] = {u"[cond [[< 1 2] 1] 5]", u"[[progn cond] [[< 1 2] 1] 5]",
                             u"[let [[c cond]] [c [[< 1 2] 1] 5]]"};
  for (const char16_t* text : texts) {
    INFO(u8(text));
    U_evaluator ev;
    ev.setMode(U_evaluator::ModeEval);
    U_val out;
    ev.evaluate(&out, U::read(text));
    CHECK(u8(ev.errorText()) == "Wrong format of cond clause.");
    CHECK(stringifiedForm(ev.errorForm_) == "[[[< 1 2] 1] 5]");
  }
}

TEST_CASE("An error in work done at once is reported with the general path's frames", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* message;
    const char* errorForm;
    const char* traceStart;
  };
  const Case cases[] = {
      // The closure's working copy waits for its argument at index 1.
      {u"[progn [setq f [lambda [x] x]] [f [- 'a 1]]]", "Subtracting non-number.", "[a 1]",
       "evalProgn --> evalExpr : [65537 "},
      {u"[progn [cond [[< 1 2 3] 1]]]", "Wrong number of args to <.", "[1 2 3]", "evalProgn --> evalCond"},
      {u"[progn [+ 1 [* 2 [- 3 'b]]]]", "Subtracting non-number.", "[3 b]", "evalProgn --> evalExpr --> evalExpr"},
      // Reading, building and formatting built-ins done at once fail the same way.
      {u"[progn [array 1 [valueAt 5 1]]]", "Reference to datum that is not an array or map.", "[5 1]",
       "evalProgn --> evalExpr : [131074 "},
      {u"[progn [format \"~p\" [length 3]]]", "Length arg must be array or map.", "[3]",
       "evalProgn --> evalExpr : [131074 "},
      {u"[progn [map [array 'a [keys 1]]]]", "Arg to keys function must be a map.", "[1]",
       "evalProgn --> evalExpr --> evalExpr : [131074 "},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    U_val out;
    ev.evaluate(&out, U::read(c.text));
    CHECK(u8(ev.errorText()) == c.message);
    CHECK(stringifiedForm(ev.errorForm_) == c.errorForm);
    U_writer writer(true, true, true, false);
    ev.printTrace(&writer);
    U_val trace(false, writer.newText());
    std::string t = u8(trace.stringOrArrayStringBuffer());
    INFO(t);
    CHECK(t.rfind(c.traceStart, 0) == 0);
  }
}

// The machine remembers what it read of function maps and bindings between
// calls; whatever a script changes in between is seen by the next call at
// the same place, whether that call is made at once or from frames.
TEST_CASE("What the machine remembers of a call never outlives what it read", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* expected;
    const char* error;
  };
  const Case cases[] = {
      // A function map changed by setf between two calls of it.
      {u"[progn [setq f [lambda [a b] 'closure]] [setq r [f 5 1]]"
       u" [setf [valueAt f 'U_funcPointer] [valueAt - 'U_funcPointer]] [array r [f 5 1]]]",
       "[closure 4]", ""},
      {u"[progn [setq f [lambda [x] [+ x 1]]] [setq g [lambda [x] [* x 10]]] [setq r [f 2]]"
       u" [setf [valueAt f 'U_funcConfig] [valueAt g 'U_funcConfig]] [array r [f 2]]]",
       "[3 20]", ""},
      {u"[progn [setq f [lambda [a] a]] [setq r [f [+ 1 2]]] [setf [valueAt f 'U_funcEvalArgs] false]"
       u" [array r [f [+ 1 2]]]]",
       "[3 [+ 1 2]]", ""},
      {u"[progn [setq r [+ 5 1]] [setf [valueAt + 'U_funcPointer] [valueAt * 'U_funcPointer]] [array r [+ 5 1]]]",
       "[6 5]", ""},
      {u"[progn [setq f [lambda [x] x]] [f 1] [setf [valueAt f 'U_funcPointer] #<0x10>] [f 1]]", "undefined",
       "Null function pointer."},
      // A built-in rebound between calls made at the same place.
      {u"[progn [setq g [lambda [] [+ 1 2]]] [setq a [g]] [setq + -] [array a [g]]]", "[3 -1]", ""},
      {u"[progn [setq g [lambda [op] [let [[+ op]] [+ 5 1]]]] [array [g +] [g -] [g *] [g +]]]", "[6 4 5 6]", ""},
      {u"[progn [setq g [lambda [] [cond [[< 1 2] 'less] [true 'not]]]] [setq a [g]] [setq < >] [array a [g]]]",
       "[less not]", ""},
      // A built-in shadowed by a closure's parameters.
      {u"[progn [setq f [lambda [+ a] [+ a 1]]] [array [f - 5] [f * 5] [+ 2 3] [f + 5]]]", "[4 5 5 6]", ""},
      {u"[progn [setq f [lambda [n] [cond [[= n 0] 0] [true [f [- n 1]]]]]] [setq g [lambda [f] [f 3]]]"
       u" [array [f 3] [g [lambda [x] [* x 2]]] [f 2]]]",
       "[0 6 0]", ""},
      // A non-function where a function was called before.
      {u"[progn [setq f [lambda [] 1]] [setq g f] [g] [setq g 5] [g]]", "undefined", "Applying non-function: g"},
      {u"[progn [setq f +] [f 1 2] [setq f {}] [f 1 2]]", "undefined", "Null function pointer."},
      {u"[progn [setq f -] [setq r [f 5 1]] [setq f [lambda [a b] [array a b]]] [array r [f 5 1]]]", "[4 [5 1]]", ""},
      // Closures made and let go in turn, alternating in kind, each called
      // once: a map made where another was freed is read afresh.
      {u"[let [[r [array]]] [doTimes [i 12] [pushEnd r [[cond [[= 0 [logAnd i 1]] [lambda [x] [+ x 100]]]"
       u" [true [lambda [x y] [* x 3]]]] i]]] r]",
       "[100 3 102 9 104 15 106 21 108 27 110 33]", ""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalText(c.text);
    CHECK(o.error == c.error);
    CHECK(o.value == c.expected);
  }
}

// Quoting is applied at once like the pure built-ins, with its argument
// forms as they are; a rebound quote is the script's own function.
TEST_CASE("Quoting applied at once gives what the general path gives", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* expected;
    const char* error;
    const char* errorForm;
  };
  const Case cases[] = {
      {u"[array 'a '[1 [2]] [quote b c] [quote]]", "[a [1 [2]] b undefined]", "", "undefined"},
      {u"[+ 1 [quote 2] [* 2 '3]]", "9", "", "undefined"},
      {u"[quote [1 2] 3]", "[1 2]", "", "undefined"},
      {u"[quote]", "undefined", "", "undefined"},
      {u"[progn [setq f [lambda [x] x]] [f '[+ 1 2]]]", "[+ 1 2]", "", "undefined"},
      {u"[let [[quote [lambda [x] 7]]] [array [quote 1] 2]]", "[7 2]", "", "undefined"},
      {u"[let [[r [array]]] [doTimes [i 3] [pushEnd r `[,i x]]] r]", "[[0 x] [1 x] [2 x]]", "", "undefined"},
      {u"[+ 1 'a]", "undefined", "Adding non-number.", "[1 a]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    EvalOutcome o = evalOn(ev, c.text);
    CHECK(o.value == c.expected);
    CHECK(o.error == c.error);
    if (*c.error) CHECK(stringifiedForm(ev.errorForm_) == c.errorForm);
  }
}

// let and doTimes store their variables into the environment themselves:
// a name bound twice keeps the later value in its first place, undefined
// still shadows, and an environment that outgrows its small room (and then
// its slot block) keeps every binding.
TEST_CASE("let and doTimes bind their variables as a map stores keys", "[u_evaluator]") {
  const HarnessCase cases[] = {
      {u"[let [[a 1] [b 2] [a 3]] [array a b]]", "[3 2]"},
      {u"[let [[e [let [[a 1] [b 2] [a 3]] [let [[z 0]] U_parentEnv]]]] [array [keys e] [valueAt e 'a]]]",
       "[[U_parentEnv a b] 3]"},
      {u"[let [[x 1]] [let [[x [valueAt [array] 5]]] [array x]]]", "[undefined]"},
      {u"[let [[a 1] [b 2] [c 3] [d 4] [e 5] [f 6]] [+ a b c d e f]]", "21"},
      {u"[let [[a 1] [b 2] [c 3] [d 4] [e 5] [f 6] [g 7] [h 8] [i 9] [j 10] [k 11] [l 12] [m 13] [n 14] [o 15] "
       u"[p 16] [q 17] [r 18] [s 19] [t 20] [a 21]] [array [+ a b c d e f g h i j k l m n o p q r s t] [length [keys "
       u"[let [[z 0]] U_parentEnv]]]]]",
       "[230 21]"},
      {u"[let [[r [array]]] [doTimes [i 5] [pushEnd r i] [setq i [+ i 1]]] r]", "[0 1 2 3 4]"},
      {u"[doTimes [i 3 i] [setq i [valueAt [array] 0]]]", "3"},
      {u"[let [[r [array]]] [doTimes [i 3] [pushEnd r [let [[j i] [k [* i 10]]] [+ j k]]]] r]", "[0 11 22]"},
  };
  checkHarnessCases(cases);
}
