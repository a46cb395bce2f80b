// The flight model of a launched shell and the searches built on it: the
// vertical launch speed that carries a particle under gravity (9.8 m/s^2) and
// linear air drag to a height, at its apex (or when its upward speed has
// fallen to a fraction of the launch speed), or within a given time. Pure
// maths; the description parser is its only caller.
//
// Invariants: the flight itself is single precision (as the renderer flies
// it); the searches step time by 0.01 s and bisect speeds and times to 0.01.
// Every search ends: the speed bracket stops at kMaxLaunchSpeed and stepped
// flight at kMaxFlightTime, returning the last values; a target height that
// is not finite or not above 0 (and a time that is not finite) gives speed 0
// at once. The two launch-speed searches remember their answers by their
// exact arguments, per thread, so a repeated search gives the same answer
// at once.
#pragma once

namespace shellBallistics {

constexpr double kGravity = -9.8;
constexpr double kMaxLaunchSpeed = 1000.0;  // m/s
constexpr double kMaxFlightTime = 120.0;    // s
constexpr double kTimeStep = 0.01;          // s
constexpr double kSearchPrecision = 0.01;   // m/s or s

struct ShellFlightState {
  float pos[3] = {0, 0, 0};
  float vel[3] = {0, 0, 0};
  float acc[3] = {0, 0, 0};
  float drag = 0;  // the description's windFriction
};

// The state at time t from the given one; acceleration and drag carried over.
ShellFlightState advanceShellFlight(const ShellFlightState& state, float t);
// The height and time at which the upward speed of a particle launched at s
// first falls to s * fraction or below (fraction 0: its apex).
int heightWhereSpeedFalls(double s, double drag, double fraction, double* height, double* time);
// The launch speed whose heightWhereSpeedFalls is the height, and that time.
int launchSpeedForHeight(double height, double drag, double fraction, double* speed, double* time);
// The height at time T, or at the top of the flight when that comes earlier.
int heightReachedWithin(double s, double T, double drag, double* height);
// The launch speed whose heightReachedWithin T is the height.
int launchSpeedForHeightWithin(double height, double T, double drag, double* speed);

}  // namespace shellBallistics
