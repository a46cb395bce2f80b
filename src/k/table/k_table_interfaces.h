// The capability interfaces a table answers, in one list: the order K_table
// derives from them, each with its place in the order the interface query
// tries them (k_table_interfaces.cpp). Scripts and the edit sessions reach
// every table operation through these, asking the table's object map for
// the interface by its symbol, the verb followed by "Api".
#pragma once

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

// One base class of K_table per entry.
#define K_TABLE_INTERFACE_BASE(verb, rank) \
 public \
  K_##verb##Api,
