// Grouping event rows into runs, flights and chains: the sort orders, the
// deciding criterion, chain followers, the position order map.
#include <catch.hpp>

#include <string>

#include "app/session/vey_edit_session.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// The sids of the groups: "1 2 | 3"; "null" for no list.
std::string sidsOf(U_array* groups) {
  if (!groups) return "null";
  std::string out;
  for (uint32_t g = 0; g < groups->length(); ++g) {
    if (g) out += " | ";
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; i < group->length(); ++i) {
      int32_t sid = 0;
      group->mapAtIndexZ(i)->intAtKeyPermissive(U_val(S::sid.get()), &sid);
      out += (i ? " " : "") + std::to_string(sid);
    }
  }
  U_array::release(groups);
  return out;
}

enum Call { Strategy, Flights, Chains, ChainsDropSingles };

struct Case {
  const char* name;
  const char16_t* rows;
  Call call;
  int strategy;
  bool ignorePositions, ignoreAngles, ignoreTimes, allAsLeaders;
  const char16_t* orderMap;
  const char* expected;
};

}  // namespace

TEST_CASE("Event rows group by strategy, into flights and into chains", "[session][grouping]") {
  const char16_t* samePlaceAndTime =
      u"[{[sid 1] [position P] [actionTime 1000] [pan 10]} {[sid 2] [position P] [actionTime 1000] [pan 20]}"
      u" {[sid 3] [position P] [actionTime 1000]}]";
  const char16_t* twoPositions =
      u"[{[sid 1] [position B] [actionTime 1000]} {[sid 2] [position A] [actionTime 2000]}"
      u" {[sid 3] [position B] [actionTime 2000]} {[sid 4] [position A] [actionTime 1000.7]}]";
  const char16_t* spins =
      u"[{[sid 1] [position P] [actionTime 0] [spin 5]} {[sid 2] [position P] [actionTime 0] [spin 5]}"
      u" {[sid 3] [position P] [actionTime 0] [spin 7]}]";
  const char16_t* chained =
      u"[{[sid 1] [position A] [actionTime 1000] [chainRef 4]} {[sid 2] [position B] [actionTime 3000] [chainRef 4]}"
      u" {[sid 3] [position B] [actionTime 2000]}]";
  const char16_t* flights =
      u"[{[sid 1] [position A] [actionTime 1000]} {[sid 2] [position A] [actionTime 1000]}"
      u" {[sid 3] [position A] [actionTime 2000]} {[sid 4] [position B] [actionTime 3000]}"
      u" {[sid 5] [position C] [actionTime 3000]}]";
  const char16_t* positions =
      u"[{[sid 1] [position Z]} {[sid 2] [position Y]} {[sid 3] [position X]} {[sid 4] [position W]}]";
  // clang-format off
  const Case cases[] = {
    {"one position and time, times considered, angles ignored: a group per row",
     samePlaceAndTime, Strategy, 1, false, true, false, false, nullptr, "3 | 1 | 2"},
    {"two positions under strategy 1: by position, whatever the times",
     twoPositions, Strategy, 1, false, false, false, false, nullptr, "4 2 | 1 3"},
    {"positions ignored: runs of whole-millisecond times",
     twoPositions, Strategy, 1, true, false, false, false, nullptr, "1 4 | 2 3"},
    {"time first under strategy 3",
     twoPositions, Strategy, 3, false, true, false, false, nullptr, "1 4 | 2 3"},
    {"everything ignored: a group per row in order F",
     twoPositions, Strategy, 2, true, true, true, false, nullptr, "4 | 2 | 1 | 3"},
    {"rows differing only in spin fall into different angle runs",
     spins, Strategy, 2, false, false, false, false, nullptr, "1 2 | 3"},
    {"a chain follower follows its leader's group",
     chained, Strategy, 1, false, false, false, false, nullptr, "1 2 | 3"},
    {"all as leaders: the follower is grouped by its own position",
     chained, Strategy, 1, false, false, false, true, nullptr, "1 | 3 2"},
    {"the follower whose leader is at the same time as others",
     chained, Strategy, 4, true, true, false, false, nullptr, "1 2 | 3"},
    {"flights: two at one time and position; one alone or two positions none",
     flights, Flights, 0, false, false, false, false, nullptr, "1 2"},
    {"a chain follower joins its leader's flight",
     u"[{[sid 1] [position A] [actionTime 1000] [chainRef 1]} {[sid 2] [position A] [actionTime 5000] [chainRef 1]}"
     u" {[sid 3] [position A] [actionTime 1000]}]", Flights, 0, false, false, false, false, nullptr, "1 3 2"},
    {"a chain at one time and position is a flight once its follower joins",
     u"[{[sid 1] [position A] [actionTime 1000] [chainRef 1]} {[sid 2] [position A] [actionTime 1000] [chainRef 1]}]",
     Flights, 0, false, false, false, false, nullptr, "1 2"},
    {"the same chain with every row a leader is a flight",
     u"[{[sid 1] [position A] [actionTime 1000] [chainRef 1]} {[sid 2] [position A] [actionTime 1000] [chainRef 1]}]",
     Flights, 0, false, false, false, true, nullptr, "1 2"},
    {"mapped positions first, in map order; unmapped after them by name",
     positions, Strategy, 1, false, false, false, false, u"{[Y 2] [Z 1]}", "1 | 2 | 4 | 3"},
    {"without an order map positions sort by name",
     positions, Strategy, 1, false, false, false, false, nullptr, "4 | 3 | 2 | 1"},
    {"a strategy outside 1 to 4 gives no list",
     positions, Strategy, 5, false, false, false, false, nullptr, "null"},
    {"strategy 0 gives no list either",
     positions, Strategy, 0, false, false, false, false, nullptr, "null"},
    {"no rows: an empty list",
     u"[]", Strategy, 1, false, false, false, false, nullptr, ""},
    {"chains in first-seen order, rows in input order, unchained rows skipped",
     u"[{[sid 1] [chainRef 7]} {[sid 2]} {[sid 3] [chainRef 2]} {[sid 4] [chainRef 7]}]",
     Chains, 0, false, false, false, false, nullptr, "1 4 | 3"},
    {"one-row chains dropped when asked",
     u"[{[sid 1] [chainRef 7]} {[sid 2]} {[sid 3] [chainRef 2]} {[sid 4] [chainRef 7]}]",
     ChainsDropSingles, 0, false, false, false, false, nullptr, "1 4"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    U_val rows = U::read(c.rows);
    REQUIRE(rows.isArray());
    U_val orderMap = c.orderMap ? U::read(c.orderMap) : U_val();
    U_array* groups = nullptr;
    switch (c.call) {
      case Strategy:
        groups = Vey_eventGrouping::groupEvents(rows.getArrayZ(), c.strategy, c.ignorePositions, c.ignoreAngles,
                                                c.ignoreTimes, c.allAsLeaders, orderMap);
        break;
      case Flights:
        groups = Vey_eventGrouping::groupEventsIntoFlights(rows.getArrayZ(), c.allAsLeaders, orderMap);
        break;
      case Chains:
      case ChainsDropSingles:
        groups = Vey_eventGrouping::groupEventsIntoChains(rows.getArrayZ(), c.call == ChainsDropSingles);
        break;
    }
    CHECK(sidsOf(groups) == c.expected);
  }
}

TEST_CASE("The four strategy functions agree with groupEvents", "[session][grouping]") {
  U_val rows = U::read(
      u"[{[sid 1] [position B] [actionTime 1000] [pan 5]} {[sid 2] [position A] [actionTime 2000]}"
      u" {[sid 3] [position B] [actionTime 2000] [tilt 3]} {[sid 4] [position A] [actionTime 1000] [pan 5]}]");
  using F = U_array* (*)(U_array*, bool, bool, bool, bool, const U_val&);
  const F functions[] = {
      Vey_eventGrouping::groupEventsByPositionTimeAngles, Vey_eventGrouping::groupEventsByPositionAnglesTime,
      Vey_eventGrouping::groupEventsByTimeAnglesPosition, Vey_eventGrouping::groupEventsByTimePositionAngles};
  for (int strategy = 1; strategy <= 4; ++strategy)
    for (int flags = 0; flags < 8; ++flags) {
      INFO("strategy " << strategy << " flags " << flags);
      bool p = flags & 1, a = flags & 2, t = flags & 4;
      std::string expected =
          sidsOf(Vey_eventGrouping::groupEvents(rows.getArrayZ(), strategy, p, a, t, false, U_val()));
      CHECK(sidsOf(functions[strategy - 1](rows.getArrayZ(), p, a, t, false, U_val())) == expected);
      CHECK(expected != "null");
    }
}

TEST_CASE("Chain followers join the last group holding their chain", "[session][grouping]") {
  U_val groups = U::read(u"[[{[sid 1] [chainRef 3]}] [{[sid 2]}] [{[sid 4] [chainRef 3]}]]");
  U_val followers = U::read(u"[{[sid 5] [chainRef 3]} {[sid 6] [chainRef 9]} {[sid 7]}]");
  Vey_eventGrouping::addChainFollowersToGroups(followers.getArrayZ(), groups.getArrayZ());
  groups.getArrayZ()->retain();
  CHECK(sidsOf(groups.getArrayZ()) == "1 | 2 | 4 5");
}
