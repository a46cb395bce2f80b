// The retiming rules and the sequence step spread; see the header.
#include "app/session/timing/vey_retime_math.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "k/platform/support/k_dice_bag.h"

namespace Vey_retimeMath {

namespace {

constexpr double kPi = 3.14159265359;

// u of unit i of n, for n of two or more.
double placeOf(uint32_t i, uint32_t n) { return double(i) / double(n - 1); }

template <class Curve>
Times alongCurve(uint32_t n, int64_t g, int64_t m, Curve f) {
  Times out(n, g);
  if (n < 2) return out;
  for (uint32_t i = 0; i < n; ++i) out[i] = g + roundHalfUp(f(placeOf(i, n)) * double(m));
  return out;
}

// One round of the shuffle: the remaining indexes sorted by their draws, then
// every index whose position differs from the last one taken is taken.
void shuffleRound(std::vector<uint32_t>* remaining, std::vector<uint32_t>* order, int32_t* last,
                  const std::vector<int32_t>& positions, uint32_t b, uint32_t c) {
  const uint32_t m = uint32_t(remaining->size());
  std::vector<std::pair<int, uint32_t>> keyed;
  keyed.reserve(m);
  for (uint32_t k = 0; k < m; ++k)
    keyed.push_back({K_diceBag::nthRandomByte((b + 1) * m + c + k * (b + 1)), (*remaining)[k]});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  remaining->clear();
  for (const auto& [key, index] : keyed) {
    if (positions[index] == *last) {
      remaining->push_back(index);
    } else {
      order->push_back(index);
      *last = positions[index];
    }
  }
}

bool allOfOnePosition(const std::vector<uint32_t>& indexes, const std::vector<int32_t>& positions) {
  for (uint32_t index : indexes)
    if (positions[index] != positions[indexes.front()]) return false;
  return true;
}

// The indexes left over (all of one position) go into the gaps of the order
// whose both sides are of another position, spread evenly; the rest at the
// end.
std::vector<uint32_t> withLeftoversSpread(const std::vector<uint32_t>& order, const std::vector<uint32_t>& left,
                                          const std::vector<int32_t>& positions) {
  if (left.empty()) return order;
  const int32_t q = positions[left.front()];
  auto usable = [&](size_t k) { return positions[order[k]] != q && (k == 0 || positions[order[k - 1]] != q); };
  int64_t c = 0;
  for (size_t k = 0; k < order.size(); ++k) c += usable(k) ? 1 : 0;
  std::vector<uint32_t> out;
  out.reserve(order.size() + left.size());
  size_t next = 0;
  int64_t d = c / 2;
  const int64_t total = int64_t(left.size());
  for (size_t k = 0; k < order.size(); ++k) {
    if (usable(k)) {
      d += total;
      while (d >= c && next < left.size()) {
        out.push_back(left[next++]);
        d -= c;
      }
    }
    out.push_back(order[k]);
  }
  while (next < left.size()) out.push_back(left[next++]);
  return out;
}

}  // namespace

int64_t roundHalfUp(double x) { return int64_t(std::floor(x + 0.5)); }

double curveFactor(double characteristic) {
  // A characteristic that is not finite counts as none: the default, 10.
  return std::isfinite(characteristic) ? std::clamp(characteristic, -10.0, 10.0) * 0.1 : 1.0;
}

Times reversed(const Times& starts) { return Times(starts.rbegin(), starts.rend()); }

std::vector<uint32_t> newShuffledUnitOrder(const std::vector<int32_t>& positions) {
  const uint32_t n = uint32_t(positions.size());
  // Unsigned arithmetic wraps modulo 2^32, a multiple of the table's size, so
  // a wrapped draw index reads the entry the exact one would.
  uint32_t b = 1, c = 1;
  for (uint32_t i = 0; i < n; ++i) {
    b += i;
    c += (b + 1) * uint32_t(positions[i]) * n;
  }
  std::vector<uint32_t> remaining(n), order;
  std::iota(remaining.begin(), remaining.end(), 0u);
  order.reserve(n);
  int32_t last = -1;
  while (!remaining.empty() && (!allOfOnePosition(remaining, positions) || positions[remaining.front()] != last))
    shuffleRound(&remaining, &order, &last, positions, b, c);
  return withLeftoversSpread(order, remaining, positions);
}

Times shuffleUnitTimes(const Times& starts, const std::vector<int32_t>& positions) {
  Times sorted = starts;
  std::sort(sorted.begin(), sorted.end());
  const std::vector<uint32_t> order = newShuffledUnitOrder(positions);
  Times out(starts.size());
  for (size_t k = 0; k < order.size(); ++k) out[order[k]] = sorted[k];
  return out;
}

Times spreadEvenly(uint32_t n, int64_t g, int64_t m) {
  return alongCurve(n, g, m, [](double u) { return u; });
}

Times stretch(const Times& starts, int64_t g, int64_t m, int64_t t) {
  Times out(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) out[i] = g + roundHalfUp(double(starts[i] - g) * double(m) / double(t));
  return out;
}

Times spreadByDurations(const std::vector<int64_t>& durations, int64_t g, int64_t m) {
  const size_t n = durations.size();
  Times out(n, g);
  if (n < 2) return out;
  int64_t occupied = 0;
  for (size_t i = 0; i + 1 < n; ++i) occupied += durations[i];
  const int64_t free = m - occupied, gaps = int64_t(n - 1);
  int64_t error = gaps / 2;
  if (free <= 0) error = -error;
  for (size_t i = 0; i + 1 < n; ++i) {
    const int64_t sum = error + free;
    out[i + 1] = out[i] + durations[i] + sum / gaps;
    error = sum % gaps;
  }
  return out;
}

Times mergeNearlyEqualTimes(const Times& starts, int64_t tolerance) {
  Times out = starts;
  if (out.empty()) return out;
  int64_t kept = starts[0];
  for (size_t i = 1; i < out.size(); ++i) {
    if (starts[i] - kept >= tolerance) kept = starts[i];
    else out[i] = kept;
  }
  return out;
}

Times spreadAccelerating(uint32_t n, int64_t g, int64_t m, double characteristic) {
  const double k = curveFactor(characteristic);
  if (k >= 0)
    return alongCurve(n, g, m, [k](double u) {
      // k = 0 leaves exactly u, so the curve then is the even spread.
      return k == 0 ? u : k * std::pow(std::sin(kPi / 2 * u), (2 - k) / 2) + (1 - k) * u;
    });
  return alongCurve(n, g, m,
                    [k](double u) { return std::pow(u, 1 - 5 * k) * 0.9090909090909091 + u * 0.09090909090909091; });
}

Times spreadEaseInOut(uint32_t n, int64_t g, int64_t m, double characteristic) {
  if (n <= 3) return spreadEvenly(n, g, m);
  const double e = std::fabs(curveFactor(characteristic)), d = 1 - e, p = (d + 1) / 2;
  return alongCurve(n, g, m, [e, d, p](double u) {
    if (u <= 0.5) return (e * std::pow(std::sin(kPi / 2 * 2 * u), p) + 2 * u * d) / 2;
    const double w = 2 - 2 * u;
    return 1 - (e * std::pow(std::sin(kPi / 2 * w), p) + w * d) / 2;
  });
}

StepSpread::StepSpread(uint32_t n, int64_t start, int64_t totalLength)
    : length(totalLength), divisor(n < 2 ? 1 : int64_t(n) - 1), time(start) {
  remainder = divisor / 2;
}

void StepSpread::advance() {
  remainder += length;
  time += remainder / divisor;
  remainder %= divisor;
}

}  // namespace Vey_retimeMath
