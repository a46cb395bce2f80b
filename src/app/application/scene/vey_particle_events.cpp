// Represented events as particle events.
#include "app/application/scene/vey_particle_events.h"

#include "app/show/vey_represented_rows.h"

// Copies represented events field by field into the renderer's records. The list form goes through
// the single form, so both give the same record for the same event.
Vey_particleEvent particleEventOf(const Vey_representedEvent& event) {
  Vey_particleEvent e;
  e.position = event.positionPoint;
  e.height = event.height;
  e.caliber = event.caliber;
  e.orientation = event.worldRotation();
  e.actionTime = uint32_t(event.actionTime);
  e.internalDelay = event.delay;
  e.duration = event.duration;
  e.numDevices = event.numDevices;
  e.randomSeed = event.randomSeed;
  e.description = event.effectDescription;
  return e;
}

// Skipping a null pointer moves later records down: {a, null, b} gives two records, with b at
// index 1.
std::vector<Vey_particleEvent> particleEventsOf(const std::vector<const Vey_representedEvent*>& events) {
  std::vector<Vey_particleEvent> out;
  out.reserve(events.size());
  for (const Vey_representedEvent* event : events)
    if (event) out.push_back(particleEventOf(*event));
  return out;
}
