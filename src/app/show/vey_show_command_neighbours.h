// What the show's commands, hover and script context take from other
// subsystems beyond its tables: the effect description parser's chain words
// and composite parts, the rack placer, the design window's hover and
// interaction state, and the application's playback, sounds and open shows.
// The application makes each for the show (Vey_appApi).
#pragma once

#include <cstdint>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

// The effect description parser's answers about a description text.
class Vey_descriptionParser {
 public:
  // The description holds a chain word (chain, flight and their equivalents).
  virtual bool descriptionImpliesChain(const char16_t* text) = 0;
  // Ok and the i-th part (from 0) of a composite description split at "+"
  // and at the chain word (an i past the last part gives the last part); 1
  // for an empty text or part.
  virtual int nthCompositeDescriptionPart(U_symbol** out, int i, const char16_t* text) = 0;
  // Ok and the effect's duration in seconds for the size (metres) and the
  // height (metres); 1 when the description gives none.
  virtual int effectDurationSeconds(double* out, const char16_t* text, double sizeMeters, double heightMeters) = 0;
  // Ok and the nominal duration in ms of the described effect for the device
  // count; 1 when the description gives none.
  virtual int nominalDurationFromDescription(int32_t* out, const char16_t* text, int numDevices) = 0;
  virtual ~Vey_descriptionParser() = default;
};

// Finds room for new racks along a position's rack line.
class Vey_rackPlacer {
 public:
  // Prepares a placement at the position (null: none) among the layout rows,
  // with the show's part numbers map.
  virtual void prepare(U_symbol* position, U_array* layoutRows, U_map* partNumbers) = 0;
  // Ok and the centre x of a new rack of the part in the first free gap,
  // the gap then counted as used; 1 when the part is not known.
  virtual int placeRack(double* outX, U_symbol* partNumber) = 0;
  virtual ~Vey_rackPlacer() = default;
};

// What a view reports about the thing under the pointer; a view with
// nothing to report leaves it as it is.
struct Vey_hoverResult {
  int sid = -1;
  U_symbol* reference = nullptr;
  int timeMs = -1;
  int cursorCode = 1;
  U_symbol* name = nullptr;
  int number = 0;
  // Borrowed; at most the show's hover capacity is kept.
  const char16_t* text = nullptr;
};
