// Represented events as the particle road reads them.
#include <catch.hpp>

#include "app/application/scene/vey_particle_events.h"
#include "app/show/vey_represented_rows.h"
#include "u/value/u_intern.h"

TEST_CASE("A represented event's numbers reach the particle event unchanged", "[particle_events]") {
  Vey_representedEvent r;
  r.positionPoint = U_dvec3{1, 2, 3};
  r.height = 100;
  r.caliber = 0.075;
  r.rotation = U_fori{0.0f, 1.0f, 0.0f, 0.0f};
  r.actionTime = 5000;
  // The times and counts all differ, so a conversion that swapped two fields, say the delay 1500
  // and the duration 2500, would fail.
  r.delay = 1500;
  r.duration = 2500;
  r.numDevices = 4;
  r.randomSeed = 9;
  r.effectDescription = U::internSymbol(u"red peony");
  Vey_particleEvent e = particleEventOf(r);
  CHECK(e.position == r.positionPoint);
  CHECK(e.height == 100);
  CHECK(e.caliber == 0.075);
  // The orientation is checked against what worldRotation() gives, not against the rotation field
  // itself.
  CHECK(e.orientation == r.worldRotation());
  CHECK(e.actionTime == 5000u);
  CHECK(e.internalDelay == 1500);
  CHECK(e.duration == 2500);
  CHECK(e.numDevices == 4);
  CHECK(e.randomSeed == 9);
  CHECK(e.description == r.effectDescription);

  // Values that were not set arrive as -1, and a missing description as null.
  Vey_representedEvent bare;
  Vey_particleEvent none = particleEventOf(bare);
  CHECK(none.internalDelay == -1);
  CHECK(none.duration == -1);
  CHECK(none.numDevices == -1);
  CHECK(none.description == nullptr);
  // Null entries are skipped: three pointers go in and two events come out.
  CHECK(particleEventsOf({&r, nullptr, &bare}).size() == 2);
}
