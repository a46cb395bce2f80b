// The arithmetic of retiming apart from tables: the unit conversions, the
// repeatable shuffle, the spreads and curves, and the integer steps of a
// sequence.
#include <catch.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/session/timing/vey_retime_math.h"
#include "app/show/vey_show_functions.h"

namespace R = Vey_retimeMath;

TEST_CASE("Milliseconds to time units and back to the nearest unit", "[session][timing]") {
  struct Case {
    int unit;
    int64_t count, rounded;
  } cases[] = {{1, 37, 1233}, {2, 37, 1235},  {3, 31, 1240},  {4, 30, 1250},
               {5, 12, 1200}, {6, 123, 1230}, {7, 1234, 1234}};
  for (const Case& c : cases) {
    INFO("unit " << c.unit);
    int64_t count = -1;
    REQUIRE(Vey_showFunctions::msToTimeUnitCount(&count, 1234, c.unit) == 0);
    CHECK(count == c.count);
    CHECK(Vey_showFunctions::roundMsToTimeUnit(1234, c.unit) == c.rounded);
  }
  int64_t untouched = -1;
  CHECK(Vey_showFunctions::msToTimeUnitCount(&untouched, 1234, 0) == 1);
  CHECK(untouched == -1);
  CHECK(Vey_showFunctions::roundMsToTimeUnit(1234, 0) == 0);
  CHECK(Vey_showFunctions::roundMsToTimeUnit(1234, 8) == 0);
  // A time below 0 counts from 0.
  CHECK(Vey_showFunctions::roundMsToTimeUnit(-30, 5) == 0);
  CHECK(Vey_showFunctions::timeUnitCodeFromResolution(29.97) == 2);
  CHECK(Vey_showFunctions::timeUnitCodeFromResolution(29.96) == 0);
}

namespace {

bool isPermutation(std::vector<uint32_t> order, size_t n) {
  std::sort(order.begin(), order.end());
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] != i) return false;
  return order.size() == n;
}

int adjacentRepeats(const std::vector<uint32_t>& order, const std::vector<int32_t>& positions) {
  int repeats = 0;
  for (size_t i = 1; i < order.size(); ++i) repeats += positions[order[i]] == positions[order[i - 1]];
  return repeats;
}

}  // namespace

TEST_CASE("The shuffled order is repeatable and keeps positions apart", "[session][timing]") {
  struct Case {
    const char* what;
    std::vector<int32_t> positions;
    int leastRepeats;
  } cases[] = {
      {"two positions alternating", {1, 2, 1, 2, 1, 2, 1, 2}, 0},
      {"three positions", {1, 1, 1, 2, 2, 3, 3, 3, 2}, 0},
      {"one position outnumbering the rest", {1, 1, 1, 1, 2, 2}, 1},
      {"units without a position", {0, 0, 0, 0}, 3},
      {"one unit", {4}, 0},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    const std::vector<uint32_t> order = R::newShuffledUnitOrder(c.positions);
    CHECK(isPermutation(order, c.positions.size()));
    CHECK(adjacentRepeats(order, c.positions) == c.leastRepeats);
    CHECK(R::newShuffledUnitOrder(c.positions) == order);
  }
  // The order follows the dice bag's fixed table.
  const std::vector<uint32_t> pinned = {3, 4, 1, 2, 7, 6, 5, 0};
  CHECK(R::newShuffledUnitOrder({1, 2, 1, 2, 1, 2, 1, 2}) == pinned);
  // The k-th smallest start goes to the unit at place k.
  const std::vector<int32_t> positions = {1, 2, 1, 2};
  const std::vector<uint32_t> order = R::newShuffledUnitOrder(positions);
  const R::Times shuffled = R::shuffleUnitTimes({400, 100, 300, 200}, positions);
  for (size_t k = 0; k < order.size(); ++k) CHECK(shuffled[order[k]] == int64_t(100 * (k + 1)));
}

TEST_CASE("Spreads, merges and curves of unit starts", "[session][timing]") {
  struct Case {
    const char* what;
    R::Times got, expected;
  } cases[] = {
      {"evenly", R::spreadEvenly(3, 1000, 4000), {1000, 3000, 5000}},
      {"evenly, one unit", R::spreadEvenly(1, 700, 4000), {700}},
      {"reversed", R::reversed({0, 100, 1000}), {1000, 100, 0}},
      {"stretched", R::stretch({1000, 1300, 5000}, 1000, 2000, 4000), {1000, 1150, 3000}},
      {"by durations, time to spare", R::spreadByDurations({100, 200, 300}, 0, 600), {0, 250, 600}},
      {"by durations, overlapping", R::spreadByDurations({1000, 1000}, 0, 500), {0, 500}},
      {"by durations, shares with remainders", R::spreadByDurations({0, 0, 0, 0}, 0, 10), {0, 3, 7, 10}},
      {"nearly equal merged", R::mergeNearlyEqualTimes({1000, 1030, 1060, 2000}, 50), {1000, 1000, 1060, 2000}},
      {"accelerating at 0 is even", R::spreadAccelerating(7, 100, 1000, 0), R::spreadEvenly(7, 100, 1000)},
      {"accelerating, one unit", R::spreadAccelerating(1, 100, 1000, 10), {100}},
      {"ease with three units is even", R::spreadEaseInOut(3, 0, 1000, 10), {0, 500, 1000}},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(c.got == c.expected);
  }
}

TEST_CASE("The curves' gaps grow, shrink or ease", "[session][timing]") {
  auto gaps = [](const R::Times& t) {
    R::Times g;
    for (size_t i = 1; i < t.size(); ++i) g.push_back(t[i] - t[i - 1]);
    return g;
  };
  const R::Times shrinking = gaps(R::spreadAccelerating(8, 0, 7000, 10));
  const R::Times growing = gaps(R::spreadAccelerating(8, 0, 7000, -10));
  const R::Times clamped = gaps(R::spreadAccelerating(8, 0, 7000, 50));
  const R::Times easedTimes = R::spreadEaseInOut(9, 0, 8000, 10);
  const R::Times eased = gaps(easedTimes);
  for (size_t i = 1; i < shrinking.size(); ++i) {
    CHECK(shrinking[i] < shrinking[i - 1]);
    CHECK(growing[i] > growing[i - 1]);
  }
  CHECK(clamped == shrinking);
  CHECK(R::spreadAccelerating(8, 0, 7000, 10).back() == 7000);
  // The two halves mirror each other about the middle unit.
  CHECK(easedTimes[4] == 4000);
  for (size_t i = 0; i < eased.size(); ++i) CHECK(std::abs(eased[i] - eased[eased.size() - 1 - i]) <= 1);
  CHECK(eased != gaps(R::spreadEvenly(9, 0, 8000)));
  CHECK(R::spreadEaseInOut(9, 0, 8000, 0) == R::spreadEvenly(9, 0, 8000));
}

TEST_CASE("The steps of a sequence carry their remainder", "[session][timing]") {
  struct Case {
    uint32_t n;
    int64_t length;
    R::Times expected;
  } cases[] = {{4, 1500, {1000, 1500, 2000, 2500}},
               {3, 1100, {1000, 1550, 2100}},
               {4, 250, {1000, 1083, 1167, 1250}},
               {1, 0, {1000}}};
  for (const Case& c : cases) {
    INFO(c.n << " over " << c.length);
    R::StepSpread spread(c.n, 1000, c.length);
    R::Times got;
    for (uint32_t k = 0; k < c.n; ++k, spread.advance()) got.push_back(spread.time);
    CHECK(got == c.expected);
  }
}
