// Short texts made at their final size (format results, copies of texts)
// keep their units in the block of their record. Every later change of
// storage (growth, relaying, a change of kind, copies, release through the
// cycle collector) must move them out or leave them with the record, never
// give that room back on its own: the sanitizer build catches a wrong give.
#include <catch.hpp>

#include <functional>
#include <string>

#include "test_support.h"
#include "u/array/u_array_blocks.h"
#include "u/text/u_format.h"
#include "u/value/u_val.h"

namespace {

// Whether the text's units lie right after its record.
bool unitsInRecord(const U_array* a) {
  return static_cast<const char*>(a->rawSlots()) == reinterpret_cast<const char*>(a) + sizeof(U_array);
}

std::string textOf(U_array* a) { return a->isString() ? u8(a->stringBuffer()) : "<not text>"; }

// The elements as ints, for a text that fell into value or int storage.
std::string unitsOf(const U_array* a) {
  std::string s;
  for (uint32_t i = 0; i < a->length(); ++i) {
    U_val v = a->elementAsValue(i);
    s += v.isInt() && v.u_.i > 0 ? char(v.u_.i) : '.';
  }
  return s;
}

}  // namespace

TEST_CASE("short new texts have their units in their record's block, long ones a buffer of their own", "[u_array]") {
  struct RoomCase {
    uint32_t units;
    bool inRecord;
  };
  const RoomCase cases[] = {
      {0, true},
      {9, true},
      {30, true},
      {U_array::kMaxInlineUnits - 1, true},  // with its terminator, the whole room
      {U_array::kMaxInlineUnits, false},
      {1000, false},
  };
  for (const RoomCase& c : cases) {
    INFO(c.units << " units");
    U_array* a = U_array::newEmptyStringWithRoom(c.units);
    CHECK(a->isString());
    CHECK(a->length() == 1);
    CHECK(a->physicalLength() >= c.units + 1);
    CHECK(unitsInRecord(a) == c.inRecord);
    // The room asked for is usable without the units moving.
    std::u16string fill(c.units, u'x');
    const void* before = a->rawSlots();
    a->appendWcs(fill.c_str(), c.units);
    CHECK(a->rawSlots() == before);
    CHECK(textOf(a) == std::string(c.units, 'x'));
    U_array::release(a);
  }
  U_array* formatted = U::format(u"row-~d", 12345);
  CHECK(textOf(formatted) == "row-12345");
  CHECK(unitsInRecord(formatted));
  U_array::release(formatted);
}

TEST_CASE("a text with its units in its record goes through every change of storage", "[u_array]") {
  struct Change {
    const char* name;
    std::function<void(U_array*)> apply;
    std::string text;   // expected text, or "" when the array is no longer text
    std::string units;  // expected elements otherwise
  };
  const std::u16string longTail(300, u'z');
  const Change changes[] = {
      {"grown past its room by an append", [&](U_array* a) { a->appendWcs(longTail.c_str()); },
       "row-42" + std::string(300, 'z'), ""},
      {"grown one unit at a time",
       [](U_array* a) {
         for (int i = 0; i < 200; ++i) a->appendWchar(u'a' + i % 26);
       },
       [] {
         std::string s = "row-42";
         for (int i = 0; i < 200; ++i) s += char('a' + i % 26);
         return s;
       }(),
       ""},
      {"prepended to", [](U_array* a) { a->prependWcs(u"the "); }, "the row-42", ""},
      {"re-laid from another slot",
       [](U_array* a) {
         a->relayFromSlot(3);
         a->stringBuffer();
       },
       "row-42", ""},
      {"reversed", [](U_array* a) { a->reverseString(); }, "24-wor", ""},
      {"cut short", [](U_array* a) { a->truncateString(3); }, "row", ""},
      {"emptied and refilled",
       [](U_array* a) {
         a->setLength(0);
         a->setEmptyString();
         a->appendWcs(u"again");
       },
       "again", ""},
      {"turned to values by a store", [](U_array* a) { a->setAtIndex(1, U_val(false, new U_map)); }, "", "r.w-42."},
      {"assigned another text",
       [](U_array* a) {
         U_array other(u"other text");
         *a = other;
       },
       "other text", ""},
      {"assigned to itself through a copy",
       [](U_array* a) {
         U_array copy(*a);
         copy.appendWcs(u"!");
         *a = copy;
       },
       "row-42!", ""},
  };
  for (const Change& c : changes) {
    INFO(c.name);
    U_array* a = U_array::newStringFromWcs(u"row-42");
    REQUIRE(unitsInRecord(a));
    c.apply(a);
    if (!c.text.empty()) {
      CHECK(textOf(a) == c.text);
    } else {
      CHECK(unitsOf(a) == c.units);
    }
    // A copy made now has storage of its own, and both go on their own.
    U_array* copy = new U_array(*a);
    CHECK(copy->rawSlots() != a->rawSlots());
    U_array::release(a);
    if (!c.text.empty()) CHECK(textOf(copy) == c.text);
    U_array::release(copy);
  }
}

TEST_CASE("texts with their units in their record are freed with their holders, cycles included", "[u_array]") {
  // A value array holding itself and two such texts, one of them shared with
  // a map that outlives it: the cycle collector frees the array and the text
  // only it held, and the shared one keeps its units.
  U_val shared(false, U_array::newStringFromWcs(u"shared"));
  U_map* keeper = new U_map;
  keeper->setAtKey(1, shared);
  shared = U_val();
  U_array* ring = new U_array;
  ring->push(U_val(false, U_array::newStringFromWcs(u"only here")));
  ring->push(keeper->valAtKey(1));
  ring->push(U_val(ring));
  U_array::releaseCollectingCycles(ring);
  U_array* kept = keeper->arrayAtKey(1);
  REQUIRE(kept != nullptr);
  CHECK(kept->refCount() == 1);
  CHECK(textOf(kept) == "shared");
  CHECK(unitsInRecord(kept));
  // Deep and shallow clones of a map holding it copy its units.
  U_map* deep = keeper->newCloneDeep();
  REQUIRE(deep != nullptr);
  U_array* deepText = deep->arrayAtKey(1);
  REQUIRE(deepText != nullptr);
  CHECK(deepText != kept);
  CHECK(textOf(deepText) == "shared");
  U_map::release(keeper);
  CHECK(textOf(deepText) == "shared");
  U_map::release(deep);
}
