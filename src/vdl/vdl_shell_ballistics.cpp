// Shell flight in closed form (dv/dt = a - k v) and the speed searches over it.
#include "vdl/vdl_shell_ballistics.h"

#include <algorithm>
#include <cmath>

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

ShellFlightState advanceShellFlight(const ShellFlightState& state, float t) {
  float k = 100.0f * state.drag;
  if (k >= 0) {
    k = std::max(k, 0.01f);
  } else {
    k = std::min(k, -0.01f);
  }
  const float e = std::exp(k * t);
  const float f = std::exp(-k * t);
  ShellFlightState out = state;
  for (int i = 0; i < 3; ++i) {
    const float p = state.pos[i], v = state.vel[i], a = state.acc[i];
    out.pos[i] = (e * (a * (k * t - 1) + (p * k + v) * k) + (a - v * k)) * f / (k * k);
    out.vel[i] = (a - (a - v * k) * f) / k;
  }
  return out;
}

int heightWhereSpeedFalls(double s, double drag, double fraction, double* height, double* time) {
  const ShellFlightState start = startState(s, drag);
  const int maxSteps = int(kMaxFlightTime / kTimeStep + 0.5);
  int n = 0;
  double t = 0;
  ShellFlightState state = advanceShellFlight(start, float(t));
  // A speed that never falls that far (a negative drag, a fraction of 1 at a
  // speed of 0) ends at the time cap.
  while (double(state.vel[1]) > s * fraction && n < maxSteps) {
    ++n;
    t = n * kTimeStep;
    state = advanceShellFlight(start, float(t));
  }
  *height = state.pos[1];
  *time = t;
  return 0;
}

int launchSpeedForHeight(double height, double drag, double fraction, double* speed, double* time) {
  if (unreachable(height)) {
    *speed = 0;
    *time = 0;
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
  return 0;
}

int heightReachedWithin(double s, double T, double drag, double* height) {
  const ShellFlightState start = startState(s, drag);
  ShellFlightState state = advanceShellFlight(start, float(T));
  if (!(state.vel[1] > 0) && T > kSearchPrecision && std::isfinite(T)) {
    double lo = 0, hi = T;
    do {
      double mid = (lo + hi) / 2;
      state = advanceShellFlight(start, float(mid));
      if (state.vel[1] >= 0) {
        lo = mid;
      } else {
        hi = mid;
      }
    } while (hi - lo > kSearchPrecision);
  }
  *height = state.pos[1];
  return 0;
}

int launchSpeedForHeightWithin(double height, double T, double drag, double* speed) {
  double time = 0;
  if (unreachable(height) || !std::isfinite(T)) {
    *speed = 0;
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
  return 0;
}

}  // namespace shellBallistics
