// The parse cache: one parse per description and numbers, shared maps, and
// the parser's input parameters.
#include <catch.hpp>

#include "particle_definition_support.h"

namespace {

// The keys of a map in order, with the values' readable forms.
std::string keysAndValues(const U_val& map) {
  std::string out;
  for (U_mapIterator it = map.getMapZ()->begin(); !it.atEnd(); it.next()) {
    if (!out.empty()) out += " ";
    U_val value = it.getValue();
    // An undefined value is spelled out so that a key passed without a value can be told from a
    // key that is absent.
    out += shown(it.getKey()) + "=" + (value.isDefined() ? shown(value) : "undefined");
  }
  return out;
}

}  // namespace

TEST_CASE("The parser receives the event's numbers, undefined where the row gives none", "[parse_cache]") {
  CountingParser parser;
  Vey_parseCache cache(parser.function());
  // Duration and delay arrive in milliseconds and leave in seconds, so 2500 becomes 2.5. A -1
  // means not given and turns into undefined, except for the caliber, which is passed on as -1.0.
  // Zero is a real value and stays 0.
  struct Row {
    double caliber, height;
    int32_t duration, delay, devices;
    const char* expected;
  } rows[] = {
      {0.0254, 100, -1, -1, 1, "caliber=0.0254 duration=undefined height=100.0 prefire=undefined numDevices=1"},
      {-1, -1, 2500, 1500, -1, "caliber=-1.0 duration=2.5 height=undefined prefire=1.5 numDevices=undefined"},
      {0.1, 0, 0, 0, 0, "caliber=0.1 duration=0.0 height=0.0 prefire=0.0 numDevices=0"},
  };
  for (const Row& row : rows) {
    Vey_particleEvent e = eventOf(u"1000 shot 5s red chrys cake", row.caliber, row.height);
    e.duration = row.duration;
    e.internalDelay = row.delay;
    e.numDevices = row.devices;
    cache.parse(&e);
    REQUIRE(parser.inputs.size() > 0);
    CHECK(keysAndValues(parser.inputs.back()) == row.expected);
  }
  // The description is the same in all rows, so three runs show that the numbers belong to the
  // cache's key.
  CHECK(parser.runs == 3);
}

TEST_CASE("Equal numbers share one parse, other numbers get their own", "[parse_cache]") {
  CountingParser parser;
  Vey_parseCache cache(parser.function());
  Vey_particleEvent a = eventOf(u"red peony", 0.075);
  Vey_particleEvent sameAsA = eventOf(u"red peony", 0.075);
  Vey_particleEvent wider = eventOf(u"red peony", 0.1);
  U_val first = cache.parse(&a);
  U_val again = cache.parse(&sameAsA);
  REQUIRE(first.isMap());
  // Comparing the map pointers shows that the very same map is shared, where comparing contents
  // would also accept a second, equal parse.
  CHECK(first.getMapZ() == again.getMapZ());
  CHECK(parser.runs == 1);
  U_val other = cache.parse(&wider);
  CHECK(parser.runs == 2);
  CHECK(other.getMapZ() != first.getMapZ());
  // Asking for both again, after the second entry was added, shows that neither pushed the other
  // out.
  CHECK(cache.parse(&a).getMapZ() == first.getMapZ());
  CHECK(cache.parse(&wider).getMapZ() == other.getMapZ());
  CHECK(parser.runs == 2);

  SECTION("each of the five numbers tells entries apart") {
    // Each copy changes one number; the caliber was covered above. Four new parses on top of the
    // two before make six runs, so the variants do not share entries with each other either.
    Vey_particleEvent variants[4] = {a, a, a, a};
    variants[0].height = 50;
    variants[1].duration = 3000;
    variants[2].internalDelay = 200;
    variants[3].numDevices = 2;
    for (const Vey_particleEvent& v : variants) CHECK(cache.parse(&v).getMapZ() != first.getMapZ());
    CHECK(parser.runs == 6);
  }
}

TEST_CASE("An undefined parse is cached; a null event is not parsed", "[parse_cache]") {
  CountingParser parser;
  parser.undefinedFor = {u"no such thing"};
  Vey_parseCache cache(parser.function());
  Vey_particleEvent bad = eventOf(u"no such thing");
  CHECK_FALSE(cache.parse(&bad).isDefined());
  CHECK_FALSE(cache.parse(&bad).isDefined());
  // One run for two calls means the undefined result itself is stored. Otherwise a description
  // that cannot be parsed would cost a new parse at each request.
  CHECK(parser.runs == 1);
  CHECK_FALSE(cache.parse(nullptr).isDefined());
  CHECK(parser.runs == 1);
}

TEST_CASE("After clear the event is parsed again and maps handed out stay as they were", "[parse_cache]") {
  CountingParser parser;
  Vey_parseCache cache(parser.function());
  Vey_particleEvent e = eventOf(u"green comet");
  U_val before = cache.parse(&e);
  cache.clear();
  U_val after = cache.parse(&e);
  CHECK(parser.runs == 2);
  // The old map is still held by before, so its address cannot have been reused and differing
  // pointers really mean a new map.
  CHECK(after.getMapZ() != before.getMapZ());
  CHECK(shown(before) == "{[timelineDuration 1]}");
}

TEST_CASE("The platform's parser parses a cake once for equal events", "[parse_cache]") {
  PlatformScope scope;
  Vey_parseCache cache(scope.platform);
  Vey_particleEvent e = eventOf(u"1000 shot 5s red chrys cake");
  U_val parse = cache.parse(&e);
  REQUIRE(parse.isMap());
  CHECK(parse.getMapZ()->containsKey(S::effectDefs.get()));
  // No run counter is available with the platform's own parser, so the shared map stands as the
  // proof of a single parse.
  CHECK(cache.parse(&e).getMapZ() == parse.getMapZ());
}
