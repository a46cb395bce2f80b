// The edit cell of a table: opening and moving it, the edit input's texts
// and focus mode, and the commit of the typed text. The commit goes through
// the row store, one undo step, into the originals the shown row stands for
// (itself when it has a sid, its k_originals when synthetic); a text the
// column's read function refuses leaves the cell as it was.
#include "k/table/k_table_cell_edit.h"

#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

void K_tableCellEdit::setActive(bool active) {
  K_tableChangeScope scope(&table_);
  if (active == active_) return;
  active_ = active;
  inputReusable_ = false;
}

void K_tableCellEdit::setColumn(int32_t column) {
  K_tableChangeScope scope(&table_);
  table_.setCurrentColumn(column);
  if (column == column_) return;
  column_ = column;
  inputReusable_ = false;
}

void K_tableCellEdit::setRow(int32_t row) {
  K_tableChangeScope scope(&table_);
  table_.setCurrentRow(row);
  table_.setLastIndicatedAssembledRow(row, true);
  if (row == row_) return;
  row_ = row;
  inputReusable_ = false;
}

U_val K_tableCellEdit::initialText() const {
  const char16_t* t = text_.getWcsPermissive();
  return U_val::newText(t ? t : u"");
}

int K_tableCellEdit::setInitialText(const char16_t* text) {
  if (!text) return 1;
  text_ = U_val::newText(text);
  return Ok;
}

U_val K_tableCellEdit::setBackupText(const char16_t* text) {
  if (!text) return U_val(S::error.get());
  backupText_ = U_val::newText(text);
  return U_val(S::ok.get());
}

U_val K_tableCellEdit::setFocusFlag(int32_t focus) {
  focus_ = focus != 0;
  return U_val(S::ok.get());
}

U_val K_tableCellEdit::commitText(const char16_t* text) {
  K_tableChangeScope scope(&table_);
  table_.updateColumns();
  const U_val error(S::error.get());
  bool editable = false;
  if (column_ < 0 || uint32_t(column_) >= table_.numColumns() ||
      table_.isColumnEditable(uint32_t(column_), &editable) != Ok || !editable)
    return error;
  const uint32_t column = uint32_t(column_);
  U_array* rows = table_.assembledRows();
  U_map* shown = rows && row_ >= 0 && uint32_t(row_) < rows->length() ? rows->mapAtIndexZ(uint32_t(row_)) : nullptr;
  U_array* originals = table_.newOriginalRowsOfAssembledRow(row_);
  U_val answer(S::ok.get());
  if (!shown || originals->length() == 0) {
    U::releaseArray(&originals);
    return error;
  }
  U_val value = table_.cellValueFromText(shown, column, text ? text : u"", S::kw_errorIfInvalid.get());
  U_val key = table_.columnKeys()->valAtIndex(column);
  if (value.isSymbol() && value.getSymbolZ() == S::error.get()) {
    // A refused text is no success: the user hears it and the cell stays.
    table_.playUiSound(S::errorDialogOpen.get());
    answer = error;
  } else if (originals->mapAtIndexZ(0) &&
             (!value.isMap() || table_.resolveIndirectCellValue(&key, &value, value.getMapZ()) == Ok)) {
    U_map* props = new U_map;
    if (key.isArray()) {
      U_array* keys = key.getArrayZ();
      U_array* values = value.isArray() ? value.getArrayZ() : nullptr;
      for (uint32_t i = 0; values && i < keys->length() && i < values->length(); ++i)
        props->setAtKey(keys->valAtIndex(i), values->valAtIndex(i));
    } else if (U_map::isValidKey(key)) {
      props->setAtKey(key, value);
    }
    bool same = true;
    for (uint32_t o = 0; o < originals->length() && same; ++o) {
      U_map* original = originals->mapAtIndexZ(o);
      U_array* keys = key.isArray() ? key.getArrayZ() : nullptr;
      const uint32_t n = keys ? keys->length() : 1;
      for (uint32_t i = 0; i < n && same; ++i) {
        U_val k = keys ? keys->valAtIndex(i) : key;
        if (!U_map::isValidKey(k)) continue;
        same = original && U_val::equalDeep(original->valAtKey(k), props->valAtKey(k));
      }
    }
    if (!same) {
      U_array* list = new U_array;
      list->pushMap(props);
      table_.rowStore()->setRowsProps(originals, list, false);
      U::releaseArray(&list);
    }
    U_map::release(props);
  }
  U::releaseArray(&originals);
  return answer;
}

void K_tableCellEdit::setTexts(const char16_t* text, const char16_t* backup, bool focusSelectsAll) {
  text_ = text ? U_val::newText(text) : U_val();
  backupText_ = backup ? U_val::newText(backup) : U_val();
  focus_ = focusSelectsAll;
  inputReusable_ = false;
}
