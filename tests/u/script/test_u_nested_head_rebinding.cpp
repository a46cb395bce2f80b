// Heads nested in an evaluation at once, read from the entry their symbol
// keeps for the environment where the chain ends (the callee of a head, and
// an integer built-in's argument [op x y] computed in one pass): what they
// give after a script rebinds the head (setq on the global environment, a
// let or a formal shadowing it), edits its function map, lets maps go and
// makes others at their addresses, or grows environments into buckets.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

namespace {

// A form read once and kept, as a closure body or a loop body is.
struct HeldForm {
  U_val form;
  explicit HeldForm(const char16_t* text) : form(U::readTrusted(text)) {}
  U_array* array() const { return form.u_.array; }
};

// valueAtOnce in the global environment: "" when it refused the form, else
// the readable form of the register.
std::string atOnce(U_evaluator& ev, const HeldForm& f) {
  ev.setEnvironment(ev.globalEnv_);
  if (!ev.valueAtOnce(f.form)) return "";
  return stringifiedForm(ev.value_);
}

void run(U_evaluator& ev, const char16_t* text) {
  EvalOutcome out = evalOn(ev, text);
  INFO(u8(text));
  REQUIRE(out.error.empty());
}

}  // namespace

TEST_CASE("A nested head read from its entry follows the global binding and its function map", "[u_evaluator]") {
  // An evaluator of its own: its built-in maps are edited here.
  U_evaluator ev;
  run(ev, u"[setq nestedH *]");
  run(ev, u"[setq nestedX 6]");
  // h as the head of an integer built-in's argument, as the head of an
  // argument of a built-in called with a list, and once with a variable.
  HeldForm integer(u"[+ 1 [nestedH 6 3]]");
  HeldForm listed(u"[array [nestedH 6 3] 0]");
  HeldForm variable(u"[+ 1 [nestedH nestedX 3]]");
  struct Case {
    const char16_t* change;  // run before the forms are evaluated again
    const char* integer;
    const char* listed;
    const char* variable;
  };
  // clang-format off
  const Case cases[] = {
      {u"[setq nestedH *]", "19", "[18 0]", "19"},
      // Read again: from the entries made by the first reads.
      {u"[setq nestedX 6]", "19", "[18 0]", "19"},
      {u"[setq nestedH logAnd]", "3", "[2 0]", "3"},
      {u"[setq nestedH -]", "4", "[3 0]", "4"},
      // Not an integer built-in: + is called with an array and raises an
      // error, which the general path raises again; array lists them.
      {u"[setq nestedH array]", "", "[[6 3] 0]", ""},
      {u"[setq nestedH [lambda [a b] a]]", "", "", ""},
      {u"[setq nestedH 5]", "", "", ""},
      {u"[setq nestedH *]", "19", "[18 0]", "19"},
      // The function map of * edited under the binding: its function slot
      // holds logIor's function now.
      {u"[setf [valueAt nestedH 'U_funcPointer] [valueAt logIor 'U_funcPointer]]", "8", "[7 0]", "8"},
      // The same map told to receive its argument forms: x comes as the
      // symbol, which logIor refuses; 6 and 3 are the forms themselves.
      {u"[setf [valueAt nestedH 'U_funcEvalArgs] false]", "8", "[7 0]", ""},
      {u"[setf [valueAt nestedH 'U_funcEvalArgs] true]", "8", "[7 0]", "8"},
      // The variable bound to an array: not an integer, and the form is
      // marked so; the next integer is read again.
      {u"[setq nestedX [array]]", "8", "[7 0]", ""},
      {u"[setq nestedX 12]", "8", "[7 0]", "16"},
      {u"[setq nestedH logXor]", "6", "[5 0]", "16"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.change));
    run(ev, c.change);
    // Twice: once as read afresh, once from what the first read left.
    for (int round = 0; round < 2; ++round) {
      CHECK(atOnce(ev, integer) == c.integer);
      CHECK(atOnce(ev, listed) == c.listed);
      CHECK(atOnce(ev, variable) == c.variable);
    }
  }
}

TEST_CASE("A nested head read from its entry is read anew where the global environment moved its slots",
          "[u_evaluator]") {
  U_evaluator ev;
  run(ev, u"[setq nestedMoved *]");
  HeldForm integer(u"[+ 1 [nestedMoved 6 3]]");
  HeldForm listed(u"[array [nestedMoved 6 3]]");
  CHECK(atOnce(ev, integer) == "19");
  CHECK(atOnce(ev, listed) == "[18]");
  // Enough new globals for the global environment's buckets to grow (its
  // slots move, the head's among them), then the head bound anew.
  const uint32_t epoch = U_map::bucketLayoutEpoch;
  std::u16string text = u"[progn";
  for (int i = 0; i < 3000; ++i)
    text += u" [setq nestedMoved" + std::u16string(1, char16_t(u'a' + i % 26)) +
            std::u16string(1, char16_t(u'a' + i / 26 % 26)) + std::u16string(1, char16_t(u'a' + i / 676)) + u" 1]";
  text += u"]";
  run(ev, text.c_str());
  CHECK(U_map::bucketLayoutEpoch != epoch);
  run(ev, u"[setq nestedMoved logIor]");
  CHECK(atOnce(ev, integer) == "8");
  CHECK(atOnce(ev, listed) == "[7]");
  CHECK(atOnce(ev, integer) == "8");
  CHECK(atOnce(ev, listed) == "[7]");
}

TEST_CASE("A nested head shadowed by a let, a formal or a loop's environments is read where it is bound",
          "[u_evaluator]") {
  U_evaluator ev;
  run(ev, u"[setq nestedShadow *]");
  // The global reads first, so that the symbol's entry holds for the global
  // environment when the shadowing bindings are read.
  CHECK(evalOn(ev, u"[progn [+ 1 [nestedShadow 6 3]] [array [nestedShadow 6 3]]]").value == "[18]");
  struct Case {
    const char16_t* text;
    const char* value;
  };
  // clang-format off
  const Case cases[] = {
      {u"[let [[nestedShadow logAnd]] [progn [+ 1 [nestedShadow 6 3]]]]", "3"},
      {u"[let [[nestedShadow logAnd]] [progn [array [nestedShadow 6 3]]]]", "[2]"},
      {u"[let [[y 1]] [let [[nestedShadow -]] [let [[z 2]] [progn [+ y [nestedShadow 6 z]]]]]]", "5"},
      {u"[[lambda [nestedShadow] [progn [+ 1 [nestedShadow 6 3]]]] logIor]", "8"},
      {u"[[lambda [nestedShadow] [progn [array [nestedShadow 6 3]]]] logIor]", "[7]"},
      // Nothing shadows it: the global one, read from its entry.
      {u"[let [[y 1]] [progn [+ y [nestedShadow 6 3]]]]", "19"},
      // Rounds of a loop whose environments do not bind it, then do.
      {u"[progn [setq nestedOut [array]] [doTimes [k 4] [let [[v [+ k 1]]] [pushEnd nestedOut [progn [+ v "
       u"[nestedShadow v 2]]]] [let [[nestedShadow -]] [pushEnd nestedOut [progn [+ v [nestedShadow v 2]]]]]]] "
       u"nestedOut]",
       "[3 0 6 2 9 4 12 6]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome out = evalOn(ev, c.text);
    CHECK(out.error.empty());
    CHECK(out.value == c.value);
  }
  // An environment in the bucket phase (more bindings than a small node
  // holds), made anew on every round (freed and made again, as a rule at
  // the same address), binding the head to a built-in that changes from
  // one round to the next, or not binding it at all; then the same nested
  // in a small environment that the chain passes.
  std::u16string bindings;
  for (int i = 0; i < 24; ++i) bindings += u"[nestedMany" + std::u16string(1, char16_t(u'a' + i)) + u" 1] ";
  // Each round reads the global binding first (a closure made in the
  // global environment), then the let's.
  run(ev, u"[setq nestedGlobal [lambda [] [progn [array [+ 1 [nestedShadow 6 3]] [nestedShadow 6 3]]]]]");
  const std::u16string bodies =
      u"[pushEnd nestedOut [nestedGlobal]] [pushEnd nestedOut [progn [+ 1 [nestedShadow 6 3]]]] "
      u"[pushEnd nestedOut [progn [array [nestedShadow 6 3]]]]";
  const Case many[] = {
      {nullptr, "[[19 18] 19 [18] [19 18] 3 [2] [19 18] 19 [18] [19 18] 3 [2]]"},
      {nullptr, "[[19 18] 19 [18] [19 18] 19 [18] [19 18] 19 [18] [19 18] 19 [18]]"},
      {nullptr, "[[19 18] 19 [18] [19 18] 3 [2] [19 18] 19 [18] [19 18] 3 [2]]"},
  };
  const std::u16string texts[] = {
      u"[progn [setq nestedOut [array]] [doTimes [k 4] [let [" + bindings +
          u"[nestedShadow [valueAt [array * logAnd] [logAnd k 1]]]] " + bodies + u"]] nestedOut]",
      u"[progn [setq nestedOut [array]] [doTimes [k 4] [let [" + bindings + u"] " + bodies + u"]] nestedOut]",
      u"[progn [setq nestedOut [array]] [doTimes [k 4] [let [" + bindings +
          u"[nestedShadow [valueAt [array * logAnd] [logAnd k 1]]]] [let [[y 2]] " + bodies + u"]]] nestedOut]",
  };
  for (int i = 0; i < 3; ++i) {
    INFO(u8(texts[i].c_str()));
    EvalOutcome out = evalOn(ev, texts[i].c_str());
    CHECK(out.error.empty());
    CHECK(out.value == many[i].value);
  }
  CHECK(evalOn(ev, u"[progn [+ 1 [nestedShadow 6 3]] [array [nestedShadow 6 3]]]").value == "[18]");
}

TEST_CASE("An integer argument computed in one pass is refused as deep as any application at once", "[u_evaluator]") {
  // [+ 1 [+ 1 ... [* 2 3]]] with the product at depth k: at once up to the
  // deepest nesting applications at once reach, refused below it (the
  // general path then computes it, with frames).
  U_evaluator ev;
  for (int32_t k = 1; k <= U_evaluator::kMaxPureNesting + 2; ++k) {
    std::u16string text = u"[* 2 3]";
    for (int32_t i = 0; i < k; ++i) text = u"[+ 1 " + text + u"]";
    INFO(k);
    HeldForm f(text.c_str());
    const bool within = k < U_evaluator::kMaxPureNesting;
    CHECK(atOnce(ev, f) == (within ? std::to_string(6 + k) : std::string()));
    // The same with the product's arguments bound to variables.
    std::u16string named = u"[* nestedTwo nestedThree]";
    for (int32_t i = 0; i < k; ++i) named = u"[+ 1 " + named + u"]";
    run(ev, u"[setq nestedTwo 2]");
    run(ev, u"[setq nestedThree 3]");
    HeldForm g(named.c_str());
    CHECK(atOnce(ev, g) == (within ? std::to_string(6 + k) : std::string()));
    CHECK(evalOn(ev, named.c_str()).value == std::to_string(6 + k));
  }
}

TEST_CASE("An integer argument marked as none is read in one pass again once it computes as one", "[u_evaluator]") {
  U_evaluator ev;
  HeldForm f(u"[+ 1 [* nestedMarked 3]]");
  U_array* product = f.array()->valueSlots()[f.array()->slotOf(2)].u_.array;
  constexpr uint32_t kNotInteger = uint32_t(1) << 16;
  // Read once with an integer: *'s entry is made.
  run(ev, u"[setq nestedMarked 2]");
  CHECK(atOnce(ev, f) == "7");
  CHECK(atOnce(ev, f) == "7");
  run(ev, u"[setq nestedMarked [array]]");
  CHECK(atOnce(ev, f).empty());
  CHECK((product->evaluatorHint() & kNotInteger) != 0);
  run(ev, u"[setq nestedMarked 4]");
  CHECK(atOnce(ev, f) == "13");
  CHECK((product->evaluatorHint() & kNotInteger) == 0);
  CHECK(atOnce(ev, f) == "13");
  run(ev, u"[setq nestedMarked 5]");
  CHECK(atOnce(ev, f) == "16");
}

TEST_CASE("Values computed for an integer built-in or a map of pairs before a refusal are let go", "[u_evaluator]") {
  // x's array is computed as the first argument (or a pair's value), then
  // an argument after it needs frames (a closure's call): the evaluation at
  // once is refused, and what it computed is let go with it.
  U_evaluator ev;
  ev.setEnvironment(ev.globalEnv_);
  U_val x(false, new U_array);
  U_array* a = x.u_.array;
  a->push(U_val(1));
  ev.setVariable(U::internSymbol(u"nestedCounted"), x, false);
  run(ev, u"[setq nestedClosure [lambda [v] v]]");
  REQUIRE(a->refCount() == 2);
  const char16_t* texts[] = {
      u"[= [valueAt [array nestedCounted] 0] [nestedClosure 1]]",
      u"[+ nestedCounted [nestedClosure 1]]",
      u"[map [array 'a nestedCounted] [array 'b [nestedClosure 2]]]",
      u"[map [array 'a [valueAt [array nestedCounted] 0]] [array 'b [nestedClosure 2]]]",
  };
  for (const char16_t* text : texts) {
    INFO(u8(text));
    HeldForm f(text);
    CHECK(atOnce(ev, f).empty());
    CHECK(a->refCount() == 2);
  }
}

TEST_CASE("A form held by the register alone is evaluated at once to its end", "[u_evaluator]") {
  // The register is set by the first nested evaluation, which lets go of
  // the form it held: the evaluation holds the form itself until it ends.
  U_evaluator ev;
  ev.setEnvironment(ev.globalEnv_);
  const char16_t* texts[] = {
      u"[array [+ 1 2] [valueAt [array 5 6] 1] 'x]",
      u"[logAnd [+ 1 2] [* 3 [+ 1 1]]]",
      u"[map [array 'a [+ 1 2]] [array 'b [valueAt [array 5 6] 1]]]",
  };
  const char* values[] = {"[3 6 x]", "2", "{[a 3] [b 6]}"};
  for (size_t i = 0; i < 3; ++i) {
    INFO(u8(texts[i]));
    ev.value_ = U::readTrusted(texts[i]);
    REQUIRE(ev.value_.u_.array->refCount() == 1);
    // A copy of the reference only: the register alone holds the form.
    const U_val* form = &ev.value_;
    REQUIRE(ev.valueAtOnce(*form));
    CHECK(stringifiedForm(ev.value_) == values[i]);
  }
}

TEST_CASE("Integer forms nested in one another give at once what the built-ins give", "[u_evaluator]") {
  // Each form is taken at once or not as it comes; where it is, its value is
  // the one the general path gives (a truth value nested where an integer
  // is wanted is the built-in's to take or refuse).
  // The general path runs on an evaluator of its own (an error it raises
  // stays in its state), with the same bindings.
  U_evaluator ev;
  U_evaluator general;
  for (U_evaluator* e : {&ev, &general}) {
    run(*e, u"[setq nestedI 7]");
    run(*e, u"[setq nestedA [array 1]]");
  }
  const char16_t* texts[] = {
      u"[array [logAnd [* nestedI 7919] 65535]]",
      u"[array [+ [* nestedI 2] [- nestedI [logIor 1 2]]]]",
      u"[array [+ 1 [< 2 3]]]",
      u"[array [logAnd [= 1 1] 3]]",
      u"[array [< [+ nestedI 1] [* nestedI 2]]]",
      u"[array [+ 1 [* nestedA 3]]]",
      u"[array [+ 1 [* 2 [valueAt nestedA 0]]]]",
      u"[map [array 'a [logXor [* nestedI 3] 5]] [array 'b [> [- nestedI 1] 5]]]",
  };
  for (const char16_t* text : texts) {
    INFO(u8(text));
    HeldForm f(text);
    // Twice: the second time the heads' entries are there. (Both before
    // the other evaluator reads the same heads: the entries are kept per
    // environment, its global one is another.)
    std::string atOnceValues[2] = {atOnce(ev, f), atOnce(ev, f)};
    EvalOutcome out = evalOn(general, text);
    for (const std::string& atOnceValue : atOnceValues) {
      if (!out.error.empty()) CHECK(atOnceValue.empty());
      // Refused at once is always allowed (the general path computes it);
      // these need no frames but where an error is raised.
      if (out.error.empty()) CHECK(atOnceValue == out.value);
    }
  }
}

TEST_CASE("An integer form marked as none among another's arguments is read in one pass again", "[u_evaluator]") {
  U_evaluator ev;
  HeldForm f(u"[array [+ nestedY [* 2 3]]]");
  U_array* sum = f.array()->valueSlots()[f.array()->slotOf(1)].u_.array;
  constexpr uint32_t kNotInteger = uint32_t(1) << 16;
  run(ev, u"[setq nestedY 1]");
  CHECK(atOnce(ev, f) == "[7]");
  CHECK(atOnce(ev, f) == "[7]");
  run(ev, u"[setq nestedY [array]]");
  CHECK(atOnce(ev, f).empty());
  CHECK((sum->evaluatorHint() & kNotInteger) != 0);
  run(ev, u"[setq nestedY 2]");
  CHECK(atOnce(ev, f) == "[8]");
  CHECK((sum->evaluatorHint() & kNotInteger) == 0);
  run(ev, u"[setq nestedY 3]");
  CHECK(atOnce(ev, f) == "[9]");
}
