// The tests of cond read as integer forms in one pass (integerFormAtOnce):
// what a script sees must be what the general reading gives, whatever it
// changes between two runs of the same test: the head rebound, shadowed by
// a local binding or a key added to an environment of the chain, its
// function map edited or grown into buckets, the test form itself edited,
// its variables bound to other things, function maps freed and made again.
#include <catch.hpp>

#include <string>
#include <vector>

#include "evaluator_test_support.h"
#include "u/script/u_evaluator_heads.h"

namespace {

// Each script on an evaluator of its own (they rebind built-ins).
template <size_t N>
void checkEachFresh(const StepCase (&cases)[N]) {
  for (const StepCase& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    Stepped run = stepThrough(ev, c.text);
    if (c.steps) CHECK(run.steps == c.steps);
    CHECK(run.value == c.value);
    CHECK(run.error == c.error);
  }
}

// A new symbol name (prefix plus letters) whose key bit is the given one.
std::u16string nameWithBit(const char16_t* prefix, uint8_t keyBit) {
  for (int i = 0; i < 20000; ++i) {
    std::u16string name = prefix + std::u16string(1, char16_t(u'a' + i % 26)) +
                          std::u16string(1, char16_t(u'a' + i / 26 % 26)) + std::u16string(1, char16_t(u'a' + i / 676));
    if (U::internSymbol(name.c_str())->keyBitIndex_ == keyBit) return name;
  }
  return u"";
}

}  // namespace

// The test form of a closure's cond edited with setf, step by step: its
// head, its arguments (a variable, a number, a real); the results so far in r.
#define EDITED_TEST_SCRIPT \
  u"[progn [setq f [lambda [n] [cond [[< n 2] 'low] [true 'high]]]]" \
  u" [setq test [valueAt [valueAt [valueAt [valueAt f 'U_funcConfig] 1] 1] 0]]" \
  u" [setq r [array [array [f 1] [f 5]]]] [setf [valueAt test 0] '>] [pushEnd r [array [f 1] [f 5]]]" \
  u" [setf [valueAt test 2] 'n] [pushEnd r [array [f 1] [f 5]]]" \
  u" [setf [valueAt test 1] 10] [pushEnd r [array [f 1] [f 50]]]" \
  u" [setf [valueAt test 0] 'logAnd] [pushEnd r [array [f 1] [f 2] [f 5]]]" \
  u" [setf [valueAt test 2] 2.5] [pushEnd r [array [f 1]]] [setf [valueAt test 2] 'n] [setf [valueAt test 0] '<]" \
  u" [pushEnd r [array [f 1] [f 50]]]"

TEST_CASE("cond tests follow their head rebound, edited or shadowed", "[u_evaluator]") {
  // f has two clauses, g more (its tests share what they read of the head).
  // Each group of results is read after one change.
  const StepCase cases[] = {
      // Rebound globally: to another built-in, to a closure, to a built-in
      // whose integer result is never false.
      {u"[progn [setq f [lambda [n] [cond [[< n 2] 'low] [true 'high]]]]"
       u" [setq g [lambda [n] [cond [[< n 2] 'low] [[< n 10] 'mid] [[= n 10] 'ten] [true 'high]]]]"
       u" [setq r [array [array [f 1] [f 5] [g 1] [g 5] [g 10] [g 50]]]]"
       u" [setq < >] [pushEnd r [array [f 1] [f 5] [g 1] [g 5] [g 10] [g 50]]]"
       u" [setq < [lambda [a b] [= a 5]]] [pushEnd r [array [f 1] [f 5] [g 1] [g 5] [g 10] [g 50]]]"
       u" [setq < logAnd] [pushEnd r [array [f 1] [f 2] [g 2] [g 8] [g 10] [g 13]]] r]",
       53,
       "[[low high low mid ten high] [high low high low low low] [high low high low ten high] [low low low low low "
       "low]]",
       ""},
      // The function map edited: its function slot made another's, then the
      // map grown into buckets, then another function again.
      {u"[progn [setq f [lambda [n] [cond [[< n 2] 'low] [true 'high]]]]"
       u" [setq g [lambda [n] [cond [[< n 2] 'low] [[< n 10] 'mid] [true 'high]]]]"
       u" [setq r [array [array [f 1] [f 5] [g 1] [g 5] [g 50]]]]"
       u" [setf [valueAt < 'U_funcPointer] [valueAt > 'U_funcPointer]] [pushEnd r [array [f 1] [f 5] [g 1] [g 5] [g "
       u"50]]]"
       u" [doTimes [i 30] [setf [valueAt < i] i]] [pushEnd r [array [f 1] [f 5] [g 1] [g 5] [g 50]]]"
       u" [setf [valueAt < 'U_funcPointer] [valueAt = 'U_funcPointer]] [pushEnd r [array [f 1] [f 2] [g 1] [g 2] [g "
       u"10]]]"
       u" r]",
       27, "[[low high low mid high] [high low high low low] [high low high low low] [high low high low mid]]", ""},
      // The map told not to evaluate its arguments: < then compares the
      // forms themselves; then quote's function, then -'s.
      {u"[progn [setq f [lambda [n] [cond [[< n 2] 'low] [true 'high]]]] [setq r [array [f 1]]]"
       u" [setf [valueAt < 'U_funcEvalArgs] false] [pushEnd r [f 1]] r]",
       5, "[low high]", ""},
      {u"[progn [setq f [lambda [n] [cond [[< n 2] 'low] [true 'high]]]] [setq r [array [f 1] [f 3]]]"
       u" [setf [valueAt < 'U_funcEvalArgs] false] [setf [valueAt < 'U_funcPointer] [valueAt quote 'U_funcPointer]]"
       u" [pushEnd r [f 1]] [pushEnd r [f 3]] [setf [valueAt < 'U_funcEvalArgs] true]"
       u" [setf [valueAt < 'U_funcPointer] [valueAt - 'U_funcPointer]] [pushEnd r [f 1]] [pushEnd r [f 3]] r]",
       12, "[low high low low low low]", ""},
      // Shadowed: a formal named <, a let around the cond, a key < added to
      // the activation before the cond; a let around a call does not reach
      // the closure's body, and does reach a cond in it.
      {u"[progn [setq h [lambda [< n] [cond [[< n 2] 'low] [true 'high]]]]"
       u" [setq h3 [lambda [< n] [cond [[< n 2] 'low] [[< n 10] 'mid] [true 'high]]]]"
       u" [setq k [lambda [n] [let [[< >]] [cond [[< n 2] 'low] [true 'high]]]]]"
       u" [setq m [lambda [n] [progn [setf [valueAt [let [] U_parentEnv] '<] >] [cond [[< n 2] 'low] [true 'high]]]]]"
       u" [setq p [lambda [n] [cond [[< n 2] 'low] [true 'high]]]]"
       u" [array [h > 1] [h < 1] [h > 5] [h3 > 5] [h3 < 5] [k 1] [k 5] [m 1] [m 5] [p 1] [p 5]"
       u" [let [[< >]] [array [p 1] [p 5] [cond [[< 1 2] 'low] [true 'high]]]]]]",
       16, "[high low low low mid high low high low low high [low high high]]", ""},
      // A key added to the closure's environment (a let's) after the tests
      // were read: the closure's tests read it from then on.
      {u"[let [[x 0]] [setq here [let [] U_parentEnv]]"
       u" [setq f [lambda [n] [cond [[< n 2] 'low] [true 'high]]]]"
       u" [setq g [lambda [n] [cond [[< n 2] 'low] [[< n 10] 'mid] [true 'high]]]]"
       u" [setq r [array [array [f 1] [f 5] [g 1] [g 5] [g 50]]]]"
       u" [setf [valueAt here '<] >] [pushEnd r [array [f 1] [f 5] [g 1] [g 5] [g 50]]]"
       u" [setf [valueAt here '<] =] [pushEnd r [array [f 1] [f 5] [g 1] [g 5] [g 50]]] r]",
       21, "[[low high low mid high] [high low high low low] [high high high high high]]", ""},
      // The same where that environment is in the bucket phase (many
      // bindings), its variable lim rebound in it.
      {u"[let [[a1 1] [a2 2] [a3 3] [a4 4] [a5 5] [a6 6] [a7 7] [a8 8] [a9 9] [a10 10] [a11 11] [a12 12]"
       u" [a13 13] [a14 14] [a15 15] [a16 16] [a17 17] [a18 18] [a19 19] [a20 20] [lim 2]]"
       u" [setq here [let [] U_parentEnv]] [setq f [lambda [n] [cond [[< n lim] 'low] [true 'high]]]]"
       u" [setq r [array [array [f 1] [f 5] [f a1] [f a19]]]] [setf [valueAt here '<] >] [pushEnd r [array [f 1] [f "
       u"5]]]"
       u" [setq lim 0.5] [pushEnd r [array [f 1] [f 0.25]]] [setf [valueAt here 'lim] 3] [pushEnd r [array [f 1] [f "
       u"5]]]"
       u" r]",
       21, "[[low high low high] [high low] [low high] [high low]]", ""},
  };
  checkEachFresh(cases);
}

TEST_CASE("cond tests follow their variables and their own form edited", "[u_evaluator]") {
  const StepCase cases[] = {
      // The limit a global bound to reals, a symbol and integers again, the
      // argument a real now and then; the largest integers compared.
      {u"[progn [setq lim 2] [setq f [lambda [n] [cond [[< n lim] 'low] [true 'high]]]]"
       u" [setq g [lambda [n] [cond [[< n 2] 'low] [[< n lim] 'mid] [true 'high]]]]"
       u" [setq r [array [array [f 1] [f 1.5] [f 2.5] [f 1] [f 5] [f -3] [g 1] [g 1.5] [g 5]]]]"
       u" [setq lim 0.5] [pushEnd r [array [f 1] [f 0.25] [f -3] [g 1] [g 0.25]]]"
       u" [setq lim 'x] [pushEnd r [array [g 1] [g -1]]]"
       u" [setq lim 3] [pushEnd r [array [f 1] [f 5] [f 2] [g 2] [g 1.5]]]"
       u" [setq lim [- 0 2147483647]] [pushEnd r [array [f -2147483647] [f 2147483647] [g 1]]] r]",
       33,
       "[[low low high low high low low low high] [high low low low low] [low low] [low high low mid low] [high high "
       "low]]",
       ""},
      // The test form edited in the closure's body: its head, its
      // arguments (a variable, a number, a real), its length.
      {EDITED_TEST_SCRIPT u" r]", 27, "[[low high] [high low] [high high] [low high] [low low low] [low] [high low]]",
       ""},
      {EDITED_TEST_SCRIPT u" [pushEnd test 1] [f 1]]", 27, "undefined", "Wrong number of args to <."},
      // Arguments and heads the machine reads otherwise: a keyword, an
      // unbound variable, the parent key as an argument and as the head, a
      // keyword head.
      {u"[progn [setq f [lambda [n] [cond [[< n :k] 'low] [true 'high]]]] [f 1]]", 2, "low", ""},
      {u"[progn [setq f [lambda [n] [cond [[< n zz] 'low] [true 'high]]]] [f 1]]", 2, "low", ""},
      {u"[progn [setq f [lambda [n] [cond [[< U_parentEnv n] 'low] [true 'high]]]] [f 1]]", 2, "high", ""},
      {u"[progn [setq f [lambda [n] [cond [[U_parentEnv n 2] 'low] [true 'high]]]] [f 1]]", 3, "undefined",
       "Null function pointer."},
      {u"[progn [setq f [lambda [n] [cond [[:lt n 2] 'low] [true 'high]]]] [f 1]]", 3, "undefined",
       "Applying non-function: :lt"},
  };
  checkEachFresh(cases);
}

TEST_CASE("a cond test's head rebound to function maps made and freed in turn", "[u_evaluator]") {
  // lt names a new closure each round (the last one freed, its record
  // likely made again), then < or >: every test reads the map lt names now.
  // bad lists the rounds where f gave another value than the head named.
  const StepCase cases[] = {
      {u"[progn [setq f [lambda [n] [cond [[lt n 2] 1] [true 0]]]] [setq bad [array]]"
       u" [setq lt [lambda [a b] 'closure]] [setq first [f 1]]"
       u" [doTimes [i 40] [setq lt [lambda [a b] [= a i]]]"
       u"  [cond [[= [f i] 0] [pushEnd bad i]]] [cond [[= [f [+ i 1]] 1] [pushEnd bad i]]]"
       u"  [setq lt [cond [[= [logAnd i 1] 0] <] [true >]]]"
       u"  [cond [[= [f 1] [logXor [logAnd i 1] 1]] true] [true [pushEnd bad [+ i 100]]]]"
       u"  [cond [[= [f 5] [logAnd i 1]] true] [true [pushEnd bad [+ i 200]]]]]"
       u" [array first bad [f 1] [f 5]]]",
       651, "[1 [] 0 1]", ""},
      // The head's map freed (nothing holds < any more) and lt bound to a
      // new map, likely made in its record: not a function.
      {u"[progn [setq f [lambda [n] [cond [[lt n 2] 'low] [true 'high]]]] [setq lt <] [setq r [array [f 1] [f 1]]]"
       u" [setq < 0] [setq lt 0] [setq lt [map]] [f 1]]",
       7, "undefined", "Null function pointer."},
      {u"[progn [setq f [lambda [n] [cond [[lt n 2] 'low] [true 'high]]]] [setq lt <] [setq r [array [f 1] [f 1]]]"
       u" [setq < 0] [setq lt 0] [setq lt [map '[a 1] '[b 2] '[c 3] '[d 4]]] [f 1]]",
       7, "undefined", "Null function pointer."},
  };
  checkEachFresh(cases);

  // Evaluators made one after another (the global environment of the next
  // one may take the record of the last one): each reads its own <.
  for (int round = 0; round < 4; ++round) {
    INFO("round " << round);
    U_evaluator ev;
    const char16_t* text = round % 2
                               ? u"[progn [setq < >] [setq f [lambda [n] [cond [[< n 2] 'low] [true 'high]]]] [f 1]]"
                               : u"[progn [setq f [lambda [n] [cond [[< n 2] 'low] [true 'high]]]] [f 1]]";
    CHECK(stepThrough(ev, text).value == (round % 2 ? "high" : "low"));
  }
}

TEST_CASE("a cond test's head is looked for past variables that share its key bit", "[u_evaluator]") {
  // Formals and let variables whose key bit is <'s: the test still reads
  // the global <, and a formal that is < itself still shadows it.
  const uint8_t bit = U::internSymbol(u"<")->keyBitIndex_;
  const std::u16string twin = nameWithBit(u"ltTwin", bit);
  REQUIRE_FALSE(twin.empty());
  const std::u16string text = u"[progn [setq f [lambda [" + twin + u" n] [cond [[< n " + twin +
                              u"] 'low] [[< n 10] 'mid] [true 'high]]]]"
                              u" [setq g [lambda [n] [let [[" +
                              twin + u" 2]] [cond [[< n " + twin +
                              u"] 'low] [true 'high]]]]]"
                              u" [setq h [lambda [" +
                              twin + u" <] [cond [[< 1 " + twin +
                              u"] 'low] [true 'high]]]]"
                              u" [array [f 2 1] [f 2 5] [f 2 50] [g 1] [g 5] [h 2 >] [h 2 <] [h 0 <]]]";
  U_evaluator ev;
  Stepped run = stepThrough(ev, text.c_str());
  CHECK(run.error.empty());
  CHECK(run.value == "[low mid high low high high low high]");
}

TEST_CASE("a test found not to be an integer form is read again once it is one", "[u_evaluator]") {
  // The mark a test is left with when its variable held a real must not
  // keep it from being computed when the variable holds an integer again,
  // nor outlive that.
  using U_evaluatorHeads::kHintNotInteger;
  U_evaluator ev;
  REQUIRE(stepThrough(ev, u"[setq f [lambda [n] [cond [[< n 2] 'low] [true 'high]]]]").error.empty());
  Stepped config = stepThrough(ev, u"[valueAt [valueAt [valueAt [valueAt f 'U_funcConfig] 1] 1] 0]");
  REQUIRE(config.value == "[< n 2]");
  // The test form as the closure holds it.
  U_val test;
  ev.evaluate(&test, U::readTrusted(u"[valueAt [valueAt [valueAt [valueAt f 'U_funcConfig] 1] 1] 0]"));
  REQUIRE(test.isArray());
  U_array* form = test.u_.array;
  struct Round {
    const char16_t* call;
    const char* value;
    bool marked;
  };
  const Round rounds[] = {
      {u"[f 1]", "low", false},  {u"[f 1.5]", "low", true}, {u"[f 2.5]", "high", true}, {u"[f 1]", "low", false},
      {u"[f 5]", "high", false}, {u"[f 'x]", "high", true}, {u"[f -7]", "low", false},
  };
  // The forms are read first, and each round reads < at the top once
  // before the call: the test's head is then read from its memo entry, as
  // in a program that calls f again and again. (Reading or printing can
  // store keys in the process's big maps in between, and a map that moves
  // its slots makes every entry be read afresh once: a test read that way
  // is computed all the same but not marked.) A test is not read in one
  // pass either when an environment on the way has <'s key bit (a key
  // summary taken from the symbols' addresses): f's activation holds n and
  // its parent's key, so the mark is looked for only when neither shares it.
  const uint32_t opBit = U::internSymbol(u"<")->keyBitIndex_;
  const bool onePass =
      U::internSymbol(u"n")->keyBitIndex_ != opBit && U::internSymbol(u"U_parentEnv")->keyBitIndex_ != opBit;
  const U_val prime = U::readTrusted(u"[< 1 2]");
  std::vector<U_val> calls;
  for (const Round& r : rounds) calls.push_back(U::readTrusted(r.call));
  for (size_t i = 0; i < std::size(rounds); ++i) {
    const Round& r = rounds[i];
    INFO(u8(r.call));
    U_val primed;
    ev.evaluate(&primed, prime);
    U_val value;
    ev.evaluate(&value, calls[i]);
    const bool marked = (form->evaluatorHint() & kHintNotInteger) != 0;
    CHECK_FALSE(ev.hasError());
    CHECK(stringifiedForm(value) == r.value);
    CHECK(marked == (r.marked && onePass));
  }
}
