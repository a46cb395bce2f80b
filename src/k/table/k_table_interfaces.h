// K_tableInterfaces: what a table answers through its object maps. Scripts
// and the edit sessions reach every table operation through the capability
// interfaces, asking the table's object map for the interface by its symbol,
// the verb followed by "Api"; the map's object interface is this face, the
// map's object the table. The interfaces are in one list: the order the face
// derives from them, each with its place in the order the interface query
// tries them. The table owns its face; each answer asks the table, its
// input, its edit cell or its clipboard, in a change scope where it changes
// the view (k_table_interfaces.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "k/api/k_capability_apis.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "k/table/k_copy_api.h"
#include "k/table/k_table_object_api.h"

// clang-format off
#define K_TABLE_INTERFACES(X) \
  X(numSelectedRows, 2) \
  X(handleDomEvent, 0) \
  X(buttonDownDataRow, 3) \
  X(buttonStateUpWhitespace, 15) \
  X(buttonStateUpDataRow, 14) \
  X(cursorPositionWhitespace, 13) \
  X(cursorPositionDataRow, 12) \
  X(buttonDownWhitespace, 4) \
  X(escape, 6) \
  X(editableText, 7) \
  X(handleDomEventOptionalArgs, 1) \
  X(formattedText, 8) \
  X(initialEditCellText, 10) \
  X(setInitialEditCellText, 11) \
  X(moveSelectedRow, 5) \
  X(copy, 16) \
  X(cut, 17) \
  X(del, 18) \
  X(selectAll, 19) \
  X(unselectAll, 20) \
  X(setBox, 21) \
  X(clearBox, 23) \
  X(pasteBox, 22) \
  X(unhideColumns, 24) \
  X(hideColumn, 25) \
  X(undo, 26) \
  X(redo, 27) \
  X(editCellAssembledPosX, 30) \
  X(editCellAssembledPosY, 31) \
  X(setEditCellAssembledPosX, 28) \
  X(setEditCellAssembledPosY, 29) \
  X(setEditCellActive, 33) \
  X(editCellActive, 32) \
  X(setScrollRangeExtensionY, 36) \
  X(scrollPosSuggestedMaxY, 38) \
  X(scrollPosSuggestedMaxX, 37) \
  X(setFilterPhraseToTableTemplateInitialFilterPhrase, 53) \
  X(tableFilterPhrase, 54) \
  X(tableFilter, 55) \
  X(scrollPosY, 40) \
  X(scrollPosX, 39) \
  X(setScrollPosY, 42) \
  X(setScrollPosX, 41) \
  X(setTableId, 47) \
  X(setTranslationTable, 48) \
  X(setTableTemplate, 49) \
  X(setTableBindings, 50) \
  X(tableBindings, 51) \
  X(setTableFilterPhrase, 52) \
  X(setTableRectX, 43) \
  X(setTableRectY, 44) \
  X(tableRectX, 45) \
  X(tableRectY, 46) \
  X(formatTable, 9) \
  X(commitEditCellText, 34) \
  X(csvFromFormattedAssembledRows, 35)
// clang-format on

// One base class of the face per entry.
#define K_TABLE_INTERFACE_BASE(verb, rank) \
 public \
  K_##verb##Api,

class K_table;

class K_tableInterfaces : K_TABLE_INTERFACES(K_TABLE_INTERFACE_BASE) public K_tableObjectApi {
 public:
  explicit K_tableInterfaces(K_table& table) : table_(table) {}
  K_tableInterfaces(const K_tableInterfaces&) = delete;
  K_tableInterfaces& operator=(const K_tableInterfaces&) = delete;

  // The interface symbols in the order the query tries them (borrowed).
  static const std::vector<U_symbol*>& interfaceQueryOrder();

  // U_objectApi: a map other than the table's own object map that lets the
  // table go drops its reference. copyApi is the one interface asked by name.
  int releaseObject(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // The edit input's two slots.
  U_val setEditCellBackupText(const char16_t* text) override;
  U_val setEditCellFocusFlag(int32_t focus) override;

  // ---- The element's events and the pointer (K_tableInput) -------------------
  U_val handleDomEvent(U_map* event) override;
  U_val handleDomEventOptionalArgs(U_array* args) override;
  U_val buttonDownDataRowForScript(int32_t column, int32_t row, bool shift, bool control) override;
  U_val buttonStateUpDataRowForScript(int32_t column, int32_t row, bool shift, bool control) override;
  U_val cursorPositionDataRowForScript(U_array* args) override;
  U_val buttonDownWhitespaceForScript(double xOut, double yOut, bool shift, bool control) override;
  U_val buttonStateUpWhitespaceForScript(double xOut, double yOut, bool shift, bool control) override;
  U_val cursorPositionWhitespaceForScript(double xOut, double yOut, bool shift, bool control) override;

  // ---- The model operations ----------------------------------------------------
  // K_copyApi: the box's cells when the box is on, else the selected rows
  // with their header line.
  int copy(U_val* out, K_platformApi* platform, U_array* options) override;
  U_val numSelectedRowsForScript() override;
  U_val escapeForScript() override;
  U_val editableTextForScript(int32_t column, int32_t row) override;
  U_val formattedTextForScript(int32_t slot, int32_t row) override;
  U_val initialEditCellTextForScript() override;
  U_val setInitialEditCellTextForScript(const char16_t* text) override;
  U_val moveSelectedRowForScript(int32_t delta, bool extend) override;
  U_val cutForScript(K_platformApi* platform, U_array* options) override;
  U_val delForScript(U_array* options) override;
  U_val selectAllForScript(U_array* rest) override;
  U_val unselectAllForScript(U_array* rest) override;
  U_val setBoxForScript(int32_t anchorColumn, int32_t anchorRow, int32_t cursorColumn, int32_t cursorRow) override;
  U_val clearBoxForScript() override;
  U_val pasteBoxForScript(K_platformApi* platform, U_array* args) override;
  U_val unhideColumnsForScript() override;
  U_val hideColumnForScript(U_symbol* key) override;
  // The answer goes into the evaluator's value: ok, or error on an empty stack.
  void undoForScript(U_evaluator* ev, U_array* rest) override;
  void redoForScript(U_evaluator* ev, U_array* rest) override;
  U_val editCellAssembledPosXForScript() override;
  U_val editCellAssembledPosYForScript() override;
  U_val setEditCellAssembledPosXForScript(int32_t column) override;
  U_val setEditCellAssembledPosYForScript(int32_t row) override;
  U_val setEditCellActiveForScript(bool active) override;
  U_val editCellActiveForScript() override;
  U_val setScrollRangeExtensionYForScript(int32_t y) override;
  U_val scrollPosSuggestedMaxYForScript() override;
  U_val scrollPosSuggestedMaxXForScript() override;
  U_val setFilterPhraseToTableTemplateInitialFilterPhraseForScript() override;
  U_val tableFilterPhraseForScript() override;
  U_val tableFilterForScript() override;
  U_val scrollPosYForScript() override;
  U_val scrollPosXForScript() override;
  // As setFirstVisibleRow, the value taken as unsigned: -1 is the last place.
  U_val setScrollPosYForScript(int32_t y) override;
  U_val setScrollPosXForScript(int32_t x) override;
  U_val setTableIdForScript(int32_t id) override;
  U_val setTranslationTableForScript(U_map* table) override;
  U_val setTableTemplateForScript(U_map* tableTemplate) override;
  U_val setTableBindingsForScript(U_map* bindings) override;
  U_val tableBindingsForScript() override;
  U_val setTableFilterPhraseForScript(const char16_t* phrase) override;
  U_val setTableRectXForScript(int32_t x) override;
  U_val setTableRectYForScript(int32_t y) override;
  U_val tableRectXForScript() override;
  U_val tableRectYForScript() override;
  U_val formatTableForScript(U_array* rest) override;
  U_val commitEditCellTextForScript(const char16_t* text) override;
  U_val csvFromFormattedAssembledRowsForScript() override;

 private:
  K_table& table_;
};
