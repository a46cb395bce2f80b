// Value arrays made at their final size (the rows a table reader makes) keep
// their slots in the block of their record when they fit. Every later change
// of storage must move the values out or leave the room with the record, and
// every value keeps its reference: the sanitizer build catches a wrong give
// or a leak. A room the read budget refuses leaves nothing behind.
#include <catch.hpp>

#include <functional>
#include <string>

#include "u/array/u_array_blocks.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_val.h"

namespace {

bool slotsInRecord(const U_array* a) {
  return static_cast<const char*>(a->rawSlots()) == reinterpret_cast<const char*>(a) + sizeof(U_array);
}

// The elements as a text: ints as digits, texts as themselves, others as '?'.
std::string contentsOf(U_array* a) {
  std::string s;
  for (uint32_t i = 0; i < a->length(); ++i) {
    U_val v = a->valAtIndex(i);
    if (v.isInt()) s += std::to_string(v.u_.i);
    else if (v.isArray() && v.getArrayZ()->isString()) s += v.toStdString();
    else s += '?';
    s += ' ';
  }
  return s;
}

// A row of a number and a text shared with the caller, as a table's row.
U_array* newRow(const U_val& shared) {
  U_array* a = U_array::newValuesWithRoom(2);
  a->push(U_val(7));
  a->push(shared);
  return a;
}

constexpr uint32_t kMostInRecord = uint32_t((U_arrayBlocks::kLargestPooledBytes - sizeof(U_array)) / sizeof(U_val));

}  // namespace

TEST_CASE("short value arrays made at their size have their slots in their record's block", "[u_array]") {
  struct RoomCase {
    uint32_t values;
    bool inRecord;
  };
  const RoomCase cases[] = {
      {1, true}, {2, true}, {12, true}, {kMostInRecord, true}, {kMostInRecord + 1, false}, {100000, false},
  };
  for (const RoomCase& c : cases) {
    INFO(c.values << " values");
    U_array* a = U_array::newValuesWithRoom(c.values);
    CHECK(a->kind() == U_array::KindValues);
    CHECK(a->length() == 0);
    CHECK(a->physicalLength() >= c.values);
    CHECK(slotsInRecord(a) == c.inRecord);
    // The room asked for is usable without the slots moving.
    const void* before = a->rawSlots();
    for (uint32_t i = 0; i < c.values; ++i) a->push(U_val(int(i)));
    CHECK(a->rawSlots() == before);
    CHECK(a->length() == c.values);
    CHECK(a->intAtIndex(c.values - 1) == int(c.values - 1));
    U_array::release(a);
  }
  U_array* none = U_array::newValuesWithRoom(0);
  CHECK(none->kind() == U_array::KindValues);
  CHECK(!none->hasStorage());
  none->push(U_val(1));
  CHECK(none->intAtIndex(0) == 1);
  U_array::release(none);
}

TEST_CASE("a value array with its slots in its record goes through every change of storage", "[u_array]") {
  struct Change {
    const char* name;
    std::function<void(U_array*)> apply;
    std::string contents;
  };
  std::string grown = "7 cell ";
  for (int i = 0; i < 100; ++i) grown += std::to_string(i) + " ";
  const Change changes[] = {
      {"grown past its room by pushes",
       [](U_array* a) {
         for (int i = 0; i < 100; ++i) a->push(U_val(i));
       },
       grown},
      {"pushed to in front", [](U_array* a) { a->pushFront(U_val(1)); }, "1 7 cell "},
      {"re-laid from another slot", [](U_array* a) { a->relayFromSlot(1); }, "7 cell "},
      {"reversed", [](U_array* a) { a->reverse(); }, "cell 7 "},
      {"inserted into", [](U_array* a) { a->insertAtIndex(1, U_val(5)); }, "7 5 cell "},
      {"an element removed", [](U_array* a) { a->removeAtIndex(0); }, "cell "},
      {"emptied and refilled",
       [](U_array* a) {
         a->setLength(0);
         a->push(U_val(3));
       },
       "3 "},
      {"assigned another array",
       [](U_array* a) {
         U_array other{U_val(4), U_val(5), U_val(6)};
         *a = other;
       },
       "4 5 6 "},
      {"turned to ints",
       [](U_array* a) {
         a->setAtIndex(1, U_val(8));
         a->toIntStorage();
       },
       "7 8 "},
  };
  for (const Change& c : changes) {
    INFO(c.name);
    U_val shared(false, U_array::newStringFromWcs(u"cell"));
    U_array* a = newRow(shared);
    REQUIRE(slotsInRecord(a));
    c.apply(a);
    CHECK(contentsOf(a) == c.contents);
    // A copy has storage of its own, and both go on their own.
    U_array* copy = new U_array(*a);
    CHECK(copy->rawSlots() != a->rawSlots());
    U_array::release(a);
    CHECK(contentsOf(copy) == c.contents);
    U_array::release(copy);
    // The shared text lost every reference the rows had taken.
    CHECK(shared.getArrayZ()->refCount() == 1);
  }
}

TEST_CASE("a value array with its slots in its record is freed through the cycle collector", "[u_array]") {
  U_val shared(false, U_array::newStringFromWcs(u"kept"));
  U_array* ring = newRow(shared);
  ring->push(U_val(ring));
  U_array::releaseCollectingCycles(ring);
  CHECK(shared.getArrayZ()->refCount() == 1);
  CHECK(shared.toStdString() == "kept");
}

TEST_CASE("a room the read budget refuses leaves no record behind", "[u_array][budget]") {
  U::setReadBudgetBytes(64u << 10);
  {
    U_readBudgetScope scope;
    bool refused = false;
    try {
      U_val big(false, U_array::newValuesWithRoom(100000));
    } catch (const U_readBudgetExceeded&) {
      refused = true;
    }
    CHECK(refused);
    if (U_arrayBlocks::knowsGivenSizes()) CHECK(U_readBudgetScope::used() == 0);
  }
  U::setReadBudgetBytes(0);
}
