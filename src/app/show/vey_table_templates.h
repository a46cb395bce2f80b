// The show's nine table kinds and their templates. A kind (1 script ... 9
// parts) fixes the table's name, where its rows live in the show's data map
// (rows key, selection-count key, key-index map and key property) and its
// template: the value map initialSort, assemblyForm (script and layout only),
// extensionForm, tableColumns, read once from the program's data
// (data/table_templates.txt). The templates' columns fix the show file's
// columns.
#pragma once

#include "u/value/u_val.h"

namespace Vey_tables {

enum Kind : int {
  KindScript = 1,
  KindLayout = 2,
  KindPositions = 3,
  KindModels = 4,
  KindSongs = 5,
  KindBlueprints = 6,
  KindPerShowSettings = 7,
  KindCamera = 8,
  KindParts = 9,
};
constexpr int kNumKinds = 9;

// Where a table of that kind keeps its state in the show's data map.
struct KindInfo {
  U_symbol* tableName;
  U_symbol* rowsKey;
  U_symbol* selectionCountKey;
  U_symbol* keyIndexMapKey;  // null for script and camera
  U_symbol* keyProperty;     // null for script and camera
};
// Kinds 1 to 9; any other kind stops the program.
KindInfo kindInfo(int kind);
// 1 to 9, or 0 for a symbol that names no table.
int sessionKindFromTableName(U_symbol* tableName);
// The table symbol of kinds 1 to 9, or null.
U_symbol* tableNameFromSessionKind(int kind);

// One column map read with the table's defaults: a missing name is "", a
// visible or editable that is not a boolean counts as true, a width that is
// not an integer counts as 100, missing function names are null (the table
// supplies printifyQuote, readOptionalString, the format function and
// compare), canBeSelector and isButtons default to false.
struct Column {
  U_symbol* propertyKey = nullptr;
  const char16_t* name = u"";
  bool visible = true;
  int width = 100;
  bool editable = true;
  U_symbol* formatFuncName = nullptr;
  U_symbol* editableTextFuncName = nullptr;
  U_symbol* readFuncName = nullptr;
  U_symbol* filterTextFuncName = nullptr;
  U_symbol* compareFuncName = nullptr;
  bool canBeSelector = false;
  bool isButtons = false;

  // The texts and symbols are borrowed from the map.
  static Column fromMap(const U_map* column);
};

// Whether the show tables text holds the column: editable, not the line
// number, and for the script table not the derived event time.
bool isStoredColumn(int kind, const Column& column);

}  // namespace Vey_tables

// A new deep copy of the template of the kind (count 1, the caller's); null
// for a kind outside 1 to 9.
U_map* newTableTemplateForKind(int kind);
// The template's columns, borrowed from the shared copy the program read
// once; null for a kind outside 1 to 9.
const U_array* tableColumnsOfKind(int kind);
// A new array of the property keys of the stored columns of the kind, in
// template order (the header of its table in the show tables text).
U_array* newStoredColumnKeys(int kind);
