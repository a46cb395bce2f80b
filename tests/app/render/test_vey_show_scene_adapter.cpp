// The show renderer's view of a real show: the known show's events as
// particle records (where, when, what and how big), the show's settings,
// and how the records follow an edit of the show.
#include <catch.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/application/scene/vey_show_scene_adapter.h"
#include "render/definitions/vey_particle_event.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

std::string symbolText(const U_symbol* s) {
  if (!s) return "<null>";
  std::string out;
  for (const char16_t* c = s->name_; *c; ++c) out.push_back(char(*c));
  return out;
}

std::vector<Vey_particleEvent> eventsOf(Vey_showSceneAdapter& adapter, int* generation = nullptr) {
  std::vector<Vey_particleEvent> events;
  int ignored = 0;
  REQUIRE(adapter.events(generation ? generation : &ignored, &events) == 0);
  return events;
}

}  // namespace

TEST_CASE("the show renderer reads a real show's events and settings", "[render][show][adapter]") {
  KnownShow show;
  Vey_showSceneAdapter adapter(show.show.get());

  SECTION("each event becomes one record at its position's place, time and size") {
    std::vector<Vey_particleEvent> events = eventsOf(adapter);
    REQUIRE(events.size() == 5);
    struct Want {
      uint32_t time;
      double x;
      const char* description;
      double caliber;
    };
    // P1 is at x 0, P2 at 20, P3 at 40; 75R is a 75 mm part whose effect
    // description is redPeony, 100G a 100 mm one of greenPeony.
    const Want want[] = {
        {1000, 0, "redPeony", 0.075}, {2000, 20, "redPeony", 0.075}, {3000, 40, "greenPeony", 0.1},
        {3000, 0, "redPeony", 0.075}, {4000, 0, "redPeony", 0.075},
    };
    std::vector<std::string> seen, expected;
    for (const Vey_particleEvent& e : events)
      seen.push_back(std::to_string(e.actionTime) + " " + std::to_string(int(e.position.x)) + " " +
                     symbolText(e.description) + " " + std::to_string(int(e.caliber * 1000 + 0.5)));
    for (const Want& w : want)
      expected.push_back(std::to_string(w.time) + " " + std::to_string(int(w.x)) + " " + w.description + " " +
                         std::to_string(int(w.caliber * 1000 + 0.5)));
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    CHECK(seen == expected);
    for (const Vey_particleEvent& e : events) {
      CHECK(e.position.y == 0.0);
      CHECK(e.position.z == 0.0);
    }
  }

  SECTION("the settings are the show's own") {
    CHECK(adapter.settingValueOf(S::durationMs.get()).getIntZ() == 30000);
    CHECK(adapter.settingsFace() != nullptr);
  }

  SECTION("an edit of the show is read again under a new generation") {
    int before = 0, after = 0;
    std::vector<Vey_particleEvent> first = eventsOf(adapter, &before);
    REQUIRE(show.addRowsNamingParts(Vey_tables::KindScript,
                                    u"[{[actionTime 5000] [position P3] [partNumber \"75R\"]}]") == 0);
    std::vector<Vey_particleEvent> second = eventsOf(adapter, &after);
    CHECK(second.size() == first.size() + 1);
    CHECK(after != before);
    bool found = false;
    for (const Vey_particleEvent& e : second)
      if (e.actionTime == 5000) found = e.position.x == 40.0 && symbolText(e.description) == "redPeony";
    CHECK(found);
  }
}
