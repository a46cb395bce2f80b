// Vey_rowInsertion: rows reaching an edit session's table as a text table, fixed up for the kind (times, seeds,
// chains, groups, unique names, positions nudged apart) and added as one undo step. It reaches its session through
// the session's own accessors (row store, table, window, show, undo steps) and is reached through the session,
// which forwards the members outside callers name.
#pragma once

#include <cstdint>

#include "app/session/core/vey_sibling_editors.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class Vey_editSession;

class Vey_rowInsertion : public Vey_coreInsertion {
 public:
  explicit Vey_rowInsertion(Vey_editSession& session) : s_(session) {}
  Vey_rowInsertion(const Vey_rowInsertion&) = delete;
  Vey_rowInsertion& operator=(const Vey_rowInsertion&) = delete;

  // ---- Row insertion (vey_row_insertion.cpp) ----------------------------------------
  // Rows reach a table as a text table (row 0 names the columns by key or
  // translated heading; the rest are data rows of texts). insertRows fixes
  // them up for the kind (events at the playback time and the selected
  // positions with fresh seeds, chains and groups that do not collide; unique
  // names and references; positions and racks nudged apart) and adds them
  // selected as one undo step. The fix-ups work on the texts, in place: they
  // may append columns and replace cells. Result: the table's add (0 added;
  // 1 for no data rows unless allowEmpty, or a header naming no column); 1
  // without adding when the script fix-ups fail or a new reference or count
  // would pass the 32-bit range; 0 without adding when another kind's fix-up
  // does not apply. timeMs -1 is the playback time; null maps are the call's.
  // A header that names no column adds nothing (1); a cell longer than a
  // column reads (16384 code points) is refused: emptied, and logged.
  int insertRows(U_array* textTable, bool allowEmpty, bool unselectOthers, bool shiftToTime,
                 bool placeAtSelectedPositions, bool newRandomSeeds, U_map* chainMap, int32_t songStart, int32_t timeMs,
                 U_map* groupMap, bool noEditGroupArray, bool noSubgroupRenaming,
                 bool adjustCoordinatesToAvoidCollision, bool pasteRacksAtLayoutCollection) override;
  // Script rows: missing columns appended, action times from the event time
  // and delays (the eventTime column removed), chains and groups renumbered
  // against those in use, and with placement one copy per selected position.
  // *outEarliest: the earliest action time. 1 for no table or header.
  int normalizeEventRow(U_array* textTable, uint32_t* outEarliest, bool placeAtSelectedPositions, U_map* chainMap,
                        U_map* groupMap, bool noEditGroupArray, bool noSubgroupRenaming);
  // Each 1 for a null or empty table (or one without the key's column where
  // it needs one); the two renumberings answer 2 when a new reference or
  // count would pass 2,147,483,647.
  int offsetTimeColumn(U_array* textTable, int64_t offsetMs, U_symbol* key);
  int fillRandomSeeds(U_array* textTable, U_symbol* key, bool force);
  int earliestKeyFrameTime(U_array* textTable, uint32_t* outEarliest);
  int renumberReferences(U_array* textTable, U_symbol* key);
  int renameUniquely(U_array* textTable, U_symbol* key);
  int spreadCoincidentCoordinates(U_array* textTable, U_symbol* key, U_symbol* groupKey, const U_dvec3& step,
                                  double minimumDistance);
  // 1 when there is nothing to do (no layout view, every position shown,
  // no data rows or no position column).
  int setPositionsFromLayoutFilter(U_array* textTable);
  // Over data rows first .. first + count - 1; 1 for column -1.
  int renumberChainRefs(U_array* textTable, uint32_t first, uint32_t count, U_map* chainsInUse, int32_t chainColumn,
                        U_map* chainMap);
  int renameGroups(U_array* textTable, uint32_t first, uint32_t count, U_map* groupsInUse, int32_t groupColumn,
                   U_map* groupMap, bool noEditGroupArray);
  // The show makes the songs (models) the rows name available from its other
  // open shows. 1 for no data rows or no name column.
  int importSongsOfRows(U_array* textTable);
  int importModelsOfRows(U_array* textTable);
  // The value in the column's editable text at the row's cell.
  int setCellFromValue(const U_val& value, U_array* row, uint32_t cellIndex, uint32_t columnIndex) override;
  // A new empty row map.
  U_val newEmptyRow();
  // The group names directly below the edit group (below the top with
  // topLevel or without an edit group) of the stored rows, into the map.
  int addGroupNamesAtEditLevel(U_map* map, bool topLevel);
  // Moves the point by the step until it is more than the distance from
  // every finite point; 1 for a zero step. Stops after 100,000 steps.
  static int nudgeApart(U_dvec3* point, const U_dvec3* points, uint32_t count, const U_dvec3& step,
                        double minimumDistance);
  // The show's session of the kind as an edit session, or null.
  Vey_editSession* siblingSession(int kind) const;

 private:
  Vey_editSession& s_;
};
