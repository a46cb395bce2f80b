// The arithmetic of retiming and sequencing, apart from rows and tables: the
// new start times of units (groups of events that move together) by each
// retiming rule, the repeatable shuffle that keeps units of one position
// apart, and the integer spread of a sequence's steps. Times are
// milliseconds in 64 bits, so no sum overflows; callers check the results
// against the 32-bit range of a stored time.
#pragma once

#include <cstdint>
#include <vector>

namespace Vey_retimeMath {

using Times = std::vector<int64_t>;

// floor(x + 0.5).
int64_t roundHalfUp(double x);

// The characteristic within -10..10, times 0.1 (one that is not finite
// counts as the default, 10).
double curveFactor(double characteristic);

// The starts reversed: the first unit gets the last start.
Times reversed(const Times& starts);

// A repeatable order of the units 0..n-1 (n the number of position numbers)
// that puts no two units of one position next to each other where the dice
// bag's order allows; units without a position share position 0.
std::vector<uint32_t> newShuffledUnitOrder(const std::vector<int32_t>& positions);
// The starts sorted; the k-th smallest goes to the unit at place k of the
// shuffled order.
Times shuffleUnitTimes(const Times& starts, const std::vector<int32_t>& positions);

// n units evenly over [g, g + m]; fewer than two units start at g.
Times spreadEvenly(uint32_t n, int64_t g, int64_t m);
// Each start's distance from g scaled from the span t to m (t above 0).
Times stretch(const Times& starts, int64_t g, int64_t m, int64_t t);
// Units one after another, each after the longest duration of the one
// before, the free time m - (sum of all durations but the last) shared
// between the gaps (negative free time makes units overlap).
Times spreadByDurations(const std::vector<int64_t>& durations, int64_t g, int64_t m);
// Walking in order, a start at least the tolerance after the last kept
// start is kept; any other takes the last kept start.
Times mergeNearlyEqualTimes(const Times& starts, int64_t tolerance);
// The curves, u = i / (n - 1): characteristic 0 is even spacing, positive
// values shrink the gaps towards the end, negative ones grow them. One unit
// starts at g.
Times spreadAccelerating(uint32_t n, int64_t g, int64_t m, double characteristic);
// Slow at both ends and fast in the middle; three units or fewer spread
// evenly.
Times spreadEaseInOut(uint32_t n, int64_t g, int64_t m, double characteristic);

// The steps of a sequence of n groups from the start over the total length:
// group k at start + floor((E div 2 + k L) / E), E = n - 1 (1 below two
// groups), carried as a running remainder.
struct StepSpread {
  int64_t length = 0, divisor = 1, remainder = 0, time = 0;
  StepSpread(uint32_t n, int64_t start, int64_t totalLength);
  // Moves to the next group's time.
  void advance();
};

}  // namespace Vey_retimeMath
