// K_table's keyboard: the special keys, typed characters that start an edit,
// the wheel, the loss of focus and escape. The keys move between three ways
// of selecting: rows (kept by the row store), a box of cells, and the one
// cell being edited; most keys turn one into another.
//
// A commit the column's read function refuses keeps the edit cell open with
// the typing in it: the user sees the text they typed rather than losing it
// to a move that pretended the commit worked.
#include <algorithm>

#include "k/dom/k_dom_api.h"
#include "k/platform/k_ui_sound_player_api.h"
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

int32_t K_table::columnMovedBy(int32_t column, int32_t delta) {
  int32_t p = -1;
  if (assembledPosOfColumn(column, &p) != Ok) return column;
  if (p + delta < 0) return 0;
  int32_t moved = -1;
  return columnOfAssembledPos(p + delta, &moved) == Ok ? moved : column;
}

int32_t K_table::rowMovedBy(int32_t row, int32_t delta) {
  const int32_t n = numAssembledRowsShown();
  if (n == 0) return 0;
  int64_t r = int64_t(row) + delta;
  if (r < 0) return 0;
  return r > n - 1 ? n - 1 : int32_t(r);
}

int K_table::collapsedBoxMovedBy(int32_t* column, int32_t* row, int32_t columns, int32_t rows) {
  if (columns != 0 && rows != 0) return 1;
  int32_t p = -1, q = -1;
  if (assembledPosOfColumn(boxAnchorColumn_, &p) != Ok || assembledPosOfColumn(boxCursorColumn_, &q) != Ok) return 1;
  const int32_t left = p <= q ? boxAnchorColumn_ : boxCursorColumn_;
  const int32_t right = p <= q ? boxCursorColumn_ : boxAnchorColumn_;
  const int32_t top = std::min(boxAnchorRow_, boxCursorRow_);
  const int32_t bottom = std::max(boxAnchorRow_, boxCursorRow_);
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

int K_table::moveRowSelection(int32_t delta, bool extend) {
  K_tableChangeScope scope(this);
  const int32_t n = numAssembledRowsShown();
  if (n == 0) return Ok;
  U_array* rows = assembledRows();
  const int32_t first = firstSelectedAssembledRow();
  int32_t target = 0;
  if (first < 0) {
    target = currentRow_;
    if (target < 0 || target >= n) target = delta > 1 ? n - 1 : 0;
    rowStore_->selectRow(rows->mapAtIndexZ(uint32_t(target)));
  } else {
    int32_t from = delta < 0 ? first : lastSelectedAssembledRow();
    const int32_t last = lastIndicatedAssembledRow_;
    if (last >= 0 && last < n && assembledRowSelected(uint32_t(last))) from = last;
    target = rowMovedBy(from, delta);
    if (!extend) rowStore_->unselectAllRows();
    // The rows may be reassembled by the store's change: read them again.
    rows = assembledRows();
    if (extend && target != from && assembledRowSelected(uint32_t(target))) {
      if (U_map* row = rows->mapAtIndexZ(uint32_t(from))) rowStore_->unselectRow(row);
    } else if (U_map* row = rows->mapAtIndexZ(uint32_t(target))) {
      rowStore_->selectRow(row);
    }
  }
  currentRow_ = first < 0 ? target : std::min(target, first);
  setLastIndicatedAssembledRow(target, true);
  scrollRowIntoView(target, true);
  return Ok;
}

U_val K_table::moveSelectedRow(int32_t delta, bool extend) {
  K_tableChangeScope scope(this);
  setBoxActive(false);
  moveRowSelection(delta, extend);
  input_.setInteractionMode(0);
  return U_val(S::ok.get());
}

int K_table::beginEditAt(int32_t column, int32_t row, const char16_t* typed, bool focus) {
  K_tableChangeScope scope(this);
  if (cellEdit_.active() || boxActive_ || row < 0 || row >= numAssembledRowsShown()) return 1;
  U_val editable = editableText(column, row);
  const char16_t* e = textOf(editable);
  if (!e) e = u"";
  unselectAll();
  cellEdit_.setColumn(column);
  cellEdit_.setRow(row);
  cellEdit_.setActive(true);
  if (typed) {
    cellEdit_.setTexts(typed, e, focus);
    uint32_t code = 65;
    if (typed[0]) {
      code = typed[0];
      if (code >= 0xd800 && code < 0xdc00 && typed[1] >= 0xdc00 && typed[1] < 0xe000)
        code = 0x10000 + ((code - 0xd800) << 10) + (typed[1] - 0xdc00);
    }
    playUiSound(S::character.get(), U_val(int32_t(code)));
  } else {
    cellEdit_.setTexts(e, e, focus);
  }
  return Ok;
}

int K_table::beginEditInFirstSelectedRow(int32_t column) {
  const int32_t first = firstSelectedAssembledRow();
  if (first < 0) return 1;
  return beginEditAt(column, first, nullptr, true);
}

int K_table::boxFromFirstSelectedRow() {
  K_tableChangeScope scope(this);
  const int32_t first = firstSelectedAssembledRow();
  if (first < 0) return 1;
  rowStore_->unselectAllRows();
  setBoxCell(currentColumn_, first, true);
  setBoxActive(true);
  scrollRowIntoView(first, true);
  return Ok;
}

int K_table::rowSelectionFromBox(bool notifyHandler) {
  K_tableChangeScope scope(this);
  if (!boxActive_ || cellEdit_.active()) return 1;
  int32_t p = -1, q = -1;
  const bool cornersShown =
      assembledPosOfColumn(boxAnchorColumn_, &p) == Ok && assembledPosOfColumn(boxCursorColumn_, &q) == Ok;
  const int32_t row = cornersShown ? std::max(boxAnchorRow_, boxCursorRow_) : boxAnchorRow_;
  U_array* rows = assembledRows();
  U_map* shown = rows && row >= 0 && uint32_t(row) < rows->length() ? rows->mapAtIndexZ(uint32_t(row)) : nullptr;
  if (!shown || !K_rowStoreApi::hasRowSelectionFlag(shown)) return 1;
  rowStore_->selectRow(shown);
  currentRow_ = row;
  setLastIndicatedAssembledRow(row, notifyHandler);
  setBoxActive(false);
  return Ok;
}

// Commits the edit input's value (when it is text) and closes the edit cell.
// A refused commit keeps the cell open with the typing: false.
bool K_table::closeEditCell(const U_val& value) {
  if (const char16_t* text = textOf(value)) {
    if (isError(cellEdit_.commitText(text))) {
      cellEdit_.setInitialText(text);
      return false;
    }
  }
  cellEdit_.setActive(false);
  return true;
}

// ---- Special keys ----------------------------------------------------------------

// Control with Left or Right, away from an edit: the box becomes its row's
// selection, or the first selected row becomes a box.
void K_table::switchRowsAndCells() {
  if (boxActive_) rowSelectionFromBox(true);
  else boxFromFirstSelectedRow();
}

void K_table::switchEditedRowToSelection(const U_val& value) {
  U_array* rows = assembledRows();
  const int32_t r = cellEdit_.row();
  U_map* shown = rows && r >= 0 && uint32_t(r) < rows->length() ? rows->mapAtIndexZ(uint32_t(r)) : nullptr;
  if (!shown || !K_rowStoreApi::hasRowSelectionFlag(shown)) return;
  if (!closeEditCell(value)) return;
  // The commit may have reassembled the rows: find the row again.
  rows = assembledRows();
  shown = rows && r >= 0 && uint32_t(r) < rows->length() ? rows->mapAtIndexZ(uint32_t(r)) : nullptr;
  if (shown) rowStore_->selectRow(shown);
  currentRow_ = r;
  setLastIndicatedAssembledRow(r, true);
}

void K_table::verticalMove(int32_t delta, const U_val& value, bool shift) {
  playUiSound(S::cursorMovement.get(), U_val());
  int32_t row = -1;
  if (cellEdit_.active()) {
    if (!closeEditCell(value)) return;
    row = rowMovedBy(cellEdit_.row(), delta);
    setBoxCell(cellEdit_.column(), row, true);
    setBoxActive(true);
  } else if (!boxActive_) {
    moveSelectedRow(delta, shift);
    return;
  } else if (shift) {
    row = rowMovedBy(boxCursorRow_, delta);
    setBoxCursorCell(boxCursorColumn_, row);
    currentColumn_ = boxCursorColumn_;
    currentRow_ = row;
    setLastIndicatedAssembledRow(row, true);
  } else {
    int32_t column = -1;
    if (collapsedBoxMovedBy(&column, &row, 0, delta) != Ok) {
      column = boxCursorColumn_;
      row = boxCursorRow_;
    }
    setBoxCell(column, row, true);
  }
  scrollRowIntoView(row, true);
}

void K_table::horizontalMove(int32_t delta, const U_val& value, bool shift, bool isTab) {
  playUiSound(S::cursorMovement.get(), U_val());
  int32_t row = -1;
  if (cellEdit_.active()) {
    if (!closeEditCell(value)) return;
    row = cellEdit_.row();
    setBoxCell(columnMovedBy(cellEdit_.column(), delta), row, true);
    setBoxActive(true);
  } else if (!boxActive_) {
    if (boxFromFirstSelectedRow() != Ok) moveRowSelection(0, false);
    return;
  } else if (!shift || isTab) {
    int32_t column = -1;
    if (collapsedBoxMovedBy(&column, &row, delta, 0) != Ok) {
      column = boxCursorColumn_;
      row = boxCursorRow_;
    }
    setBoxCell(column, row, true);
  } else {
    const int32_t column = columnMovedBy(boxCursorColumn_, delta);
    row = boxCursorRow_;
    setBoxCursorCell(column, row);
    currentColumn_ = column;
  }
  scrollRowIntoView(row, true);
}

void K_table::enterWhileEditing(const U_val& value, bool shift) {
  const int32_t column = cellEdit_.column(), row = cellEdit_.row();
  U_array* originals = newOriginalRowsOfAssembledRow(row);
  U_val held(false, originals);  // the originals outlive a reassembly
  if (const char16_t* text = textOf(value)) {
    if (isError(cellEdit_.commitText(text))) {
      cellEdit_.setInitialText(text);
      return;
    }
  }
  cellEdit_.setActive(false);
  U_array* rows = assembledRows();
  U_map* original = originals->length() ? originals->mapAtIndexZ(0) : nullptr;
  if (shift) {
    U_map* shown = rows && row >= 0 && uint32_t(row) < rows->length() ? rows->mapAtIndexZ(uint32_t(row)) : nullptr;
    if (shown) rowStore_->selectRow(shown);
    currentRow_ = row;
    setLastIndicatedAssembledRow(row, true);
  } else {
    U_map* shown = rows && row >= 0 && uint32_t(row) < rows->length() ? rows->mapAtIndexZ(uint32_t(row)) : nullptr;
    bool covers = false;
    if (shown && original) K_rowStoreApi::rowCoversRow(shown, original, &covers);
    if (covers || !original) {
      const int32_t d = rowMovedBy(row, 1);
      U_val next = d == row ? U_val() : editableText(column, d);
      const char16_t* text = typingStartsEdit_ || d == row ? nullptr : textOf(next);
      if (typingStartsEdit_ || d == row) {
        setBoxCell(column, d, false);
        setBoxActive(true);
      } else if (text) {
        cellEdit_.setColumn(column);
        cellEdit_.setRow(d);
        cellEdit_.setActive(true);
        setBoxActive(false);
        cellEdit_.setTexts(text, text, true);
      }
      scrollRowIntoView(d, true);
    } else {
      // The edit moved the row (a sort, say): follow it.
      int32_t sid = -1, found = -1;
      original->valAtKey(S::sid.get()).intStrict(&sid);
      if (findAssembledRowIndexCoveringSid(&found, sid) == Ok) {
        rows = assembledRows();
        rowStore_->selectRow(rows->mapAtIndexZ(uint32_t(found)));
        currentRow_ = found;
        scrollRowIntoView(found, true);
        setLastIndicatedAssembledRow(found, true);
      }
    }
  }
  playUiSound(S::enter.get(), U_val());
}

int K_table::specialKeyDown(int32_t key, const U_val& value, bool shift, bool control) {
  K_tableChangeScope scope(this);
  switch (key) {
    case kBackspace:
    case kDelete: {
      playUiSound(S::operation.get(), U_val());
      U_array* none = new U_array;
      del(none);
      U::releaseArray(&none);
      return Ok;
    }
    case kTab:
    case kLeft:
    case kRight:
      if (control) {
        if (key != kTab) {
          if (cellEdit_.active()) switchEditedRowToSelection(value);
          else switchRowsAndCells();
        }
        return Ok;
      }
      horizontalMove(key == kRight || (key == kTab && !shift) ? 1 : -1, value, shift, key == kTab);
      return Ok;
    case kEnter:
    case kF2:
      if (cellEdit_.active()) {
        if (key == kEnter) enterWhileEditing(value, shift);
        return Ok;
      }
      if (boxActive_) {
        bool editable = false;
        if (isColumnEditable(uint32_t(std::max(boxLeftColumn_, 0)), &editable) == Ok && editable &&
            boxLeftColumn_ >= 0) {
          const int32_t column = boxLeftColumn_, row = boxTopRow_;
          setBoxActive(false);
          beginEditAt(column, row, nullptr, true);
        }
      } else {
        bool editable = false;
        if (currentColumn_ >= 0 && isColumnEditable(uint32_t(currentColumn_), &editable) == Ok && editable)
          beginEditInFirstSelectedRow(currentColumn_);
      }
      return Ok;
    case kEscape: escape(); return Ok;
    case kPageUp:
    case kPageDown: verticalMove(key == kPageUp ? -tableRectY_ : tableRectY_, value, shift); return Ok;
    case kUp:
    case kDown: verticalMove(key == kUp ? -1 : 1, value, shift); return Ok;
    case kHome:
    case kEnd: verticalMove(key == kHome ? -1000000 : 1000000, value, shift); return Ok;
    default: return 1;
  }
}

int K_table::typedCharacter(uint32_t code) {
  K_tableChangeScope scope(this);
  if (cellEdit_.active() || code < 32 || code == 127 || !boxActive_ || boxWidth_ != 1 || boxHeight_ != 1) return 1;
  char16_t units[3] = {};
  if (code >= 0x10000 && code <= 0x10ffff) {
    units[0] = char16_t(0xd800 + ((code - 0x10000) >> 10));
    units[1] = char16_t(0xdc00 + ((code - 0x10000) & 0x3ff));
  } else if (code < 0x10000) {
    units[0] = char16_t(code);
  } else {
    return 1;
  }
  // A space (or any white space) starts an empty edit.
  const bool blank = units[1] == 0 && isBlank(units[0]);
  const char16_t* typed = blank ? u"" : units;
  bool editable = false;
  const int32_t column = boxLeftColumn_, row = boxTopRow_;
  if (column < 0 || isColumnEditable(uint32_t(column), &editable) != Ok || !editable) return 1;
  setBoxActive(false);
  return beginEditAt(column, row, typed, false);
}

void K_table::wheelRows(double notches) {
  K_tableChangeScope scope(this);
  scrollByRows(-int32_t(notches));
}

bool K_table::losingFocus(const U_val& value, K_domApi* dom) {
  K_tableChangeScope scope(this);
  const bool editing = cellEdit_.active();
  cellEdit_.setActive(false);
  // Only typing is committed: a missing value must not empty the last cell
  // that was edited.
  const char16_t* text = textOf(value);
  if (editing && text) cellEdit_.commitText(text);
  if (K_domApi* document = dom ? dom : tableDom_) document->setFocus(nullptr, false);
  if (editing) {
    setBoxCell(cellEdit_.column(), cellEdit_.row(), true);
    setBoxActive(true);
    input_.setInteractionMode(0);
  }
  return false;
}

U_val K_table::escape() {
  K_tableChangeScope scope(this);
  currentRow_ = -1;
  setLastIndicatedAssembledRow(-1, true);
  if (cellEdit_.active()) {
    cellEdit_.setActive(false);
    setBoxCell(cellEdit_.column(), cellEdit_.row(), false);
    setBoxActive(true);
    rowStore_->unselectAllRows();
    if (tableDom_) playUiSound(S::escape.get(), U_val());
  } else if (boxActive_) {
    setBoxActive(false);
    rowStore_->unselectAllRows();
    if (tableDom_) playUiSound(S::escape.get(), U_val());
  } else {
    input_.setInteractionMode(0);
    const bool hadSelection = firstSelectedAssembledRow() >= 0;
    rowStore_->unselectAllRows();
    if (tableDom_ && hadSelection) playUiSound(S::escape.get(), U_val());
  }
  return U_val(S::ok.get());
}
