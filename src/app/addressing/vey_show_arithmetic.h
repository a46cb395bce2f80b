// Show arithmetic shared by addressing, the exporters, the table columns and
// the edit session: rail numbers and pin keys, chains of event rows, firing
// times, part-type classes, part rows, rack angle capacities, tube address
// lists, three-number values and angles, first free numbers and table-cell
// values. Rows are maps keyed by column symbols; angles are degrees.
//
// Statuses are Ok (0) or 1 with the outputs untouched; functions named new...
// give the caller the only reference.
#pragma once

#include <cstdint>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

namespace Vey_functions {

// ---- Rail numbers and keys ----------------------------------------------------------
// A rail number holds slats 0 to 99 of its module: slat 100 would be slat 0 of
// the next module, so no address may name it, whatever a template's slat
// field allows.
inline constexpr uint32_t kSlatsPerModule = 100;
// A module's usable slat count: the given count (-1 for none given) within
// what a rail number holds.
inline int32_t slatsWithinRailNumber(int32_t slats) {
  return slats < 0 || slats > int32_t(kSlatsPerModule) ? int32_t(kSlatsPerModule) : slats;
}
inline uint32_t railNumberFromModuleAndSlat(uint32_t module, uint32_t slat) { return module * 100 + slat; }
inline uint32_t moduleOfRailNumber(uint32_t rail) { return rail / 100; }
inline uint32_t slatOfRailNumber(uint32_t rail) { return rail % 100; }
// One key per (rail, pin) pair, for sets of used addresses: rail x 2^32 + pin.
// Every rail and pin the templates can give has its own key.
inline uint64_t railPinKey(uint32_t rail, uint32_t pin) { return (uint64_t(rail) << 32) | pin; }

// ---- Chains --------------------------------------------------------------------------
// By actionTime (0 when absent), then sid (0 when absent): -1, 0 or 1.
int compareByActionTimeThenSid(U_map* a, U_map* b);
// For every row with both chainRef and sid: chainRef to the chain's first
// row by compareByActionTimeThenSid, into the map.
void firstRowOfEachChain(U_array* rows, U_map* into);
// chainRef to the array of the rows that carry it, in row order.
void addRowsByChainRef(U_array* rows, U_map* into);
U_map* newChainRowsMap(U_array* rows);
// The sid of each chained row (integer chainRef and sid) to the sid of its
// chain's leader (a leader maps to itself).
U_map* newChainLeaderSidMap(U_array* rows);
// Rows unchained or leading their chain, and chain followers (row order).
void splitChainLeadersAndFollowers(U_array* rows, U_array** outLeaders, U_array** outFollowers);
// The sid of every chained row to its actionTime less its leader's.
U_map* newChainOffsetsMap(U_array* rows);

// ---- Times ---------------------------------------------------------------------------
// The firing time: actionTime less the delay and (unless skipped) the row's
// externalDelay, 0 when they reach it; 1 without an actionTime.
int fireTimeFromActionTime(int32_t* out, U_map* row, int32_t delay, bool skipExternal);
// Unit 1 seconds, 2 tenths, 3 hundredths, 4 milliseconds; the milliseconds
// rounded half up. 1 for a negative value, one that is not a number or an
// unknown unit.
int msFromDurationAndDurationTimeUnit(int32_t* out, const U_val& value, int unit);

// ---- Part types ----------------------------------------------------------------------
// The ten effect part types.
bool isPartType(U_symbol* partType);
// The effect part types and rack and not_an_effect.
bool isKnownPartType(U_symbol* partType);
bool isAimablePartType(U_symbol* partType);
bool isCakeOrCandle(U_symbol* partType);
bool isRackPartType(U_symbol* partType);
bool isOtherFlameOrNonEffect(U_symbol* partType);
// other_effect and not_an_effect, or a chained row (a chainRef whose whole
// part is nonzero).
bool isNonEffectOrChained(U_symbol* partType, const U_val& chainRef);
// Shells, Cakes, Candles, Mines, Comets or Other.
U_symbol* categoryFromPartType(U_symbol* partType);

// ---- Rows and parts ------------------------------------------------------------------
int partRowOfRow(U_map** out, U_map* row, U_map* partsByNumber);
U_map* newPartsByPartNumberMap(U_array* partRows);
// stdPrice, a device's share of it unless wholePart (numDevices above 1).
int unitPriceOfPart(double* out, U_map* part, bool wholePart);
// Rack number to -1 (adjustable angles) or 1.
U_map* newRackKindSignMap(U_array* rackRows, U_map* partsByNumber);
// Cluster number to -1 (some rack adjusts or tilts) or the number of
// distinct spin angles of its racks.
U_map* newRackTubeAnglesMap(U_array* rackRows, U_map* clusterOfRack, U_map* partsByNumber);
// "1:5,6,*,2:1,+": the tubes' addresses, the rail written when it changes;
// "^" a row without a pin, "+" several devices, "*" an empty tube.
U_val formatTubeAddressList(U_array* tubes);
// +magnitude for the first '/', 'R' or 'r', -magnitude for '\\', 'L' or 'l',
// 0 for '|' or 'I'; 1 when the text holds none.
int angleFromSlantGraphic(double* out, const char16_t* text, double magnitude);

// ---- Points, angles and rotations -----------------------------------------------------
// Ok with the three numbers of an array of three numbers (integers or reals).
int pointFromVal(U_dvec3* out, const U_val& value);
// The point of an array of three numbers; (0, 0, 0) for anything else.
U_dvec3 newPointFromVal(const U_val& value);
U_val newArrayFromXyz(double x, double y, double z);
U_val newArrayFromPoint(const U_dvec3& point);
// Ok and the three numbers of an array whose elements 0 to 2 are numbers.
int tripleFromVal(const U_val& value, double* a, double* b, double* c);
// The row's pan, tilt and spin in degrees (0 when missing).
void panTiltSpinFromRow(U_map* row, double* pan, double* tilt, double* spin);
// pan, tilt and spin of the row, in that order (0 for each missing one).
void panTiltSpinTripleFromRow(U_map* row, double out[3]);
// The rotation of [heading pitch roll] in degrees.
int quaternionFromVal(U_fori* out, const U_val& value);
// [heading pitch roll] in degrees, to hundredths (half up) when asked.
U_val newAnglesArrayFromQuaternion(const U_fori& rotation, bool hundredths);
// Pan and tilt of straight up turned by [heading pitch roll]; 0 and 0 when
// that direction has no length.
void panTiltFromHprVal(const U_val& value, double* outPan, double* outTilt);

// ---- Numbers and names -----------------------------------------------------------------
// The smallest integer from 1 whose value in the map is missing or not true.
int32_t firstFreeIndex(U_map* used);
// The symbol when free in the map, else its name without trailing digits
// followed by 1, 2, 3 ... (the first one free).
U_symbol* uniqueNumberedSymbol(U_map* used, U_symbol* symbol);

// ---- Import encoding ---------------------------------------------------------------------
// The encoding code of the parts import-or-open file list's entry (from 0):
// entries 3 to 6 give 1 to 4, every other 0 (detect).
int encodingFromFilterIndex(int index);

// ---- Cell values ------------------------------------------------------------------------
// [tag [class {class: true}]]
U_val newClassedCellValue(U_symbol* tag, U_symbol* className);
// [style {key: value}]
U_val newStyledCellValue(U_symbol* key, const U_val& value);

}  // namespace Vey_functions
