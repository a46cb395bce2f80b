// The rules of one addressing pass: when two rows may share a pin, a slat or
// a module (the blueprint's change-of keys and the comparison words), which
// racks a row may go into, and how a row takes a free tube of a rack (its
// direction matched, adjustable angle groups fixed by their first event).
//
// Candidate lists are narrowed in place and keep their order; a filter that
// would leave no rack leaves the list as it was and makes the rule fail.
#pragma once

#include <cstdint>

#include "app/addressing/vey_addressing_params.h"
#include "u/value/u_val.h"

namespace Vey_addressing {

// ---- Comparison words ------------------------------------------------------------------
// angleComposite: pan, tilt and spin exactly equal.
bool sameAngles(U_map* a, U_map* b);
// angleOrNot: tilt zero in both or in neither, and spin likewise.
bool sameAngledness(U_map* a, U_map* b);
// anglePlusMinusZero: pan, tilt and spin of the same sign (missing: 0).
bool samePlusMinusZero(U_map* a, U_map* b);
// flightOrNot: flightCount (missing: 0) at most 1 in both or above 1 in both.
bool sameFlightness(U_map* a, U_map* b);
// Ok and whether the rows agree when the key is one of the five comparison
// words (chainNoChain as well); 1 for any other key.
int compareByWord(U_symbol* key, U_map* a, U_map* b, bool* outSame);
// The row key a rack word stands for (rack, partNumber, category,
// customPartField, customRackField, rackCluster, rackType), or null.
U_symbol* rowKeyOfRackKey(U_symbol* word);

// ---- Change-of rules and rack filters -------------------------------------------------------
struct RuleCheck {
  int32_t count = -1;  // rows on the pin; -1 with max -1: no limit
  int32_t max = -1;
  RackList* candidates = nullptr;
  int kind = 0;
  uint32_t number = 0;  // the pin, slat or module being considered
  bool filter = false;  // test racks
  bool follower = false;
  int32_t chainCount = 0;
  int32_t tiltCount = 0;
};
// Whether the row may join previous (null: a free pin, slat or module) under
// the keys; with racks narrows the candidates to those that suit.
bool passesChangeOfRules(const AddressingParams& p, U_map* previous, U_map* row, U_array* keys, const RuleCheck& check);
// The rack-constraint check of a row against the first row of a rack.
bool rowFitsRackRow(U_map* first, U_map* row, U_array* keys);
void keepRacksUsableAtAddress(const AddressingParams& p, RackList* list, int kind, uint32_t number, U_map* row);
void keepRacksMatchingNeighbour(const AddressingParams& p, RackList* list, U_map* previous, U_array* keys);
void keepRacksWithRoom(const AddressingParams& p, RackList* list, U_array* keys, int32_t chainCount, int32_t tiltCount);
// The free tubes of the racks of the list that stand in the cluster.
int32_t freeTubesInCluster(const AddressingParams& p, int32_t cluster, const RackList& racks);

// ---- Racks and tubes ------------------------------------------------------------------------------
// The row's part (null without one) and its size in metres.
U_map* partOfRow(const AddressingParams& p, U_map* row, double* outSizeMeters);
// The racks at the row's position that could take it (empty for a row whose
// part is not a fired effect).
RackList candidateRacksForRow(const AddressingParams& p, U_map* row);
// Ok with the rack number and the tube the row goes into (taken unless
// checkOnly); rail and pin (-1: none) go into the rack's first-row copy;
// sequentialPin -1 asks for no pin order. usage null: an empty row-length
// record.
int placeInRack(AddressingParams* p, U_map* rackRow, U_map* row, double size, bool checkOnly, int64_t rail, int32_t pin,
                int32_t sequentialPin, int32_t* outRack, int32_t* outTube, Vey_racks::RowUsage* usage);
int placeInFirstRack(AddressingParams* p, const RackList& candidates, U_map* row, double size, int64_t rail,
                     int32_t pin, int32_t* outRack, int32_t* outTube);
// Ok when the event fits that tube of the rack (and, unless checkOnly,
// takes it); for events that already carry a rack and a tube.
int placeInRackTube(AddressingParams* p, int32_t rack, uint32_t tube, U_map* event, U_map* rackRow,
                    const char16_t* description, int32_t numTubes, int32_t pin, bool checkOnly);
// 0 when the tube can point like the event (fixing an adjustable group's
// angles unless checkOnly), 1 when not.
int tubeDirectionMismatch(U_map* tube, U_map* event, U_map* rackRow, bool checkOnly);

}  // namespace Vey_addressing
