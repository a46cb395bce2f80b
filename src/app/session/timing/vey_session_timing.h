// Vey_sessionTiming: the times of a script session's events: snapping,
// aligning, shifting and retiming the selection, sequences that fire groups
// one after another, the chain numbers in use, and the positions in firing
// order that the fans and letters follow.
#pragma once

#include <cstdint>
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class K_table;
class U_array;
class U_map;
class Vey_sessionCore;

class Vey_sessionTiming {
 public:
  explicit Vey_sessionTiming(Vey_sessionCore& core) : core_(core) {}
  Vey_sessionTiming(const Vey_sessionTiming&) = delete;
  Vey_sessionTiming& operator=(const Vey_sessionTiming&) = delete;

  // The chain numbers in use as a map (a new reference).
  U_val newUsedChainNumbersMap();

  // The first event naming a position of each group of the selection (the
  // grouping strategy and its options), in group order: the earliest and
  // latest of their times (-1 when none), the position names where they
  // change and those positions' rows. 1 when nothing is selected or there
  // are fewer than two groups.
  int positionsInFiringOrder(int64_t* earliest, int64_t* latest, U_val* names, U_val* positionRows, int strategy,
                             bool ignorePositions, bool ignoreAngles, bool ignoreTimes, bool allAsLeaders,
                             const U_val& positionOrderMap);

  // ---- Timing (vey_session_timing.cpp) ------------------------------------------------
  // Script session only unless said otherwise. Each change of times is one
  // undo step (the snapping to the timeline's grid included), touches only
  // the selected rows the table shows, keeps every time at 0 or above and
  // answers 1, changing nothing, when a new time would pass 2,147,483,647.
  // Events move in units that keep their inner timing: a chain with its
  // leader (the earliest member), a group of equal times, positions or
  // angles when grouping, a subgroup under the edit group.
  // The time snapped to the timeline's resolution, counted from the show's
  // offset (unchanged for milliseconds or no resolution).
  int64_t snapTimeToTimeline(int64_t ms);
  // [:alignToResolution :eventTimes|:effectTimes :hundredths|:tenths|
  // :thirtyFps|... :selectMissingChainRows]: the number of rows changed, or
  // the symbol error.
  U_val adjustTimes(U_array* args);
  // Every selected event that is no chain follower to the nearest whole unit
  // from the show's offset: mode 2 its effect time, mode 1 its firing time
  // (the prefire and delay kept). The count of changed rows; 1 for another
  // kind or an unknown unit.
  int alignSelectedTimesToUnit(int32_t* outCount, int unit, int mode, bool selectMissingChainRows);
  // The value at the key of every selected row moves by delta (0 when
  // missing, never below 0), then snaps when asked. 1 for no selection.
  int offsetSelectedTimes(int64_t delta, U_symbol* key, bool alignToSnapToFps);
  // The smallest integer at the key of the selected rows (-1 when none has
  // one). 1 for no selection.
  int earliestSelectedValue(int32_t* out, U_symbol* key);
  // [delta ... :absolute]: delta an integer of ms or a time text in the
  // show's format; with :absolute the earliest selected event moves to it.
  int offsetTimes(U_array* args);
  // Operation codes: 1 reverse, 2 randomize, 3 spread evenly, 4 stretch to
  // the duration, 5 (6) align at the earliest effect (firing) time, 7 (8) at
  // the latest, 9 spread by effect durations, 10 the no-gaps duration into
  // *outNumber, 11 the unit count into *outNumber, 12 merge nearly equal
  // times, 13 accelerating, 14 ease in and out. duration: seconds (the new
  // span, or the merge tolerance); absent, negative, beyond a day or not
  // finite keeps the span. 1 for no selection or an empty unit.
  int retimeSelectedEvents(int code, const U_val& duration, double characteristic, double* outNumber, bool grouping,
                           int pattern, bool alignToSnapToFps);
  // Codes 3, 4, 9, 12, 13 and 14 with [duration :characteristic c
  // :grouping b :alignToSnapToFps]: the symbol ok or error.
  U_val spreadOutSelectedEvents(int code, U_array* args);
  // [:noGapsDuration :grouping b] or [:timeOperationDuration]: seconds as
  // text, or the symbol error.
  U_val formattedSelectionMetric(U_array* args);
  // The handlers' readings: [:eventTimes :latest :alignToSnapToFps],
  // [:alignToSnapToFps] and [:grouping b :alignToSnapToFps].
  int alignAtEarliest(U_array* args);
  int reverseOrder(U_array* args);
  int randomizeOrder(U_array* args);

  // ---- Sequences (vey_session_sequences.cpp) -------------------------------------------
  // [:grouping b :byFlights :intoChain :pattern p :positionOrderMap m
  // :timeInterval s :alignToSnapToFps]: the selected groups (or the events
  // of each flight) fire one after another; one undo step. 1 for no
  // selection or no group.
  int makeIntoSequence(U_array* options);
  // The smallest and largest whole actionTime of the rows (of the chain
  // leaders and unchained rows only, when asked); 1 when no row has one.
  static int earliestAndLatestActionTimes(int32_t* outEarliest, int32_t* outLatest, U_array* rows,
                                          bool chainLeadersOnly);
  // Codes 0 and 1 keep the order, 2 reverses, 4 pairs the groups from the
  // outside in (both ends of a pair in one group), 3 the same from the
  // centre out. 1 for another code.
  static int orderGroupsByPattern(U_array* groups, int code);
  // Every row becomes a group of its own, in order.
  static void splitGroupsIntoSingleEvents(U_array* groups);
  // Chain numbers of the table's rows to true.
  U_map* newUsedChainRefMap();
  void addUsedChainRefs(U_map* into);
  // The selected effect times aligned to the timeline's snap grid (nothing
  // when it snaps to milliseconds or not at all).
  void alignSelectedTimesToSnapGrid();

 private:
  Vey_sessionCore& core_;
};
