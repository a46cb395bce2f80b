// The pushEnd built-in stores straight into a free slot of a value array and
// leaves every other array to U_array::push. Whatever the array's layout
// (room left or none, a ring that wraps, no kind yet, typed storage, text),
// the array must end as push leaves it, and the value must gain exactly the
// references push gives it.
#include <catch.hpp>

#include <functional>
#include <string>

#include "evaluator_test_support.h"

namespace {

U_array* withRoom() {
  auto* a = new U_array;
  a->reserve(8);
  a->push(U_val(1));
  a->push(U_val(2));
  return a;
}

U_array* full() {
  auto* a = new U_array;
  a->push(U_val(1));
  while (a->length() < a->physicalLength()) a->push(U_val(int(a->length()) + 1));
  return a;
}

// Element 0 in the buffer's last slot: the slot after the last element
// lies before the first one.
U_array* wrapped() {
  auto* a = new U_array;
  a->reserve(6);
  a->push(U_val(1));
  a->push(U_val(2));
  a->pushFront(U_val(0));
  return a;
}

U_array* noKind() { return new U_array; }
U_array* ints() { return new U_array(1, 2); }
U_array* bytes() {
  auto* a = new U_array;
  a->pushByte(9);
  return a;
}
U_array* text() { return new U_array(u"ab"); }

}  // namespace

TEST_CASE("pushEnd leaves every array as push does, with the same references", "[u_evaluator]") {
  struct Layout {
    const char* name;
    std::function<U_array*()> make;
  } layouts[] = {
      {"values with room", withRoom},
      {"values full", full},
      {"values in a wrapped ring", wrapped},
      {"no kind", noKind},
      {"ints", ints},
      {"bytes", bytes},
      {"text", text},
  };
  {
    U_val w(false, wrapped());
    REQUIRE(w.u_.array->firstSlot() != 0);
    REQUIRE(w.u_.array->firstSlot() + w.u_.array->length() >= w.u_.array->physicalLength());
    REQUIRE(w.u_.array->length() < w.u_.array->physicalLength());
    U_val f(false, full());
    REQUIRE(f.u_.array->length() == f.u_.array->physicalLength());
  }
  U_symbol* target = U::internSymbol(u"pushEndTarget");
  U_symbol* item = U::internSymbol(u"pushEndItem");
  enum class Pushed { Int, Text, Itself };
  for (const Layout& layout : layouts) {
    for (Pushed pushed : {Pushed::Int, Pushed::Text, Pushed::Itself}) {
      INFO(layout.name << ", value " << int(pushed));
      U_val byScript(false, layout.make());
      U_val byPush(false, layout.make());
      U_val textItem(false, new U_array(u"t"));
      U_val scriptItem = pushed == Pushed::Int ? U_val(7) : pushed == Pushed::Text ? textItem : byScript;
      U_val pushItem = pushed == Pushed::Int ? U_val(7) : pushed == Pushed::Text ? textItem : byPush;
      const int32_t countBefore = pushed == Pushed::Int ? 0 : scriptItem.u_.array->refCount();

      {
        U_evaluator ev;
        ev.globalEnv_->setAtKey(target, byScript);
        ev.globalEnv_->setAtKey(item, scriptItem);
        EvalOutcome o = evalOn(ev, u"[pushEnd pushEndTarget pushEndItem]");
        REQUIRE(o.error.empty());
        if (pushed == Pushed::Int) CHECK(o.value == "7");
        if (pushed == Pushed::Text) CHECK(o.value == "#[\"t\"]");
        ev.globalEnv_->setAtKey(target, U_val());
        ev.globalEnv_->setAtKey(item, U_val());
      }

      const int32_t countAfterScript = pushed == Pushed::Int ? 0 : scriptItem.u_.array->refCount();
      byPush.u_.array->push(pushItem);
      // The text is shared by both arrays: its second gain counts once more.
      const int32_t countAfterPush = pushed == Pushed::Int    ? 0
                                     : pushed == Pushed::Text ? pushItem.u_.array->refCount() - 1
                                                              : pushItem.u_.array->refCount();
      if (pushed != Pushed::Int) {
        CHECK(countAfterScript - countBefore == 1);
        CHECK(countAfterScript == countAfterPush);
      }

      U_array* a = byScript.u_.array;
      U_array* b = byPush.u_.array;
      CHECK(a->kind() == b->kind());
      CHECK(a->length() == b->length());
      CHECK(stringifiedForm(byScript) == stringifiedForm(byPush));
      // An array holding itself is let go by taking the element out.
      if (pushed == Pushed::Itself) {
        a->removeAtIndex(a->length() - 1);
        b->removeAtIndex(b->length() - 1);
      }
    }
  }
}

TEST_CASE("pushEnd grows a value array over many stores and keeps every element", "[u_evaluator]") {
  EvalOutcome o = evalText(
      u"[let [[a [array]] [sum 0]]"
      u"  [doTimes [i 1000] [pushEnd a [format \"~d\" i]] [pushEnd a i]]"
      u"  [doTimes [i 1000] [setq sum [+ sum [valueAt a [+ [* i 2] 1]]]]]"
      u"  [array [length a] sum [valueAt a 0] [valueAt a 1998] [valueAt a 1999]]]");
  REQUIRE(o.error.empty());
  CHECK(o.value == "[2000 499500 #[\"0\"] #[\"999\"] 999]");
}
