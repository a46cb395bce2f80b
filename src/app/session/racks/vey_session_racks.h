// Vey_sessionRacks: the racks of a session: the rack creation form and the
// rack dialog's events, and clearing the addresses and tube assignments of
// the script's events.
#pragma once

#include <cstdint>
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class K_domApi;
class K_table;
class U_array;
class U_map;
class Vey_sessionCore;
struct Vey_effectFormSources;

class Vey_sessionRacks {
 public:
  explicit Vey_sessionRacks(Vey_sessionCore& core) : core_(core) {}
  Vey_sessionRacks(const Vey_sessionRacks&) = delete;
  Vey_sessionRacks& operator=(const Vey_sessionRacks&) = delete;

  // ---- Rack creation form and rack dialog (vey_session_rack_form.cpp) ----------------
  // The rack creation form: fields 1 to 9 (structure, rows, rotation, pin
  // order, row length, part number, collection for a new rack) and six
  // fields for each of ten rows, from the user's last description (new
  // rack) or from the one selected rack of the sources' parts table (edit;
  // *out the symbol error without exactly one). Ok.
  int rackCreationFormFields(U_val* out, bool edit, const Vey_effectFormSources& sources);
  // Ok with the 0-based row and the field kind (1 row box, 2 tube count, 3
  // fits any size, 4 tube size, 5 fan angles, 6 tilt) of a node carrying a
  // row field's class; 1 otherwise (a null node too).
  static int rackDialogFieldOfNode(U_map* node, uint32_t* outRow, int* outKind);
  // The dialog's numRows selector and row fields follow the count: rows
  // below it checked, the others unchecked and reset. Ok.
  int setRackDialogNumRows(K_domApi* dom, int32_t count);
  // One input event of the rack dialog (its deepest handler node the
  // target): counts the interaction and keeps rows, boxes and sizes
  // consistent. Ok; events without a target in the document change
  // nothing else.
  int handleRackDialogEvent(K_domApi* dom, U_map* event);

  // ---- Addresses and tube assignments (vey_tube_assignments.cpp) ---------------------
  // Script session. The clearings are one setRowsProps each and select the
  // rows they change (all but clearTubeAssignmentsOfSelectedRacks).
  // Affected rows (all, or the selected plain ones) lose universe and
  // section, moduleType (railAddress and pinAddress become empty texts),
  // rack and tube, as the flags ask.
  int clearAddressFields(U_array* rows, bool universeAndSection, bool moduleAndAddresses, bool rackAndTube,
                         bool onlySelected);
  int clearAddressFieldsOfAllRows(bool universeAndSection, bool moduleAndAddresses, bool rackAndTube,
                                  bool onlySelected);
  int clearTubeAssignmentsOfRows(U_array* rows);
  // The events on the racks selected in the show's layout table.
  int clearTubeAssignmentsOfSelectedRacks();
  // Every event without an integer rack or tube joins the selection.
  int selectEventsWithoutTubeAssignment();

 private:
  Vey_sessionCore& core_;
};
