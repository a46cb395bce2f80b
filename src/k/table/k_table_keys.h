// K_tableKeys: a table's keyboard. It takes the special keys, the typed
// characters that start an edit, the wheel, the loss of focus and escape,
// and moves between the table's three ways of selecting: rows (kept by the
// row store), a box of cells, and the one cell being edited. The table owns
// one and hands it out (keys()); the keys change the table's view state in
// its change scopes (k_table_keys.cpp).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_domApi;
class K_table;

class K_tableKeys {
 public:
  explicit K_tableKeys(K_table& table) : table_(table) {}
  K_tableKeys(const K_tableKeys&) = delete;
  K_tableKeys& operator=(const K_tableKeys&) = delete;

  // The platform's key code, the edit input's value (undefined outside it),
  // and the modifiers. 1 for a key the table does not use.
  int specialKeyDown(int32_t key, const U_val& value, bool shift, bool control);
  // A typed character on a single boxed editable cell starts its edit; 1
  // when the character is ignored.
  int typedCharacter(uint32_t code);
  // Notches away from the user scroll the rows back.
  void wheelRows(double notches);
  // Commits the edit input's text and boxes the edited cell; false.
  bool losingFocus(const U_val& value, K_domApi* dom = nullptr);
  // The escape and moveSelectedRow interfaces: ok.
  U_val escape();
  U_val moveSelectedRow(int32_t delta, bool extend);
  int moveRowSelection(int32_t delta, bool extend);
  // typed null: the cell's own text, all selected; else the typed text with
  // the caret after it. 1 while editing, with the box on, or without the row.
  int beginEditAt(int32_t column, int32_t row, const char16_t* typed, bool focus);
  int beginEditInFirstSelectedRow(int32_t column);
  int boxFromFirstSelectedRow();
  int rowSelectionFromBox(bool notify);
  int32_t columnMovedBy(int32_t column, int32_t delta);
  int32_t rowMovedBy(int32_t row, int32_t delta);
  int collapsedBoxMovedBy(int32_t* column, int32_t* row, int32_t columns, int32_t rows);

 private:
  bool closeEditCell(const U_val& value);
  void switchRowsAndCells();
  void switchEditedRowToSelection(const U_val& value);
  void verticalMove(int32_t delta, const U_val& value, bool shift);
  void horizontalMove(int32_t delta, const U_val& value, bool shift, bool isTab);
  void enterWhileEditing(const U_val& value, bool shift);

  K_table& table_;
};
