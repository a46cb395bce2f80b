// Vey_sessionChoreography: the aiming and arranging of a session's events
// and positions: angle operations, positions arranged in every mode, fans
// and their forms, letters in the sky and vertical patterns, and flights
// of copied events; each change one undo step.
#pragma once

#include <cstdint>
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class K_table;
class U_array;
class U_map;
class Vey_sessionCore;

class Vey_sessionChoreography {
 public:
  explicit Vey_sessionChoreography(Vey_sessionCore& core) : core_(core) {}
  Vey_sessionChoreography(const Vey_sessionChoreography&) = delete;
  Vey_sessionChoreography& operator=(const Vey_sessionChoreography&) = delete;

  // The selected positions along a line of the length.
  int arrangePositions(double length);

  // The selected positions arranged by the first mode keyword among the
  // arguments (the circle when none), an optional size first and a point
  // map first for the point-facing modes; 1 when nothing is selected.
  int arrangePositions(const U_val& arguments);
  // The angle operation of the code (1 to 8) on the selected events (only
  // cakes when asked); 1 when nothing is selected.
  int applyAngleOperation(int code, bool onlyCakes);
  // The mask bits of addressFlags set or cleared on the selected rows; 1
  // when nothing is selected.
  int setAddressFlagsOfSelected(int32_t mask, bool set);
  // The common name stem of the selected positions; empty text when none.
  U_val selectedPositionsNameStem();
  // New layout rows moved 0.25 along z while within 0.05 of a layout item
  // already at their position (before they are added).
  int spreadNewLayoutItemsApart(U_array* newRows);
  // The selected events aimed at spread angles by the options (pattern,
  // interval, waves, by flights); 1 when nothing is selected or no event
  // was aimed.
  int fanOut(U_array* options);
  // One property map per event of the groups (pan 90 unless sideways, tilt
  // minus the fan angle): by group, or by row within each group.
  int applyFanAngles(U_array* groups, U_array* outRows, U_array* outProps, int code, bool perRow, double interval,
                     bool negate, bool sideways, double totalAngle, double numCycles);
  // The fan angle of item i of n in degrees for the pattern code.
  static double fanAngle(int32_t i, int32_t n, int code, double interval, double totalAngle, double numCycles);
  // The code of an angle pattern symbol (leftToRight 1 ... sineWave 9); 0
  // for any other.
  static int anglePatternCode(U_symbol* pattern);

  // ---- Letters and patterns (vey_session_letters.cpp) ----------------------------------
  // [:letters text :allCaps :flipHorizontal :flipVertical :breadthAngle deg
  // :heightAngle deg :timeInterval s :timeInterval2 s :timeInterval3 s
  // :positionOrderMap m :alignToSnapToFps]: each selected event (in position,
  // time and angle order) writes one letter of the text, every dot of the
  // letter an event aimed at it; with :timeInterval2 or :timeInterval3 the
  // letters are drawn over the first five events instead, the dot's column
  // choosing the event and its row a delay. One undo step. 1, changing
  // nothing, for another kind, no text, no selection, no drawable letter,
  // fewer than five events for a pattern, or a time past 2,147,483,647.
  int makeLettersOrPattern(U_array* options);
  // A deep copy of the event without a sid and with a new random seed.
  U_val newEventCopy(U_map* row);

  // ---- Flights (vey_session_flights.cpp) ------------------------------------------------
  // [:devicesPerFlightOrChain n :intoChain :leaveOnlyTheCopiesSelected
  // :timeInterval s :angleInterval deg :pan deg :tilt deg :spin deg]: n - 1
  // copies (at most 100, one without n) of every selected event. 1 for n
  // of 1 or less or a negative time step.
  int duplicateIntoFlights(U_array* options);
  // count copies of each selected event, copy k offset by k steps of time
  // (seconds) and angles, into a new chain with the event when asked, then
  // fanned among themselves by the interval when asked. The copies are made
  // from the table's copy of the event as a paste would make them; the
  // system clipboard is not used. One undo step; 1 for another kind, a count
  // below 1 or no selection.
  int duplicateIntoFlights(int32_t count, bool intoChain, double timeStep, double panStep, double tiltStep,
                           double spinStep, double angleInterval, bool fan, bool leaveOnlyTheCopiesSelected);
  // Moves the event rows of a copied text table (row 0 the column names) on
  // by one step: the chain number when asked, the action time, pan, tilt
  // and spin, each through its column's reader and formatter. 1, changing
  // nothing, for fewer than two rows or without one of those five columns.
  int offsetCopiedEventRows(U_array* cellRows, bool intoChain, int32_t chainNumber, double timeStep, double panStep,
                            double tiltStep, double spinStep);

  // ---- Fan forms (vey_session_fan_forms.cpp) -----------------------------------------
  // The make-into-fan form (a wave's with the wave flag, sideways fan types
  // with the sideways flag); the symbol error unless the selection gives two
  // groups (a wave needs eight events or more).
  U_val makeIntoFanFormFields(bool sideways, bool wave);
  // The make-flights-into-fans form; error when no event is selected.
  U_val makeFlightsIntoFansFormFields();
  // New choice lists [value "||label"].
  static U_val anglePatternOptions(bool sideways);
  static U_val firingOrderOptions();
  // The orders of positions the fans, letters and sequences offer.
  static U_val positionOrderOptions();
  // firstToLast 1, lastToFirst 2, centerToOutside 3, outsideToCenter 4; 0
  // for any other (null too).
  static int firingOrderCode(U_symbol* order);
  // The groups the fan operation makes of the selected events with that
  // grouping; 1 when nothing is selected.
  int fanSampleCount(int32_t* out, bool grouping);
  // The group count and the count per cycle (divided by the cycles, below 1
  // counting as 1, rounded down to a multiple of 4); 1 as above.
  int fanSamplesPerCycle(int32_t* outTotal, int32_t* outPerCycle, int64_t cycles, bool grouping);

 private:
  Vey_sessionCore& core_;
};
