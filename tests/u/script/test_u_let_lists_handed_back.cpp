// A let takes its four-slot datum from the lists the machine keeps for reuse
// and hands its argument list and datum back there when it lets them go
// last. A list something else still holds, or one the machine would not lay
// out for reuse, must come back whole and untouched; lets that go on over
// many steps, nested and in loops, must give the same values as ever.
#include <catch.hpp>

#include <memory>
#include <string>

#include "evaluator_test_support.h"

namespace {

// A list of n values as the machine lays out its lists: slot 0 on.
U_array* listOf(U_evaluator& ev, const U_val* values, uint32_t n) {
  U_array* list = ev.takeArguments(n);
  for (uint32_t i = 0; i < n; ++i) new (list->valueSlots() + i) U_val(values[i]);
  list->commitLength(n);
  return list;
}

}  // namespace

TEST_CASE("handBackArguments keeps only a list nothing else holds, laid out for reuse", "[u_evaluator]") {
  enum Shape { Alone, HeldElsewhere, HoldsSharedPointer, TooLong };
  struct Case {
    const char* name;
    Shape shape;
    bool kept;
  };
  const Case cases[] = {
      {"a list of arrays and maps nothing else holds", Alone, true},
      {"a list a value still holds", HeldElsewhere, false},
      {"a list holding a shared pointer", HoldsSharedPointer, false},
      {"a list longer than the machine keeps", TooLong, false},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    U_evaluator ev;
    ev.dropSpareArguments();
    U_val inner = U::readTrusted(u"[1 2 3]");
    U_val map(false, new U_map);
    auto shared = std::make_shared<int>(7);
    U_val values[12] = {inner, U_val(5), map, U_val(u"text")};
    uint32_t n = 4;
    if (c.shape == HoldsSharedPointer) values[1] = U_val(shared);
    if (c.shape == TooLong) {
      n = 12;
      for (uint32_t i = 4; i < n; ++i) values[i] = U_val(int32_t(i));
    }
    U_array* list = listOf(ev, values, n);
    U_val holder;
    if (c.shape == HeldElsewhere) holder = U_val(list);
    int32_t innerRefs = inner.u_.array->refCount();
    int32_t mapRefs = map.u_.map->refCount_;
    long sharedRefs = shared.use_count();
    uint32_t spareBefore = ev.numSpareArguments_;

    ev.handBackArguments(list);

    CHECK((ev.numSpareArguments_ == spareBefore + 1) == c.kept);
    if (c.kept) {
      // Its values were let go, and the next list taken is this one, empty.
      CHECK(inner.u_.array->refCount() == innerRefs - 1);
      CHECK(map.u_.map->refCount_ == mapRefs - 1);
      U_array* again = ev.takeArguments(4);
      CHECK(again == list);
      CHECK(again->length() == 0);
      U_array::release(again);
    } else if (c.shape == HeldElsewhere) {
      // The holder's list reads whole, its values still held by it.
      CHECK(holder.u_.array->refCount() == 1);
      CHECK(stringifiedForm(holder) == "[[1 2 3] 5 {} \"text\"]");
      CHECK(inner.u_.array->refCount() == innerRefs);
      U_array* next = ev.takeArguments(4);
      CHECK(next != list);
      U_array::release(next);
    } else {
      // Let go whole: every value it held let go with it.
      CHECK(inner.u_.array->refCount() == innerRefs - 1);
      CHECK(map.u_.map->refCount_ == mapRefs - 1);
      CHECK(shared.use_count() == (c.shape == HoldsSharedPointer ? sharedRefs - 1 : sharedRefs));
    }
  }
}

TEST_CASE("Lets that end in later steps give their lists back and read the same", "[u_evaluator]") {
  // Each closure call past the first of a step waits on a frame, so these
  // lets end in later steps than they began in: their argument lists and
  // datums go back to the machine then, and the lists the next applications
  // take are those. Nested lets, lets in init forms and in loops, and
  // environments kept by closures must all read as they did.
  const StepCase cases[] = {
      {u"[progn [setq id [lambda [v] v]] [setq out [array]] 0]", 0, "0", ""},
      {u"[let [[a [id 1]] [b [id 2]]] [let [[c [id [+ a b]]]] [id c] [array a b c]]]", 0, "[1 2 3]", ""},
      {u"[doTimes [i 200] [let [[r [let [[q [id i]]] [id q] [* q 3]]]] [setq t r] "
       u"[pushEnd out [let [[s [id [+ r 1]]]] [id s] [array i r s]]]]]",
       0, "undefined", ""},
      {u"[array [length out] [valueAt out 0] [valueAt out 7] [valueAt out 199] t]", 0,
       "[200 [0 0 1] [7 21 22] [199 597 598] 597]", ""},
      // Closures keep the environments of lets whose lists went back.
      {u"[setq keep [array]]", 0, "[]", ""},
      {u"[doTimes [i 40] [let [[x [id i]]] [id x] [pushEnd keep [let [[y [id [* x x]]]] [id y] [lambda [] [+ x y]]]]]]",
       0, "undefined", ""},
      {u"[array [[valueAt keep 0]] [[valueAt keep 3]] [[valueAt keep 39]]]", 0, "[0 12 1560]", ""},
      // An error in a let that went on over steps.
      {u"[let [[a [id 1]]] [id a] [let [[b [id 2]]] [id b] [+ a b nope]]]", 0, "undefined", "Adding non-number."},
      {u"[let [[a [id 4]]] [id a] [array a [id 5]]]", 0, "[4 5]", ""},
  };
  U_evaluator ev;
  checkStepCases(ev, cases);
}
