// An array's first element lies in the slot its start names (slotOf(0) is
// read as the start, firstSlot(), without the wrap): every operation that moves the
// start must leave it below the capacity (or both 0), or the first element
// would be read from the wrong slot.
#include <catch.hpp>

#include <functional>

#include "u/value/u_val.h"

namespace {

// slotOf with an index the compiler cannot see: the wrapped form.
uint32_t wrappedSlotOfFirst(const U_array* a) {
  volatile uint32_t zero = 0;
  return a->slotOf(zero);
}

// The start as kept must be the wrapped slot of element 0, since that is
// what slotOf(0) gives without the wrap in optimised code.
void checkStart(const U_array* a) {
  CHECK(a->firstSlot() == wrappedSlotOfFirst(a));
  CHECK((a->firstSlot() < a->physicalLength() || (a->firstSlot() == 0 && a->physicalLength() == 0)));
}

}  // namespace

TEST_CASE("the first slot is the start after every move of the start", "[u_array]") {
  struct Case {
    const char* what;
    std::function<void(U_array*)> change;
    int32_t first;  // the first element after the change, or -1 for none
  };
  const Case cases[] = {
      {"nothing", [](U_array*) {}, -1},
      {"pushed at the front past the start of the buffer",
       [](U_array* a) {
         for (int32_t i = 0; i < 6; ++i) a->push(U_val(i));
         for (int32_t i = 10; i < 13; ++i) a->pushFront(U_val(i));
       },
       12},
      {"popped from the front to the end of the buffer and on",
       [](U_array* a) {
         for (int32_t i = 0; i < 8; ++i) a->push(U_val(i));
         for (uint32_t cap = a->physicalLength(), i = 0; i + 1 < cap && a->length() > 1; ++i) {
           a->popFront();
           a->push(U_val(100 + int32_t(i)));
         }
         a->popFront();
       },
       -2},
      {"bytes prepended in one go",
       [](U_array* a) {
         for (int32_t i = 0; i < 3; ++i) a->push(U_val(i));
         const uint8_t bytes[] = {7, 8, 9, 10};
         a->prependBytes(bytes, 4);
       },
       7},
      {"text prepended in one go",
       [](U_array* a) {
         a->push(U_val(1));
         a->prependWcs(u"AB");
       },
       'A'},
      {"laid out again from a slot",
       [](U_array* a) {
         for (int32_t i = 0; i < 5; ++i) a->push(U_val(i));
         a->relayFromSlot(a->physicalLength() - 1);
       },
       0},
      {"emptied from the front",
       [](U_array* a) {
         for (int32_t i = 0; i < 3; ++i) a->pushFront(U_val(i));
         while (a->length() > 0) a->popFront();
       },
       -1},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_val held(false, new U_array);
    U_array* a = held.u_.array;
    checkStart(a);
    c.change(a);
    checkStart(a);
    if (c.first != -1 && a->length() > 0) {
      const U_val first = a->elementAsValue(0);
      if (c.first >= 0) CHECK(first.u_.i == c.first);
      if (a->kind() == U_array::KindValues) CHECK(a->valueSlots()[a->firstSlot()].u_.i == first.u_.i);
    }
    // Copies keep the layout or lay it out again: either way the same rule.
    U_array copy(*a);
    checkStart(&copy);
    U_array assigned;
    assigned = *a;
    checkStart(&assigned);
    CHECK(copy.length() == a->length());
  }
}
