// The flight model and its speed searches, and the caps that end a search
// for a target no speed reaches.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <thread>

#include "vdl/timing/vdl_shell_ballistics.h"

using namespace shellBallistics;

// Checks the speed searches by flying their answers: a speed found for a height goes back into the
// forward flight and must reach that height again. The forward flight itself is held against the
// drag-free formulas, within tolerances. Later cases feed in targets and drags that no speed can
// satisfy and pin the value each search stops at. The last case compares searches repeated on one
// thread with the same searches on a new thread.
TEST_CASE("launch speeds for a height", "[vdl_ballistics]") {
  struct Case {
    double height, drag, fraction, speed, speedTolerance, time, timeTolerance;
  } cases[] = {
      {100, 0.0, 0.0, 44.95, 0.02, 4.49, 0.02},
      {100, 0.003, 0.0, 66.16, 0.05, 3.7, 0.02},
  };
  for (const Case& c : cases) {
    INFO(c.height << " m, drag " << c.drag);
    double speed = -1, time = -1;
    CHECK(launchSpeedForHeight(c.height, c.drag, c.fraction, &speed, &time) == 0);
    // Drag-free flight would need sqrt(2 x 9.8 x 100) = 44.27 m/s for 100 m. The table has 44.95
    // because drag 0 still slows the shell a little.
    CHECK(std::fabs(speed - c.speed) <= c.speedTolerance);
    CHECK(std::fabs(time - c.time) <= c.timeTolerance);
    // The speed found carries the particle to the height at that moment.
    double h = 0, t = 0;
    heightWhereSpeedFalls(speed, c.drag, c.fraction, &h, &t);
    CHECK(std::fabs(h - c.height) < 1.0);
  }
}

TEST_CASE("the flight model", "[vdl_ballistics]") {
  ShellFlightState start;
  start.vel[1] = 30;
  start.acc[1] = float(kGravity);
  // Drag 0 flies with k = 0.01: close to drag-free flight, not exactly it.
  ShellFlightState later = advanceShellFlight(start, 2.0f);
  // By the drag-free formula: 60 - 19.6 = 40.4 m up after 2 s, still climbing at 30 - 19.6 = 10.4
  // m/s.
  CHECK(std::fabs(later.pos[1] - (30 * 2 - 4.9 * 4)) < 0.5);
  CHECK(later.pos[1] != float(30 * 2 - 4.9 * 4));
  CHECK(std::fabs(later.vel[1] - (30 - 9.8 * 2)) < 0.5);
  CHECK(later.acc[1] == start.acc[1]);
  // Drag slows the climb.
  start.drag = 0.01f;
  CHECK(advanceShellFlight(start, 2.0f).pos[1] < later.pos[1]);

  double h = 0, t = 0;
  heightWhereSpeedFalls(30, 0.0, 0.0, &h, &t);
  // With fraction 0 the speed has fallen at the apex: 30 / 9.8 = 3.06 s and 900 / 19.6 = 45.9 m.
  CHECK(std::fabs(t - 30 / 9.8) <= 0.05);
  CHECK(std::fabs(h - 30 * 30 / (2 * 9.8)) < 1.0);
  // Before the apex the height at T is the height then; after it, the apex.
  double at1 = 0, apex = 0, atShort = 0;
  heightReachedWithin(30, 1.0, 0.0, &at1);
  heightReachedWithin(30, 10.0, 0.0, &apex);
  // A very short time must still give a height: 30 x 0.005 = 0.15 m, inside the bounds 0 and 0.2
  // below.
  heightReachedWithin(30, 0.005, 0.0, &atShort);
  CHECK(std::fabs(at1 - (30 - 4.9)) < 0.3);
  CHECK(std::fabs(apex - h) < 0.5);
  CHECK(atShort > 0);
  CHECK(atShort < 0.2);
}

TEST_CASE("launch speed for a height within a time", "[vdl_ballistics]") {
  for (double T : {1.0, 2.0, 3.0}) {
    INFO("T = " << T);
    double speed = 0, h = 0;
    // The time comes before the drag here, while launchSpeedForHeight takes the drag second. All
    // are doubles, so swapped arguments would still compile.
    launchSpeedForHeightWithin(50, T, 0.002, &speed);
    heightReachedWithin(speed, T, 0.002, &h);
    CHECK(std::fabs(h - 50) < 0.5);
  }
  double quick = 0, slow = 0;
  launchSpeedForHeightWithin(50, 1.0, 0.0, &quick);
  launchSpeedForHeightWithin(50, 3.0, 0.0, &slow);
  CHECK(quick > slow);
}

TEST_CASE("searches for targets no speed reaches end", "[vdl_ballistics]") {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  SECTION("targets that are not finite or not above 0 give speed 0 at once") {
    for (double height : {0.0, -5.0, nan, inf}) {
      INFO(height);
      double speed = -1, time = -1;
      // The return is 0 here just as for a speed that was found, so a caller has to look at the
      // speed itself.
      CHECK(launchSpeedForHeight(height, 0.0, 0.0, &speed, &time) == 0);
      CHECK(speed == 0);
      CHECK(time == 0);
      // Set back to -1, or the 0 left by the first search would satisfy the check on the second.
      speed = -1;
      CHECK(launchSpeedForHeightWithin(height, 2.0, 0.0, &speed) == 0);
      CHECK(speed == 0);
    }
    double speed = -1;
    CHECK(launchSpeedForHeightWithin(50, nan, 0.0, &speed) == 0);
    CHECK(speed == 0);
  }
  SECTION("a fraction of 1 is met only at launch: the bracket stops at its cap") {
    double speed = 0, time = -1;
    // At launch the height is 0 whatever the speed, so a faster launch brings 100 m no nearer and
    // the bracket grows up to its cap.
    CHECK(launchSpeedForHeight(100, 0.0, 1.0, &speed, &time) == 0);
    CHECK(speed == kMaxLaunchSpeed);
    CHECK(time == 0);
  }
  SECTION("a negative drag keeps the upward speed growing: the flight stops at its cap") {
    double h = 0, t = 0;
    heightWhereSpeedFalls(50, -0.002, 0.0, &h, &t);
    CHECK(std::fabs(t - kMaxFlightTime) < 1e-6);
    double speed = -1, time = -1;
    CHECK(launchSpeedForHeight(100, -0.002, 0.0, &speed, &time) == 0);
    CHECK(speed >= 0);
    CHECK(speed <= kMaxLaunchSpeed);
  }
  SECTION("a NaN drag ends too") {
    double speed = -1, time = -1;
    CHECK(launchSpeedForHeight(100, nan, 0.0, &speed, &time) == 0);
    // A NaN drag ends at the cap, unlike a NaN height, which gives 0.
    CHECK(speed == kMaxLaunchSpeed);
  }
}

TEST_CASE("a repeated search answers what a first search answers", "[vdl_ballistics]") {
  // A thread of its own starts with no answers kept.
  struct Answer {
    double speed = -1, time = -1, within = -1;
  };
  auto search = [](double height, double drag, double fraction, double T) {
    Answer a;
    launchSpeedForHeight(height, drag, fraction, &a.speed, &a.time);
    launchSpeedForHeightWithin(height, T, drag, &a.within);
    return a;
  };
  const double cases[][4] = {{100, 0.003, 0.0, 3.0}, {61.0, 0.004, 0.2, 2.5}, {250, 0.002, 0.0, 6.0}};
  for (const auto& c : cases) {
    Answer fresh;
    // The join comes before fresh is read, since the thread writes it by reference.
    std::thread([&] { fresh = search(c[0], c[1], c[2], c[3]); }).join();
    const Answer first = search(c[0], c[1], c[2], c[3]);
    const Answer again = search(c[0], c[1], c[2], c[3]);
    for (const Answer* a : {&first, &again}) {
      // Compared exactly, without a tolerance: a kept answer has to be the very number a new
      // search gives.
      CHECK(a->speed == fresh.speed);
      CHECK(a->time == fresh.time);
      CHECK(a->within == fresh.within);
    }
    // A neighbouring height is searched for itself.
    const Answer near = search(c[0] + 1.0, c[1], c[2], c[3]);
    CHECK(near.speed > first.speed);
  }
}
