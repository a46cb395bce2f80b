// Adding racks: choosing the events that need racks, the summary of what
// adding racks would add, and the plain-words explanation, size by size, of
// why some events found no rack. Matching itself is in vey_rack_matching.h.
// Texts are built in the translatable form: "||" phrases go through the
// application's translation.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_tableCellHost;

namespace Vey_racks {

// out[rack] = true for each row with a rack number, when not limited to
// selected positions, or when its position names a selected position row.
void markRacksInUse(U_array* rows, bool onlySelectedPositions, U_map* positionsByName, U_map* out);
// Appends the event rows to add racks for, in order: all of them, or those
// without a rack in use (in the layout rows); when limited, only those at a
// selected position.
void rowsNeedingRacks(bool allEvents, bool onlySelectedPositions, U_array* eventRows, U_map* positionsByName,
                      U_array* layoutRows, U_array* out);
// Appends the layout rows to remove: every one with all, else those whose
// rack number no event row uses (a row without one counts as unused); when
// limited, only those at a selected position.
void collectRacksToRemove(bool all, bool onlySelectedPositions, U_array* layoutRows, U_map* positionsByName,
                          U_array* eventRows, U_array* out);
// New text: what adding the new rack rows would add, one line per rack part,
// then the leftover count and the closing advice.
U_array* addRacksSummary(Vey_tableCellHost* app, U_array* newRackRows, int32_t unmatchedCount, bool limitedToSelection,
                         U_map* rackPartsByNumber);
// New text: per size of the unmatched rows, a heading and the first
// explanation that applies.
U_array* explainRackMismatches(Vey_tableCellHost* app, U_map* rackPartsByNumber, U_array* unmatchedRows,
                               U_array* candidateRackParts);
// The rack's description names none of the non-mortar kinds (single_shot,
// candle, cake_or_ground, cake, ground, other_effect, flame, rocket).
bool isMortarRackDescription(U_map* rackPart);
// Some tube of the rack takes an effect of the size (metres).
bool rackFitsSize(U_map* rackPart, double sizeMeters);

}  // namespace Vey_racks
