// The selection commands of the menus, the views and the panels: each finds
// its table of the active show (by an item keyword such as :position, or a
// table symbol), reads its options and calls one selection operation of that
// table's edit session, answering ok or error; the counts answer an integer.
// A table whose session is not an edit session of this program answers
// error, as a missing table does. The column headers' and cells' table
// operations (sort, hide, selectors, filter by the cell or to the selected
// positions) go the same way to the table's session. The targets the edit
// commands share (a session by table number, the one holding the selection,
// the first that represents rows) are app/edit's, over the application's face
// for them.
#include <cstdint>

#include <vector>

#include "app/application/selection/vey_app_selection.h"
#include "app/edit/vey_add_racks_command.h"
#include "app/edit/vey_edit_selection.h"
#include "app/edit/vey_edit_targets.h"
#include "app/session/rows/vey_table_editor.h"
#include "app/session/selection/vey_session_selection.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_filter.h"
#include "k/table/k_table.h"
#include "k/util/k_log_printf.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Turns a script call's argument array into one call on a table's session, and the status back
// into a symbol. The small readers below accept a null array and report a missing argument by
// false or -1, and the session lookups report a missing table by null, so each command tests these
// first and answers error before it touches a session. Options are found by scanning the array,
// while the table or item comes first. Sessions are looked up again through host_ on each call and
// are not kept between calls.
U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }
U_val okOrError(int status) { return status == Ok ? ok() : error(); }

// Compares symbols by identity at every index, the first included, so an option may stand anywhere
// among the arguments.
bool hasOption(U_array* args, U_symbol* option) {
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == option) return true;
  return false;
}

// The table kind an item keyword names; 0 for any other value.
int kindOfItemKeyword(U_symbol* keyword) {
  // Callers use the result as a truth value as well as a kind, so a kind added here must not be 0.
  if (keyword == S::kw_event.get()) return Vey_tables::KindScript;
  if (keyword == S::kw_position.get()) return Vey_tables::KindPositions;
  if (keyword == S::kw_model.get()) return Vey_tables::KindModels;
  if (keyword == S::kw_song.get()) return Vey_tables::KindSongs;
  return 0;
}

// The integer at the index; false when there is none.
bool intAt(U_array* args, uint32_t index, int32_t* out) {
  // On failure the output is left untouched, so a caller that goes on regardless has to preset its
  // own default.
  if (!args || index >= args->length() || !args->valAtIndex(index).isInt()) return false;
  *out = args->valAtIndex(index).getIntZ();
  return true;
}

// [:sid sid], with :singleSelected when asked: the click selection's form.
U_val sidArguments(int32_t sid, bool singleSelected) {
  // sidArguments(7, true) gives [:sid 7 :singleSelected].
  U_val args = U_val::newArray({U_val(S::kw_sid.get()), U_val(sid)});
  if (singleSelected) args.push(U_val(S::kw_singleSelected.get()));
  return args;
}

// The integer under the key of the map after :cell; -1 when missing.
int32_t cellCoordinate(U_array* args, U_symbol* key) {
  // The bound i + 1 leaves out a :cell in last place, which has no value after it. The first :cell
  // with a value decides, even if its map lacks the key. With :cell {x 3, y 5}, key x gives 3.
  for (uint32_t i = 0; args && i + 1 < args->length(); ++i) {
    if (args->symbolAtIndexZ(i) != S::kw_cell.get()) continue;
    U_val cell = args->valAtIndex(i + 1);
    if (!cell.isMap()) return -1;
    U_val value = cell.getMapZ()->valAtKey(key);
    return value.isInt() ? value.getIntZ() : -1;
  }
  return -1;
}

// The index of the keyword among the arguments; -1 when absent.
int32_t indexOfOption(U_array* args, U_symbol* option) {
  // Gives the index and not just presence, because tableOperationForScript reads the values that
  // follow the keyword.
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == option) return int32_t(i);
  return -1;
}

}  // namespace

Vey_sessionFace* Vey_appSelection::activeShowEditSession(int kind) {
  // The cast gives null both for a missing session and for one of another class, so callers need a
  // single null test.
  return host_.activeShow() ? dynamic_cast<Vey_sessionFace*>(host_.activeShow()->tables().session(kind)) : nullptr;
}

Vey_sessionFace* Vey_appSelection::editSessionOfTableOrItem(const U_val& tableOrItem) {
  if (!tableOrItem.isSymbol()) return nullptr;
  U_symbol* symbol = tableOrItem.getSymbolZ();
  // The four item keywords lead to the active show's tables; any other symbol goes to the host as
  // a table name.
  if (int kind = kindOfItemKeyword(symbol)) return activeShowEditSession(kind);
  return dynamic_cast<Vey_sessionFace*>(host_.editSessionOfKind(symbol));
}

U_val Vey_appSelection::selectSimilarForScript(U_array* rest) {
  // With :positions the first argument isn't read as a table; the positions table of the active
  // show is used.
  if (hasOption(rest, S::kw_positions.get())) {
    Vey_sessionFace* positions = activeShowEditSession(Vey_tables::KindPositions);
    return positions ? okOrError(positions->selection().selectSimilarPositions()) : error();
  }
  U_val table = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  Vey_sessionFace* session =
      table.isSymbol() ? dynamic_cast<Vey_sessionFace*>(host_.editSessionOfKind(table.getSymbolZ())) : nullptr;
  // The symbol may name a table of another kind, and similar events are selected only in a script
  // table, so the kind is tested as well as the pointer.
  if (!session || session->kind() != Vey_tables::KindScript) return error();
  return okOrError(session->selection().selectSimilarEvents());
}

U_val Vey_appSelection::selectAllAtPositionForScript(U_array*) {
  Vey_sessionFace* positions = activeShowEditSession(Vey_tables::KindPositions);
  return positions ? okOrError(positions->selection().selectAllAtPosition()) : error();
}

U_val Vey_appSelection::selectAllAtModelForScript(U_array*) {
  Vey_sessionFace* models = activeShowEditSession(Vey_tables::KindModels);
  return models ? okOrError(models->selection().selectAllAtModel()) : error();
}

U_val Vey_appSelection::invertSelectionOfEventsForScript(U_array*) {
  Vey_sessionFace* script = activeShowEditSession(Vey_tables::KindScript);
  return script ? okOrError(script->selection().invertSelectionOfEvents()) : error();
}

U_val Vey_appSelection::selectGroupSubtreeNoFilterForScript(U_array* rest) {
  Vey_sessionFace* script = activeShowEditSession(Vey_tables::KindScript);
  if (!script) return error();
  int32_t sid = -1;
  // Without an integer first argument the operation still runs, with sid -1.
  if (!intAt(rest, 0, &sid)) sid = -1;
  return okOrError(script->selection().selectGroupSubtree(sid));
}

U_val Vey_appSelection::selectMissingChainRowsForScript(U_array*) {
  Vey_sessionFace* script = activeShowEditSession(Vey_tables::KindScript);
  return script ? okOrError(script->selection().selectMissingChainRows()) : error();
}

U_val Vey_appSelection::unselectChainRowsForScript(U_array*) {
  Vey_sessionFace* script = activeShowEditSession(Vey_tables::KindScript);
  return script ? okOrError(script->selection().unselectChainRows()) : error();
}

U_val Vey_appSelection::numSelectedFlightsForScript(U_array* rest) {
  Vey_sessionFace* script = activeShowEditSession(Vey_tables::KindScript);
  int32_t count = 0;
  // The null test has to come first, as the count is asked through the session. A failed count
  // answers error and not 0, so a script can tell it from an empty selection.
  if (!script ||
      script->selection().numSelectedFlights(&count, hasOption(rest, S::kw_doNotKeepChainsAtomic.get())) != Ok)
    return error();
  return U_val(count);
}

U_val Vey_appSelection::numSelectedFlightsOrChainsForScript(U_array*) {
  Vey_sessionFace* script = activeShowEditSession(Vey_tables::KindScript);
  int32_t count = 0;
  if (!script || script->selection().numSelectedFlightsOrChains(&count) != Ok) return error();
  return U_val(count);
}

U_val Vey_appSelection::numRepresentedSelectedEventsForScript(U_array*) {
  Vey_sessionFace* script = activeShowEditSession(Vey_tables::KindScript);
  return script ? U_val(script->selection().numRepresentedSelectedRows()) : error();
}

U_val Vey_appSelection::numRepresentedSelectedPositionsForScript(U_array*) {
  Vey_sessionFace* positions = activeShowEditSession(Vey_tables::KindPositions);
  if (!positions) return error();
  // The row array comes with a reference that this method must give back, so the length is read
  // before the release. A null array counts as 0.
  U_array* selected = positions->selectedRows();
  int32_t count = selected ? int32_t(selected->length()) : 0;
  U_array::release(selected);
  return U_val(count);
}

U_val Vey_appSelection::selectAllRepresentedEventsForScript(U_array* rest) {
  Vey_sessionFace* script = activeShowEditSession(Vey_tables::KindScript);
  if (!script) return error();
  // :down takes precedence; :invertIfAllSelected has no effect beside it.
  if (hasOption(rest, S::kw_down.get())) return okOrError(script->selection().selectEventsDown());
  return okOrError(script->selection().selectAllRepresentedEvents(hasOption(rest, S::kw_invertIfAllSelected.get())));
}

U_val Vey_appSelection::selectAllRepresentedPositionsForScript(U_array* rest) {
  Vey_sessionFace* positions = activeShowEditSession(Vey_tables::KindPositions);
  if (!positions) return error();
  return okOrError(
      positions->selection().selectAllRepresentedPositions(hasOption(rest, S::kw_invertIfAllSelected.get())));
}

U_val Vey_appSelection::selectIfUnselectedForScript(U_array* rest) {
  U_val item = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  int32_t sid = 0;
  // Only the four item keywords pass here. A table symbol answers error, although
  // editSessionOfTableOrItem would accept it.
  if (!item.isSymbol() || !kindOfItemKeyword(item.getSymbolZ()) || !intAt(rest, 1, &sid)) return error();
  Vey_sessionFace* session = editSessionOfTableOrItem(item);
  if (!session) return error();
  // The session gets a freshly built list holding just the sid and, when asked, :singleSelected,
  // so no other script argument reaches it.
  U_val args = sidArguments(sid, hasOption(rest, S::kw_singleSelected.get()));
  return okOrError(session->selection().selectIfUnselected(args.getArrayZ()));
}

U_val Vey_appSelection::selectIfUnselectedAndSelectGroupsNoFilterForScript(U_array* rest) {
  int32_t sid = 0;
  // Unlike selectIfUnselectedForScript, this takes a table symbol as well as an item keyword,
  // since the lookup handles both. The sid is expected at index 1 in either case.
  Vey_sessionFace* session = rest && rest->length() > 0 ? editSessionOfTableOrItem(rest->valAtIndex(0)) : nullptr;
  if (!session || !intAt(rest, 1, &sid)) return error();
  U_val args = sidArguments(sid, false);
  return okOrError(session->selection().selectIfUnselectedAndSelectGroups(args.getArrayZ()));
}

U_val Vey_appSelection::convertBoxToRowSelectionForScript(U_array* rest) {
  U_val table = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  Vey_sessionFace* session =
      table.isSymbol() ? dynamic_cast<Vey_sessionFace*>(host_.editSessionOfKind(table.getSymbolZ())) : nullptr;
  return session ? okOrError(session->selection().convertBoxToRowSelection()) : error();
}

// Finds the table from the first argument alone: a symbol goes to the host by name, an integer is
// a table number, and anything else gives null. Item keywords aren't translated to kinds here, as
// they are in editSessionOfTableOrItem.
Vey_sessionFace* Vey_appSelection::selectAllTarget(U_array* rest) {
  U_val first = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  if (first.isSymbol()) return dynamic_cast<Vey_sessionFace*>(host_.editSessionOfKind(first.getSymbolZ()));
  if (!first.isInt()) return nullptr;
  // The first of the tables the user sees rows of in the views.
  if (first.getIntZ() == Vey_editTargets::kSelectionTable) return firstEditSessionWithRows();
  // The selection table's number has been dealt with above, so the shared lookup is told not to
  // accept it.
  return editSessionByNumber(first.getIntZ(), false);
}

// The options are tried in a fixed order: :unselectAll, then :down, then a :sid with its integer,
// then selecting the whole table. The first three can change the target or end the call, so moving
// one changes what a call with several options does.
U_val Vey_appSelection::selectAllForScript(U_array* rest) {
  Vey_sessionFace* target = selectAllTarget(rest);
  if (target && hasOption(rest, S::kw_unselectAll.get())) {
    target->table()->unselectAll();
    return ok();
  }
  if (hasOption(rest, S::kw_down.get())) {
    // :down works on the active show's script table whatever table the first argument named, and
    // even when it named none. That is why the null test on the target comes only after this.
    target = activeShowEditSession(Vey_tables::KindScript);
    if (!target) return error();
  }
  if (!target) return error();
  int32_t sid = 0;
  for (uint32_t i = 0; rest && i + 1 < rest->length(); ++i) {
    // A :sid without an integer after it is passed over and the scan goes on. With [1 :sid 12] the
    // pair is found at index 1, row 12 is selected if it wasn't, and the rest of the method is
    // skipped.
    if (rest->symbolAtIndexZ(i) != S::kw_sid.get() || !intAt(rest, i + 1, &sid)) continue;
    // The whole argument array is passed on here, not a list from sidArguments, so the session
    // sees the other options too.
    if (target->selection().selectIfUnselected(rest) != Ok) return error();
    target->selection().endBoxSelection();
    return ok();
  }
  const bool invert = hasOption(rest, S::kw_invertIfAllSelected.get());
  // Script and positions tables normally select only their represented rows. With
  // :allOriginalsFromAssembled they go on to selectAll below, as the other kinds of table do
  // without it.
  if (!hasOption(rest, S::kw_allOriginalsFromAssembled.get())) {
    // :down is tested again because the target may be a script table with or without it. When both
    // are given, :down leaves the invert flag unused.
    if (target->kind() == Vey_tables::KindScript)
      return okOrError(hasOption(rest, S::kw_down.get()) ? target->selection().selectEventsDown()
                                                         : target->selection().selectAllRepresentedEvents(invert));
    if (target->kind() == Vey_tables::KindPositions)
      return okOrError(target->selection().selectAllRepresentedPositions(invert));
  }
  if (target->selection().selectAll(invert) != Ok) return error();
  // Reached only when the selection succeeded; after a failure the box selection isn't ended.
  target->selection().endBoxSelection();
  return ok();
}

U_val Vey_appSelection::unselectAllForScript(U_array* rest) {
  int32_t number = 0;
  // Here the selection table's number is allowed, and a table symbol isn't: without an integer
  // first argument the call answers error.
  Vey_sessionFace* target = intAt(rest, 0, &number) ? editSessionByNumber(number, true) : nullptr;
  if (!target) return error();
  // The table's own interface gets the same arguments, the table number still at index 0.
  return target->table()->interfaces().unselectAllForScript(rest);
}

U_val Vey_appSelection::selectBoxOrRowIfUnselectedForScript(U_array* rest) {
  U_val table = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  Vey_sessionFace* session =
      table.isSymbol() ? dynamic_cast<Vey_sessionFace*>(host_.editSessionOfKind(table.getSymbolZ())) : nullptr;
  const int32_t x = cellCoordinate(rest, S::x.get());
  const int32_t y = cellCoordinate(rest, S::y.get());
  // cellCoordinate gives -1 for a missing :cell, key or integer, so one sign test covers them all.
  // {x 2, y 0} passes, while {x 2} leaves y at -1 and answers error.
  if (!session || x < 0 || y < 0) return error();
  return okOrError(Vey_editSelection::selectBoxOrRowIfUnselected(session, x, y, hasOption(rest, S::kw_rowOnly.get())));
}

// ---- The edit commands' targets ------------------------------------------------------------

Vey_sessionFace* Vey_appSelection::editSessionByNumber(int32_t number, bool allowSelectionTable) {
  // The edit host may be missing, and these forwarders test it before the shared code is called.
  // Those that look for a session answer null then; those that answer a status give 1.
  return host_.editHost() ? Vey_editTargets::editSessionByNumber(host_.editHost(), number, allowSelectionTable)
                          : nullptr;
}

Vey_sessionFace* Vey_appSelection::editSessionWithSelection() {
  return host_.editHost() ? Vey_editTargets::editSessionWithSelection(host_.editHost()) : nullptr;
}

Vey_sessionFace* Vey_appSelection::showEditSessionOfTable(U_symbol* table) {
  return host_.editHost() ? Vey_editTargets::showEditSessionOfTable(host_.editHost(), table) : nullptr;
}

Vey_sessionFace* Vey_appSelection::editSessionOfFirstTableNamed(U_array* tables) {
  return host_.editHost() ? Vey_editTargets::editSessionOfFirstTableNamed(host_.editHost(), tables) : nullptr;
}

Vey_sessionFace* Vey_appSelection::firstEditSessionWithRows() {
  return host_.editHost() ? Vey_editTargets::firstEditSessionWithRows(host_.editHost()) : nullptr;
}

int Vey_appSelection::collectRackParts(U_array* out, bool onlySelected) {
  return host_.editHost() ? Vey_addRacksCommand::collectRackParts(host_.editHost(), out, onlySelected) : 1;
}

int Vey_appSelection::selectLocation(U_symbol* location) {
  return host_.editHost() ? Vey_editSelection::selectLocation(host_.editHost(), location) : 1;
}

int Vey_appSelection::unselectTablesOfNextUndoStep(int kind, bool redo) {
  return host_.editHost() ? Vey_editSelection::unselectTablesOfNextUndoStep(host_.editHost(), kind, redo) : 1;
}

U_val Vey_appSelection::tableOperationForScript(U_array* rest) {
  U_val table = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  Vey_sessionFace* session =
      table.isSymbol() ? dynamic_cast<Vey_sessionFace*>(host_.editSessionOfKind(table.getSymbolZ())) : nullptr;
  if (!session) return error();
  // A missing cell isn't refused here as it is in selectBoxOrRowIfUnselectedForScript, since some
  // operations take their column from the arguments instead. The coordinates may therefore be -1
  // when they are passed on.
  const int32_t x = cellCoordinate(rest, S::x.get());
  const int32_t y = cellCoordinate(rest, S::y.get());
  // The first operation found in this order decides; a filter code > 0 goes
  // to the cell's filter operation.
  struct Operation {
    // Points at the constant itself, so the branches below can compare addresses; the symbol is
    // fetched with get() at each lookup.
    const U_symbolConstant* keyword;
    int filterCode;
  };
  // clang-format off
  static const Operation order[] = {
      {&S::kw_sortByThisColumn, 0},              {&S::kw_addThisColumnToSort, 0},
      {&S::kw_reverseThisColumnSort, 0},         {&S::kw_hideColumn, 0},
      {&S::kw_addSelector, 0},                   {&S::kw_removeSelector, 0},
      {&S::kw_removeAllSelectors, 0},            {&S::kw_addOrRemoveSelector, 0},
      {&S::kw_resetColumnWidths, 0},             {&S::kw_unhideColumn, 0},
      {&S::kw_hideOrUnhideColumn, 0},            {&S::kw_unhideColumns, 0},
      {&S::kw_resetSort, 0},                     {&S::kw_selectThisColumn, 0},
      {&S::kw_filterToThisValue, 2},             {&S::kw_filterToSelectedPositions, 0},
      {&S::kw_addThisValueToFilter, 1},          {&S::kw_resetFilter, 3},
      {&S::kw_filterToNotThisValue, 4},          {&S::kw_addNotThisValueToFilter, 5},
      {&S::kw_filterToGreaterThanThisValue, 6},  {&S::kw_filterToGreaterThanOrEqualThisValue, 8},
      {&S::kw_filterToLessThanThisValue, 7},     {&S::kw_filterToLessThanOrEqualThisValue, 9},
  };
  // clang-format on
  for (const Operation& operation : order) {
    const U_symbolConstant* keyword = operation.keyword;
    // The table's order decides, not the order of the arguments: a call with :resetSort before
    // :sortByThisColumn runs only the sort by this column.
    const int32_t at = indexOfOption(rest, keyword->get());
    if (at < 0) continue;
    if (operation.filterCode > 0) {
      // For example, :filterToThisValue passes 2 and :resetFilter passes 3, together with the
      // cell.
      session->modifyFilter(x, y, operation.filterCode);
      return ok();
    }
    int32_t column = -1;
    // The values stand right after the keyword. In [table :hideOrUnhideColumn 4 true] the keyword
    // is at 1, the column 4 at 2 and the flag at 3.
    const bool hasColumn = intAt(rest, uint32_t(at + 1), &column);
    // rest can be read without a null test here, because a keyword was found in it.
    const U_val flag = uint32_t(at + 2) < rest->length() ? rest->valAtIndex(uint32_t(at + 2)) : U_val();
    // This and the three selector operations after it answer the operation's own status; the
    // branches further down give a fixed answer.
    if (keyword == &S::kw_hideColumn) return okOrError(session->tableEditor().tableOperation(keyword->get(), x, y));
    if (keyword == &S::kw_addSelector) return okOrError(session->addSelector(x));
    if (keyword == &S::kw_removeSelector) return okOrError(session->removeSelector(x));
    if (keyword == &S::kw_removeAllSelectors) return okOrError(session->removeAllSelectors());
    // Needs both a column and a boolean to change anything, and answers the integer 0 in either
    // case, not ok.
    if (keyword == &S::kw_addOrRemoveSelector) {
      if (hasColumn && flag.isBool()) session->addOrRemoveSelector(column, flag.getBoolZ());
      return U_val(0);
    }
    // The forms with values must be tried before the form without them below, which matches the
    // same two keywords. A :hideOrUnhideColumn with a column but no boolean therefore unhides all
    // columns.
    if (keyword == &S::kw_unhideColumn && hasColumn) {
      session->tableEditor().unhideColumn(column);
      return ok();
    }
    if (keyword == &S::kw_hideOrUnhideColumn && hasColumn && flag.isBool()) {
      session->tableEditor().hideOrUnhideColumn(column, flag.getBoolZ());
      return ok();
    }
    // Either of the two above without their values unhides every column.
    if (keyword == &S::kw_unhideColumn || keyword == &S::kw_hideOrUnhideColumn) {
      session->tableEditor().unhideColumns();
      return ok();
    }
    if (keyword == &S::kw_filterToSelectedPositions) {
      filterToSelectedPositions(session);
      return ok();
    }
    // Takes the keywords without a branch of their own, such as the sorts, :resetColumnWidths,
    // :unhideColumns and :selectThisColumn; the table editor tells them apart by the symbol.
    session->tableEditor().tableOperation(keyword->get(), x, y);
    return ok();
  }
  K_LOG_PRINTF("Unimplemented");
  return ok();
}

// Builds a filter phrase from the names of the selected positions and applies it to the given
// session's table. The names come from the active show's positions table, which may be a different
// session from the one filtered.
int Vey_appSelection::filterToSelectedPositions(Vey_sessionFace* session) {
  Vey_sessionFace* positions = activeShowEditSession(Vey_tables::KindPositions);
  uint32_t column = 0;
  // Only the existence of a position column matters, since the phrase names it by key; the index
  // isn't used further.
  if (!positions || !session || session->table()->columnIndexOfKey(S::position.get(), &column) != Ok) return 1;
  // rows points into this value, so the value has to stay alive until the loop is done.
  U_val selected(false, positions->selectedRows());
  U_array* rows = selected.isArray() ? selected.getArrayZ() : nullptr;
  // With nothing selected the method leaves before any text is built, so the current filter stays
  // as it is.
  if (!rows || rows->length() == 0) return 1;
  // position ( a b ... ): the selector form of the filter phrase.
  U_val text = U_val::newText(u"position (");
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_symbol* name = rows->mapAtIndexZ(i) ? rows->mapAtIndexZ(i)->symbolAtKey(S::position.get()) : nullptr;
    // A row that has no map or no position name adds neither a space nor a word.
    if (!name) continue;
    // Each word brings its own leading space and the end brings one before the bracket, so plain
    // names A and B give: position ( A B ).
    text.getArrayZ()->appendWcs(u" ");
    K_filter::appendFilterWord(text.getArrayZ(), name->name_, false);
  }
  text.getArrayZ()->appendWcs(u" )");
  // The input field, when there is one, gets the same text that is applied next, so it shows the
  // filter in force. Without a field the filter is still applied.
  if (session->filterInputNode()) session->setFilterInputText(text.getArrayZ()->stringBuffer());
  return session->tableEditor().applyFilterText(text.getArrayZ()->stringBuffer(), true, true);
}
