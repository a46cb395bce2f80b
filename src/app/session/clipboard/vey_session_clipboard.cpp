// Rows out and back in: deleting (with what refers to the deleted rows:
// events at a position, positions on a model, events on a rack), detaching,
// cutting, duplicating and pasting. Each is one undo step however many
// records it pushes (Vey_undoStepScope).
//
// Duplication copies the selection as a table of texts straight from the
// table and inserts it like a paste: the system clipboard is never touched,
// so whatever the user had there (text, an image, a file list) stays.
#include "app/session/clipboard/vey_session_clipboard.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_linked_rows.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_names.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/math/u_math.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The header test and the parser in pasteText and below must get the same kind, or they would
// split the same text differently.
constexpr int kTabDelimited = 3;

// Null args simply hold no keywords.
bool hasKeyword(U_array* args, U_symbol* keyword) { return args && args->indexOf(U_val(keyword)) >= 0; }

// A new array of the stored rows that pass the test, in store order.
template <class Test>
U_val storedRowsWhere(K_rowStoreApi* store, Test test) {
  // Goes through the store, not the table's view, so rows hidden by a filter are included. The
  // result is a separate array, so callers can change the selection or remove rows while they walk
  // it.
  U_val out = U_val::newArray();
  U_array* rows = store->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (row && test(row)) out.getArrayZ()->pushMap(row);
  }
  return out;
}

U_val selectedStoredRows(K_rowStoreApi* store) {
  return storedRowsWhere(store, [](U_map* row) { return K_rowStoreApi::isPlainRowSelected(row); });
}

// Sets the key to undefined on every row, in one store call (none for no
// rows, so nothing is recorded).
void clearKeyOfRows(K_rowStoreApi* store, U_array* rows, U_symbol* key) {
  if (!rows || rows->length() == 0) return;
  // A single props entry serves all the rows, unlike a call that gives one entry per row.
  U_val props = U_val::newArray({U_val::newMap(key, U_val())});
  store->setRowsProps(rows, props.getArrayZ(), false);
}

void setKeyOfRows(K_rowStoreApi* store, U_array* rows, U_symbol* key, const U_val& value) {
  // Without rows there is no store call, so nothing is recorded here either.
  if (!rows || rows->length() == 0) return;
  U_val props = U_val::newArray({U_val::newMap(key, value)});
  store->setRowsProps(rows, props.getArrayZ(), false);
}

// An integer reference: an integer, or a real truncated; 0 for none.
int64_t referenceOf(const U_val& v) {
  // Lets 3 and 3.0 name the same record; 7.9 becomes 7. NaN, infinities and magnitudes from 9e18
  // up give 0, because converting a real outside the int64 range is undefined in C++. Callers take
  // 0 as no reference.
  if (v.isInt()) return v.getIntZ();
  if (v.isDouble() && std::isfinite(v.getDoubleZ()) && std::fabs(v.getDoubleZ()) < 9.0e18)
    return int64_t(v.getDoubleZ());
  return 0;
}

// Gives an empty text, not null, for a missing row, a cell of -1 or a row shorter than its header,
// so callers can test the first character straight away.
const char16_t* cellText(U_array* row, int32_t cell) {
  if (!row || cell < 0 || uint32_t(cell) >= row->length()) return u"";
  const char16_t* text = K_file::fieldText(row->valAtIndex(uint32_t(cell)));
  return text ? text : u"";
}

// Finds the key's place in the copied or pasted text, whose first row must hold the column names.
// Returns -1 when the text lacks the column.
int32_t headerCellOf(K_table* view, U_array* table, U_symbol* key) {
  U_val keys(false, view->newColumnKeysFromNames(table->arrayAtIndexZ(0)));
  U_array* k = keys.getArrayZ();
  for (uint32_t i = 0; i < k->length(); ++i)
    if (k->valAtIndex(i).isSymbol() && k->valAtIndex(i).getSymbolZ() == key) return int32_t(i);
  return -1;
}

// The key's column in the table itself, which may differ from headerCellOf's index when the text
// has fewer columns or another order. Parsing a cell needs this index, reading its text the other.
int32_t columnOfKey(K_table* view, U_symbol* key) {
  uint32_t column = 0;
  return view->columnIndexOfKey(key, &column) == Ok ? int32_t(column) : -1;
}

// Null and empty count as no table, so callers can pass a parse result unchecked. One entry that
// isn't an array spoils the whole table.
bool isTableOfRows(U_array* table) {
  if (!table || table->length() == 0) return false;
  for (uint32_t i = 0; i < table->length(); ++i)
    if (!table->valAtIndex(i).isArray()) return false;
  return true;
}

// The header row and the data row r alone, as a new table (rows shared:
// the fix-ups replace cells, never change them).
U_val headerAndRow(U_array* table, uint32_t r) {
  // The clones' references are handed to the new values, so nothing needs releasing here. The row
  // is cloned as it stands, so any cell to be altered must be altered before this call.
  return U_val::newArray(
      {U_val(false, table->arrayAtIndexZ(0)->newClone()), U_val(false, table->arrayAtIndexZ(r)->newClone())});
}

// The rows' text as the paste path reads it: one text per line, tab
// separated. Null for no text or past the read budget.
U_array* newRowsOfText(const char16_t* text, int delimiterKind) {
  // The caller owns the result and must release it.
  if (!text) return nullptr;
  return K_file::newCsvFromText(text, delimiterKind, true);
}

}  // namespace

// ---- Deleting and detaching ---------------------------------------------------------------

int Vey_sessionClipboard::deleteSelectedRowsOfChild(Vey_editSession* child) {
  if (!child) return 1;
  // The user may have left a box in the child table: a cascade deletes rows,
  // never the contents of boxed cells.
  child->table()->leaveBox();
  if (child->kind() != Vey_tables::KindScript) {
    // An empty argument list means full cascading: when models are deleted, their positions come
    // through here, and deleteSelected on that child then takes the events at those positions too.
    U_val none = U_val::newArray();
    return child->clipboard().deleteSelected(none.getArrayZ());
  }
  // Events go from the store itself, those the script's filter hides too:
  // none may be left at a position that is gone.
  K_tableChangeScope scope(child->table());
  // Works on the selected flags, so the caller must have selected exactly the rows that are to go.
  U_val events = selectedStoredRows(child->rowStore());
  if (events.getArrayZ()->length()) child->rowStore()->removeRows(events.getArrayZ());
  return Ok;
}

int Vey_sessionClipboard::deleteSelected(U_array* args) {
  // Mode 1 deletes the dependent rows too, 2 leaves them alone, and 3 keeps them but clears their
  // reference. When both keywords are given, ignoring wins.
  const int mode = hasKeyword(args, S::kw_ignoreChildren.get())   ? 2
                   : hasKeyword(args, S::kw_detachChildren.get()) ? 3
                                                                  : 1;
  K_tableChangeScope scope(s_.table());
  U_val none = U_val::newArray();
  // Must come before the dispatch, as each branch below works on the selected rows.
  s_.selection().selectIfUnselected(args ? args : none.getArrayZ());
  switch (s_.kind()) {
    case Vey_tables::KindLayout: return deleteSelectedLayoutItems();
    case Vey_tables::KindPositions: return deleteSelectedPositions(mode);
    case Vey_tables::KindModels: return deleteSelectedModels(mode);
    default: {
      K_tableChangeScope inner(s_.table());
      return s_.table()->deleteSelection();
    }
  }
}

int Vey_sessionClipboard::deleteSelectedPositions(int mode) {
  if (s_.kind() != Vey_tables::KindPositions) return 1;
  K_tableChangeScope scope(s_.table());
  Vey_undoStepScope step(s_.rowStore());
  Vey_editSession* script = s_.rowInsertion().siblingSession(Vey_tables::KindScript);
  if (script && mode != 2) {
    // The list and the names in it are needed to find the events, so the positions themselves are
    // deleted after the loop.
    U_val positions = selectedStoredRows(s_.rowStore());
    K_rowStoreApi* events = script->rowStore();
    K_tableChangeScope scriptScope(script->table());
    for (uint32_t i = 0; i < positions.getArrayZ()->length(); ++i) {
      U_symbol* name = positions.getArrayZ()->mapAtIndexZ(i)->symbolAtKey(S::position.get());
      // The child operations act on the script's selection. Clearing it on each pass keeps events
      // the user had selected elsewhere from being deleted or detached along with those at this
      // position.
      events->unselectAllRows();
      if (!name) continue;
      U_val at = storedRowsWhere(events, [&](U_map* row) { return row->symbolAtKey(S::position.get()) == name; });
      if (at.getArrayZ()->length() == 0) continue;
      events->setRowsSelected(at.getArrayZ(), true);
      if (mode == 1) deleteSelectedRowsOfChild(script);
      else script->clipboard().detachSelectedEventsFromPositions();
    }
  }
  // This runs in every mode, and also when there is no script session to cascade into.
  s_.table()->deleteSelection();
  // The loop used the script's selection as a work area, so it is cleared and not left showing the
  // last position's events.
  if (script) script->table()->unselectAll();
  s_.table()->unselectAll();
  return Ok;
}

int Vey_sessionClipboard::deleteSelectedModels(int mode) {
  if (s_.kind() != Vey_tables::KindModels) return 1;
  K_tableChangeScope scope(s_.table());
  Vey_undoStepScope step(s_.rowStore());
  Vey_editSession* positions = s_.rowInsertion().siblingSession(Vey_tables::KindPositions);
  if (positions && mode != 2) {
    U_val models = selectedStoredRows(s_.rowStore());
    K_rowStoreApi* store = positions->rowStore();
    K_tableChangeScope positionsScope(positions->table());
    for (uint32_t i = 0; i < models.getArrayZ()->length(); ++i) {
      // Read through referenceOf on both sides, so a model stored with 3 finds positions stored
      // with 3.0.
      int64_t ref = referenceOf(models.getArrayZ()->mapAtIndexZ(i)->valAtKey(S::modelRef.get()));
      store->unselectAllRows();
      // Positions without a model also read as 0, so a model with no reference would otherwise
      // match, and delete or detach, every unattached position.
      if (ref == 0) continue;
      U_val on =
          storedRowsWhere(store, [&](U_map* row) { return referenceOf(row->valAtKey(S::modelRef.get())) == ref; });
      if (on.getArrayZ()->length() == 0) continue;
      store->setRowsSelected(on.getArrayZ(), true);
      // Deleting goes on to the events at these positions. Detaching stops here: the positions
      // lose their modelRef, and their events stay where they are.
      if (mode == 1) deleteSelectedRowsOfChild(positions);
      else positions->clipboard().detachSelectedPositionsFromModels();
    }
  }
  s_.table()->deleteSelection();
  // The cascade may have changed the selection in the position and script tables, so none is left
  // in the sibling tables.
  for (int kind : {Vey_tables::KindPositions, Vey_tables::KindScript, Vey_tables::KindLayout})
    if (Vey_editSession* s = s_.rowInsertion().siblingSession(kind)) s->table()->unselectAll();
  s_.table()->unselectAll();
  return Ok;
}

int Vey_sessionClipboard::deleteSelectedLayoutItems() {
  if (s_.kind() != Vey_tables::KindLayout) return 1;
  K_tableChangeScope scope(s_.table());
  Vey_undoStepScope step(s_.rowStore());
  Vey_editSession* script = s_.rowInsertion().siblingSession(Vey_tables::KindScript);
  // Has to come before the deletion: it works from the selected racks, and after deleteSelection
  // they are no longer there to be found.
  if (script) script->racks().clearTubeAssignmentsOfSelectedRacks();
  s_.table()->deleteSelection();
  if (script) script->table()->unselectAll();
  s_.table()->unselectAll();
  return Ok;
}

int Vey_sessionClipboard::detachSelectedEventsFromPositions() {
  if (s_.kind() != Vey_tables::KindScript) return 1;
  K_tableChangeScope scope(s_.table());
  Vey_undoStepScope step(s_.rowStore());
  // Takes the events selected in the store. The rows stay; just their position is cleared, and
  // with nothing selected the call succeeds without a change.
  U_val rows = selectedStoredRows(s_.rowStore());
  clearKeyOfRows(s_.rowStore(), rows.getArrayZ(), S::position.get());
  return Ok;
}

int Vey_sessionClipboard::detachSelectedPositionsFromModels() {
  if (s_.kind() != Vey_tables::KindPositions) return 1;
  K_tableChangeScope scope(s_.table());
  Vey_undoStepScope step(s_.rowStore());
  // The counterpart for positions, one level up: modelRef is cleared, while the events at these
  // positions are left alone.
  U_val rows = selectedStoredRows(s_.rowStore());
  clearKeyOfRows(s_.rowStore(), rows.getArrayZ(), S::modelRef.get());
  return Ok;
}

// ---- Cutting ------------------------------------------------------------------------------

int Vey_sessionClipboard::cutPositions() {
  if (s_.kind() != Vey_tables::KindPositions) return 1;
  Vey_editSession* script = s_.rowInsertion().siblingSession(Vey_tables::KindScript);
  // With no script there are no events to detach, which counts as success.
  if (!script) return Ok;
  K_tableChangeScope scope(script->table());
  Vey_undoStepScope step(s_.rowStore());
  U_val positions = selectedStoredRows(s_.rowStore());
  // The selected names go into a map first, so the events are scanned once and not once per
  // position. The position rows are not removed here.
  U_val names = U_val::newMap();
  for (uint32_t i = 0; i < positions.getArrayZ()->length(); ++i)
    if (U_symbol* name = positions.getArrayZ()->mapAtIndexZ(i)->symbolAtKey(S::position.get()))
      names.getMapZ()->setAtKey(name, U_val(true));
  U_val events = storedRowsWhere(script->rowStore(), [&](U_map* row) {
    U_symbol* name = row->symbolAtKey(S::position.get());
    // An event without a position has no name to look up and is left as it is.
    return name && names.getMapZ()->containsKey(U_val(name));
  });
  clearKeyOfRows(script->rowStore(), events.getArrayZ(), S::position.get());
  return Ok;
}

int Vey_sessionClipboard::cutModels() {
  if (s_.kind() != Vey_tables::KindModels) return 1;
  Vey_editSession* positions = s_.rowInsertion().siblingSession(Vey_tables::KindPositions);
  if (!positions) return Ok;
  K_tableChangeScope scope(positions->table());
  Vey_undoStepScope step(s_.rowStore());
  U_val models = selectedStoredRows(s_.rowStore());
  // As in cutPositions, the references are collected first and the positions scanned once. The
  // model rows themselves are not removed here.
  U_val refs = U_val::newMap();
  for (uint32_t i = 0; i < models.getArrayZ()->length(); ++i) {
    U_val ref = models.getArrayZ()->mapAtIndexZ(i)->valAtKey(S::modelRef.get());
    if (ref.isInt()) refs.getMapZ()->setAtKey(ref.getIntZ(), U_val(true));
  }
  U_val on = storedRowsWhere(positions->rowStore(), [&](U_map* row) {
    U_val ref = row->valAtKey(S::modelRef.get());
    // Reference 0 is shut out even if a selected model carries it, since it stands for no model.
    return ref.isInt() && ref.getIntZ() != 0 && refs.getMapZ()->containsKey(U_val(ref.getIntZ()));
  });
  clearKeyOfRows(positions->rowStore(), on.getArrayZ(), S::modelRef.get());
  return Ok;
}

// ---- Duplicating --------------------------------------------------------------------------

U_val Vey_sessionClipboard::newCopiedTextTable(bool noEditGroupArray, bool noFilter) {
  U_val options = U_val::newArray({U_val(S::kw_noBox.get()), U_val(S::kw_noClipboard.get())});
  if (noEditGroupArray) options.getArrayZ()->push(U_val(S::kw_noEditGroupArray.get()));
  if (noFilter) options.getArrayZ()->push(U_val(S::kw_noFilter.get()));
  U_val copied;
  // A failed copy gives an undefined value, so callers test isArray before they use the result.
  if (s_.table()->copy(&copied, s_.platform(), options.getArrayZ()) != Ok || !copied.isArray()) return U_val();
  // As the copy writes the clipboard: a tab or line break inside a cell
  // would shift the cells after it, so it becomes a space.
  U_val table = U_val::newArray();
  U_array* rows = copied.getArrayZ();
  for (uint32_t r = 0; r < rows->length(); ++r) {
    // A row that isn't an array still yields an empty row, so row numbers in the new table match
    // those of the copy.
    U_array* cells = rows->valAtIndex(r).isArray() ? rows->arrayAtIndexZ(r) : nullptr;
    U_array* out = new U_array;
    for (uint32_t c = 0; cells && c < cells->length(); ++c) {
      const char16_t* text = cells->valAtIndex(c).getWcsPermissive();
      U_array* cell = U_array::newEmptyString();
      // Replaced one for one, so a carriage return followed by a line feed becomes two spaces. A
      // cell without text becomes an empty cell, which keeps the later ones under their headers.
      for (; text && *text; ++text)
        cell->appendWchar(*text == u'\t' || *text == u'\n' || *text == u'\r' ? u' ' : *text);
      out->pushArray(cell);
      // The row keeps its own reference to the cell after the push, and the table likewise to the
      // row below, so the local ones are released.
      U::releaseArray(&cell);
    }
    table.getArrayZ()->pushArray(out);
    U::releaseArray(&out);
  }
  return table;
}

int Vey_sessionClipboard::duplicateSelected(U_array* args) {
  K_tableChangeScope scope(s_.table());
  const bool leaveOnly = hasKeyword(args, S::kw_leaveOnlyTheCopiesSelected.get());
  U_val none = U_val::newArray();
  s_.selection().selectIfUnselected(args ? args : none.getArrayZ());
  // No chain or group map is passed, since this is a single insertion; duplicating positions
  // shares its maps across several.
  return duplicateSelectedRows(leaveOnly, nullptr, nullptr, hasKeyword(args, S::kw_noEditGroupArray.get()),
                               hasKeyword(args, S::kw_noSubgroupRenaming.get()),
                               hasKeyword(args, S::kw_noFilter.get()));
}

int Vey_sessionClipboard::duplicateSelectedRows(bool leaveOnlyTheCopiesSelected, U_map* chainMap, U_map* groupMap,
                                                bool noEditGroupArray, bool noSubgroupRenaming, bool noFilter) {
  K_tableChangeScope scope(s_.table());
  Vey_undoStepScope step(s_.rowStore());
  // The maps and the group and filter flags reach the default branch alone. Positions duplicated
  // directly get the offset, so the copies don't lie on the originals; those duplicated along with
  // a model do not.
  switch (s_.kind()) {
    case Vey_tables::KindPositions: return duplicatePositionsViaClipboard(leaveOnlyTheCopiesSelected, true);
    case Vey_tables::KindModels: return duplicateModelsViaClipboard(leaveOnlyTheCopiesSelected);
    default:
      return duplicateRowsViaClipboard(leaveOnlyTheCopiesSelected, s_.kind() == Vey_tables::KindScript, chainMap,
                                       groupMap, noEditGroupArray, noSubgroupRenaming, noFilter);
  }
}

int Vey_sessionClipboard::duplicateSelectedRowsWithoutRenaming(bool leaveOnlyTheCopiesSelected, bool noFilter) {
  // Both renaming flags are set and no maps are given.
  return duplicateSelectedRows(leaveOnlyTheCopiesSelected, nullptr, nullptr, true, true, noFilter);
}

int Vey_sessionClipboard::duplicateRowsViaClipboard(bool leaveOnlyTheCopiesSelected, bool isScript, U_map* chainMap,
                                                    U_map* groupMap, bool noEditGroupArray, bool noSubgroupRenaming,
                                                    bool noFilter) {
  // Either flag leaves the edit group array out of the copy, while insertRows gets the two flags
  // separately.
  U_val table = newCopiedTextTable(noEditGroupArray || noSubgroupRenaming, noFilter);
  if (!table.isArray()) return 1;
  return s_.rowInsertion().insertRows(table.getArrayZ(), false, leaveOnlyTheCopiesSelected, false, false, isScript,
                                      chainMap, 0, 0, groupMap, noEditGroupArray, noSubgroupRenaming, true, false);
}

// Logs a copy that held no data row: its size, never its contents.
void Vey_sessionClipboard::logEmptyCopy(U_array* table) {
  // A null table is logged as 0 lines and 0 characters; cells without text add nothing.
  uint32_t characters = 0;
  for (uint32_t r = 0; table && r < table->length(); ++r) {
    U_array* cells = table->valAtIndex(r).isArray() ? table->arrayAtIndexZ(r) : nullptr;
    for (uint32_t c = 0; cells && c < cells->length(); ++c) {
      const char16_t* text = K_file::fieldText(cells->valAtIndex(c));
      for (; text && *text; ++text) ++characters;
    }
  }
  U_LOG(u"ERROR: len <= 1 (the copy of table ~p held ~p lines and ~p characters)", U_val(s_.tableName()),
        U_val(int32_t(table ? table->length() : 0)), U_val(int32_t(characters)));
}

int Vey_sessionClipboard::duplicatePositionsViaClipboard(bool leaveOnlyTheCopiesSelected, bool applyOffset) {
  if (s_.kind() != Vey_tables::KindPositions) return 1;
  K_tableChangeScope scope(s_.table());
  Vey_undoStepScope step(s_.rowStore());
  U_val copied = newCopiedTextTable(false, false);
  U_array* table = copied.isArray() ? copied.getArrayZ() : nullptr;
  // A usable copy needs the header and at least one data row.
  if (!table || table->length() < 2) {
    logEmptyCopy(table);
    return 1;
  }
  // Looked up in the copied text, not in the table. The name column is required; a missing angle,
  // coordinates or size column gives -1, and the step that needs it is skipped.
  const int32_t nameCell = headerCellOf(s_.table(), table, S::position.get());
  const int32_t angleCell = headerCellOf(s_.table(), table, S::angle.get());
  const int32_t coordinatesCell = headerCellOf(s_.table(), table, S::coordinates.get());
  const int32_t sizeCell = headerCellOf(s_.table(), table, S::size.get());
  if (nameCell < 0) return 1;
  // Taken before the loop, because each insertion replaces the selection. With
  // leaveOnlyTheCopiesSelected the list starts empty, so the originals drop out of the final
  // selection.
  U_val toSelect = leaveOnlyTheCopiesSelected ? U_val::newArray() : selectedStoredRows(s_.rowStore());

  // The offset: -5/3 of the first row's size along its own third axis.
  U_dvec3 offset{0, 0, -5};
  U_array* first = table->arrayAtIndexZ(1);
  if (sizeCell >= 0 && cellText(first, sizeCell)[0]) {
    U_val size = s_.table()->cellValueFromText(nullptr, uint32_t(columnOfKey(s_.table(), S::size.get())),
                                               cellText(first, sizeCell), S::kw_errorIfInvalid.get());
    // The fallback for a size text that doesn't read as a number, giving about -3.33. A size of 3
    // gives -5 and a size of 6 gives -10.
    double s = 2;
    if (size.isNumber()) size.doublePermissive(&s);
    offset.z = s * -1.6666666666666667;
  }
  // Turns the offset by the first row's angle. All copies get this same offset, so they keep their
  // arrangement relative to each other. An angle that can't be read as three numbers leaves the
  // offset unturned.
  if (angleCell >= 0 && cellText(first, angleCell)[0]) {
    U_val angle = s_.table()->cellValueFromText(nullptr, uint32_t(columnOfKey(s_.table(), S::angle.get())),
                                                cellText(first, angleCell), S::kw_defaultIfInvalid.get());
    double h = 0, p = 0, r = 0;
    if (Vey_functions::tripleFromVal(angle, &h, &p, &r) == Ok) {
      U_fori rotation = U_fori::identity();
      Vey_functions::quaternionFromVal(&rotation, angle);
      U_dvec3 turned;
      U_math::rotateByQuaternion(offset, rotation, turned);
      offset = turned;
    }
  }
  Vey_editSession* script = s_.rowInsertion().siblingSession(Vey_tables::KindScript);
  // Made once for all rows and handed to each duplication of events, so a chain with events at
  // several of the positions is mapped the same way on every pass, not afresh for each position.
  U_val chains = U_val::newMap(), groups = U_val::newMap();
  const int32_t coordinatesColumn = columnOfKey(s_.table(), S::coordinates.get());
  for (uint32_t r = 1; r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    if (coordinatesCell >= 0 && coordinatesColumn >= 0 && cellText(row, coordinatesCell)[0]) {
      U_val point = s_.table()->cellValueFromText(nullptr, uint32_t(coordinatesColumn), cellText(row, coordinatesCell),
                                                  S::kw_defaultIfInvalid.get());
      U_dvec3 p;
      // Coordinates that can't be read as three numbers are left in the row as text and inserted
      // unchanged.
      if (Vey_functions::tripleFromVal(point, &p.x, &p.y, &p.z) == Ok) {
        if (applyOffset) p = p + offset;
        s_.rowInsertion().setCellFromValue(U_val::newArray({U_val(p.x), U_val(p.y), U_val(p.z)}), row,
                                           uint32_t(coordinatesCell), uint32_t(coordinatesColumn));
      }
    }
    // The old name comes from the copied text, as the inserted row may carry a different one. It
    // is what finds the original events below.
    U_symbol* oldName = nullptr;
    K_string::readStandardNameSymbol(cellText(row, nameCell), &oldName);
    // Rows go in one at a time so that each copy can be matched with the original it came from.
    // The coordinates must already be changed, since this clones the row.
    U_val one = headerAndRow(table, r);
    s_.rowInsertion().insertRows(one.getArrayZ(), false, true, false, false, false, nullptr, 0, 0, nullptr, true, true,
                                 false, false);
    // The insertion was asked to leave just its copies selected, and it held one data row, so the
    // first selected row is the new position. If none was selected, there is nothing to attach
    // events to.
    U_map* copy = s_.table()->firstSelectedStoreRow();
    if (!copy) continue;
    toSelect.getArrayZ()->pushMap(copy);
    U_symbol* newName = copy->symbolAtKey(S::position.get());
    // The copy of the position stands and is in toSelect already; without a new name, a script or
    // an old name, it simply gets no events.
    if (!newName || !script || !oldName) continue;
    K_tableChangeScope scriptScope(script->table());
    K_rowStoreApi* events = script->rowStore();
    events->unselectAllRows();
    U_val at = storedRowsWhere(events, [&](U_map* e) { return e->symbolAtKey(S::position.get()) == oldName; });
    if (at.getArrayZ()->length() == 0) continue;
    events->setRowsSelected(at.getArrayZ(), true);
    // The first argument leaves just the copied events selected, which is how the next line tells
    // them from the originals. They are plain copies and still name the old position until
    // setKeyOfRows moves them to the new one.
    script->duplicateSelectedRows(true, chains.getMapZ(), groups.getMapZ(), true, true, true);
    U_val copies = selectedStoredRows(events);
    setKeyOfRows(events, copies.getArrayZ(), S::position.get(), U_val(newName));
    script->table()->invalidate(1, false, true);
  }
  // The script's selection served to find and mark events, so it is cleared before the position
  // selection is rebuilt from toSelect.
  if (script) script->table()->unselectAll();
  s_.rowStore()->unselectAllRows();
  if (toSelect.getArrayZ()->length()) s_.rowStore()->setRowsSelected(toSelect.getArrayZ(), true);
  return Ok;
}

int Vey_sessionClipboard::duplicateModelsViaClipboard(bool leaveOnlyTheCopiesSelected) {
  if (s_.kind() != Vey_tables::KindModels) return 1;
  K_tableChangeScope scope(s_.table());
  Vey_undoStepScope step(s_.rowStore());
  U_val copied = newCopiedTextTable(false, false);
  U_array* table = copied.isArray() ? copied.getArrayZ() : nullptr;
  if (!table || table->length() < 2) return 1;
  const int32_t refCell = headerCellOf(s_.table(), table, S::modelRef.get());
  // Without the reference column the positions on each model can't be found, so nothing is
  // duplicated.
  if (refCell < 0) return 1;
  // Remembers the originals' selection, if wanted, before the insertions below replace it.
  U_val toSelect = leaveOnlyTheCopiesSelected ? U_val::newArray() : selectedStoredRows(s_.rowStore());
  Vey_editSession* positions = s_.rowInsertion().siblingSession(Vey_tables::KindPositions);
  for (uint32_t r = 1; r < table->length(); ++r) {
    int32_t oldRef = 0;
    // An empty or unreadable reference counts as 0: the model is still copied, but no positions
    // come with it.
    if (K_string::readIntRounding(&oldRef, cellText(table->arrayAtIndexZ(r), refCell)) != Ok) oldRef = 0;
    U_val one = headerAndRow(table, r);
    // Inserted one by one, as with positions, so that the reference the copy received can be
    // paired with the old one.
    s_.rowInsertion().insertRows(one.getArrayZ(), false, true, false, false, false, nullptr, 0, 0, nullptr, true, true,
                                 false, false);
    U_map* copy = s_.table()->firstSelectedStoreRow();
    if (!copy) continue;
    toSelect.getArrayZ()->pushMap(copy);
    U_val newRef = copy->valAtKey(S::modelRef.get());
    // Stops after the model's own copy when there is no new reference to point to, no position
    // table, or no old reference to search by.
    if (!newRef.isNumber() || !positions || oldRef == 0) continue;
    K_tableChangeScope positionsScope(positions->table());
    K_rowStoreApi* store = positions->rowStore();
    store->unselectAllRows();
    // The positions on the original model. Copies from earlier passes point to their new model by
    // now and are not picked up again through the old one.
    U_val on = storedRowsWhere(store, [&](U_map* p) { return referenceOf(p->valAtKey(S::modelRef.get())) == oldRef; });
    if (on.getArrayZ()->length() == 0) continue;
    store->setRowsSelected(on.getArrayZ(), true);
    // Copies the positions with their events. The copies alone stay selected, so they can be given
    // the new modelRef next; with applyOffset false they keep their coordinates.
    positions->duplicatePositionsViaClipboard(true, false);
    U_val copies = selectedStoredRows(store);
    // Until this call the copied positions still refer to the original model.
    setKeyOfRows(store, copies.getArrayZ(), S::modelRef.get(), newRef);
    positions->table()->invalidate(1, false, true);
  }
  for (int kind : {Vey_tables::KindPositions, Vey_tables::KindScript, Vey_tables::KindLayout})
    if (Vey_editSession* s = s_.rowInsertion().siblingSession(kind)) s->table()->unselectAll();
  // Drops the selection left by the last insertion, then selects all the copies, and the originals
  // too unless just the copies were wanted.
  s_.rowStore()->unselectAllRows();
  if (toSelect.getArrayZ()->length()) s_.rowStore()->setRowsSelected(toSelect.getArrayZ(), true);
  return Ok;
}

// ---- Pasting ------------------------------------------------------------------------------

int Vey_sessionClipboard::pasteText(const char16_t* text, bool atOriginalTimes, int32_t songStart, int32_t timeMs,
                                    bool pasteAtOriginalPositionsOnly, bool adjustCoordinatesToAvoidCollision,
                                    bool pasteRacksAtLayoutCollection) {
  K_tableChangeScope scope(s_.table());
  U_val clipboard;
  // Null text means the system clipboard; without a platform or clipboard text the paste fails
  // before the table is touched.
  if (!text) {
    char16_t* own = s_.platform() ? s_.platform()->newClipboardWcs() : nullptr;
    if (!own) return 1;
    // Copied into a value declared outside this block, because text points into it until the end
    // of the method. The platform's own buffer can then be freed at once.
    clipboard = U_val::newText(own);
    delete[] own;
    text = clipboard.getWcsPermissive();
  }
  if (s_.table()->hasBox()) {
    int32_t anchorColumn = 0, anchorRow = 0, cursorColumn = 0, cursorRow = 0;
    s_.table()->boxAnchorCell(&anchorColumn, &anchorRow);
    s_.table()->boxCursorCell(&cursorColumn, &cursorRow);
    // With a box the text goes into the cells, with one exception: text that starts with column
    // names, pasted while the box covers a single cell, is inserted as whole rows.
    if (!s_.table()->csvTextStartsWithColumnNames(text, kTabDelimited) || anchorColumn != cursorColumn ||
        anchorRow != cursorRow)
      return s_.table()->pasteTextIntoBox(text, kTabDelimited);
    // A one-cell box gives way to its row's selection; the text goes in as
    // rows.
    s_.table()->keys().rowSelectionFromBox(false);
    s_.table()->leaveBox();
  }
  return insertPastedText(text, kTabDelimited, atOriginalTimes, songStart, timeMs, pasteAtOriginalPositionsOnly,
                          adjustCoordinatesToAvoidCollision, pasteRacksAtLayoutCollection);
}

int Vey_sessionClipboard::insertPastedText(const char16_t* text, int delimiterKind, bool atOriginalTimes,
                                           int32_t songStart, int32_t timeMs, bool pasteAtOriginalPositionsOnly,
                                           bool adjustCoordinatesToAvoidCollision, bool pasteRacksAtLayoutCollection) {
  U_array* rows = newRowsOfText(text, delimiterKind);
  if (!rows) return 1;
  // Two flags are passed negated: atOriginalTimes and pasteAtOriginalPositionsOnly each switch off
  // the adjustment that insertRows would make.
  int status = s_.rowInsertion().insertRows(rows, false, false, !atOriginalTimes, !pasteAtOriginalPositionsOnly, true,
                                            nullptr, songStart, timeMs, nullptr, false, false,
                                            adjustCoordinatesToAvoidCollision, pasteRacksAtLayoutCollection);
  // The parsed rows belong to this method and are released whatever the status is.
  U::releaseArray(&rows);
  return status;
}

int Vey_sessionClipboard::earliestEventTimeOfText(const char16_t* text, int delimiterKind, uint32_t* out) {
  if (s_.kind() != Vey_tables::KindScript) return 1;
  U_array* rows = newRowsOfText(text, delimiterKind);
  if (!rows) return 1;
  uint32_t earliest = 0;
  // Throwaway maps: the normalization runs on this method's own parse of the text to learn the
  // earliest time, and both maps and rows are dropped afterwards. *out is written on success
  // alone.
  U_val ownChains = U_val::newMap(), ownGroups = U_val::newMap();
  int status = s_.rowInsertion().normalizeEventRow(rows, &earliest, false, ownChains.getMapZ(), ownGroups.getMapZ(),
                                                   false, false);
  U::releaseArray(&rows);
  if (status != Ok) return 1;
  *out = earliest;
  return Ok;
}

int Vey_sessionClipboard::earliestSongStart(U_array* rows, int32_t* out) {
  // Needs the header and at least one song, so the loop below runs at least once and the starting
  // maximum can't be the answer.
  if (s_.kind() != Vey_tables::KindSongs || !isTableOfRows(rows) || rows->length() < 2) return 1;
  const int32_t cell = headerCellOf(s_.table(), rows, S::startTime.get());
  const int32_t column = columnOfKey(s_.table(), S::startTime.get());
  if (cell < 0 || column < 0) return 1;
  int64_t earliest = std::numeric_limits<int64_t>::max();
  for (uint32_t r = 1; r < rows->length(); ++r) {
    U_val v = s_.table()->cellValueFromText(nullptr, uint32_t(column), cellText(rows->arrayAtIndexZ(r), cell),
                                            S::kw_defaultIfInvalid.get());
    // A start time that isn't a number counts as 0, and reals are cut to whole milliseconds.
    // Starts of 5000, 3000 and one such value give 0. The result is held to the int32 range at the
    // end.
    int64_t ms = v.isNumber() ? referenceOf(v) : 0;
    if (ms < earliest) earliest = ms;
  }
  *out = int32_t(std::max<int64_t>(std::min<int64_t>(earliest, INT32_MAX), INT32_MIN));
  return Ok;
}

int Vey_sessionClipboard::earliestSongStartOfText(const char16_t* text, int delimiterKind, int32_t* out) {
  if (s_.kind() != Vey_tables::KindSongs) return 1;
  U_array* rows = newRowsOfText(text, delimiterKind);
  // Text that can't be parsed fails here, and the release below copes with the null.
  int status = rows ? earliestSongStart(rows, out) : 1;
  U::releaseArray(&rows);
  return status;
}

int Vey_sessionClipboard::selectedEmptyEventAtTime(U_map** out, int32_t timeMs, bool onlyWhenUnique) {
  U_array* rows = s_.assembledRows();
  U_map* found = nullptr;
  int count = 0;
  // One scratch array serves all assembled rows; it is emptied before each of them, since an
  // assembled row can stand for several original rows.
  U_array* originals = new U_array;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    originals->setLength(0);
    K_rowStoreApi::appendOriginalRows(originals, row);
    for (uint32_t j = 0; j < originals->length(); ++j) {
      U_map* original = originals->mapAtIndexZ(j);
      // The test is made on the original rows, as an assembled row may combine selected and
      // unselected ones.
      if (!original || !K_rowStoreApi::isPlainRowSelected(original) || !s_.selection().rowLacksPartNumber(original))
        continue;
      U_val at = original->valAtKey(S::actionTime.get());
      // The time must be a stored integer equal to timeMs; a real of the same value does not
      // match.
      if (!(at.isInt() && at.getIntZ() == timeMs)) continue;
      // Keeps the first match as its stored row. The count goes on, so that a second match can be
      // noticed.
      if (!found) found = K_linkedRows::storedRowOf(original);
      ++count;
    }
  }
  U::releaseArray(&originals);
  // Two matches fail when onlyWhenUnique is set; otherwise the first one is given. *out stays
  // untouched on failure.
  if (!found || (count > 1 && onlyWhenUnique)) return 1;
  *out = found;
  return Ok;
}

int Vey_sessionClipboard::newTextOfRowsWithUnknownKeys(U_val* out, const char16_t* text, U_symbol* key, U_map* known) {
  if (!text || !text[0] || !key) return 1;
  U_array* rows = newRowsOfText(text, kTabDelimited);
  // Also catches null, for text that couldn't be parsed; the release below then has nothing to
  // free.
  if (!isTableOfRows(rows)) {
    U::releaseArray(&rows);
    return 1;
  }
  const int32_t cell = headerCellOf(s_.table(), rows, key);
  const int32_t column = columnOfKey(s_.table(), key);
  if (cell < 0 || column < 0) {
    U::releaseArray(&rows);
    return 1;
  }
  // The header is kept so that the result is again a full table. The kept rows are shared with the
  // parse and hold their own references, so the parse can be released before the text is made.
  U_val kept = U_val::newArray({U_val(rows->arrayAtIndexZ(0))});
  for (uint32_t r = 1; r < rows->length(); ++r) {
    U_array* row = rows->arrayAtIndexZ(r);
    U_val v =
        s_.table()->cellValueFromText(nullptr, uint32_t(column), cellText(row, cell), S::kw_defaultIfInvalid.get());
    // A row is dropped when its key reads without error, is a valid map key and is in known. A row
    // whose key can't be read is therefore kept, and with a null map all rows are. Known isn't
    // extended here, so two rows with the same unknown key both stay.
    bool isKnown =
        !(v.isSymbol() && v.getSymbolZ() == S::error.get()) && U_map::isValidKey(v) && known && known->containsKey(v);
    if (!isKnown) kept.getArrayZ()->pushArray(row);
  }
  U::releaseArray(&rows);
  // Just the header is left, so there is nothing unknown to hand over; *out stays as it was.
  if (kept.getArrayZ()->length() < 2) return 1;
  *out = U_val(false, K_file::newTabSeparatedText(kept.getArrayZ()));
  return Ok;
}
