// The machine's frames, working copies and argument lists: frames are popped
// from wherever the stack holds them, an application's head is read again
// when something that may edit it ran, values found before a frame was
// needed stay in place, and argument lists are reused only when nothing else
// holds them.
#include <catch.hpp>

#include <string>
#include <vector>

#include "evaluator_test_support.h"

namespace {

// A host's step: records its datum and the register it was given.
std::vector<std::string> gRan;
void recordStep(U_val& value, const U_val& datum, U_evaluator*) {
  gRan.push_back(stringifiedForm(datum) + "<" + stringifiedForm(value));
}

// A built-in that keeps the argument list it was given.
std::vector<U_val> gKept;
void keepArguments(U_array* args, const U_val&, U_evaluator* ev) {
  gKept.push_back(U_val(args));
  ev->setValue(U_val(static_cast<int>(args->length())));
}

U_val symbolValue(const char16_t* name) { return U_val(U::internSymbol(name)); }

}  // namespace

TEST_CASE("Frames on a stack laid out as a ring are run in order", "[u_evaluator]") {
  // Element 0 of the stack moved to these slots: the frames then run over
  // the end of the slots and on from slot 0, the top one too for most.
  for (uint32_t slot : {0u, 1u, 48u, 50u, 51u, 52u, 60u, 63u}) {
    INFO("element 0 in slot " << slot);
    gRan.clear();
    U_evaluator ev;
    int32_t envCount = ev.globalEnv_->refCount_;
    ev.start(U_val(7));
    for (const char16_t* name : {u"a", u"b", u"c"}) ev.pushFrame(recordStep, symbolValue(name), ev.env_);
    REQUIRE(ev.stack_->length() == 16);
    REQUIRE(ev.stack_->physicalLength() == 64);
    ev.stack_->relayFromSlot(slot);
    REQUIRE(ev.stack_->slotOf(0) == slot);

    CHECK(ev.topStepIs(recordStep));
    CHECK_FALSE(ev.topStepIs(U::evalExpr));
    U_stepFunction top;
    const U_val* datum;
    U_map* env;
    REQUIRE(ev.peekFrame(&top, &datum, &env));
    CHECK(stringifiedForm(*datum) == "c");

    ev.step();
    // A frame pushed onto the ring runs next.
    ev.pushFrame(recordStep, symbolValue(u"d"), ev.env_);
    CHECK(ev.topStepIs(recordStep));
    while (!ev.isDone()) ev.step();
    const std::vector<std::string> order{"c<7", "d<7", "b<7", "a<7"};
    CHECK(gRan == order);
    CHECK(stringifiedForm(ev.value_) == "7");
    // Every frame's count on its environment was given back.
    CHECK(ev.globalEnv_->refCount_ == envCount);
  }
}

TEST_CASE("Applications keep their values, steps and environments however their arguments come", "[u_evaluator]") {
  struct Case {
    const char16_t* text;  // after the definitions of f and g
    uint64_t steps;        // 0: not checked
    const char* value;
    const char* error;
  };
  const Case cases[] = {
      // Values found at once before and after arguments that need frames.
      {u"[array 1 2 3 [f 4] 5 [f 6] 7]", 11, "[1 2 3 44 5 66 7]", ""},
      {u"[array [f 1] [f 2] [f 3]]", 15, "[11 22 33]", ""},
      {u"[setq fib [lambda [n] [cond [[< n 2] n] [true [+ [fib [- n 1]] [fib [- n 2]]]]]]] [fib 12]", 787, "144", ""},
      {u"[setq z [lambda [] 5]] [setq y [lambda [] [+ [z] 1]]] [+ [z] [y] [z]]", 8, "16", ""},
      // A head that needs frames itself: the application goes on from its
      // working copy, with a function that evaluates its arguments or not.
      {u"[[valueAt [array +] 0] 1 [f 2] 3]", 11, "26", ""},
      {u"[[valueAt [array quote] 0] [a b]]", 7, "[a b]", ""},
      {u"[[valueAt [array 5] 0] 1]", 0, "undefined", "Applying non-function."},
      {u"[1 2 [f 3]]", 0, "undefined", "Applying non-function."},
      // A value that comes at once under a frame leaves the environment the
      // frame was pushed in current.
      {u"[setq d [lambda [x] [* x 2]]] [let [[x 1]] [array [d 10] x [d x] x [let [[x 7]] [array [d x] x]] x]]", 5,
       "[20 1 2 1 [14 7] 1]", ""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    std::u16string text =
        std::u16string(u"[progn [setq g [lambda [x] [* x 10]]] [setq f [lambda [x] [+ x [g x]]]] ") + c.text + u"]";
    U_evaluator ev;
    Stepped s = stepThrough(ev, text.c_str());
    if (c.steps) CHECK(s.steps == c.steps);
    CHECK(s.value == c.value);
    CHECK(s.error == c.error);
  }
}

// The function map an application read its head from is read again for the
// call when an argument's evaluation ran code that may have edited it.
TEST_CASE("An argument that edits the called function map is seen by the call", "[u_evaluator]") {
  struct Case {
    const char16_t* edit;  // the middle argument
    const char* value;
    const char* error;
  };
  const Case cases[] = {
      {u"4", "7", ""},
      {u"[h 4]", "8", ""},
      {u"[progn [setf [valueAt f 'U_funcPointer] [valueAt - 'U_funcPointer]] 4]", "-1", ""},
      {u"[progn [setf [valueAt f 'U_funcPointer] [valueAt * 'U_funcPointer]] [h 3]]", "9", ""},
      {u"[progn [setf [valueAt f 'U_funcPointer] 0] 4]", "undefined", "Null function pointer."},
  };
  for (const Case& c : cases) {
    INFO(u8(c.edit));
    U_evaluator ev;
    REQUIRE(evalOn(ev, u"[progn [setq f [lambda [x y] [+ x y]]] [setq h [lambda [x] [f x 1]]] 0]").error == "");
    // The head needs frames: the application goes on from a working copy,
    // whose head is read in the step that runs it.
    std::u16string text = std::u16string(u"[[valueAt [array f] 0] 3 ") + c.edit + u"]";
    Stepped s = stepThrough(ev, text.c_str());
    CHECK(s.value == c.value);
    CHECK(s.error == c.error);
  }
}

TEST_CASE("Argument lists are reused only when nothing else holds them", "[u_evaluator]") {
  gKept.clear();
  U_evaluator ev;
  ev.defineFunction(U::internSymbol(u"keep"), keepArguments, true);
  // Lists kept by the built-in, through the application at once, through a
  // working copy, and with no arguments; between them applications that
  // take lists and hand them back.
  EvalOutcome o = evalOn(ev,
                         u"[progn [setq f [lambda [x] [+ x 1]]] [keep 1 2 3] [keep [f 1] 5] [keep 'a [f 2]] [+ 1 2] "
                         u"[array 9 8 7] [f 5] [[valueAt [array keep] 0] 4 [f 5]] [keep] [array [f 1] [f 2] 0]]");
  CHECK(o.error == "");
  CHECK(o.value == "[2 3 0]");
  std::vector<std::string> kept;
  for (const U_val& k : gKept) kept.push_back(stringifiedForm(k));
  const std::vector<std::string> expected{"[1 2 3]", "[2 5]", "[a 3]", "[4 6]", "[]"};
  CHECK(kept == expected);
  gKept.clear();

  // The values an argument list held are let go when it is handed back.
  U_val held(false, new U_array);
  held.u_.array->push(U_val(1));
  ev.setVariable(U::internSymbol(u"arr"), held, false);
  int32_t count = held.u_.array->refCount();
  o = evalOn(ev, u"[progn [length arr] [length [array arr 1]] [f [length arr]] [[valueAt [array length] 0] arr] 0]");
  CHECK(o.value == "0");
  CHECK(held.u_.array->refCount() == count);
}

TEST_CASE("A frame whose datum the stack itself holds is pushed whole when the stack grows", "[u_evaluator]") {
  // The datum is the top frame's own, read in place; the push that fills the
  // stack's last room and the one that makes it move both copy it intact.
  gRan.clear();
  U_evaluator ev;
  ev.start(U_val(7));
  U_val text(U_val::newText(u"kept across the move"));
  ev.pushFrame(recordStep, text, ev.env_);
  int32_t before = text.u_.array->refCount();
  uint32_t pushed = 0;
  for (;;) {
    U_stepFunction top;
    const U_val* datum;
    U_map* env;
    REQUIRE(ev.peekFrame(&top, &datum, &env));
    bool grows = ev.stack_->length() + 4 > ev.stack_->physicalLength();
    ev.pushFrame(recordStep, *datum, ev.env_);
    ++pushed;
    if (grows) break;
    REQUIRE(pushed < 1000);
  }
  REQUIRE(pushed > 1);
  CHECK(text.u_.array->refCount() == before + int32_t(pushed));
  while (!ev.isDone()) ev.step();
  REQUIRE(gRan.size() == pushed + 1);
  for (const std::string& ran : gRan) CHECK(ran == "#[\"kept across the move\"]<7");
  CHECK(text.u_.array->refCount() == 1);
}
