// K_tableCellEdit: the edit cell of a table: which cell is edited, the edit
// input's starting text, backup and focus mode, whether the input shown can
// be kept at the next refresh, and the commit of the typed text through the
// column's read function into the cell's originals, one undo step. The
// table owns one; its keys, pointer and view open and close the cell, its
// element draws the input from it, and its owners ask it through the
// table's cellEdit().
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_table;

class K_tableCellEdit {
 public:
  // The most UTF-16 units the edit input holds.
  static constexpr uint32_t kInputMaxLength = 16384;

  explicit K_tableCellEdit(K_table& table) : table_(table) {}
  K_tableCellEdit(const K_tableCellEdit&) = delete;
  K_tableCellEdit& operator=(const K_tableCellEdit&) = delete;

  bool active() const { return active_; }
  int32_t column() const { return column_; }
  int32_t row() const { return row_; }
  // Each in a change scope; a change of the cell starts the next edit input
  // afresh.
  void setActive(bool active);
  void setColumn(int32_t column);
  void setRow(int32_t row);
  // The cell as the view state compares it, set as it is (no scope).
  void set(bool active, int32_t column, int32_t row) {
    active_ = active;
    column_ = column;
    row_ = row;
  }
  // Leaves the cell inside the caller's change scope.
  void leave() { active_ = false; }

  // The edit input's starting text (a new text, empty for none), backup and
  // focus mode.
  U_val initialText() const;
  const U_val& text() const { return text_; }
  // 1 for a null text (the old one stays).
  int setInitialText(const char16_t* text);
  U_val setBackupText(const char16_t* text);
  U_val backupText() const { return backupText_; }
  U_val setFocusFlag(int32_t focus);
  bool focus() const { return focus_; }
  void setTexts(const char16_t* text, const char16_t* backup, bool focusSelectsAll);
  // The input shown may be kept by the next refresh of the rows.
  bool inputReusable() const { return inputReusable_; }
  void setInputReusable(bool reusable) { inputReusable_ = reusable; }

  // ok, or error for no editable edit cell with rows, or a text the column's
  // read function refuses (the cell stays as it is).
  U_val commitText(const char16_t* text);

 private:
  K_table& table_;
  bool active_ = false;
  int32_t column_ = -1, row_ = -1;
  bool inputReusable_ = false;
  U_val text_;
  U_val backupText_;
  bool focus_ = true;
};
