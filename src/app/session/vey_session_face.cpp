// The session face's answers through the editors: the filter and selector
// operations the table commands route to a session, and the questions of
// the show's session interface that one editor alone answers, so that the
// session itself keeps only its own state and operations.
#include "app/session/vey_session_face.h"

#include "app/session/parts/vey_session_parts.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/positions/vey_session_geometry.h"
#include "app/session/timing/vey_session_timing.h"

// The editor is fetched through a virtual accessor at each call, so the face keeps no pointer or
// state of its own, and the editor's result code goes back unchanged.
int Vey_sessionFace::modifyFilter(int32_t column, int32_t row, int code) {
  return tableEditor().modifyFilter(column, row, code);
}

int Vey_sessionFace::addSelector(int32_t column) { return tableEditor().addSelector(column); }

int Vey_sessionFace::removeSelector(int32_t column) { return tableEditor().removeSelector(column); }

int Vey_sessionFace::removeAllSelectors() { return tableEditor().removeAllSelectors(); }

int Vey_sessionFace::addOrRemoveSelector(int32_t column, bool add) {
  return tableEditor().addOrRemoveSelector(column, add);
}

// The two trailing bools would compile if swapped, so keep them in the editor's order.
int Vey_sessionFace::setCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld) {
  return tableEditor().setCustomSelectorValue(column, value, add, shiftHeld);
}

int Vey_sessionFace::setLayoutPositionFilter(U_symbol* position) {
  return tableEditor().setLayoutPositionFilter(position);
}

U_symbol* Vey_sessionFace::singleSelectedPosition() { return tableEditor().singleSelectedPosition(); }

// The accessor is inherited from the core, and calling through it needs the editor's complete
// type; that is why this file includes the geometry header, as it does those for parts,
// choreography and timing.
U_val Vey_sessionFace::newPositionRows(int count, int digits, const U_dvec3& point, bool avoidOthers) {
  return geometry().newPositionRows(count, digits, point, avoidOthers);
}

int Vey_sessionFace::addPart(U_map* row, bool fillSuggestions, bool quiet) {
  return parts().addPart(row, fillSuggestions, quiet);
}

int Vey_sessionFace::arrangePositions(double length) { return choreography().arrangePositions(length); }

U_val Vey_sessionFace::newUsedChainNumbersMap() { return timing().newUsedChainNumbersMap(); }

// Two maps of the same type and four bools in all: the compiler would not notice two of them
// exchanged, so a change to this list must be made alike here, in the header and in the clipboard
// editor.
int Vey_sessionFace::duplicateSelectedRows(bool leaveOnlyTheCopiesSelected, U_map* chainMap, U_map* groupMap,
                                           bool noEditGroupArray, bool noSubgroupRenaming, bool noFilter) {
  return clipboard().duplicateSelectedRows(leaveOnlyTheCopiesSelected, chainMap, groupMap, noEditGroupArray,
                                           noSubgroupRenaming, noFilter);
}

int Vey_sessionFace::duplicatePositionsViaClipboard(bool leaveOnlyTheCopiesSelected, bool applyOffset) {
  return clipboard().duplicatePositionsViaClipboard(leaveOnlyTheCopiesSelected, applyOffset);
}

U_val Vey_sessionFace::readTableBlueprint(U_map* blueprint) { return columns().readTableBlueprint(blueprint); }

// Reading and applying a blueprint go through the same columns editor, so one place knows the
// blueprint's form.
int Vey_sessionFace::applyBlueprint(U_map* blueprint, bool quiet) { return columns().applyBlueprint(blueprint, quiet); }
