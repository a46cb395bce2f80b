// The particle road's view of a show's events: the numbers of a represented
// event that the parse cache and the builder read, in the renderer's own
// record (the renderer does not see the show model).
#pragma once

#include <vector>

#include "render/definitions/vey_particle_event.h"

struct Vey_representedEvent;

Vey_particleEvent particleEventOf(const Vey_representedEvent& event);
// One record per event, in the same order (null pointers are left out).
std::vector<Vey_particleEvent> particleEventsOf(const std::vector<const Vey_representedEvent*>& events);
