// The session's editors as the core's editors (timing, chains, positions,
// parts, racks) see them: the few members they call on the selection, the
// table's phrase, the blueprints, the row insertion, the copies and the row
// names. The editors above the core implement them, so that the core's
// editors reach a sibling through its editor and never include it.
#pragma once

#include <cstdint>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

// The selection (Vey_sessionSelection).
class Vey_coreSelection {
 public:
  virtual int32_t numRepresentedSelectedRows() = 0;
  virtual int selectMissingChainRows() = 0;
  virtual int selectGroupSubtree(int32_t sid) = 0;
  virtual int selectGroupsOfSelectedEvents() = 0;
  virtual ~Vey_coreSelection() = default;
};

// The table's phrase (Vey_tableEditor).
class Vey_corePhrase {
 public:
  virtual const char16_t* tablePhraseText() const = 0;
  virtual void setTablePhrase(const char16_t* phrase, bool leaveBox) = 0;
  virtual ~Vey_corePhrase() = default;
};

// The applied blueprint (Vey_sessionColumns).
class Vey_coreBlueprint {
 public:
  virtual void clearAppliedBlueprint() = 0;
  virtual ~Vey_coreBlueprint() = default;
};

// Rows inserted from a text table (Vey_rowInsertion).
class Vey_coreInsertion {
 public:
  virtual int insertRows(U_array* textTable, bool allowEmpty, bool unselectOthers, bool shiftToTime,
                         bool placeAtSelectedPositions, bool newRandomSeeds, U_map* chainMap, int32_t songStart,
                         int32_t timeMs, U_map* groupMap, bool noEditGroupArray, bool noSubgroupRenaming,
                         bool adjustCoordinatesToAvoidCollision, bool pasteRacksAtLayoutCollection) = 0;
  virtual int setCellFromValue(const U_val& value, U_array* row, uint32_t cellIndex, uint32_t columnIndex) = 0;
  virtual ~Vey_coreInsertion() = default;
};

// The selected rows copied as a text table (Vey_sessionClipboard).
class Vey_coreCopy {
 public:
  virtual U_val newCopiedTextTable(bool noEditGroupArray, bool noFilter) = 0;
  virtual void logEmptyCopy(U_array* table) = 0;
  virtual ~Vey_coreCopy() = default;
};

// New row names (Vey_rowNaming).
class Vey_coreNaming {
 public:
  virtual U_val newPositionRow(U_array* assigned, const U_dvec3& point, bool smallSite, U_array* models, int32_t width,
                               bool behind, bool avoidTaken) = 0;
  // The first number at the key free in the store and among the assigned
  // rows.
  virtual int32_t firstFreeNumberAt(U_array* assigned, U_symbol* key) = 0;
  virtual ~Vey_coreNaming() = default;
};
