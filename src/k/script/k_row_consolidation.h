// Row consolidation on plain row arrays (arrays of maps): runs of adjacent
// rows merged into one row under a rules map (column key to rule symbol),
// and a tally row appended. The rules that summarise addresses and groups
// use the range texts of K_string, so the routines live here, above the
// value layer.
#pragma once

#include "u/value/u_val.h"

class U_array;
class U_map;

namespace K_rowConsolidation {

// What some rules need besides the rows: the hexadecimal flag of the
// rangify rules, the group tables of the groupify rule and the angle
// format code (0-4) of the angle rules.
struct Context {
  bool hexadecimal = false;
  const U_map* groupTable = nullptr;
  const U_map* groupMembership = nullptr;
  int angleFormat = 0;
};

// A new row (one reference, the caller's) merging rows start to end - 1:
// only the columns the rules name, in the rules' order. Without rules, an
// empty row.
U_map* consolidateRows(const U_array* rows, uint32_t start, uint32_t end, const U_map* rules, const Context& context);
// In place: each run of two or more adjacent rows equal on every key column
// becomes one consolidated row; a run of one row stays as it is.
void consolidateAdjacentRows(U_array* rows, const U_array* keyColumns, const U_map* rules, const Context& context);
// Appends one row: countRows the number of rows, sumRows the column's sum,
// emptyArray a new empty array.
void appendTallyRow(U_array* rows, const U_map* rules);

// The equality of key columns: an int and a real numerically, texts by
// content however held, else the same kind and value (identity for maps,
// non-text arrays, symbols and pointers).
bool equalKeyValue(const U_val& a, const U_val& b);
// Both arrays of one length, their elements pairwise equalShallow.
bool equalArraysShallow(const U_val& a, const U_val& b);

}  // namespace K_rowConsolidation

namespace K {

// Self-tests of consolidateMaps and tallyMaps as scripts call them.
int testConsolidateMaps();
int testTallyMaps();

}  // namespace K
