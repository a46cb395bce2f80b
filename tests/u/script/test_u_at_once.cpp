// Evaluation at once (U_evaluator::valueAtOnce): the heads it reads once per
// evaluation, and the hint it leaves on a form whose argument needed frames,
// checked against the form and the bindings as they are when it is used.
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

// valueAtOnce in the global environment: whether it gave the value, and the
// readable form of the register when it did.
struct AtOnce {
  bool done;
  std::string value;
  U_evaluator::Callee head;
};

AtOnce atOnce(U_evaluator& ev, const U_val& form) {
  ev.setEnvironment(ev.globalEnv_);
  AtOnce r{false, "", U_evaluator::Callee()};
  r.done = ev.valueAtOnce(form, 0, &r.head);
  if (r.done) r.value = stringifiedForm(ev.value_);
  return r;
}

void run(U_evaluator& ev, const char16_t* text) {
  EvalOutcome out = evalOn(ev, text);
  INFO(u8(text));
  REQUIRE(out.error.empty());
}

}  // namespace

TEST_CASE("A form whose argument needed frames is refused again only while that argument still would be",
          "[u_evaluator]") {
  U_evaluator ev;
  run(ev, u"[setq c [lambda [a b] [* a 100]]]");
  HeldForm f(u"[+ 1 [valueAt '[5 6] 0] [c 2 3]]");
  const U_val* plus = ev.boundValue(U::internSymbol(u"+"));
  REQUIRE(plus);

  // The closure needs frames: refused, with the head as read, and the hint
  // names the argument.
  AtOnce first = atOnce(ev, f.form);
  CHECK_FALSE(first.done);
  CHECK(first.head.resolved);
  CHECK(first.head.value == plus);
  CHECK(f.array()->evaluatorHint() == 3);
  // Refused again on the hint, with the same head for the general path.
  AtOnce second = atOnce(ev, f.form);
  CHECK_FALSE(second.done);
  CHECK(second.head.resolved);
  CHECK(second.head.value == plus);
  CHECK(second.head.pointer == first.head.pointer);
  CHECK(f.array()->evaluatorHint() == 3);
  // The general path still gives the value.
  CHECK(stringifiedForm(ev.evaluate(&ev.value_, f.form)) == "206");

  // c becomes a pure built-in: the hint no longer holds, the form is
  // computed at once and the hint dropped.
  run(ev, u"[setq c +]");
  AtOnce pure = atOnce(ev, f.form);
  CHECK(pure.done);
  CHECK(pure.value == "11");
  CHECK(f.array()->evaluatorHint() == 0);

  // A closure again: refused, and hinted again.
  run(ev, u"[setq c [lambda [a b] [- a b]]]");
  CHECK_FALSE(atOnce(ev, f.form).done);
  CHECK(f.array()->evaluatorHint() == 3);
  // The hinted argument edited into a number: the form is computed.
  f.array()->setAtIndex(3, U_val(7));
  AtOnce edited = atOnce(ev, f.form);
  CHECK(edited.done);
  CHECK(edited.value == "13");
  CHECK(f.array()->evaluatorHint() == 0);
}

TEST_CASE("Any hint on a form leaves its value at once as it was", "[u_evaluator]") {
  U_evaluator ev;
  run(ev, u"[setq k [lambda [] 1]]");
  struct Case {
    const char16_t* text;
    uint32_t hint;
    bool done;
    const char* value;
  };
  // clang-format off
  const Case cases[] = {
      // Past the end, on the head, on an immediate argument, on an argument
      // that is pure: all computed.
      {u"[+ 1 [* 2 3] [- 9 4]]", 200, true, "12"},
      {u"[+ 1 [* 2 3] [- 9 4]]", 0, true, "12"},
      {u"[+ 1 [* 2 3] [- 9 4]]", 1, true, "12"},
      {u"[+ 1 [* 2 3] [- 9 4]]", 2, true, "12"},
      {u"[array [quote a] [valueAt '[x y] 1] [+ 1 2]]", 3, true, "[a y 3]"},
      // A quoting built-in gets its forms as they are: a hint on a form of
      // it names nothing to refuse.
      {u"[quote [k] [k]]", 1, true, "[k]"},
      // Refused without the hint too (the closure), and with it on an
      // argument before the one that needs frames.
      {u"[+ 1 [* 2 3] [k]]", 2, false, ""},
      {u"[+ 1 [* 2 3] [k]]", 3, false, ""},
      // The refused argument lies deeper: the hint on the outer form does
      // not hold there, the evaluation finds the refusal itself.
      {u"[+ 1 [* 2 3] [+ 1 [k]]]", 3, false, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text) << " hint " << c.hint);
    HeldForm f(c.text);
    f.array()->setEvaluatorHint(c.hint);
    AtOnce r = atOnce(ev, f.form);
    CHECK(r.done == c.done);
    CHECK(r.value == c.value);
  }
}

TEST_CASE("Heads read once per evaluation at once are told apart by symbol, never kept beyond it", "[u_evaluator]") {
  U_evaluator ev;
  // Two symbols that share their key bit (the table's entry): the second
  // must be read for itself, not given the first one's callee.
  U_symbol* first = nullptr;
  U_symbol* second = nullptr;
  std::u16string firstName, secondName;
  for (int i = 0; i < 1000 && !second; ++i) {
    std::u16string name = u"atOnceHead" + std::u16string(1, char16_t(u'a' + i % 26)) +
                          std::u16string(1, char16_t(u'a' + i / 26 % 26)) + std::u16string(1, char16_t(u'a' + i / 676));
    U_symbol* s = U::internSymbol(name.c_str());
    if (!first) {
      first = s;
      firstName = name;
    } else if ((s->keyBitIndex_ & 31) == (first->keyBitIndex_ & 31)) {
      second = s;
      secondName = name;
    }
  }
  REQUIRE(second);
  run(ev, (u"[setq " + firstName + u" +]").c_str());
  run(ev, (u"[setq " + secondName + u" *]").c_str());
  std::u16string twice = u"[" + firstName + u" 2 3]";
  std::u16string times = u"[" + secondName + u" 2 3]";
  HeldForm f((u"[array " + twice + u" " + times + u" " + twice + u" " + times + u" [+ " + times + u" 1]]").c_str());
  AtOnce r = atOnce(ev, f.form);
  CHECK(r.done);
  CHECK(r.value == "[5 6 5 6 7]");

  // A binding changed between two evaluations is read anew by the next one.
  run(ev, (u"[setq " + firstName + u" -]").c_str());
  run(ev, (u"[setq " + secondName + u" logIor]").c_str());
  AtOnce after = atOnce(ev, f.form);
  CHECK(after.done);
  CHECK(after.value == "[-1 3 -1 3 4]");

  // Many heads in one evaluation, more than the table has entries, each
  // given its own callee.
  std::u16string text = u"[array";
  std::string want = "[";
  for (int i = 0; i < 40; ++i) {
    std::u16string name =
        u"atOnceMany" + std::u16string(1, char16_t(u'a' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26));
    run(ev, (u"[setq " + name + (i % 2 ? u" *]" : u" +]")).c_str());
    text += u" [" + name + u" 3 4]";
    want += (i ? " " : "") + std::string(i % 2 ? "12" : "7");
  }
  text += u"]";
  want += "]";
  HeldForm many(text.c_str());
  AtOnce all = atOnce(ev, many.form);
  CHECK(all.done);
  CHECK(all.value == want);
}

TEST_CASE("A script's loop gives the same values and steps whether its forms carry hints or not", "[u_evaluator]") {
  // The same forms evaluated round after round while c changes from a
  // closure to a built-in and back: each round reads c as it is then.
  HeldForm f(
      u"[let [[out [array]] [c [lambda [n] [* n 10]]]]"
      u" [doTimes [i 6]"
      u"  [pushEnd out [format \"~d:~p:~p\" i [valueAt '[a b c d e f] i] [c i]]]"
      u"  [cond [[= i 1] [setq c -]] [[= i 3] [setq c [lambda [n] [+ n 100]]]] [true false]]]"
      u" out]");
  // Evaluated as it is (no expansion pass, which would evaluate copies).
  auto stepForm = [&f](U_evaluator& ev) {
    ev.setMode(U_evaluator::ModeEval);
    ev.start(f.form);
    uint64_t steps = 0;
    for (; !ev.isDone(); ++steps) ev.step();
    return Stepped{steps, stringifiedForm(ev.value_), u8(ev.errorText())};
  };
  U_evaluator fresh;
  Stepped first = stepForm(fresh);
  CHECK(first.error.empty());
  CHECK(first.value == "[#[\"0:a:0\"] #[\"1:b:10\"] #[\"2:c:2\"] #[\"3:d:3\"] #[\"4:e:104\"] #[\"5:f:105\"]]");
  // The format form now carries the hint the rounds with a closure left.
  U_array* body = f.array()->arrayAtIndexZ(2)->arrayAtIndexZ(2);
  U_array* format = body->arrayAtIndexZ(2);
  REQUIRE(format);
  CHECK(format->evaluatorHint() == 4);
  // Evaluated again from the start on another evaluator: the same values
  // and steps as the first time, when no form carried a hint.
  U_evaluator other;
  Stepped second = stepForm(other);
  CHECK(second.steps == first.steps);
  CHECK(second.value == first.value);
  CHECK(second.error == first.error);
}

TEST_CASE("setf stores what its parts give, with the steps and errors of before, whichever part needs frames",
          "[u_evaluator]") {
  // f needs frames (a closure call); every other part comes at once.
  // clang-format off
  const StepCase cases[] = {
      {u"[progn [setq m [map]] [array [setf [valueAt m 'a] 5] [valueAt m 'a]]]", 2, "[5 5]", ""},
      {u"[progn [setq f [lambda [x] x]] [setq m [map]] [array [setf [valueAt [f m] 'a] 5] [valueAt m 'a]]]",
       2, "[5 5]", ""},
      {u"[progn [setq f [lambda [x] x]] [setq m [map]] [array [setf [valueAt m [f 'a]] 5] [valueAt m 'a]]]",
       2, "[5 5]", ""},
      {u"[progn [setq f [lambda [x] x]] [setq m [map]] [array [setf [valueAt m 'a] [f 5]] [valueAt m 'a]]]",
       2, "[5 5]", ""},
      {u"[progn [setq f [lambda [x] x]] [setq m [map '[a 1]]] [array [setf [valueAt m 'a] 5 [f true]] [keys m]]]",
       2, "[5 [a]]", ""},
      {u"[progn [setq m [map '[a 1] '[b 2]]] [array [setf [valueAt m 'a] 7 true] [keys m] [valueAt m 'a]]]",
       2, "[7 [a b] 7]", ""},
      // Rows by number: an int key into a map.
      {u"[progn [setq m [map]] [array [setf [valueAt m 3] 'v] [valueAt m 3]]]", 2, "[v v]", ""},
      {u"[progn [setq f [lambda [x] x]] [setq m [map]] [array [setf [valueAt m 3] [f 'v]] [valueAt m 3]]]",
       2, "[v v]", ""},
      {u"[progn [setq f [lambda [x] x]] [setq m [map]] [array [setf [valueAt m [f 3]] 'v] [setf [valueAt m 3] 'w true] "
       u"[valueAt m 3]]]",
       2, "[v w w]", ""},
      // Arrays, within and just beyond their length.
      {u"[progn [setq f [lambda [x] x]] [setq a [array 1 2]] [array [setf [valueAt a [f 1]] 'x] "
       u"[setf [valueAt a 2] [f 'y]] a]]",
       6, "[x y [1 x y]]", ""},
      // Several parts that need frames: one activation per step.
      {u"[progn [setq f [lambda [x] x]] [setq m [map]] [array [setf [valueAt [f m] [f 'a]] [f 5]] [valueAt m 'a]]]",
       6, "[5 5]", ""},
      {u"[progn [setq f [lambda [x] x]] [setq m [map '[a 1]]] "
       u"[array [setf [valueAt [f m] [f 'a]] [f 5] [f true]] [valueAt m 'a]]]",
       8, "[5 5]", ""},
      // Errors: a container that is neither, a bad key, a bad index, a part
      // that raises one.
      {u"[setf [valueAt 5 0] 1]", 2, "undefined", "Reference to datum that is not an array or map."},
      {u"[progn [setq f [lambda [x] x]] [setf [valueAt [f 5] 0] 1]]", 2, "undefined",
       "Reference to datum that is not an array or map."},
      {u"[progn [setq m [map]] [setf [valueAt m [array 1]] 1]]", 2, "undefined", "Bad key for setf to map reference."},
      {u"[progn [setq a [array]] [setf [valueAt a 'x] 1]]", 2, "undefined", "Bad index for setf to array reference."},
      {u"[progn [setq a [array]] [setf [valueAt a -1] 1]]", 2, "undefined", "Bad index for setf to array reference."},
      {u"[progn [setq m [map]] [setf [valueAt m 'a] [valueAt 5 'x]]]", 2, "undefined",
       "Reference to datum that is not an array or map."},
      {u"[progn [setq f [lambda [x] [valueAt x 'y]]] [setq m [map]] [setf [valueAt m 'a] [f 5]]]", 2, "undefined",
       "Reference to datum that is not an array or map."},
      // A symbol target is setq's.
      {u"[progn [setq f [lambda [x] x]] [array [setf v [f 4]] v]]", 2, "[4 4]", ""},
  };
  // clang-format on
  U_evaluator ev;
  checkStepCases(ev, cases);
}

TEST_CASE("Integer built-ins applied at once to computed arguments give what the built-in gives", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* value;
  };
  // clang-format off
  const Case cases[] = {
      {u"[+ [* 2 3] [- 10 4]]", "12"},
      {u"[logAnd [* 7 7919] 65535]", "55433"},
      {u"[< [* 2 3] [+ 3 3]]", "false"},
      {u"[<= [* 2 3] [+ 3 3]]", "true"},
      // Products and sums wrap at 32 bits, as the built-ins wrap them.
      {u"[* [+ 2147483647 0] [- 4 2]]", "-2"},
      {u"[+ [+ 2147483647 0] [- 2 1]]", "-2147483648"},
      // Not two integers: the built-in itself.
      {u"[+ [* 2 3] 1.5]", "7.5"},
      {u"[+ 1.5 [* 2 3]]", "7.5"},
      {u"[* [+ 1 1] [valueAt '[2.5] 0]]", "5.0"},
      {u"[= [quote a] [quote a]]", "true"},
  };
  // clang-format on
  U_evaluator ev;
  for (const Case& c : cases) {
    INFO(u8(c.text));
    HeldForm f(c.text);
    AtOnce r = atOnce(ev, f.form);
    CHECK(r.done);
    CHECK(r.value == c.value);
    // The general path agrees.
    CHECK(evalOn(ev, c.text).value == c.value);
  }
}

TEST_CASE("A map of array pairs made at once is the map the built-ins make", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* value;  // "" for the error below
  };
  // clang-format off
  const Case cases[] = {
      {u"[map [array 'a 1] [array 'b [+ 1 1]] [array 'c [array 3]]]", "{[a 1] [b 2] [c [3]]}"},
      {u"[map [array 1 'x] [array 'y 2]]", "{[1 x] [y 2]}"},
      // Keys met twice, texts, reals: map's own loop.
      {u"[map [array 'a 1] [array 'a 2]]", "{[a 2]}"},
      {u"[map [array 'a 1] [array \"k\" 2]]", "{[a 1] [\"k\" 2]}"},
      {u"[map [array 1.5 'x]]", ""},
      // More pairs than the inline slots, and arguments that are not all
      // array applications: the built-ins themselves.
      {u"[map [array 'a 1] [array 'b 2] [array 'c 3] [array 'd 4] [array 'e 5]]", "{[a 1] [b 2] [c 3] [d 4] [e 5]}"},
      {u"[map [array 'a 1] '[b 2]]", "{[a 1] [b 2]}"},
      {u"[map [concat '[a] '[1]]]", "{[a 1]}"},
      // Keys a script may not store, pairs of other lengths.
      {u"[map [array [array 1] 2]]", ""},
      {u"[map [array 'u_objectType 2]]", ""},
      {u"[map [array 'a 1 2]]", ""},
      {u"[map [array 'a]]", ""},
      // array bound to another built-in: no pairs to read (the progn has
      // the map evaluated at once in the let's environment).
      {u"[let [[array +]] [progn [map [array 1 2]]]]", ""},
  };
  // clang-format on
  U_evaluator ev;
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // At once, inside an application the machine evaluates at once ...
    std::u16string wrapped = std::u16string(u"[progn ") + c.text + u"]";
    EvalOutcome inside = evalOn(ev, wrapped.c_str());
    // ... and the application itself, whose arguments the machine computes
    // one by one before it calls map.
    EvalOutcome outside = evalOn(ev, c.text);
    if (*c.value) {
      CHECK(inside.error.empty());
      CHECK(inside.value == c.value);
    } else {
      CHECK(inside.error == "Wrong format of map properties.");
    }
    CHECK(inside.value == outside.value);
    CHECK(inside.error == outside.error);
  }
  // The pairs' forms are evaluated in order, each at most once.
  run(ev, u"[setq k [lambda [x] x]]");
  EvalOutcome late = evalOn(ev, u"[progn [map [array 'a 1] [array 'b [k 2]]]]");
  CHECK(late.error.empty());
  CHECK(late.value == "{[a 1] [b 2]}");
}

TEST_CASE("A head nested in an evaluation at once is read from the innermost environment that binds it",
          "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* value;
  };
  // clang-format off
  const Case cases[] = {
      // array and quote rebound by an enclosing let, a loop, a closure's
      // activation: the nested heads read them there, not globally (read
      // globally, each would give a value too, a different one).
      {u"[let [[array +]] [progn [array [array 1 2] 3]]]", "6"},
      {u"[let [[array +]] [progn [concat [array 1 2] '[x]]]]", "[3 x]"},
      {u"[let [[x 1]] [let [[array +]] [let [[y 2]] [progn [concat [array x y] [array y y]]]]]]", "[3 4]"},
      {u"[let [[z 0]] [let [[x 1]] [let [[array +]] [let [[y 2]] [progn [concat [array x y] [array z y]]]]]]]",
       "[3 2]"},
      {u"[let [[quote 'q]] [progn [array [array 'a] 1]]]", "[[a] 1]"},
      {u"[progn [setq out [array]] [doTimes [i 2] [let [[array concat]] "
       u"[pushEnd out [progn [array [array '[p] [quote [q]]] [array [valueAt '[[r] [s]] i]]]]]]] out]",
       "[[p q r] [p q s]]"},
      {u"[progn [setq f [lambda [logAnd] [array [logAnd 6 3] [+ 1 [logAnd 6 3]]]]] [f *]]", "[18 19]"},
      // The global bindings when nothing shadows them.
      {u"[let [[x 6]] [let [[y 3]] [progn [array [logAnd x y] [+ 1 [logAnd x y]] [array 'a]]]]]", "[2 3 [a]]"},
  };
  // clang-format on
  U_evaluator ev;
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome out = evalOn(ev, c.text);
    CHECK(out.error.empty());
    CHECK(out.value == c.value);
  }
  // A head rebound two environments away from the application and two from
  // the global one, with variables whose key bits differ from its own, so
  // that only the let that binds it has its bit along the chain. (A head
  // that shares the parent key's bit is searched for all along every chain:
  // the other one is taken then.)
  const uint8_t parentBit = U::internSymbol(u"U_parentEnv")->keyBitIndex_;
  const char16_t* head = U::internSymbol(u"array")->keyBitIndex_ != parentBit ? u"array" : u"concat";
  const char16_t* outer = head[0] == u'a' ? u"concat" : u"array";
  const uint8_t headBit = U::internSymbol(head)->keyBitIndex_;
  std::u16string names[3];
  uint32_t found = 0;
  for (int i = 0; i < 2000 && found < 3; ++i) {
    std::u16string name = u"chainVar" + std::u16string(1, char16_t(u'a' + i % 26)) +
                          std::u16string(1, char16_t(u'a' + i / 26 % 26)) + std::u16string(1, char16_t(u'a' + i / 676));
    if (U::internSymbol(name.c_str())->keyBitIndex_ != headBit) names[found++] = name;
  }
  REQUIRE(found == 3);
  std::u16string h(head);
  std::u16string text = u"[let [[" + names[0] + u" 0]] [let [[" + names[1] + u" 1]] [let [[" + h + u" +]] [let [[" +
                        names[2] + u" 2]] [progn [" + outer + u" [" + h + u" " + names[1] + u" " + names[2] + u"] [" +
                        h + u" " + names[0] + u" " + names[2] + u"]]]]]]]";
  INFO(u8(text.c_str()));
  EvalOutcome out = evalOn(ev, text.c_str());
  CHECK(out.error.empty());
  CHECK(out.value == "[3 2]");
}
