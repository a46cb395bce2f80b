// Vey_eventGrouping: the groups of events that the timing, fan, letter and
// sequence operations move as units: by position, time and angles in one of
// four priorities, into flights of one time and position, into chains, and
// chain followers joined to their leaders' groups. Pure functions of rows.
#pragma once

#include <cstdint>
#include "u/value/u_val.h"

class U_array;

class Vey_eventGrouping {
 public:
  // ---- Event grouping (vey_event_grouping.cpp) -----------------------------------------
  // New group lists of the rows (shared, never changed). Strategy 1 to 4
  // selects the criteria's priority (1 position, time, angles; 2 position,
  // angles, time; 3 time, angles, position; 4 time, position, angles); null
  // for any other. Unless all rows count as leaders, chain followers join
  // their leader's group. Positions sort through the order map (a map from
  // position to an integer; mapped before unmapped; by name without one).
  static U_array* groupEvents(U_array* rows, int strategy, bool ignorePositions, bool ignoreAngles, bool ignoreTimes,
                              bool allAsLeaders, const U_val& positionOrderMap);
  static U_array* groupEventsByPositionTimeAngles(U_array* rows, bool ignorePositions, bool ignoreAngles,
                                                  bool ignoreTimes, bool allAsLeaders, const U_val& positionOrderMap);
  static U_array* groupEventsByPositionAnglesTime(U_array* rows, bool ignorePositions, bool ignoreAngles,
                                                  bool ignoreTimes, bool allAsLeaders, const U_val& positionOrderMap);
  static U_array* groupEventsByTimeAnglesPosition(U_array* rows, bool ignorePositions, bool ignoreAngles,
                                                  bool ignoreTimes, bool allAsLeaders, const U_val& positionOrderMap);
  static U_array* groupEventsByTimePositionAngles(U_array* rows, bool ignorePositions, bool ignoreAngles,
                                                  bool ignoreTimes, bool allAsLeaders, const U_val& positionOrderMap);
  // Groups of two or more rows at one whole-millisecond time and position.
  static U_array* groupEventsIntoFlights(U_array* rows, bool allAsLeaders, const U_val& positionOrderMap);
  // The rows with an integer chainRef per chain, chains in first-seen order.
  static U_array* groupEventsIntoChains(U_array* rows, bool dropSingleRowChains);
  // Appends each follower to the group holding a row of its chain (the last
  // such group); a follower whose chain is in no group stays out.
  static void addChainFollowersToGroups(U_array* followers, U_array* groups);
};
