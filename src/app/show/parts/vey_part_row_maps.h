// Part maps as the parts tables store them: a new row from an incoming part
// (the basic keys first, then the template's columns the part has, computed
// columns left out), a map without one key, and the equality by which an
// incoming part counts as changing a stored row.
#pragma once

#include "u/value/u_val.h"

// A new part map normalised against the template's columns: partNumber,
// internalDelay 0, numDevices 1, duration 0, then every template column the
// part has that is not computed (quota too when skipQuota is clear). Keys
// that are no template column are dropped. Null without a partNumber symbol.
U_map* newPartRowFromTemplate(U_map* part, bool skipQuota, U_map* tableTemplate);
// The same against the parts template made on the spot.
U_map* newPartRow(U_map* part, bool skipQuota);
// A new map of the entries whose key differs from the key (integer and real
// keys compare by value).
U_map* newMapWithoutKey(U_map* map, const U_val& key);
// Whether a stored value and an incoming one are the same: numbers by value
// across integers and reals, booleans by value, texts (borrowed or held in
// text arrays) by their characters, two undefined values equal; symbols,
// maps, other arrays and references by identity; different kinds differ.
bool partValuesEqual(const U_val& a, const U_val& b);
// The quota columns a merge never touches: used, quota, qoh, available and
// the three remaining ones.
bool isQuotaColumn(U_symbol* key);
// An integer or real value as a real; NaN for anything else.
double numberValue(const U_val& v);
