// The record one addressing pass works on: the inputs of one addressing
// group, the bookkeeping that consecutive groups of one universe and
// controller share (used pins, rails and modules, open rails, racks taken),
// the counters the caller owns and the output arrays.
//
// Numbers: a rail is module x 100 + slat (slat 0 for a template without a
// slat field); pins count from 0 within a rail; railPinKey names one pin.
// Symbols may be null or the empty symbol, both meaning "none". Maps and
// arrays are borrowed from the caller, who keeps them alive while the pass
// runs; counters point to the caller's integers.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/addressing/racks/vey_rack_matching.h"
#include "u/value/u_val.h"

namespace Vey_addressing {

// The first row given each module, rail and pin, the module type noted for
// each module, and how many rows (chain followers not counted) each pin and
// rail holds. Shared by the groups of one universe and controller.
struct AddressUsage {
  std::map<uint32_t, U_val> moduleFirstRow;
  std::map<uint32_t, U_val> railFirstRow;
  std::map<uint64_t, U_val> pinRow;
  std::map<uint32_t, U_symbol*> moduleModuleType;  // null: none
  std::map<uint64_t, int32_t> pinUseCount;
  std::map<uint32_t, int32_t> railUseCount;
};

// What the racks of a layout hold while addressing fills them.
struct RackUsage {
  Vey_racks::RowUsage rowUsage;                     // row lengths of row_mm racks
  std::map<int32_t, U_val> firstRow;                // rack: a copy of its first row, numeric addresses
  std::map<int32_t, std::vector<U_val>> occupancy;  // rack: tube index to the row in it
  std::map<int32_t, U_val> rackOfSid;               // sid: the rack row the event went into
};

// Address kinds of the change-of rules and the rack filters.
enum AddressKind : int { PinKind = 1, SlatKind = 2, ModuleKind = 4 };

// A row's candidate racks (rack rows borrowed from AddressingParams::racks),
// narrowed in place by the rules.
using RackList = std::vector<U_map*>;

struct AddressingParams {
  U_symbol* universe = nullptr;
  U_symbol* section = nullptr;
  U_symbol* moduleType = nullptr;
  U_map* positions = nullptr;         // position (nullPosition: rows without one) to true
  U_array* memberSortKeys = nullptr;  // key path ordering a synthetic row's members
  int32_t maxRowsPerPin = 999999;
  int32_t* addressedCount = nullptr;
  U_array* pinChangeKeys = nullptr;
  U_array* slatChangeKeys = nullptr;
  U_array* moduleChangeKeys = nullptr;
  U_array* rackConstraintKeys = nullptr;
  int32_t* handledCount = nullptr;
  U_array* results = nullptr;     // output: a result map per handled row
  U_array* resultRows = nullptr;  // output: the row of each result
  U_map* handledSids = nullptr;   // sid to true for every row given an address result
  U_map* chainLeaders = nullptr;  // chained row's sid to its leader's sid
  U_map* chainRows = nullptr;     // chainRef to the chain's rows
  U_map* clusterAngleCapacity = nullptr;
  U_map* rackAngleCapacity = nullptr;
  U_map* troublePositions = nullptr;  // output: position to true
  U_array* rows = nullptr;            // the group's rows in addressing order
  const char16_t* railAddressTemplate = nullptr;
  int32_t pinsPerRail = -1;     // -1: unlimited
  int32_t slatsPerModule = -1;  // -1: no slat field
  uint32_t* currentRail = nullptr;
  int32_t* currentPin = nullptr;
  int32_t* attemptedCount = nullptr;
  AddressUsage* usage = nullptr;
  int64_t* highestModule = nullptr;  // -1: none
  U_symbol* defaultControllerType = nullptr;
  U_array* racks = nullptr;    // layout rows that may take rows
  U_map* rackTubes = nullptr;  // rack number to its tube records
  RackUsage* rackUsage = nullptr;
  U_map* parts = nullptr;     // part number to part
  U_map* rackRows = nullptr;  // rack number to rack row
  std::vector<uint32_t>* openRails = nullptr;
  bool useRacks = false;
  int32_t* errorCount = nullptr;
  int32_t* noRackCount = nullptr;
  int64_t railLimit = -1;  // rails at or above it are not given; -1: none
  bool addressNonEffects = false;
  U_map* rackClusters = nullptr;  // rack number to cluster number (0: none)
  bool templateHasSlats = false;
  bool templateHasModule = false;
  uint32_t startRail = 0;
  int32_t startPin = 0;   // pins below it on the starting rail are never given
  int32_t lowestPin = 0;  // pins below it on every rail are none of the module's
  bool noBackfilling = false;
  // Modules at or above it hold no more rows (the module field's capacity,
  // or the section's module offset); -1: none.
  int64_t moduleLimit = -1;

  // templateHasSlats and templateHasModule from the template's '-'.
  void setTemplate(const char16_t* templateText);
  // Raises highestModule to the module of currentRail and of every open rail.
  void raiseHighestModule();
};

}  // namespace Vey_addressing
