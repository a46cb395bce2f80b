// Vey_rowNaming: renaming positions and the names, numbers and places of new rows of an edit session (numbered
// names, free numbers, free spots). It reaches its session through the session's own accessors (row store, table,
// window, show, undo steps) and is reached through the session, which forwards the members outside callers name.
#pragma once

#include <cstdint>

#include "app/session/core/vey_sibling_editors.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class K_rowStoreApi;
class Vey_editSession;

class Vey_rowNaming : public Vey_coreNaming {
 public:
  explicit Vey_rowNaming(Vey_editSession& session) : s_(session) {}
  Vey_rowNaming(const Vey_rowNaming&) = delete;
  Vey_rowNaming& operator=(const Vey_rowNaming&) = delete;

  // ---- Renaming positions, numbered names, new rows (vey_row_naming.cpp) ------
  // Positions session: the selected positions take the typed name, or a
  // numbered series of it, in the order of their old names; events and
  // layout items follow; one undo step. 1 when nothing is selected, the
  // name is empty with one row selected, or no name could be made.
  int renamePosition(const char16_t* typedName);
  // The first free name of prefix (unless skipBare) and prefix + number,
  // number + 1 ... written with at least width digits, free in the store of
  // the session at the key and among the assigned rows. A prefix too long
  // for the buffer is cut at a whole character; null after 100,000 tries.
  static U_symbol* uniqueNumberedName(const char16_t* prefix, bool skipBare, U_array* assigned, int32_t number,
                                      int32_t width, Vey_editSession* keyed, U_symbol* key);
  static int32_t numberWidthForCount(int64_t n);
  // A new array of the rows' values at the key.
  static U_val valuesAtKey(U_array* rows, U_symbol* key);
  static int32_t firstFreeNumber(U_array* assigned, K_rowStoreApi* store, U_symbol* key);
  U_dvec3 findFreeSpotNear(const U_dvec3& centre, U_array* assigned, bool smallSite, U_array* models, bool behind,
                           bool avoidTaken);
  U_val newPositionRow(U_array* assigned, const U_dvec3& point, bool smallSite, U_array* models, int32_t width,
                       bool behind, bool avoidTaken) override;
  int32_t firstFreeNumberAt(U_array* assigned, U_symbol* key) override;
  U_val newModelRow(U_array* assigned, U_symbol* modelName, const U_dvec3& point);
  U_val withFreeRackNumber(U_map* row, U_array* assigned);
  U_val newRackNumberRow(U_array* assigned);

 private:
  Vey_editSession& s_;
};
