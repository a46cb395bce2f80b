// K_table view state: selection (kept in the row store), the box, hover and
// the indicated row, scrolling and the view's size, redraw requests, undo and
// redo, and the change scope that turns a change into one event.
#include <cmath>

#include "k/dom/k_dom_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_recursion_guard.h"
#include "u/value/u_symbols.h"

// ---- Change scope ---------------------------------------------------------------

K_tableChangeScope::K_tableChangeScope(K_table* table) : table_(table) { table_->enterChangeScope(this); }

K_tableChangeScope::~K_tableChangeScope() { table_->leaveChangeScope(this); }

bool K_table::assembledRowSelected(uint32_t index) {
  U_array* rows = rowsAssembled_ ? assembledRows_ : storeRowsArray();
  U_map* row = rows && index < rows->length() ? rows->mapAtIndexZ(index) : nullptr;
  return row && K_rowStoreApi::isRowSelected(row);
}

void K_table::enterChangeScope(K_tableChangeScope* scope) {
  if (++changeScopeDepth_ != 1) return;
  scope->outermost_ = true;
  updateBox();
  scope->boxLeft_ = boxLeftColumn_;
  scope->boxTop_ = boxTopRow_;
  scope->boxWidth_ = boxWidth_;
  scope->boxHeight_ = boxHeight_;
  scope->changeCount_ = rowStore_->changeCount();
  scope->dataChangeCount_ = rowStore_->dataChangeCount();
  scope->editCellActive_ = cellEdit_.active();
  scope->editCellRow_ = cellEdit_.row();
  scope->pressedColumn_ = input_.pressedColumn();
  scope->pressedRow_ = input_.pressedRow();
  scope->hoveredColumn_ = input_.hoveredColumn();
  scope->hoveredRow_ = input_.hoveredRow();
  scope->modePressed_ = input_.interactionMode() == 1;
  scope->modeHovered_ = input_.interactionMode() == 2;
  scope->pressedFlag_ = input_.pressedLook();
  scope->scrollPosX_ = scrollPosX_;
  scope->scrollPosY_ = scrollPosY_;
  scope->formatCount_ = formatCount_;
  scope->columnsChangeCount_ = columnsChangeCount_;
  scope->seenDataChangeCount_ = seenDataChangeCount_;
  scope->hoverColumn_ = hoverColumn_;
  scope->hoverFlag1_ = hoverFlag1_;
  scope->hoverFlag2_ = hoverFlag2_;
  scope->hoverFlag3_ = hoverFlag3_;
  scope->headerShown_ = showHeader_;
  update();
  // The columns the scope compares against are the current ones.
  updateColumns();
  scope->columnsChangeCount_ = columnsChangeCount_;
  U_array* rows = rowsAssembled_ ? assembledRows_ : storeRowsArray();
  const int32_t header = showHeader_ ? 1 : 0;
  if (tableRectY_ < 100 && rows && rows->length() > 0) {
    scope->selection_.assign(size_t(tableRectY_ > 0 ? tableRectY_ : 0), 0);
    for (int32_t i = header; i < tableRectY_; ++i) {
      int32_t r = scrollPosY_ + i - header;
      if (r < 0 || uint32_t(r) >= rows->length()) break;
      scope->selection_[size_t(i)] = assembledRowSelected(uint32_t(r)) ? 1 : 0;
    }
    scope->selectionTaken_ = true;
  }
}

void K_table::leaveChangeScope(K_tableChangeScope* scope) {
  if (--changeScopeDepth_ != 0 || !scope->outermost_) return;
  if (rowStore_->dataChangeCount() != scope->dataChangeCount_ || columnsStale_ || rowsStale_ ||
      columnsChangeCount_ != scope->columnsChangeCount_ || seenDataChangeCount_ != scope->seenDataChangeCount_) {
    invalidateDom();
    return;
  }
  const int32_t s = scope->scrollPosY_;
  const int32_t header = showHeader_ ? 1 : 0;
  const int32_t n = numDisplayRows();
  std::vector<uint8_t> flags;
  auto flagRow = [&](int32_t r) {
    if (r < s || r >= s + n) return;
    size_t at = size_t(r + header - s);
    if (flags.size() <= at) flags.resize(at + 1, 0);
    flags[at] = 1;
  };
  const bool selectionChanged = rowStore_->changeCount() != scope->changeCount_;
  if (selectionChanged) {
    update();
    U_array* rows = rowsAssembled_ ? assembledRows_ : storeRowsArray();
    if (!rows || rows->length() == 0 || !scope->selectionTaken_) {
      invalidateDom();
      return;
    }
    for (int32_t i = header; i < tableRectY_; ++i) {
      int32_t r = s + i - header;
      if (r < 0 || uint32_t(r) >= rows->length()) break;
      bool was = size_t(i) < scope->selection_.size() && scope->selection_[size_t(i)];
      if (was != assembledRowSelected(uint32_t(r))) {
        if (flags.size() <= size_t(i)) flags.resize(size_t(i) + 1, 0);
        flags[size_t(i)] = 1;
      }
    }
  }
  // The box: rows it gained or lost, all of it when it moved sideways, and
  // the row of a one-cell box that came or went.
  updateBox();
  const bool moved = boxLeftColumn_ != scope->boxLeft_ || boxWidth_ != scope->boxWidth_;
  const int32_t oldOne = scope->boxWidth_ == 1 && scope->boxHeight_ == 1 ? scope->boxTop_ : -1;
  const int32_t newOne = boxWidth_ == 1 && boxHeight_ == 1 ? boxTopRow_ : -1;
  auto inBox = [](int32_t r, int32_t top, int32_t height) { return r >= top && r < top + height; };
  for (int32_t r = boxTopRow_; boxTopRow_ >= 0 && r < boxTopRow_ + boxHeight_; ++r)
    if (!inBox(r, scope->boxTop_, scope->boxHeight_) || moved || ((r == newOne) != (r == oldOne))) flagRow(r);
  for (int32_t r = scope->boxTop_; scope->boxTop_ >= 0 && r < scope->boxTop_ + scope->boxHeight_; ++r)
    if (!inBox(r, boxTopRow_, boxHeight_) || moved || ((r == newOne) != (r == oldOne))) flagRow(r);
  if (cellEdit_.active() != scope->editCellActive_ || cellEdit_.row() != scope->editCellRow_) {
    flagRow(scope->editCellRow_);
    flagRow(cellEdit_.row());
  }
  const bool pressedNow = input_.interactionMode() == 1;
  if (pressedNow != scope->modePressed_ || input_.pressedRow() != scope->pressedRow_ ||
      input_.pressedLook() != scope->pressedFlag_) {
    flagRow(scope->pressedRow_);
    flagRow(input_.pressedRow());
    if (pressedNow && input_.pressedLook() && !scope->modePressed_ && uiSoundPlayer_.isMap()) {
      K_uiSoundPlayerApi* player = nullptr;
      if (U::getApiFromObjectMap(&player, uiSoundPlayer_.getMapZ(), S::uiSoundPlayerApi.get()) == Ok)
        player->playUiSound(S::hoverOn.get(), U_val());
    }
  }
  if ((input_.interactionMode() == 2) != scope->modeHovered_ || input_.hoveredRow() != scope->hoveredRow_) {
    flagRow(scope->hoveredRow_);
    flagRow(input_.hoveredRow());
  }
  // A changed row also redraws the row below it.
  if (!flags.empty()) {
    flags.push_back(0);
    for (size_t i = flags.size() - 1; i-- > 0;)
      if (flags[i]) flags[i + 1] = 1;
  }
  if (showHeader_ && (hoverColumn_ != scope->hoverColumn_ || hoverFlag1_ != scope->hoverFlag1_ ||
                      hoverFlag2_ != scope->hoverFlag2_ || hoverFlag3_ != scope->hoverFlag3_)) {
    if (flags.empty()) flags.resize(1, 0);
    flags[0] = 1;
  }
  bool any = false;
  for (uint8_t f : flags) any = any || f;
  if (!any) flags.clear();
  if (!any && !selectionChanged && scrollPosY_ == scope->scrollPosY_ && scrollPosX_ == scope->scrollPosX_ &&
      !displayStale_ && formatCount_ == scope->formatCount_)
    return;
  if (scrollPosX_ != scope->scrollPosX_) flags.clear();
  U_array* list = new U_array;
  for (uint8_t f : flags) list->pushBool(f != 0);
  U_symbol* name = selectionChanged ? S::selectionChange.get() : S::invalidateDomRows.get();
  notify(U_val::newArray({U_val(name), U_val(false, list)}));
}

// Sends the event unless an event of this table is under way.
void K_table::notify(const U_val& event) {
  if (!callbackHandler_) return;
  U_recursionGuard guard(this);
  if (!U_recursionGuard::isOutermost(this)) return;
  U_val out;
  callbackHandler_->handleCallback(&out, tableId_, S::table.get(), event);
}

// ---- Selection ------------------------------------------------------------------

int K_table::selectAll() {
  K_tableChangeScope scope(this);
  rowStore_->selectAllRows();
  setBoxActive(false);
  cellEdit_.leave();
  input_.setInteractionMode(0);
  return Ok;
}

int K_table::unselectAll() {
  K_tableChangeScope scope(this);
  rowStore_->unselectAllRows();
  setBoxActive(false);
  input_.setInteractionMode(0);
  return Ok;
}

int K_table::selectRowAt(U_map* row, int32_t index, bool notify) {
  if (!row || !K_rowStoreApi::hasRowSelectionFlag(row)) return 1;
  rowStore_->selectRow(row);
  setBoxActive(false);
  currentRow_ = index;
  setLastIndicatedAssembledRow(index, notify);
  return Ok;
}

int K_table::selectAssembledRowRange(int32_t first, int32_t count, bool toggle) {
  U_array* rows = assembledRows();
  U_map* sids = new U_map;
  bool allSelected = true;
  U_array* range = new U_array;
  for (int32_t i = first; rows && i < first + count; ++i) {
    if (i < 0 || uint32_t(i) >= rows->length()) continue;
    U_map* row = rows->mapAtIndexZ(uint32_t(i));
    if (!row) continue;
    range->pushMap(row);
    if (!K_rowStoreApi::isRowFullySelected(row)) allSelected = false;
  }
  const bool unselect = toggle && allSelected && range->length() > 0;
  // The rows (or originals) whose flag is to change.
  for (uint32_t i = 0; i < range->length(); ++i)
    K_rowStoreApi::addSidsWithSelection(sids, unselect, range->mapAtIndexZ(i));
  if (sids->length() > 0) rowStore_->setRowsWithSidsSelected(sids, !unselect);
  U_map::release(sids);
  U::releaseArray(&range);
  return Ok;
}

int K_table::setAssembledRowsSelected(int32_t first, int32_t last, bool select) {
  K_tableChangeScope scope(this);
  if (select) {
    setBoxActive(false);
    cellEdit_.leave();
  }
  U_array* rows = assembledRows();
  U_array* chosen = new U_array;
  for (int32_t i = first < 0 ? 0 : first; rows && i <= last && uint32_t(i) < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(uint32_t(i));
    if (row && K_rowStoreApi::hasRowSelectionFlag(row)) chosen->pushMap(row);
  }
  for (uint32_t i = 0; i < chosen->length(); ++i) rowStore_->setRowSelected(chosen->mapAtIndexZ(i), select);
  U::releaseArray(&chosen);
  return Ok;
}

int K_table::applySelectionMap(U_map* selectionMap) {
  rowStore_->applySelectionMap(selectionMap);
  setBoxActive(false);
  input_.setInteractionMode(0);
  return Ok;
}

// ---- Box ---------------------------------------------------------------------------

void K_table::boxAnchorCell(int32_t* column, int32_t* row) const {
  *column = boxAnchorColumn_;
  *row = boxAnchorRow_;
}

void K_table::boxCursorCell(int32_t* column, int32_t* row) const {
  *column = boxCursorColumn_;
  *row = boxCursorRow_;
}

void K_table::boxBounds(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const {
  *left = boxLeftColumn_;
  *top = boxTopRow_;
  *width = boxWidth_;
  *height = boxHeight_;
}

void K_table::updateBox() {
  boxLeftColumn_ = boxTopRow_ = -1;
  boxWidth_ = boxHeight_ = 0;
  if (!boxActive_) return;
  int32_t p = -1, q = -1;
  if (assembledPosOfColumn(boxAnchorColumn_, &p) != Ok || assembledPosOfColumn(boxCursorColumn_, &q) != Ok) return;
  columnOfAssembledPos(p < q ? p : q, &boxLeftColumn_);
  boxWidth_ = std::abs(p - q) + 1;
  boxTopRow_ = boxAnchorRow_ < boxCursorRow_ ? boxAnchorRow_ : boxCursorRow_;
  boxHeight_ = (boxAnchorRow_ > boxCursorRow_ ? boxAnchorRow_ : boxCursorRow_) - boxTopRow_ + 1;
}

void K_table::setBoxActive(bool active) {
  if (active == boxActive_) return;
  boxActive_ = active;
  updateBox();
}

int K_table::setBoxCell(int32_t column, int32_t row, bool makeCurrent) {
  boxAnchorColumn_ = column;
  boxAnchorRow_ = row;
  updateBox();
  if (makeCurrent) {
    currentColumn_ = column;
    setLastIndicatedAssembledRow(row, true);
    currentRow_ = row;
  }
  setBoxCursorCell(column, row);
  return Ok;
}

void K_table::setBoxCursorCell(int32_t column, int32_t row) {
  boxCursorColumn_ = column;
  boxCursorRow_ = row;
  updateBox();
}

int K_table::leaveBox() {
  setBoxActive(false);
  if (input_.interactionMode() == 4) input_.setInteractionMode(0);
  return Ok;
}

bool K_table::isCellInBox(int32_t column, int32_t row) {
  if (!boxActive_ || row < boxTopRow_ || row >= boxTopRow_ + boxHeight_) return false;
  int32_t pos = -1, left = -1;
  if (assembledPosOfColumn(column, &pos) != Ok || assembledPosOfColumn(boxLeftColumn_, &left) != Ok) return false;
  return pos >= left && pos < left + boxWidth_;
}

bool K_table::hasEditTarget() {
  return cellEdit_.active() || (boxActive_ && boxWidth_ == 1 && boxHeight_ == 1 && typingStartsEdit_);
}

// ---- Hover and the indicated row ---------------------------------------------------

int K_table::setHoverState(int32_t column, bool flag1, bool flag2, bool flag3) {
  if (column == hoverColumn_ && flag1 == hoverFlag1_ && flag2 == hoverFlag2_ && flag3 == hoverFlag3_) return Ok;
  K_tableChangeScope scope(this);
  hoverColumn_ = column;
  hoverFlag1_ = flag1;
  hoverFlag2_ = flag2;
  hoverFlag3_ = flag3;
  return Ok;
}

int K_table::hoverState(int32_t* column, bool* flag1, bool* flag2, bool* flag3) const {
  *column = hoverColumn_;
  *flag1 = hoverFlag1_;
  *flag2 = hoverFlag2_;
  *flag3 = hoverFlag3_;
  return Ok;
}

void K_table::setLastIndicatedAssembledRow(int32_t row, bool notifyHandler) {
  if (row == lastIndicatedAssembledRow_) return;
  lastIndicatedAssembledRow_ = row;
  if (notifyHandler) notify(U_val(S::lastIndicatedAssembledRowChange.get()));
}

U_map* K_table::lastIndicatedRow() {
  U_array* rows = assembledRows();
  int32_t r = lastIndicatedAssembledRow_;
  return rows && r >= 0 && uint32_t(r) < rows->length() ? rows->mapAtIndexZ(uint32_t(r)) : nullptr;
}

// ---- Scrolling and size --------------------------------------------------------------

int32_t K_table::numDisplayRows() {
  U_array* rows = assembledRows();
  if (tableRectY_ != 0) return tableRectY_;
  return (showHeader_ ? 1 : 0) + int32_t(rows ? rows->length() : 0);
}

int32_t K_table::maxScrollPosY() {
  const int32_t shown = numDisplayRows();
  U_array* rows = assembledRows();
  const int32_t count = int32_t(rows ? rows->length() : 0);
  int32_t v = shown == 0 ? 0 : shown - (showHeader_ ? 1 : 0);
  if (v >= scrollRangeExtensionY_) v -= scrollRangeExtensionY_;
  return v < count ? count - v : 0;
}

void K_table::setFirstVisibleRow(int32_t row) {
  int32_t max = maxScrollPosY();
  int32_t to = row < max ? row : max;
  if (to != scrollPosY_) {
    scrollPosY_ = to;
    displayStale_ = true;
  }
}

int K_table::scrollRowIntoView(int32_t row, bool noCentring) {
  const int32_t shown = numDisplayRows();
  int32_t v = shown == 0 ? 0 : shown - (showHeader_ ? 1 : 0);
  if (v >= scrollRangeExtensionY_) v -= scrollRangeExtensionY_;
  const int32_t m = v == 0 || noCentring ? 0 : (v - 1) / 2;
  int32_t to = scrollPosY_;
  if (row < scrollPosY_ + m) {
    to = row <= m ? 0 : row - m;
  } else if (row + m >= scrollPosY_ + v) {
    to = v == 0 ? row + m : row + m - v + 1;
  } else {
    return Ok;
  }
  const int32_t max = maxScrollPosY();
  if (to > max) to = max;
  if (to != scrollPosY_) {
    scrollPosY_ = to;
    displayStale_ = true;
  }
  return Ok;
}

int K_table::numVisibleRowsForHeight(int32_t* out, double height, double b, double c, double d, double e, double f,
                                     double g, double h, double l, double m, bool noBar) {
  const double header = b + c + d + g;
  const double pitch = b + e + f + h;
  const double available = height - l - (noBar ? 0 : m);
  *out = available > header && pitch >= 0.000001 ? int32_t(std::ceil((available - header) / pitch)) + 1 : 1;
  return Ok;
}

void K_table::setScrollPosX(int32_t x) {
  scrollPosX_ = x;
  displayStale_ = true;
}

void K_table::setTableRectX(int32_t x) {
  tableRectX_ = x;
  displayStale_ = true;
}

void K_table::setTableRectY(int32_t y) {
  tableRectY_ = y;
  displayStale_ = true;
}

// ---- Redraw -------------------------------------------------------------------------

void K_table::invalidate(int level, bool textsChanged, bool leave) {
  if (level > 3) {
    displayStale_ = true;
  } else {
    rowsStale_ = true;
    if (textsChanged) filterTextIndexesStale_ = true;
  }
  if (leave) leaveBox();
  invalidateDom();
}

void K_table::invalidateDisplay(bool leave) {
  displayStale_ = true;
  if (leave) leaveBox();
  invalidateDom();
}

void K_table::invalidateDom() {
  if (invalidatedDom_) invalidatedDom_->invalidate();
  notify(U_val(S::change.get()));
}

void K_table::setDisplayFlag(bool flag) {
  if (flag == consolidationDisplay_) return;
  consolidationDisplay_ = flag;
  displayStale_ = true;
  invalidateDom();
}

void K_table::setConsolidationColumns(U_array* columns) {
  consolidationColumns_ = columns ? U_val(false, columns->newClone()) : U_val();
  displayStale_ = true;
  invalidateDom();
}

int K_table::setPrintFlag(int index, const U_val& value) {
  bool* flags[] = {&hideColumnGhost_, &hideSortMarks_, &hideHeaderControls_};
  if (index < 0 || index > 2) return 1;
  *flags[index] = value.isTruthy();
  return Ok;
}

U_val K_table::printFlag(int index) const {
  const bool flags[] = {hideColumnGhost_, hideSortMarks_, hideHeaderControls_};
  if (index < 0 || index > 2) return U_val();
  return U_val(flags[index]);
}

// ---- Undo and redo --------------------------------------------------------------------

int K_table::undo() {
  U_array *from = nullptr, *to = nullptr;
  if (rowStore_->undoAndRedoStacks(&from, &to, false) != Ok || !from || from->length() == 0) return 1;
  setBoxActive(false);
  rowStore_->undoOrRedo(false);
  rowsStale_ = filterTextIndexesStale_ = true;
  setBoxActive(false);
  if (input_.interactionMode() == 4) input_.setInteractionMode(0);
  invalidateDom();
  return Ok;
}

int K_table::redo() {
  U_array *from = nullptr, *to = nullptr;
  if (rowStore_->undoAndRedoStacks(&from, &to, true) != Ok || !from || from->length() == 0) return 1;
  setBoxActive(false);
  rowStore_->undoOrRedo(true);
  rowsStale_ = filterTextIndexesStale_ = true;
  setBoxActive(false);
  if (input_.interactionMode() == 4) input_.setInteractionMode(0);
  invalidateDom();
  return Ok;
}

int K_table::mergeRowFlagsValue(const U_val& value, U_array* flags) {
  if (!flags) return 1;
  if (value.isSymbol() && value.getSymbolZ() == S::all.get()) {
    flags->setLength(0);
    return Ok;
  }
  if (!value.isArray()) return 1;
  U_array* a = value.getArrayZ();
  // An empty list stands for every row, as the symbol all does: merged as
  // nothing, a selection change of a table showing all its rows would
  // never be drawn.
  if (a->length() == 0) {
    flags->setLength(0);
    return Ok;
  }
  for (uint32_t i = 0; i < a->length() && i < flags->length(); ++i)
    if (a->valAtIndex(i).isTruthy()) flags->setBoolAtIndex(i, true);
  return Ok;
}
