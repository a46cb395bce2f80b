// Vey_editSessionApi: what the show and the application's windows ask of the
// edit session of one table, the face of Vey_editSession (app/session) as the
// folders below the session see it. A session owns its table's K_table and
// K_rowStoreApi; the show makes its nine sessions through the application
// (Vey_appApi::newEditSession) and destroys them. A session keeps two marks
// of its store's data change count: the save mark (unsaved changes) and the
// change mark (the idle backup).
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "app/show/vey_view_edits_api.h"
#include "k/table/k_filter_phrase_api.h"
#include "k/table/k_table.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class K_domApi;
class Vey_appApi;
class Vey_show;
struct Vey_representedModel;

// What a session is made with.
struct Vey_editSessionParams {
  Vey_appApi* app = nullptr;
  Vey_show* show = nullptr;
  // The parts collection a parts session shows; null for a show's tables.
  void* partsCollection = nullptr;
  // The number by which the parts window selects its collection (2: the
  // active show's own parts); 0 for tables other than parts.
  int partsSource = 0;
  // The show's data map: the store keeps its rows and history there.
  U_map* stateMap = nullptr;
  int kind = 0;
  U_symbol* rowsKey = nullptr;
  U_symbol* selectionCountKey = nullptr;
  U_symbol* keyIndexMapKey = nullptr;  // null: no key index
  U_symbol* keyProperty = nullptr;     // null: no key property
  bool detached = false;
  U_symbol* appWindowType = nullptr;
  uint8_t byteArgument = 0;
  int partsSourceArgument = 0;

  // The params of a table of the kind on the data map: its keys from the
  // kind's table, and collection 2 for a show's parts.
  static Vey_editSessionParams ofKind(int kind, Vey_appApi* app, U_map* stateMap);
};

class Vey_editSessionApi {
 public:
  virtual int kind() = 0;
  virtual K_table* table() = 0;
  K_rowStoreApi* rowStore() { return table()->rowStore(); }

  // The counters of the session's row store.
  virtual int dataChangeCount() = 0;
  virtual int changeCount() = 0;

  // The data change count differs from the save mark.
  virtual bool hasUnsavedChanges() = 0;
  // true: the save mark becomes -1 (always unsaved); false: the current
  // count. Invalidates windows and menus when the mark changed.
  virtual void setModified(bool modified) = 0;
  // The change mark of the idle backup and its setter (true: -1; false: the
  // current count).
  virtual int changeMark() = 0;
  virtual void setChangeMark(bool changed) = 0;

  // Clears the hovered-row state (and invalidates the rows when one was
  // hovered).
  virtual void clearHover() = 0;
  // The map the table looks its column functions and consolidation names up
  // in.
  virtual void setTableBindings(U_map* bindings) = 0;
  virtual void unselectAll() = 0;

  // Inserts the rows of a CSV whose first row names the columns (a header
  // field matches a column by property key or translated title, ignoring
  // ASCII case; other fields and read-only columns are ignored); each cell is
  // read with the column's read function in its lenient form, and a cell that
  // reads as error leaves its key unset. New sids. 1 when the header matches
  // no column (nothing inserted).
  virtual int insertRows(U_array* csvRows) = 0;
  // Inserts the row maps (new sids) with the fix-ups of the session's kind,
  // as one undoable insertion; 1 when nothing could be inserted.
  virtual int insertRowMaps(U_array* rows) = 0;
  // perShowSettings only: the row named name gets the value as an undoable
  // row update, or a new row {settingName settingValue k_sortIndex} is
  // appended. 1 when the rows cannot be read.
  virtual int setPerShowSettingRow(U_symbol* name, const U_val& value) = 0;

  // ---- What the show's commands and script context use
  // The consolidation box: a one-element array the session owns whose
  // element 0 is the consolidation applied to its table now (borrowed).
  virtual U_array* consolidationBox() = 0;
  // A new blank row of the session's table (not added).
  virtual U_val newRow() = 0;
  // positions: count new rows named with numbers of digits places, from the
  // point; with avoidOthers they are placed clear of the existing positions
  // and the represented models (not added).
  virtual U_val newPositionRows(int count, int digits, const U_dvec3& point, bool avoidOthers) = 0;
  // Unselects every row, leaves box mode and adds the rows as one undoable
  // addition; the new rows arrive selected. 0 when added.
  virtual int addRowsReplacingSelection(U_array* rows) = 0;
  // parts: adds the row as a new part or updates the part of its number;
  // with fillSuggestions a copy first goes through the show's suggestions.
  virtual int addPart(U_map* row, bool fillSuggestions, bool quiet) = 0;
  // parts: each listed part number takes its quota (a whole number, never
  // below 0) on its stored row (rows[i]) or on a new row from the parts
  // template when rows[i] is null; unless keepOtherQuotas, every other part
  // whose quota is a number other than 0 gets 0. One undo step, the changed
  // rows selected. 1 changing nothing for a session that is not a parts
  // table or lists of different lengths (vey_quota_list.cpp).
  int applyQuotas(U_array* numbers, U_array* rows, U_array* quotas, bool keepOtherQuotas);
  // positions: arranges the selected positions in a line of that total
  // length, one undo step.
  virtual int arrangePositions(double length) = 0;
  // Duplicates the selected rows as one undo step without the system
  // clipboard and selects the copies (only them with
  // leaveOnlyTheCopiesSelected); groupMap, when given, gets each copied
  // group symbol -> the symbol of its copy's group. 1 when nothing was
  // duplicated (nothing selected).
  virtual int duplicateSelectedRows(bool /*leaveOnlyTheCopiesSelected*/, U_map* /*chainMap*/, U_map* /*groupMap*/,
                                    bool /*noEditGroupArray*/, bool /*noSubgroupRenaming*/, bool /*noFilter*/) {
    return 1;
  }
  // The views' drag edits (vey_view_edits_api.h); a session without them
  // hands out edits that answer 1, changing nothing.
  virtual Vey_viewEditsApi& viewEdits() {
    static Vey_viewEditsApi none;
    return none;
  }
  // The selected positions duplicated through the clipboard (the design
  // view's copy drag).
  virtual int duplicatePositionsViaClipboard(bool /*leaveOnlyTheCopiesSelected*/, bool /*applyOffset*/) { return 1; }
  // script: a new map of the chain numbers chainRef uses (number to true).
  virtual U_val newUsedChainNumbersMap() = 0;
  // A new copy of the table phrase the session's filter bar shows.
  virtual U_val currentFilterBarPhrase() = 0;

  // ---- What the blueprints and forms use
  // Configures the table view by the blueprint row (filter, sort,
  // consolidation, hidden columns, widths and order); quiet plays no
  // interface sound.
  virtual int applyBlueprint(U_map* blueprint, bool quiet) = 0;
  // A new array of [propertyKey "translated column name"] per column of the
  // table view in column order, without the computed columns (sid,
  // k_localSelected, k_originals, k_lineNumber, icon, insertButton, used,
  // quota, qoh, available and the remaining ones); [blank "---"] first when
  // withBlank.
  virtual U_val columnChoices(bool withBlank) = 0;
  // script: a new array of the clause texts of the table phrase (its filter,
  // sort and constraint clauses), or undefined when it does not read.
  virtual U_val splitCurrentFilterBarPhrase(const char16_t* phrase) = 0;
  // A new text: the table phrase the blueprint row configures the session's
  // table with (its filter and sort); undefined when it does not read.
  virtual U_val readTableBlueprint(U_map* blueprint) = 0;
  // Refreshes the session's window; asks its document to redraw.
  virtual void refreshWindow() = 0;
  virtual void redrawDocument() = 0;
  // The parts session's filter-phrase operations (the choices of its facet
  // columns); null for the other tables.
  virtual K_filterPhraseApi* filterPhraseApi() { return nullptr; }

  // ---- What the application's windows use
  // The node of the session's table view (null before it has one).
  virtual U_map* documentNode() = 0;
  // Fills the document of a window of the session's own with the table
  // view. Ok, or 1 when it cannot.
  virtual int updateWindowContent(K_domApi* document) = 0;
  // The table view the app window shows brings itself up to date before
  // the window renders.
  virtual int testAndUpdateWindowContent() = 0;
  // The cursor the table view wants where the pointer is: *cursorId is
  // left as it is when the view wants none of its own.
  virtual void overrideCursor(int* cursorId) = 0;
  // Whether the keys belong to text being edited: a cell editor is open or
  // the session's text field has the document focus.
  virtual bool isEditingText() { return false; }
  // The script table's grouping: groups_and_chains, groups, chains, or null
  // for none.
  virtual U_symbol* groupingMode() { return nullptr; }
  virtual void setGroupingMode(U_symbol*) {}
  // The one selected position's name, null when none or several are
  // selected; the layout view's position filter (vey_allPositions for all);
  // the collection selector rebuilt.
  virtual U_symbol* singleSelectedPosition() { return nullptr; }
  virtual int setLayoutPositionFilter(U_symbol*) { return 1; }
  virtual void updateCollectionSelector() {}
  // An effect icon's file was written (mode 0, the icon's file name), or
  // the icon cache was started afresh (mode 1): the rows showing it, or
  // all, are drawn again. 1 when the table shows no such icon.
  virtual int iconCacheChanged(int, const U_val&) { return 1; }

  virtual ~Vey_editSessionApi() = default;
};
