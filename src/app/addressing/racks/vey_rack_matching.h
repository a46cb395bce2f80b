// Matching events to racks and tubes: event by event, the first free tube of
// a rack already opened at the event's position that takes it, else a new
// rack of the first suitable rack part, turned and rolled so that one of its
// tubes points where the event fires. Gives the new rack rows laid out at
// their positions and the events no rack part takes. Event rows are never
// changed.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/addressing/racks/vey_rack_layout.h"
#include "u/value/u_val.h"

namespace Vey_racks {

// Rack number to (row index to the millimetres of effects in that row), for
// racks whose rows hold a summed length ("row_mm") instead of a tube count.
using RowUsage = std::map<int32_t, std::map<uint32_t, int32_t>>;

// A new array of new rack rows (position, partNumber, numTubes, size in
// metres, rackAngle, coordinates) in layout order. Rows without a position
// take no part. Unmatched rows are counted and, when unmatchedRows is given,
// appended to it.
U_array* newMatchedRacks(U_array* eventRows, U_array* rackParts, int32_t* outUnmatched, U_map* partsByNumber,
                         U_array* unmatchedRows = nullptr);
// The parts of the map whose partType is rack, in the map's order.
U_array* newRackPartsOf(U_map* partsByNumber);
// Trial order: by partNumber and sid, then plain straight racks, racks of
// level rows, fanned racks, adjustable rows, pitchable posts, adjustable
// posts, adjustable tubes.
void sortRacksForMatching(U_array* rackParts);

struct OpenRacks {
  std::vector<U_val> freeTubes;  // tube records, in opening order
  SizedGroups sizedGroups;
  std::vector<U_val> cakeRacks;
  RowUsage rowUsage;
};
// Ok when the rack part takes the event in one of its tubes: the new rack
// row goes into the sized groups or the cake racks, its other tubes become
// free tubes. 1 otherwise.
int startRackForEvent(OpenRacks* open, U_map* rackPart, U_map* eventRow, U_map* partsByNumber, int32_t rackNumber);
// Ok when the free tube takes the event; may fix the tube's angle group.
int tubeRejectsEvent(U_map* eventRow, U_map* tubeRecord, U_map* partsByNumber);
bool fitsInRowLength(const char16_t* description, const RowUsage& usage, int32_t rack, uint32_t tube,
                     double effectSize);
void addToRowLength(const char16_t* description, RowUsage* usage, int32_t rack, uint32_t tube, double effectSize);

}  // namespace Vey_racks
