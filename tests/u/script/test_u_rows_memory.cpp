// The memory behind tables of rows: large arrays that grow by pushes, front
// pushes and length changes keep their elements in order and their counts
// exact whether their buffer is resized in place or copied; large blocks
// resize keeping their bytes; texts made by format hold exactly their units.
#include <catch.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "evaluator_test_support.h"
#include "u/array/u_array_blocks.h"
#include "u/text/u_format.h"
#include "u/value/u_val.h"

namespace {

// A fresh text "e<i>" as element i, so that every element is a counted array.
U_val textOf(uint32_t i) {
  std::string s = "e" + std::to_string(i);
  std::u16string w(s.begin(), s.end());
  return U_val(false, U_array::newStringFromWcs(w.c_str()));
}

std::string textAt(const U_array& a, uint32_t i) {
  U_val v = a.valAtIndex(i);
  if (!v.isArray() || !v.u_.array->isString()) return "?";
  return v.toStdString();
}

}  // namespace

TEST_CASE("large value arrays keep their elements and counts as they grow", "[u_rows_memory]") {
  struct GrowthCase {
    const char* name;
    uint32_t pushes;       // elements pushed at the end first
    uint32_t pops;         // then taken off the front (the run starts later)
    uint32_t frontPushes;  // then pushed in front (the run wraps round)
    uint32_t reserveTo;    // then room asked for directly (0: none)
    uint32_t morePushes;   // then pushed at the end again
  };
  const GrowthCase cases[] = {
      {"pushes only, through many doublings", 5000, 0, 0, 0, 0},
      {"the run starts past slot 0 when the buffer grows", 1000, 37, 0, 6000, 100},
      {"the run wraps round the ring when the buffer grows", 1000, 0, 25, 0, 3000},
      {"both: popped, then pushed in front past slot 0", 1200, 300, 10, 5000, 50},
  };
  for (const GrowthCase& c : cases) {
    INFO(c.name);
    U_array a;
    std::vector<uint32_t> expected;
    std::vector<U_val> kept;  // one more reference each, to check the counts
    uint32_t next = 0;
    auto pushEnd = [&] {
      U_val v = textOf(next);
      kept.push_back(v);
      a.push(v);
      expected.push_back(next++);
    };
    for (uint32_t i = 0; i < c.pushes; ++i) pushEnd();
    for (uint32_t i = 0; i < c.pops; ++i) {
      a.popFront();
      expected.erase(expected.begin());
    }
    for (uint32_t i = 0; i < c.frontPushes; ++i) {
      U_val v = textOf(next);
      kept.push_back(v);
      a.pushFront(v);
      expected.insert(expected.begin(), next++);
    }
    if (c.reserveTo) {
      a.reserve(c.reserveTo);
      CHECK(a.physicalLength() == c.reserveTo);
    }
    for (uint32_t i = 0; i < c.morePushes; ++i) pushEnd();

    REQUIRE(a.length() == expected.size());
    for (uint32_t i = 0; i < a.length(); ++i) {
      INFO("element " << i);
      REQUIRE(textAt(a, i) == "e" + std::to_string(expected[i]));
    }
    // Every element in the array: its text held by kept and by the array;
    // every popped one by kept alone.
    std::vector<bool> inArray(next, false);
    for (uint32_t e : expected) inArray[e] = true;
    for (uint32_t e = 0; e < next; ++e) {
      INFO("text e" << e);
      CHECK(kept[e].u_.array->refCount() == (inArray[e] ? 2 : 1));
    }
  }
}

TEST_CASE("a large array's length set past its room fills the new elements as undefined", "[u_rows_memory]") {
  U_array a;
  for (int i = 0; i < 700; ++i) a.push(U_val(i));
  for (int i = 0; i < 5; ++i) a.popFront();
  a.setLength(9000);
  REQUIRE(a.length() == 9000);
  for (uint32_t i = 0; i < 695; ++i) REQUIRE(a.valAtIndex(i).u_.i == int(i) + 5);
  CHECK(a.valAtIndex(695).isUndefined());
  CHECK(a.valAtIndex(8999).isUndefined());
}

TEST_CASE("large typed and text arrays keep their slots as they grow", "[u_rows_memory]") {
  U_array ints;
  for (int i = 0; i < 20000; ++i) ints.pushInt(i * 3);
  REQUIRE(ints.kind() == U_array::KindInts);
  REQUIRE(ints.length() == 20000);
  for (uint32_t i = 0; i < 20000; ++i) REQUIRE(ints.intAtIndex(i) == int(i) * 3);

  U_array* text = U_array::newEmptyString();
  std::u16string expected;
  for (int i = 0; i < 3000; ++i) {
    std::u16string piece = u"row-" + std::u16string(1, char16_t(u'a' + i % 26));
    text->appendWcs(piece.c_str(), uint32_t(piece.size()));
    expected += piece;
  }
  REQUIRE(text->stringLength() == expected.size());
  CHECK(std::u16string(text->stringBuffer()) == expected);
  U_array::release(text);
}

TEST_CASE("a large block resizes keeping its bytes; pooled sizes are left to the caller", "[u_rows_memory]") {
  const size_t large = 8192;
  auto* block = static_cast<uint8_t*>(U_arrayBlocks::take(large));
  REQUIRE(block);
  for (size_t i = 0; i < large; ++i) block[i] = uint8_t(i * 7);
  auto* grown = static_cast<uint8_t*>(U_arrayBlocks::resizeLarge(block, 4 * large));
  REQUIRE(grown);
  bool same = true;
  for (size_t i = 0; i < large; ++i) same = same && grown[i] == uint8_t(i * 7);
  CHECK(same);
  std::memset(grown + large, 0x5A, 3 * large);  // the new bytes are usable
  // A pooled size on either side is refused and the block stays as it was.
  CHECK(U_arrayBlocks::resizeLarge(grown, 64) == nullptr);
  CHECK(grown[large - 1] == uint8_t((large - 1) * 7));
  U_arrayBlocks::give(grown);
#if !defined(__SANITIZE_ADDRESS__)
  void* small = U_arrayBlocks::take(100);
  CHECK(U_arrayBlocks::resizeLarge(small, large) == nullptr);
  U_arrayBlocks::give(small);
#endif
  CHECK(U_arrayBlocks::resizeLarge(nullptr, large) == nullptr);
}

TEST_CASE("a script's rows and labels read the same after growing past many doublings", "[u_rows_memory]") {
  U_evaluator ev;
  EvalOutcome o = evalOn(ev,
                         u"[let [[labels [array]] [rows [map]]]"
                         u"  [doTimes [i 3000]"
                         u"    [setf [valueAt rows i] [map [array 'id i] [array 'name [format \"row-~d\" i]]]]"
                         u"    [pushEnd labels [format \"~p is ~p\" [valueAt [valueAt rows i] 'name] i]]]"
                         u"  [array [length labels] [valueAt labels 0] [valueAt labels 2999]"
                         u"         [valueAt [valueAt rows 1234] 'name]]]");
  REQUIRE(o.error.empty());
  CHECK(o.value == "[3000 #[\"row-0 is 0\"] #[\"row-2999 is 2999\"] #[\"row-1234\"]]");
}

TEST_CASE("ints format with every digit count, at each power of ten and the ends of the range", "[u_rows_memory]") {
  std::vector<int64_t> values = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (int64_t p = 1; p <= 1000000000; p *= 10) {
    for (int64_t v : {p - 1, p, p + 1, 2 * p - 1, 2 * p, 8 * p, 9 * p + p - 1}) {
      if (v > INT32_MAX) continue;
      values.push_back(v);
      values.push_back(-v);
    }
  }
  // Bit widths too: the count is worked out from them.
  for (int bit = 0; bit < 31; ++bit) {
    values.push_back(int64_t(1) << bit);
    values.push_back((int64_t(1) << bit) - 1);
    values.push_back(-(int64_t(1) << bit));
  }
  for (int64_t v : values) {
    INFO("value " << v);
    U_array args;
    for (int k = 0; k < 3; ++k) args.push(U_val(static_cast<int32_t>(v)));
    // Five zeros ask for a width of five units, the sign counted among them.
    U_array* text = U::formatArray(u"<~d|~p|~00000d>", args);
    std::string expected = std::to_string(v);
    std::string padded = std::string(expected.size() < 5 ? 5 - expected.size() : 0, '0') + expected;
    U_val held(false, text);
    std::string got = held.toStdString();
    CHECK(got.substr(0, got.find('|')) == "<" + expected);
    CHECK(got.substr(got.find('|') + 1, got.rfind('|') - got.find('|') - 1) == expected);
    CHECK(got.substr(got.rfind('|') + 1) == padded + ">");
  }
}

TEST_CASE("map literals refuse the keys object maps reserve and keep every other key", "[u_rows_memory]") {
  struct KeyCase {
    const char16_t* text;
    const char* value;  // "" when an error is expected
  };
  const KeyCase cases[] = {
      {u"[valueAt [map [array 'u 1] [array 'v 2]] 'u]", "1"},
      {u"[valueAt [map [array 'u_obj 1] [array 'w 2]] 'u_obj]", "1"},
      {u"[valueAt [map [array 'u_objec 3]] 'u_objec]", "3"},
      {u"[valueAt [map [array 'xu_objectType 4] [array 'id 5]] 'xu_objectType]", "4"},
      {u"[map [array 'id 1] [array 'u_objectType 2]]", ""},
      {u"[map [array 'u_objectPointer 2]]", ""},
      {u"[map [array 'u_objectType 2] [array 'u_objectType 3]]", ""},
  };
  for (const KeyCase& c : cases) {
    EvalOutcome o = evalText(c.text);
    INFO(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).c_str());
    if (*c.value) {
      CHECK(o.error.empty());
      CHECK(o.value == c.value);
    } else {
      CHECK_FALSE(o.error.empty());
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_CASE("blocks given back are handed out again before any is carved", "[u_rows_memory]") {
  // On a thread of its own, so that its list and its blocks given back
  // beyond the list's limit start empty. Blocks of the largest class, whose
  // list keeps 64.
  constexpr size_t kBytes = 900;
  constexpr size_t kKept = 64;
  bool spillReused = false, sharedReused = false, drained = false;
  std::thread worker([&] {
    // Taken and held: whatever the shared list of the class held is gone,
    // and the thread has a room it carves from.
    std::vector<void*> held;
    for (int i = 0; i < 3000; ++i) held.push_back(U_arrayBlocks::take(kBytes));
    drained = std::count(held.begin(), held.end(), nullptr) == 0;
    // kKept go back to the list, the rest wait aside (fewer than a batch):
    // the next takes hand out the same blocks.
    std::vector<void*> first;
    for (size_t i = 0; i < kKept + 10; ++i) first.push_back(U_arrayBlocks::take(kBytes));
    for (void* p : first) U_arrayBlocks::give(p);
    std::vector<void*> again;
    for (size_t i = 0; i < kKept + 10; ++i) again.push_back(U_arrayBlocks::take(kBytes));
    std::vector<void*> a = first, b = again;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    spillReused = a == b;
    // Given back again with more held blocks: a full batch of those set
    // aside goes to the shared list. Once the thread's list is empty, the
    // next block comes from there, not from the room.
    for (void* p : again) U_arrayBlocks::give(p);
    std::vector<void*> batch(again.begin() + kKept, again.end());
    for (size_t i = 0; batch.size() < 64; ++i) {
      batch.push_back(held.back());
      U_arrayBlocks::give(held.back());
      held.pop_back();
    }
    std::vector<void*> fromList;
    for (size_t i = 0; i < kKept; ++i) fromList.push_back(U_arrayBlocks::take(kBytes));
    void* next = U_arrayBlocks::take(kBytes);
    sharedReused = std::find(batch.begin(), batch.end(), next) != batch.end();
    U_arrayBlocks::give(next);
    for (void* p : fromList) U_arrayBlocks::give(p);
    for (void* p : held) U_arrayBlocks::give(p);
  });
  worker.join();
  REQUIRE(drained);
  CHECK(spillReused);
  CHECK(sharedReused);
}
#endif
