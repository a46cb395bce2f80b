// Shell flight in closed form (dv/dt = a - k v) and the speed searches over it.
#include "vdl/timing/vdl_shell_ballistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace shellBallistics {

namespace {

ShellFlightState startState(double s, double drag) {
  ShellFlightState state;
  state.pos[0] = 1;
  state.vel[1] = float(s);
  state.acc[1] = float(kGravity);
  state.drag = float(drag);
  return state;
}

// A target no speed can be searched for: the caller gets speed 0 at once.
bool unreachable(double height) { return !std::isfinite(height) || !(height > 0); }

// The bracket of both searches: speeds 0, 1.5, 2.25, ... until the height is
// reached (or the cap), then bisection to kSearchPrecision. heightOf(s, &t)
// answers the height and the time that goes with it.
template <class HeightOf>
void searchSpeed(double target, HeightOf heightOf, double* speed, double* time) {
  double lo = 0;
  double s = 0;
  double t = 0;
  for (;;) {
    double h = heightOf(s, &t);
    if (h >= target) break;
    if (s >= kMaxLaunchSpeed) {
      *speed = s;
      *time = t;
      return;
    }
    lo = s;
    s = std::min(std::max(s, 1.0) * 1.5, kMaxLaunchSpeed);
  }
  double hi = s;
  double mid = s;
  double midTime = t;
  while (hi - lo > kSearchPrecision) {
    mid = (hi + lo) / 2;
    double h = heightOf(mid, &midTime);
    if (h > target) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  *speed = mid;
  *time = midTime;
}

}  // namespace

namespace {

// The drag rate of the closed form, kept away from 0.
float dragRate(float drag) {
  const float k = 100.0f * drag;
  return k >= 0 ? std::max(k, 0.01f) : std::min(k, -0.01f);
}

// Component i of the state at time t, in the same single-precision steps
// for every caller.
void advanceComponent(const ShellFlightState& state, int i, float t, float* pos, float* vel) {
  const float k = dragRate(state.drag);
  const float e = std::exp(k * t);
  const float f = std::exp(-k * t);
  const float p = state.pos[i], v = state.vel[i], a = state.acc[i];
  *pos = (e * (a * (k * t - 1) + (p * k + v) * k) + (a - v * k)) * f / (k * k);
  *vel = (a - (a - v * k) * f) / k;
}

// The searches need only the height and the upward speed.
struct Vertical {
  float pos, vel;
};

Vertical advanceVertical(const ShellFlightState& state, float t) {
  Vertical out{};
  advanceComponent(state, 1, t, &out.pos, &out.vel);
  return out;
}

// The searches' answers by their exact arguments. A parse asks the same few
// flights again and again (one per calibre, category and timing), and each
// search flies hundreds of steps per speed it tries; the answers are kept
// per thread and dropped once many are held.
class SearchMemo {
 public:
  using Key = std::array<uint64_t, 4>;
  struct Answer {
    double speed, time;
  };
  const Answer* find(const Key& key) const {
    auto it = answers_.find(key);
    return it == answers_.end() ? nullptr : &it->second;
  }
  void keep(const Key& key, Answer answer) {
    if (answers_.size() >= kMaxAnswers) answers_.clear();
    answers_.emplace(key, answer);
  }
  static Key keyOf(int search, double a, double b, double c) {
    return {uint64_t(search), std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b), std::bit_cast<uint64_t>(c)};
  }

 private:
  static constexpr size_t kMaxAnswers = 4096;
  struct Hash {
    size_t operator()(const Key& key) const {
      uint64_t h = 0x9e3779b97f4a7c15ull;
      for (uint64_t part : key) h = (h ^ part) * 0x100000001b3ull;
      return size_t(h ^ (h >> 29));
    }
  };
  std::unordered_map<Key, Answer, Hash> answers_;
};

SearchMemo& searchMemo() {
  thread_local SearchMemo memo;
  return memo;
}

}  // namespace

ShellFlightState advanceShellFlight(const ShellFlightState& state, float t) {
  ShellFlightState out = state;
  for (int i = 0; i < 3; ++i) advanceComponent(state, i, t, &out.pos[i], &out.vel[i]);
  return out;
}

int heightWhereSpeedFalls(double s, double drag, double fraction, double* height, double* time) {
  const ShellFlightState start = startState(s, drag);
  const int maxSteps = int(kMaxFlightTime / kTimeStep + 0.5);
  int n = 0;
  double t = 0;
  Vertical state = advanceVertical(start, float(t));
  // A speed that never falls that far (a negative drag, a fraction of 1 at a
  // speed of 0) ends at the time cap.
  while (double(state.vel) > s * fraction && n < maxSteps) {
    ++n;
    t = n * kTimeStep;
    state = advanceVertical(start, float(t));
  }
  *height = state.pos;
  *time = t;
  return 0;
}

int launchSpeedForHeight(double height, double drag, double fraction, double* speed, double* time) {
  if (unreachable(height)) {
    *speed = 0;
    *time = 0;
    return 0;
  }
  const SearchMemo::Key key = SearchMemo::keyOf(0, height, drag, fraction);
  if (const SearchMemo::Answer* known = searchMemo().find(key)) {
    *speed = known->speed;
    *time = known->time;
    return 0;
  }
  searchSpeed(
      height,
      [&](double s, double* t) {
        double h = 0;
        heightWhereSpeedFalls(s, drag, fraction, &h, t);
        return h;
      },
      speed, time);
  searchMemo().keep(key, {*speed, *time});
  return 0;
}

int heightReachedWithin(double s, double T, double drag, double* height) {
  const ShellFlightState start = startState(s, drag);
  Vertical state = advanceVertical(start, float(T));
  if (!(state.vel > 0) && T > kSearchPrecision && std::isfinite(T)) {
    double lo = 0, hi = T;
    do {
      double mid = (lo + hi) / 2;
      state = advanceVertical(start, float(mid));
      if (state.vel >= 0) {
        lo = mid;
      } else {
        hi = mid;
      }
    } while (hi - lo > kSearchPrecision);
  }
  *height = state.pos;
  return 0;
}

int launchSpeedForHeightWithin(double height, double T, double drag, double* speed) {
  double time = 0;
  if (unreachable(height) || !std::isfinite(T)) {
    *speed = 0;
    return 0;
  }
  const SearchMemo::Key key = SearchMemo::keyOf(1, height, T, drag);
  if (const SearchMemo::Answer* known = searchMemo().find(key)) {
    *speed = known->speed;
    return 0;
  }
  searchSpeed(
      height,
      [&](double s, double* t) {
        double h = 0;
        heightReachedWithin(s, T, drag, &h);
        *t = T;
        return h;
      },
      speed, &time);
  searchMemo().keep(key, {*speed, time});
  return 0;
}

}  // namespace shellBallistics
