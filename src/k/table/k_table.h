// K_table: the model of a table view. It shows the rows of one row store
// through a table template (the columns, their script functions, the initial
// sort and filter phrase, and two forms: the extension form, run whenever the
// store's rows change, and the assembly form, which turns the filtered rows
// into the rows shown). A filter phrase selects the rows shown and may carry
// a sort; the table's own evaluator runs the forms and the column functions.
//
// The table is lazy: setters only mark what went stale, and every reader runs
// the update step it needs first (update: filter, rows, assembly). The
// staleness chain: a template marks the column arrays, which mark the column
// name table, which marks the phrase for parsing; new store rows mark the
// rows, which after the extension form mark the filter text indexes and the
// assembly; an assembly marks the display.
//
// Columns are addressed three ways: the column index (position in the
// template's tableColumns), the order position (after the user's moves) and
// the displayed position (the slot shown, after hidden columns and the
// horizontal scroll are taken out).
//
// Every change of a table runs inside a K_tableChangeScope. Only the
// outermost scope notifies: when it ends, the table compares the snapshot it
// took with its state and sends its callback handler `change` (redraw all),
// [invalidateDomRows flags] or [selectionChange flags] (flags: one boolean
// per display row; an empty array means every row), inside a recursion guard
// keyed by the table.
//
// Files: k_table.cpp (life, template, store, update pipeline, sort, filter
// text indexes), k_table_columns.cpp (columns and the column name table),
// k_table_cells.cpp (cell text both ways, indirect values, CSV rows, sort
// indexes), k_table_view.cpp (selection, box, scrolling, undo, the change
// scope), k_table_copy.cpp (the rows copy), k_table_element.cpp (the table
// element of a document and its refresh), k_table_edit.cpp (box copy, cut,
// delete and paste). The parts that stand apart are classes the table owns
// and hands out; callers ask them: what scripts and object maps reach
// (interfaces(): K_tableInterfaces, k_table_interfaces.h), the keyboard
// (keys(): K_tableKeys, k_table_keys.h), the element's events, the pointer
// and the scroll bar (input(): K_tableInput, k_table_input.h), the edit cell
// (cellEdit(): K_tableCellEdit, k_table_cell_edit.h) and the operations on
// filter phrases (phraseOps(): K_tablePhraseOps, k_table_phrase_ops.h). The
// self-tests are K_tableSelfTests (k_table_self_tests.h).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "k/platform/k_callback_handler_api.h"
#include "k/table/k_cell_readers.h"
#include "k/table/k_filter.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table_cell_edit.h"
#include "k/table/k_table_input.h"
#include "k/table/k_table_interfaces.h"
#include "k/table/k_table_keys.h"
#include "k/table/k_table_phrase_ops.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_table;
class U_evaluator;

// The scope every change of a table runs in (a value object on the stack).
// Nested scopes do nothing of their own; the outermost snapshots the view on
// entry and notifies on exit.
class K_tableChangeScope {
 public:
  explicit K_tableChangeScope(K_table* table);
  ~K_tableChangeScope();
  K_tableChangeScope(const K_tableChangeScope&) = delete;
  K_tableChangeScope& operator=(const K_tableChangeScope&) = delete;

 private:
  friend class K_table;
  K_table* table_;
  bool outermost_ = false;
  // The selection of each display row on entry, when fewer than 100 fit.
  std::vector<uint8_t> selection_;
  bool selectionTaken_ = false;
  bool headerShown_ = true;
  int32_t boxLeft_ = -1, boxTop_ = -1, boxWidth_ = 0, boxHeight_ = 0;
  int32_t changeCount_ = 0, dataChangeCount_ = 0;
  bool editCellActive_ = false;
  int32_t editCellRow_ = -1;
  int32_t pressedColumn_ = -1, pressedRow_ = -1, hoveredColumn_ = -1, hoveredRow_ = -1;
  bool modePressed_ = false, modeHovered_ = false, pressedFlag_ = false;
  int32_t scrollPosX_ = 0, scrollPosY_ = 0;
  int32_t formatCount_ = -1, columnsChangeCount_ = -1, seenDataChangeCount_ = -1;
  int32_t hoverColumn_ = -1;
  bool hoverFlag1_ = false, hoverFlag2_ = false, hoverFlag3_ = false;
};

class K_table : public K_filterValueReader {
 public:
  // ---- Life ------------------------------------------------------------------
  // The creator holds the one reference. The command queue (borrowed) is
  // where the table's input handling queues script commands.
  explicit K_table(U_array* commandQueue = nullptr);
  K_table(const K_table&) = delete;
  K_table& operator=(const K_table&) = delete;
  void retain() { ++refCount_; }
  // Drops one reference; the table is destroyed at 0.
  void release();
  // The value of the built-in table: a new table in a new object map of type
  // table whose reference is the table's only one.
  static U_val newTableValue();
  // A new value holding a new object map for this table (one more reference).
  U_val newScriptObject();
  // The table's own object map (borrowed; not a reference).
  U_map* scriptObject() const { return scriptObject_; }
  // The table's evaluator (borrowed): the owner may bind functions in it.
  U_evaluator* evaluator() const { return evaluator_; }

  // What the table answers through its object maps: the capability
  // interfaces and the object interface (k_table_interfaces.h).
  K_tableInterfaces& interfaces() { return interfaces_; }

  // ---- Template, translation, bindings, store -----------------------------
  // A deep copy of the template (or none) replaces the table's.
  void setTableTemplate(U_map* tableTemplate);
  U_map* tableTemplate() const { return tableTemplate_; }
  // A one-level copy; titles beginning with "||" are shown through it.
  virtual void setTranslationTable(U_map* translationTable);
  U_map* userTranslationTable() const { return translationTable_; }
  // A one-level copy: nested maps stay shared with the caller. Each symbol
  // key is bound in the table's evaluator before the rows are next taken.
  void setTableBindings(U_map* bindings);
  U_map* tableBindings() const { return tableBindings_; }
  // Null returns to the table's own store; another store is retained.
  int setRowStore(K_rowStoreApi* store);
  K_rowStoreApi* rowStore() const { return rowStore_; }
  int rowsDataChangeCount() const { return rowStore_->dataChangeCount(); }
  // In a change scope: every row of the store goes, new copies of the rows
  // come in (new sids), as one undo step, all unselected.
  int replaceRows(U_array* rows);
  // Adds rows to the store (*out: the added rows), leaves the box.
  int addRows(U_array* rows, U_val* out);
  // The handler receives every event of the table.
  void setAssemblyCallbackHandler(K_callbackHandlerApi* handler) { callbackHandler_ = handler; }
  K_callbackHandlerApi* callbackHandler() const { return callbackHandler_; }
  void setTableId(int32_t id) { tableId_ = id; }
  int32_t tableId() const { return tableId_; }
  void setUiSoundPlayer(const U_val& player) { uiSoundPlayer_ = player; }
  // At most 99 code units are kept.
  void setName(const char16_t* name);
  const char16_t* name() const { return tableName_; }

  // ---- Rows --------------------------------------------------------------
  // The rows as shown (borrowed), after update.
  U_array* assembledRows();
  // Ok; also the assembly count, which moves with every assembly.
  int assembledRowsAndCount(U_array** rows, int* count);
  // The table's own list (borrowed), after update: linked copies of the
  // store's rows holding the columns the extension derives, in the order
  // the table sorts them. The store's rows keep their values and order.
  U_array* storeRows();
  // The first assembled row whose sid (or one of whose originals' sid) is
  // the sid: Ok, or 1 for sid -1 or no match.
  int findAssembledRowWithSid(int32_t sid, uint32_t* out);
  U_map* firstSelectedStoreRow();
  int numSelectedAssembledRows();

  // ---- Filter and sort -----------------------------------------------------
  // 1 for a null text.
  int setFilterPhrase(const char16_t* phrase);
  const char16_t* filterPhrase() const;
  void setFilterPhraseToTemplateInitial();
  // The parsed phrase (borrowed, after the filter is brought up to date).
  U_array* rowFilter();
  // Ok and the phrase's edit group (borrowed), or 1 when it has none.
  int filterEditGroup(U_array** out);
  int setSort(U_array* keys, U_array* reversals);
  // [keys reversals]: 1 when missing or the first element is no array.
  int setSortPair(const U_val& pair);
  void setSortToTemplateInitialSort();
  // A new [keys reversals] pair of copies.
  U_val newSortPair();
  U_array* sortProperties() const { return sortProperties_; }
  U_array* sortReversals() const { return sortReversals_; }
  // The filter text indexes as a value, built when stale.
  U_val filterTextIndexes();

  // ---- Phrase operations (K_tablePhraseOps) ----------------------------------
  // Each parses against the table's columns and leaves the table as it is.
  K_tablePhraseOps& phraseOps() { return phraseOps_; }

  // ---- What the phrase operations ask of the table ---------------------------
  // The update steps, and the columns' and rows' arrays after them.
  void update();
  void updateTemplate();
  void updateColumnNameTable();
  void updateColumns();
  void updateFilterTextIndexes();
  U_array* storeRowsArray() const { return storeRows_.isArray() ? storeRows_.getArrayZ() : nullptr; }
  U_array* filterTextIndexesArray() const { return filterTextIndexes_; }
  U_array* columnNames() {
    updateTemplate();
    return columnNames_;
  }
  U_array* selectorColumnKeys() {
    updateTemplate();
    return selectorColumnKeys_;
  }
  U_array* selectorColumnIndexes() {
    updateTemplate();
    return selectorColumnIndexes_;
  }
  bool assembledRowSelected(uint32_t index);

  // ---- Columns -------------------------------------------------------------
  uint32_t numColumns();
  U_array* columnKeys();
  U_array* newColumnKeysCopy();
  int columnKeyAt(uint32_t i, U_symbol** out);
  int columnNameAt(uint32_t i, U_symbol** out);
  // The first column whose key is the key: Ok, or 1.
  int columnIndexOfKey(U_symbol* key, uint32_t* out);
  int columnWidth(uint32_t i, double* out);
  int isColumnVisible(uint32_t i, bool* out);
  int isColumnEditable(uint32_t i, bool* out);
  int isColumnButtons(uint32_t i, bool* out);
  bool isTemplateColumnVisible(uint32_t i);
  // The column name table after its update (borrowed), and a deep copy.
  U_map* translationTable();
  U_map* newTranslationTableCopy();
  int columnOfAssembledPos(int32_t pos, int32_t* out);
  int assembledPosOfColumn(int32_t column, int32_t* out);
  int assembledPosOfColumnKey(U_symbol* key, int32_t* out);
  // The column's name translated: a new text, or null when no column has
  // the key or its name is empty; the same text borrowed (interned); or as a
  // value, the empty text when there is none.
  U_array* newTranslatedColumnName(U_symbol* key);
  const char16_t* translatedColumnName(U_symbol* key);
  U_val translatedColumnNameValue(U_symbol* key);
  bool isSelectorColumnKey(U_symbol* key);
  bool isSelectorColumnIndex(uint32_t index);
  int firstSortColumnIndex(uint32_t* out);
  // The compare functions of the keys, or null when one is no function.
  U_array* newSortCompareFunctions(U_array* keys);
  U_array* newColumnOrderCopy();
  int32_t maxScrollPosX();
  int setColumnVisible(uint32_t i, bool visible);
  int setColumnWidth(uint32_t i, double width);
  // The width the last setColumnWidth gave the column; 1 when none did.
  int givenColumnWidth(uint32_t i, double* out) const;
  int setColumnOrderPos(uint32_t i, int32_t position);
  int hideColumnWithKey(U_symbol* key);
  void unhideAllColumns();
  int moveColumn(uint32_t column, int32_t direction);
  void showAllColumns();
  void markColumnsStale() { columnsStale_ = true; }
  // The derived arrays (borrowed, after updateColumns).
  U_array* columnShown();
  U_array* assembledColumns();
  U_array* orderedColumns();
  int32_t columnsChangeCount() const { return columnsChangeCount_; }

  // ---- Cell text ------------------------------------------------------------
  // [readFunction text option] with the text prepared (white space trimmed,
  // tabs and line feeds made spaces, at most 16384 code points); option is
  // :errorIfInvalid or :defaultIfInvalid.
  U_val cellValueFromText(U_map* row, uint32_t column, const char16_t* text, U_symbol* option);
  // The editable text of a cell (a text value; empty for undefined).
  U_val formattedCellValue(U_map* row, uint32_t column, const U_val& value);
  // The displayed form of the cell of the key's column; undefined when no
  // column has the key. flatten turns a document fragment into its texts.
  U_val formattedCellValueForKey(U_map* row, U_symbol* key, int32_t rowIndex, bool flatten);
  int resolveIndirectCellValue(U_val* key, U_val* value, U_map* indirect);
  // The editable text of a shown cell, or the symbol error.
  U_val editableText(int32_t column, int32_t row);
  U_array* newColumnIndexesFromNames(U_array* names);
  U_array* newColumnKeysFromNames(U_array* names);
  bool csvTextStartsWithColumnNames(const char16_t* text, int csvKind);
  int addRowsFromCsv(U_array* csv, bool allowEmpty, bool unselectFirst, bool withSortIndex, U_symbol* sortIndexKey,
                     bool appendAtEnd);
  static U_array* newSortIndexBetween(U_array* previous, U_array* next, int32_t step);

  // K_filterValueReader.
  U_val cellValueFromText(uint32_t columnIndex, const char16_t* text, bool errorIfInvalid) override;
  U_val formattedCellValue(uint32_t columnIndex, const U_val& value) override;
  int filterColumnIndexOfKey(U_symbol* key, uint32_t* out) override { return columnIndexOfKey(key, out); }
  int filterColumnKeyAt(uint32_t columnIndex, U_symbol** out) override { return columnKeyAt(columnIndex, out); }

  // ---- Selection, box, view -------------------------------------------------
  int selectAll();
  virtual int unselectAll();
  int selectRowAt(U_map* row, int32_t index, bool notify);
  int selectAssembledRowRange(int32_t first, int32_t count, bool toggle);
  int setAssembledRowsSelected(int32_t first, int32_t last, bool select);
  int applySelectionMap(U_map* selectionMap);
  bool hasBox() const { return boxActive_; }
  void boxAnchorCell(int32_t* column, int32_t* row) const;
  void boxCursorCell(int32_t* column, int32_t* row) const;
  void boxBounds(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const;
  void setBoxActive(bool active);
  int setBoxCell(int32_t column, int32_t row, bool makeCurrent);
  void setBoxCursorCell(int32_t column, int32_t row);
  virtual int leaveBox();
  bool isCellInBox(int32_t column, int32_t row);
  bool hasEditTarget();
  int setHoverState(int32_t column, bool flag1, bool flag2, bool flag3);
  int hoverState(int32_t* column, bool* flag1, bool* flag2, bool* flag3) const;
  void setLastIndicatedAssembledRow(int32_t row, bool notify);
  U_map* lastIndicatedRow();
  void clearLastIndicatedRow() { lastIndicatedAssembledRow_ = -1; }
  int32_t numDisplayRows();
  int32_t maxScrollPosY();
  int32_t firstVisibleRow() const { return scrollPosY_; }
  void setFirstVisibleRow(int32_t row);
  virtual int scrollRowIntoView(int32_t row, bool noCentring);
  static int numVisibleRowsForHeight(int32_t* out, double height, double b, double c, double d, double e, double f,
                                     double g, double h, double l, double m, bool noBar);
  int32_t scrollPosX() const { return scrollPosX_; }
  int32_t scrollPosY() const { return scrollPosY_; }
  void setScrollPosX(int32_t x);
  void setTableRectX(int32_t x);
  void setTableRectY(int32_t y);
  void setScrollRangeExtensionY(int32_t y) { scrollRangeExtensionY_ = y; }
  void setShowHeader(bool show) { showHeader_ = show; }
  // level > 3: the display; else the rows (and with textsChanged the filter
  // text indexes). Then the document and the handler hear of it.
  virtual void invalidate(int level, bool textsChanged, bool leaveBox);
  void invalidateDisplay(bool leaveBox);
  void invalidateDom();
  void setTableDom(K_domApi* dom) { tableDom_ = dom; }
  void setInvalidatedDom(K_domApi* dom) { invalidatedDom_ = dom; }
  void setDisplayFlag(bool flag);
  void setConsolidationColumns(U_array* columns);
  const U_val& consolidationColumns() const { return consolidationColumns_; }
  int setPrintFlag(int index, const U_val& value);
  U_val printFlag(int index) const;
  void setHeaderControlsEnabled(bool enabled) { headerControlsEnabled_ = enabled; }
  int undo();
  int redo();
  // flags[i] becomes true for every true value[i]; the symbol all and an
  // empty list empty flags (every row). 1 for null flags or another value.
  static int mergeRowFlagsValue(const U_val& value, U_array* flags);
  bool displayStale() const { return displayStale_; }
  void clearDisplayStale() { displayStale_ = false; }
  int32_t assemblyCount() const { return assemblyCount_; }

  // The two ends of a change scope (K_tableChangeScope calls them), and the
  // number of scopes open.
  int32_t changeScopeDepth() const { return changeScopeDepth_; }
  virtual void enterChangeScope(K_tableChangeScope* scope);
  virtual void leaveChangeScope(K_tableChangeScope* scope);

  // ---- Copy ----------------------------------------------------------------
  // The box's cells when the box is on (copyUsesBox), else the selected
  // rows with their header line; as K_copyApi describes it.
  int copy(U_val* out, K_platformApi* platform, U_array* options);
  K_copyApi* copyApi() { return &interfaces_; }

  // ---- The table element (k_table_element.cpp) ----------------------------
  // A new table element for the document (null without one), its DOM row
  // flags (one 0 per row built), the assembly count and scroll position the
  // owner keeps for the next refresh.
  U_map* newDomTableElementAndLastDomRowFlags(K_domApi* dom, U_array* flags, int32_t* assemblyCount,
                                              int32_t* scrollPos);
  // Rebuilds only the rows flagged, scrolled in, or whose highlight changed;
  // 1 for a null element or one without its tbody.
  int updateDomTable(K_domApi* dom, U_map* element, U_array* flags, int32_t* assemblyCount, int32_t* scrollPos);
  // Registers the scroll panel for the table's scroll-bar input.
  void updateScrollBars(K_domApi* dom, U_map* scrollPanel);
  // Sets the vertical thumb from the scroll position; 1 without a document
  // or bar.
  int setScrollBarPosition(K_domApi* dom, U_map* bar, double minimumThumbFraction);
  // The header and the rows in view as formatted (borrowed; rebuilt when the
  // display is stale).
  void updateFormattedRows();
  U_array* formattedRows();
  // formatTable: the formatted rows (shared).
  U_val formatTable();
  // A new copy of the text of the cell (row 0 the header), or the symbol
  // error for no such cell or one that is not text.
  U_val formattedText(int32_t slot, int32_t row);
  // The editable-text table of every assembled row (row 0 the translated
  // names); null without assembled rows.
  U_array* newCsvFromFormattedAssembledRows(bool includeLineNumbers);
  U_val csvFromFormattedAssembledRows();
  // Slots shown: tableRectX_, else the number of shown columns.
  int32_t numDisplayColumns();
  void setNumVisibleRows(int32_t count);
  // The symbol none leaves the element without input actions.
  void setSelectionMode(U_symbol* mode) { selectionMode_ = mode; }
  int32_t formatCount() const { return formatCount_; }

  // ---- The edit cell (K_tableCellEdit) ----------------------------------------
  K_tableCellEdit& cellEdit() { return cellEdit_; }

  // ---- The box clipboard (k_table_edit.cpp) -----------------------------------
  // True when the box is on and the options ask for neither :noBox nor :all.
  bool copyUsesBox(U_array* options);
  // Copies, then deletes: the delete's answer.
  U_val cut(K_platformApi* platform, U_array* options);
  // In a change scope: ok or error.
  U_val del(U_array* options);
  // The box's editable cells read from the empty text, or else the
  // originals of the selected shown rows removed (rows the filter hides
  // stay). 0 or 1.
  int deleteSelection();
  // The text argument or the clipboard's; :allowCommaSeparation also splits
  // on semicolons or commas. ok or error.
  U_val pasteBox(K_platformApi* platform, U_array* args);
  // A null text clears the box's cells. 0, or 1 when nothing could go in.
  int pasteTextIntoBox(const char16_t* text, int csvKind);
  // New arrays: the shown row's originals (the row itself when it has a
  // sid), and the selected ones among them.
  U_array* newOriginalRowsOfAssembledRow(int32_t row);
  U_array* newSelectedOriginalRowsOfAssembledRow(int32_t row);
  int appendAssembledRowSids(U_array* sids, int32_t first, int32_t count);
  int findAssembledRowIndexCoveringSid(int32_t* out, int32_t sid);

  // ---- Keys, typing, wheel and focus (K_tableKeys) ---------------------------
  K_tableKeys& keys() { return keys_; }
  // What the keys ask of the table besides its view state: rows scrolled
  // by a step, the edit's start cell and the rows selected.
  void scrollByRows(int32_t delta);
  int32_t currentColumn() const { return currentColumn_; }
  int32_t currentRow() const { return currentRow_; }
  void setCurrentCell(int32_t column, int32_t row) {
    currentColumn_ = column;
    currentRow_ = row;
  }
  int32_t lastIndicatedAssembledRow() const { return lastIndicatedAssembledRow_; }
  void setTypingStartsEdit(bool on) { typingStartsEdit_ = on; }
  int32_t firstSelectedAssembledRow();
  int32_t lastSelectedAssembledRow();

  // ---- Pointer input (K_tableInput) -------------------------------------------
  // The element's events, the pointer and the scroll bar.
  K_tableInput& input() { return input_; }

  // ---- What the pointer input asks of the table ------------------------------
  // The owner's events, the interface sounds, the rows shown, and the view
  // state the pointer reads and moves.
  void sendEvent(const U_val& event, U_val* answer = nullptr);
  void playUiSound(U_symbol* sound, const U_val& argument);
  void playUiSound(U_symbol* sound);
  int32_t numAssembledRowsShown();
  U_array* commandQueue() const { return commandQueue_; }
  bool typingStartsEdit() const { return typingStartsEdit_; }
  bool showHeader() const { return showHeader_; }
  int32_t tableRectX() const { return tableRectX_; }
  int32_t tableRectY() const { return tableRectY_; }
  int32_t hoverColumn() const { return hoverColumn_; }
  int32_t boxCursorColumn() const { return boxCursorColumn_; }
  int32_t boxCursorRow() const { return boxCursorRow_; }
  int32_t boxLeftColumn() const { return boxLeftColumn_; }
  int32_t boxTopRow() const { return boxTopRow_; }
  int32_t boxWidth() const { return boxWidth_; }
  int32_t boxHeight() const { return boxHeight_; }
  void setCurrentColumn(int32_t column) { currentColumn_ = column; }
  void setCurrentRow(int32_t row) { currentRow_ = row; }
  void markDisplayStale() { displayStale_ = true; }

 protected:
  virtual ~K_table();

 private:
  friend class K_tableChangeScope;
  // The keys move the view state the table keeps (box, current cell, rows).
  friend class K_tableKeys;
  // The column's name as shown: translated, or without a table its "||"
  // marker dropped; null for an empty name.
  const char16_t* shownColumnName(uint32_t column);
  void updateFilter();
  void updateRows();
  void updateBox();
  void bindSortVariables();
  void applyBindings();
  void notify(const U_val& event);
  // Calls the named column function on the arguments in the table's
  // evaluator: Ok and the result, or 1 (logged once per name) when the name
  // is unbound or the call raises an error.
  int callColumnFunction(U_symbol* name, const U_val& a, const U_val& b, bool withB, U_val* out);
  // The native form of the column's read function as bound now (null when
  // it has none, or native reads are off), and a read with it known.
  U_symbol* readFunctionOf(uint32_t column);
  K_cellReaders::Reader nativeReaderOf(uint32_t column);
  U_val readCellText(U_map* row, uint32_t column, const char16_t* text, U_symbol* option, K_cellReaders::Reader native);
  U_val displayTextOf(const U_val& value);
  U_symbol* editableFunctionOf(uint32_t column);
  void appendIndexText(U_array* index, U_map* row, uint32_t column);
  int copyRows(U_val* out, K_platformApi* platform, U_array* options);
  int copyBox(U_val* out, K_platformApi* platform, U_array* options);
  // The table element's parts (k_table_element.cpp).
  U_val displayCell(U_map* row, int32_t rowIndex, int32_t column);
  U_map* newHeaderRow(K_domApi* dom);
  // Whether the header cell of the column (next: the next slot's column)
  // shows the right resize pad for the hover state.
  bool hasRightResizePad(int32_t column, int32_t next) const;
  // [handleDomEventOptionalArgs <object map> event_ keyword value].
  U_val optionalArgsAction(U_symbol* keyword, int32_t value) const;
  U_map* newDataRow(K_domApi* dom, int32_t assembledRow, U_map* highlights, U_map* previousInput);
  void refreshRows(K_domApi* dom, U_map* tbody, U_array* flags, int32_t previousScrollPos, U_map* previousInput);
  // Makes the DOM row of plain text cells that showed another row show the
  // assembled row as newDataRow would build it, keeping its nodes (and the
  // text nodes whose texts stay); false, the row untouched, when it or the
  // row it is to show holds more than text cells or the edit input.
  bool refillDataRow(K_domApi* dom, U_map* tr, int32_t assembledRow, U_map* highlights);
  // The slot among the shown columns of the line-number column, or -1.
  int32_t lineNumberColumnSlot() const;
  // Whether the cell of the column in the assembled row is the one pressed
  // (with the pressed look) or hovered over.
  bool pressedLookAt(int32_t column, int32_t assembledRow);
  bool hoveredAt(int32_t column, int32_t assembledRow);
  U_map* highlightMap(U_val* holder);

  int32_t refCount_ = 1;
  U_map* scriptObject_ = nullptr;
  U_array* commandQueue_ = nullptr;
  U_evaluator* evaluator_ = nullptr;
  K_rowStoreApi* rowStore_ = nullptr;
  K_rowStoreApi* ownRowStore_ = nullptr;
  K_callbackHandlerApi* callbackHandler_ = nullptr;
  K_domApi* tableDom_ = nullptr;
  K_domApi* invalidatedDom_ = nullptr;
  int32_t tableId_ = 0;
  char16_t tableName_[100] = {};
  U_val uiSoundPlayer_;

  // Staleness.
  bool filterPhraseStale_ = true;
  bool filterNeedsTexts_ = false;
  bool assemblyUsesFilterTexts_ = false;
  bool displayStale_ = true;
  bool assemblyStale_ = true;
  bool rowsStale_ = true;
  bool filterTextIndexesStale_ = true;
  bool templateStale_ = true;
  bool columnNamesStale_ = true;
  // The first column whose key or shown name is each name, the names with
  // ASCII letters in capitals; made again after the template or the
  // translation changed.
  std::unordered_map<std::u16string, int32_t> columnOfFoldedName_;
  bool columnOfFoldedNameStale_ = true;
  bool columnsStale_ = true;
  bool columnsInitialised_ = false;
  bool extensionUsesSort_ = false;
  bool assemblyUsesSort_ = false;
  bool bindingsPending_ = false;
  bool initialSortApplied_ = false;
  bool initialFilterApplied_ = false;
  bool hasAssemblyForm_ = false;
  bool rowsAssembled_ = false;

  // Filter and sort.
  U_array* filterPhrase_ = nullptr;
  U_array* rowFilter_ = nullptr;
  U_array* filterEditGroup_ = nullptr;
  U_array* sortProperties_ = nullptr;
  U_array* sortReversals_ = nullptr;
  U_array* sortCompareFuncNames_ = nullptr;
  U_array* sortCompareFunctions_ = nullptr;
  U_array* filterTextIndexes_ = nullptr;

  // Template and columns.
  U_map* tableTemplate_ = nullptr;
  U_map* translationTable_ = nullptr;
  U_map* columnNameTable_ = nullptr;
  U_map* tableBindings_ = nullptr;
  U_array* columnNames_ = nullptr;
  U_array* columnKeys_ = nullptr;
  U_array* templateVisible_ = nullptr;
  U_array* columnEditable_ = nullptr;
  U_array* templateIsButtons_ = nullptr;
  U_array* templateWidths_ = nullptr;
  U_array* formatFuncNames_ = nullptr;
  U_array* filterTextFuncNames_ = nullptr;
  U_array* editableTextFuncNames_ = nullptr;
  U_array* readFuncNames_ = nullptr;
  U_array* compareFuncNames_ = nullptr;
  U_array* selectorColumnKeys_ = nullptr;
  U_array* selectorColumnIndexes_ = nullptr;
  U_array* columnShown_ = nullptr;
  U_array* columnIsButtons_ = nullptr;
  U_array* columnWidths_ = nullptr;
  U_array* columnOrderPos_ = nullptr;
  U_array* orderedColumns_ = nullptr;
  U_array* columnAssembledPos_ = nullptr;
  U_array* assembledColumns_ = nullptr;
  U_array* hiddenColumns_ = nullptr;
  U_array* isButtonsOverrides_ = nullptr;
  U_array* userColumnWidths_ = nullptr;
  U_array* userColumnOrder_ = nullptr;
  int32_t columnsChangeCount_ = -1;

  // Rows.
  U_val storeRows_;
  U_array* assembledRows_ = nullptr;
  int32_t seenDataChangeCount_ = -1;
  int32_t assemblyCount_ = -1;
  int32_t formatCount_ = -1;

  // View state.
  int32_t scrollPosX_ = 0, scrollPosY_ = 0;
  int32_t tableRectX_ = 0, tableRectY_ = 0;
  int32_t scrollRangeExtensionY_ = 0;
  bool boxActive_ = false;
  int32_t boxAnchorColumn_ = -1, boxAnchorRow_ = -1, boxCursorColumn_ = -1, boxCursorRow_ = -1;
  int32_t boxLeftColumn_ = -1, boxTopRow_ = -1, boxWidth_ = 0, boxHeight_ = 0;
  int32_t currentColumn_ = 1, currentRow_ = 0;
  int32_t lastIndicatedAssembledRow_ = 0;
  int32_t hoverColumn_ = -1;
  bool hoverFlag1_ = false, hoverFlag2_ = false, hoverFlag3_ = false;
  bool showHeader_ = true;
  bool typingStartsEdit_ = true;
  bool headerControlsEnabled_ = false;
  bool hideColumnGhost_ = false, hideSortMarks_ = false, hideHeaderControls_ = false;
  U_val consolidationColumns_;
  bool consolidationDisplay_ = false;
  int32_t changeScopeDepth_ = 0;
  // The table element.
  U_val formattedRows_;
  U_symbol* selectionMode_ = nullptr;
  // The parts that stand apart, each reaching the table through its public
  // face.
  K_tableCellEdit cellEdit_{*this};
  K_tableInput input_{*this};
  K_tablePhraseOps phraseOps_{*this};
  K_tableKeys keys_{*this};
  K_tableInterfaces interfaces_{*this};
  // Column functions already reported as unbound or failing.
  std::set<U_symbol*> failedFunctions_;
};
