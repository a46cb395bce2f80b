// K_tableKeys: the special keys, typed characters that start an edit,
// the wheel, the loss of focus and escape. The keys move between three ways
// of selecting: rows (kept by the row store), a box of cells, and the one
// cell being edited; most keys turn one into another. The few K_table
// members here are what the keys ask of the table: the interface sound, the
// rows shown and selected, the rows scrolled by a step.
//
// A commit the column's read function refuses keeps the edit cell open with
// the typing in it: the user sees the text they typed rather than losing it
// to a move that pretended the commit worked.
#include <algorithm>
#include <string>

#include "k/dom/k_dom_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_table_keys.h"

#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// The key codes of specialKeyDown (the platform's virtual keys).
enum Key : int32_t {
  kBackspace = 8,
  kTab = 9,
  kEnter = 13,
  kEscape = 27,
  kPageUp = 33,
  kPageDown = 34,
  kEnd = 35,
  kHome = 36,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40,
  kDelete = 46,
  kF2 = 113,
};

const char16_t* textOf(const U_val& v) {
  return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()) ? v.getWcsPermissive() : nullptr;
}

// The white space a typed character can be (the control characters never
// reach typing).
bool isBlank(char16_t c) {
  return c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 ||
         c == 0x202f || c == 0x205f || c == 0x3000;
}

bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }

}  // namespace

void K_table::playUiSound(U_symbol* sound, const U_val& argument) {
  if (!uiSoundPlayer_.isMap()) return;
  K_uiSoundPlayerApi* player = nullptr;
  if (U::getApiFromObjectMap(&player, uiSoundPlayer_.getMapZ(), S::uiSoundPlayerApi.get()) == Ok)
    player->playUiSound(sound, argument);
}

// ---- Rows and columns moved by a step ---------------------------------------------------

int32_t K_table::numAssembledRowsShown() {
  U_array* rows = assembledRows();
  return rows ? int32_t(rows->length()) : 0;
}

int32_t K_table::firstSelectedAssembledRow() {
  const int32_t n = numAssembledRowsShown();
  for (int32_t r = 0; r < n; ++r)
    if (assembledRowSelected(uint32_t(r))) return r;
  return -1;
}

int32_t K_table::lastSelectedAssembledRow() {
  for (int32_t r = numAssembledRowsShown() - 1; r >= 0; --r)
    if (assembledRowSelected(uint32_t(r))) return r;
  return -1;
}

int32_t K_tableKeys::columnMovedBy(int32_t column, int32_t delta) {
  int32_t p = -1;
  if (table_.assembledPosOfColumn(column, &p) != Ok) return column;
  if (p + delta < 0) return 0;
  int32_t moved = -1;
  return table_.columnOfAssembledPos(p + delta, &moved) == Ok ? moved : column;
}

int32_t K_tableKeys::rowMovedBy(int32_t row, int32_t delta) {
  const int32_t n = table_.numAssembledRowsShown();
  if (n == 0) return 0;
  int64_t r = int64_t(row) + delta;
  if (r < 0) return 0;
  return r > n - 1 ? n - 1 : int32_t(r);
}

int K_tableKeys::collapsedBoxMovedBy(int32_t* column, int32_t* row, int32_t columns, int32_t rows) {
  if (columns != 0 && rows != 0) return 1;
  int32_t p = -1, q = -1;
  if (table_.assembledPosOfColumn(table_.boxAnchorColumn_, &p) != Ok ||
      table_.assembledPosOfColumn(table_.boxCursorColumn_, &q) != Ok)
    return 1;
  const int32_t left = p <= q ? table_.boxAnchorColumn_ : table_.boxCursorColumn_;
  const int32_t right = p <= q ? table_.boxCursorColumn_ : table_.boxAnchorColumn_;
  const int32_t top = std::min(table_.boxAnchorRow_, table_.boxCursorRow_);
  const int32_t bottom = std::max(table_.boxAnchorRow_, table_.boxCursorRow_);
  if (columns < 0) {
    *column = columnMovedBy(left, columns);
    *row = top;
  } else if (columns > 0) {
    *column = columnMovedBy(right, columns);
    *row = top;
  } else {
    *column = left;
    *row = rowMovedBy(rows < 0 ? top : bottom, rows);
  }
  return Ok;
}

void K_table::scrollByRows(int32_t delta) {
  int64_t to = int64_t(scrollPosY_) + delta;
  const int32_t max = maxScrollPosY();
  if (to > max) to = max;
  if (to < 0) to = 0;
  if (to == scrollPosY_) return;
  scrollPosY_ = int32_t(to);
  displayStale_ = true;
}

// ---- Rows, box and edit cell ---------------------------------------------------------

int K_tableKeys::moveRowSelection(int32_t delta, bool extend) {
  K_tableChangeScope scope(&table_);
  const int32_t n = table_.numAssembledRowsShown();
  if (n == 0) return Ok;
  U_array* rows = table_.assembledRows();
  const int32_t first = table_.firstSelectedAssembledRow();
  int32_t target = 0;
  if (first < 0) {
    target = table_.currentRow_;
    if (target < 0 || target >= n) target = delta > 1 ? n - 1 : 0;
    table_.rowStore_->selectRow(rows->mapAtIndexZ(uint32_t(target)));
  } else {
    int32_t from = delta < 0 ? first : table_.lastSelectedAssembledRow();
    const int32_t last = table_.lastIndicatedAssembledRow_;
    if (last >= 0 && last < n && table_.assembledRowSelected(uint32_t(last))) from = last;
    target = rowMovedBy(from, delta);
    if (!extend) table_.rowStore_->unselectAllRows();
    // The rows may be reassembled by the store's change: read them again.
    rows = table_.assembledRows();
    if (extend && target != from && table_.assembledRowSelected(uint32_t(target))) {
      if (U_map* row = rows->mapAtIndexZ(uint32_t(from))) table_.rowStore_->unselectRow(row);
    } else if (U_map* row = rows->mapAtIndexZ(uint32_t(target))) {
      table_.rowStore_->selectRow(row);
    }
  }
  table_.currentRow_ = first < 0 ? target : std::min(target, first);
  table_.setLastIndicatedAssembledRow(target, true);
  table_.scrollRowIntoView(target, true);
  return Ok;
}

U_val K_tableKeys::moveSelectedRow(int32_t delta, bool extend) {
  K_tableChangeScope scope(&table_);
  table_.setBoxActive(false);
  moveRowSelection(delta, extend);
  table_.input_.setInteractionMode(0);
  return U_val(S::ok.get());
}

int K_tableKeys::beginEditAt(int32_t column, int32_t row, const char16_t* typed, bool focus) {
  K_tableChangeScope scope(&table_);
  if (table_.cellEdit_.active() || table_.boxActive_ || row < 0 || row >= table_.numAssembledRowsShown()) return 1;
  U_val editable = table_.editableText(column, row);
  const char16_t* e = textOf(editable);
  if (!e) e = u"";
  table_.unselectAll();
  table_.cellEdit_.setColumn(column);
  table_.cellEdit_.setRow(row);
  table_.cellEdit_.setActive(true);
  if (typed) {
    table_.cellEdit_.setTexts(typed, e, focus);
    uint32_t code = 65;
    if (typed[0]) {
      code = typed[0];
      if (code >= 0xd800 && code < 0xdc00 && typed[1] >= 0xdc00 && typed[1] < 0xe000)
        code = 0x10000 + ((code - 0xd800) << 10) + (typed[1] - 0xdc00);
    }
    table_.playUiSound(S::character.get(), U_val(int32_t(code)));
  } else {
    table_.cellEdit_.setTexts(e, e, focus);
  }
  return Ok;
}

int K_tableKeys::beginEditInFirstSelectedRow(int32_t column) {
  const int32_t first = table_.firstSelectedAssembledRow();
  if (first < 0) return 1;
  return beginEditAt(column, first, nullptr, true);
}

int K_tableKeys::boxFromFirstSelectedRow() {
  K_tableChangeScope scope(&table_);
  const int32_t first = table_.firstSelectedAssembledRow();
  if (first < 0) return 1;
  table_.rowStore_->unselectAllRows();
  table_.setBoxCell(table_.currentColumn_, first, true);
  table_.setBoxActive(true);
  table_.scrollRowIntoView(first, true);
  return Ok;
}

int K_tableKeys::rowSelectionFromBox(bool notifyHandler) {
  K_tableChangeScope scope(&table_);
  if (!table_.boxActive_ || table_.cellEdit_.active()) return 1;
  int32_t p = -1, q = -1;
  const bool cornersShown = table_.assembledPosOfColumn(table_.boxAnchorColumn_, &p) == Ok &&
                            table_.assembledPosOfColumn(table_.boxCursorColumn_, &q) == Ok;
  const int32_t row = cornersShown ? std::max(table_.boxAnchorRow_, table_.boxCursorRow_) : table_.boxAnchorRow_;
  U_array* rows = table_.assembledRows();
  U_map* shown = rows && row >= 0 && uint32_t(row) < rows->length() ? rows->mapAtIndexZ(uint32_t(row)) : nullptr;
  if (!shown || !K_rowStoreApi::hasRowSelectionFlag(shown)) return 1;
  table_.rowStore_->selectRow(shown);
  table_.currentRow_ = row;
  table_.setLastIndicatedAssembledRow(row, notifyHandler);
  table_.setBoxActive(false);
  return Ok;
}

// Commits the edit input's value (when it is text) and closes the edit cell.
// A refused commit keeps the cell open with the typing: false.
bool K_tableKeys::closeEditCell(const U_val& value) {
  if (const char16_t* text = textOf(value)) {
    if (isError(table_.cellEdit_.commitText(text))) {
      table_.cellEdit_.setInitialText(text);
      return false;
    }
  }
  table_.cellEdit_.setActive(false);
  return true;
}

// ---- Special keys ----------------------------------------------------------------

// Control with Left or Right, away from an edit: the box becomes its row's
// selection, or the first selected row becomes a box.
void K_tableKeys::switchRowsAndCells() {
  if (table_.boxActive_) rowSelectionFromBox(true);
  else boxFromFirstSelectedRow();
}

void K_tableKeys::switchEditedRowToSelection(const U_val& value) {
  U_array* rows = table_.assembledRows();
  const int32_t r = table_.cellEdit_.row();
  U_map* shown = rows && r >= 0 && uint32_t(r) < rows->length() ? rows->mapAtIndexZ(uint32_t(r)) : nullptr;
  if (!shown || !K_rowStoreApi::hasRowSelectionFlag(shown)) return;
  if (!closeEditCell(value)) return;
  // The commit may have reassembled the rows: find the row again.
  rows = table_.assembledRows();
  shown = rows && r >= 0 && uint32_t(r) < rows->length() ? rows->mapAtIndexZ(uint32_t(r)) : nullptr;
  if (shown) table_.rowStore_->selectRow(shown);
  table_.currentRow_ = r;
  table_.setLastIndicatedAssembledRow(r, true);
}

void K_tableKeys::verticalMove(int32_t delta, const U_val& value, bool shift) {
  table_.playUiSound(S::cursorMovement.get(), U_val());
  int32_t row = -1;
  if (table_.cellEdit_.active()) {
    if (!closeEditCell(value)) return;
    row = rowMovedBy(table_.cellEdit_.row(), delta);
    table_.setBoxCell(table_.cellEdit_.column(), row, true);
    table_.setBoxActive(true);
  } else if (!table_.boxActive_) {
    moveSelectedRow(delta, shift);
    return;
  } else if (shift) {
    row = rowMovedBy(table_.boxCursorRow_, delta);
    table_.setBoxCursorCell(table_.boxCursorColumn_, row);
    table_.currentColumn_ = table_.boxCursorColumn_;
    table_.currentRow_ = row;
    table_.setLastIndicatedAssembledRow(row, true);
  } else {
    int32_t column = -1;
    if (collapsedBoxMovedBy(&column, &row, 0, delta) != Ok) {
      column = table_.boxCursorColumn_;
      row = table_.boxCursorRow_;
    }
    table_.setBoxCell(column, row, true);
  }
  table_.scrollRowIntoView(row, true);
}

void K_tableKeys::horizontalMove(int32_t delta, const U_val& value, bool shift, bool isTab) {
  table_.playUiSound(S::cursorMovement.get(), U_val());
  int32_t row = -1;
  if (table_.cellEdit_.active()) {
    if (!closeEditCell(value)) return;
    row = table_.cellEdit_.row();
    table_.setBoxCell(columnMovedBy(table_.cellEdit_.column(), delta), row, true);
    table_.setBoxActive(true);
  } else if (!table_.boxActive_) {
    if (boxFromFirstSelectedRow() != Ok) moveRowSelection(0, false);
    return;
  } else if (!shift || isTab) {
    int32_t column = -1;
    if (collapsedBoxMovedBy(&column, &row, delta, 0) != Ok) {
      column = table_.boxCursorColumn_;
      row = table_.boxCursorRow_;
    }
    table_.setBoxCell(column, row, true);
  } else {
    const int32_t column = columnMovedBy(table_.boxCursorColumn_, delta);
    row = table_.boxCursorRow_;
    table_.setBoxCursorCell(column, row);
    table_.currentColumn_ = column;
  }
  table_.scrollRowIntoView(row, true);
}

void K_tableKeys::enterWhileEditing(const U_val& value, bool shift) {
  const int32_t column = table_.cellEdit_.column(), row = table_.cellEdit_.row();
  U_array* originals = table_.newOriginalRowsOfAssembledRow(row);
  U_val held(false, originals);  // the originals outlive a reassembly
  if (const char16_t* text = textOf(value)) {
    if (isError(table_.cellEdit_.commitText(text))) {
      table_.cellEdit_.setInitialText(text);
      return;
    }
  }
  table_.cellEdit_.setActive(false);
  U_array* rows = table_.assembledRows();
  U_map* original = originals->length() ? originals->mapAtIndexZ(0) : nullptr;
  if (shift) {
    U_map* shown = rows && row >= 0 && uint32_t(row) < rows->length() ? rows->mapAtIndexZ(uint32_t(row)) : nullptr;
    if (shown) table_.rowStore_->selectRow(shown);
    table_.currentRow_ = row;
    table_.setLastIndicatedAssembledRow(row, true);
  } else {
    U_map* shown = rows && row >= 0 && uint32_t(row) < rows->length() ? rows->mapAtIndexZ(uint32_t(row)) : nullptr;
    bool covers = false;
    if (shown && original) K_rowStoreApi::rowCoversRow(shown, original, &covers);
    if (covers || !original) {
      const int32_t d = rowMovedBy(row, 1);
      U_val next = d == row ? U_val() : table_.editableText(column, d);
      const char16_t* text = table_.typingStartsEdit_ || d == row ? nullptr : textOf(next);
      if (table_.typingStartsEdit_ || d == row) {
        table_.setBoxCell(column, d, false);
        table_.setBoxActive(true);
      } else if (text) {
        table_.cellEdit_.setColumn(column);
        table_.cellEdit_.setRow(d);
        table_.cellEdit_.setActive(true);
        table_.setBoxActive(false);
        table_.cellEdit_.setTexts(text, text, true);
      }
      table_.scrollRowIntoView(d, true);
    } else {
      // The edit moved the row (a sort, say): follow it.
      int32_t sid = -1, found = -1;
      original->valAtKey(S::sid.get()).intStrict(&sid);
      if (table_.findAssembledRowIndexCoveringSid(&found, sid) == Ok) {
        rows = table_.assembledRows();
        table_.rowStore_->selectRow(rows->mapAtIndexZ(uint32_t(found)));
        table_.currentRow_ = found;
        table_.scrollRowIntoView(found, true);
        table_.setLastIndicatedAssembledRow(found, true);
      }
    }
  }
  table_.playUiSound(S::enter.get(), U_val());
}

int K_tableKeys::specialKeyDown(int32_t key, const U_val& value, bool shift, bool control) {
  K_tableChangeScope scope(&table_);
  switch (key) {
    case kBackspace:
    case kDelete: {
      table_.playUiSound(S::operation.get(), U_val());
      U_array* none = new U_array;
      table_.del(none);
      U::releaseArray(&none);
      return Ok;
    }
    case kTab:
    case kLeft:
    case kRight:
      if (control) {
        if (key != kTab) {
          if (table_.cellEdit_.active()) switchEditedRowToSelection(value);
          else switchRowsAndCells();
        }
        return Ok;
      }
      horizontalMove(key == kRight || (key == kTab && !shift) ? 1 : -1, value, shift, key == kTab);
      return Ok;
    case kEnter:
    case kF2:
      if (table_.cellEdit_.active()) {
        if (key == kEnter) enterWhileEditing(value, shift);
        return Ok;
      }
      if (table_.boxActive_) {
        bool editable = false;
        if (table_.isColumnEditable(uint32_t(std::max(table_.boxLeftColumn_, 0)), &editable) == Ok && editable &&
            table_.boxLeftColumn_ >= 0) {
          const int32_t column = table_.boxLeftColumn_, row = table_.boxTopRow_;
          table_.setBoxActive(false);
          beginEditAt(column, row, nullptr, true);
        }
      } else {
        bool editable = false;
        if (table_.currentColumn_ >= 0 && table_.isColumnEditable(uint32_t(table_.currentColumn_), &editable) == Ok &&
            editable)
          beginEditInFirstSelectedRow(table_.currentColumn_);
      }
      return Ok;
    case kEscape: escape(); return Ok;
    case kPageUp:
    case kPageDown: verticalMove(key == kPageUp ? -table_.tableRectY_ : table_.tableRectY_, value, shift); return Ok;
    case kUp:
    case kDown: verticalMove(key == kUp ? -1 : 1, value, shift); return Ok;
    case kHome:
    case kEnd: verticalMove(key == kHome ? -1000000 : 1000000, value, shift); return Ok;
    default: return 1;
  }
}

int K_tableKeys::typedCharacter(uint32_t code) {
  K_tableChangeScope scope(&table_);
  char16_t units[3] = {};
  if (code >= 0x10000 && code <= 0x10ffff) {
    units[0] = char16_t(0xd800 + ((code - 0x10000) >> 10));
    units[1] = char16_t(0xdc00 + ((code - 0x10000) & 0x3ff));
  } else if (code >= 32 && code != 127 && code < 0x10000) {
    units[0] = char16_t(code);
  } else {
    return 1;
  }
  if (table_.cellEdit_.active()) {
    // Once the edit's input is in the document it has the focus and takes
    // the typing itself. Letters typed quickly after the first one can come
    // before the input is made: they belong to the edit, after what it holds.
    if (table_.cellEdit_.inputReusable()) return 1;
    const U_val held = table_.cellEdit_.initialText();
    std::u16string text = held.getWcsPermissive() ? held.getWcsPermissive() : u"";
    if (text.size() + 2 > K_tableCellEdit::kInputMaxLength) return Ok;
    text += units;
    table_.cellEdit_.setInitialText(text.c_str());
    table_.playUiSound(S::character.get(), U_val(int32_t(code)));
    return Ok;
  }
  if (!table_.boxActive_ || table_.boxWidth_ != 1 || table_.boxHeight_ != 1) return 1;
  // A space (or any white space) starts an empty edit.
  const bool blank = units[1] == 0 && isBlank(units[0]);
  const char16_t* typed = blank ? u"" : units;
  bool editable = false;
  const int32_t column = table_.boxLeftColumn_, row = table_.boxTopRow_;
  if (column < 0 || table_.isColumnEditable(uint32_t(column), &editable) != Ok || !editable) return 1;
  table_.setBoxActive(false);
  return beginEditAt(column, row, typed, false);
}

void K_tableKeys::wheelRows(double notches) {
  K_tableChangeScope scope(&table_);
  table_.scrollByRows(-int32_t(notches));
}

bool K_tableKeys::losingFocus(const U_val& value, K_domApi* dom) {
  K_tableChangeScope scope(&table_);
  const bool editing = table_.cellEdit_.active();
  table_.cellEdit_.setActive(false);
  // Only typing is committed: a missing value must not empty the last cell
  // that was edited.
  const char16_t* text = textOf(value);
  if (editing && text) table_.cellEdit_.commitText(text);
  if (K_domApi* document = dom ? dom : table_.tableDom_) document->setFocus(nullptr, false);
  if (editing) {
    table_.setBoxCell(table_.cellEdit_.column(), table_.cellEdit_.row(), true);
    table_.setBoxActive(true);
    table_.input_.setInteractionMode(0);
  }
  return false;
}

U_val K_tableKeys::escape() {
  K_tableChangeScope scope(&table_);
  table_.currentRow_ = -1;
  table_.setLastIndicatedAssembledRow(-1, true);
  if (table_.cellEdit_.active()) {
    table_.cellEdit_.setActive(false);
    table_.setBoxCell(table_.cellEdit_.column(), table_.cellEdit_.row(), false);
    table_.setBoxActive(true);
    table_.rowStore_->unselectAllRows();
    if (table_.tableDom_) table_.playUiSound(S::escape.get(), U_val());
  } else if (table_.boxActive_) {
    table_.setBoxActive(false);
    table_.rowStore_->unselectAllRows();
    if (table_.tableDom_) table_.playUiSound(S::escape.get(), U_val());
  } else {
    table_.input_.setInteractionMode(0);
    const bool hadSelection = table_.firstSelectedAssembledRow() >= 0;
    table_.rowStore_->unselectAllRows();
    if (table_.tableDom_ && hadSelection) table_.playUiSound(S::escape.get(), U_val());
  }
  return U_val(S::ok.get());
}
