// Distances typed by a user, read in metres: a number with a unit (mm, cm,
// m, km, in or ", ft or ', in any letter case, and feet followed by inches
// as in 5 ft 6 in or 10'6"), or a bare number in the units the caller or the
// station preferences (stationPrefs_ distanceUnitsMetric) choose. Any other
// word after the number is refused: a distance read wrong would place a
// position metres or a factor of a thousand off.
#pragma once

#include "u/value/u_val.h"

class K_platformApi;
class U_evaluator;

namespace K_dialog {

// How a bare number reads.
enum DistanceUnits : int { UnitsMetres = 1, UnitsFeet = 2, UnitsOfStation = 3 };

// Ok and the distance in metres; 1 (out untouched) for text that is no
// distance.
int readDistanceText(U_evaluator* ev, double* out, const char16_t* text, int units);

// Whether the station works in feet: its preferences hold
// distanceUnitsMetric, and it reads as false.
bool stationUsesFeet(U_evaluator* ev);

// The script functions [readDistance text metricFlag?] (metres, or error)
// and [toImplicitStationPrefsDistanceUnits text metricFlag?] (the distance as
// a text in the station's units, or error). A true flag reads a bare number
// as metres, false as feet, anything else by the station preferences.
U_val readDistance(U_evaluator* ev, const U_array* args);
U_val toImplicitStationPrefsDistanceUnits(U_evaluator* ev, const U_array* args);

}  // namespace K_dialog
