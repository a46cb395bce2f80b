// The table input's pointer handling: the interaction modes of the mouse
// (a button cell pressed, resting on a button cell, over data cells, a box
// dragged, a row selection dragged, header tracking), row clicks with shift
// and control, row and box drags with the auto-scroll above and below the table,
// button cells with their trigger and drag and drop, the header events the
// owner decides about, and the cursor shape.
//
// The owner's events are sent synchronously; a handler may change the table.
// So the handling here keeps only numbers across a send and reads rows again
// after it: a removed row is then missing, never a stale pointer.
#include <algorithm>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/table/k_table.h"
#include "k/table/k_table_input.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Turns pointer events that are already hit-tested into selection, box, cell edit and owner
// events. dispatchPointer sorts a hit into header tracking, hovering, whitespace or data row, and
// the handler it calls reads and writes interactionMode_, which decides what the next move or
// release means. A press leaves its pressed cell, its drag rows and a selection snapshot in
// members, and later moves and the release work from these. Changes go to the table and its row
// store; the owner is told through sendEvent, and its answers feed the drag flag and the cursor
// shape.
U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }

// The value after the keyword in the array, or undefined.
U_val valueAfter(U_array* args, U_symbol* keyword, uint32_t offset = 1) {
  for (uint32_t i = 0; args && i + offset < args->length(); ++i) {
    U_val v = args->valAtIndex(i);
    if (v.isSymbol() && v.getSymbolZ() == keyword) return args->valAtIndex(i + offset);
  }
  return U_val();
}

}  // namespace

// ---- Helpers ------------------------------------------------------------------------

bool K_tableInput::isButtonsColumn(int32_t column) {
  bool buttons = false;
  // The sign is tested before the cast, since -1 would otherwise turn into a huge unsigned column.
  return column >= 0 && table_.isColumnButtons(uint32_t(column), &buttons) == Ok && buttons;
}

// Callers may pass -1 or the number of a row that has gone meanwhile; both give null.
U_map* K_tableInput::assembledRowAt(int32_t row) {
  U_array* rows = table_.assembledRows();
  return rows && row >= 0 && uint32_t(row) < rows->length() ? rows->mapAtIndexZ(uint32_t(row)) : nullptr;
}

bool K_tableInput::firstColumnEditable() {
  bool editable = false;
  return table_.isColumnEditable(0, &editable) == Ok && editable;
}

// Rows without a selection flag are passed over silently, so a range may run across them.
void K_tableInput::setRowSelection(int32_t row, bool select) {
  U_map* shown = assembledRowAt(row);
  if (shown && K_rowStoreApi::hasRowSelectionFlag(shown)) table_.rowStore()->setRowSelected(shown, select);
}

// Selects (or unselects) every row of first … last that carries a flag.
void K_tableInput::setRowRange(int32_t first, int32_t last, bool select) {
  // Both ends are clamped: -1 starts at row 0, an end past the last shown row stops there, and
  // first > last does nothing.
  for (int32_t r = std::max(first, 0); r <= last && r < table_.numAssembledRowsShown(); ++r) setRowSelection(r, select);
}

// Gives every row of first … last its selection at the press.
void K_tableInput::restoreRowRange(int32_t first, int32_t last) {
  U_map* snapshot = pressSelectionSnapshot_.isMap() ? pressSelectionSnapshot_.getMapZ() : nullptr;
  for (int32_t r = std::max(first, 0); r <= last && r < table_.numAssembledRowsShown(); ++r) {
    // One assembled row can stand for several original rows, and the snapshot is keyed by the sid
    // of the originals, so each gets back its own state.
    U_array* originals = table_.newOriginalRowsOfAssembledRow(r);
    for (uint32_t i = 0; i < originals->length(); ++i) {
      U_map* original = originals->mapAtIndexZ(i);
      if (!original) continue;
      U_val sid = original->valAtKey(S::sid.get());
      // An original without a usable sid, or missing from the snapshot, ends up unselected.
      const bool was = snapshot && U_map::isValidKey(sid) && snapshot->valAtKey(sid).isTruthy();
      table_.rowStore()->setRowSelected(original, was);
    }
    U::releaseArray(&originals);
  }
}

// Moves the end of a row drag from the old row o to the new row n around the start row s. Rows
// between s and n take the drag's state, and rows the drag has left get back their state from the
// press. With s = 5 and o = 8, n = 6 restores 7 to 8, while n = 3 sets 3 to 4 and restores 6 to 8.
// Row s itself is in none of these ranges. Callers store n in dragCurrentRow_ only afterwards,
// because o is read from it here.
void K_tableInput::applyRowDragRange(int32_t n) {
  if (n < 0) return;
  const int32_t s = dragStartRow_, o = dragCurrentRow_;
  const bool select = dragSelects_;
  table_.setCurrentRow(std::min(n, s));
  table_.setLastIndicatedAssembledRow(n, true);
  if (n < s && o < s) {
    if (n < o) setRowRange(n, o - 1, select);
    else if (n > o && n != 0) restoreRowRange(o, n - 1);
  } else if (n < s && s <= o) {
    setRowRange(n, s - 1, select);
    restoreRowRange(s + 1, o);
  } else if (o < s && s <= n) {
    setRowRange(s + 1, n, select);
    restoreRowRange(o, s - 1);
  } else if (o < n) {
    setRowRange(o + 1, n, select);
  } else {
    restoreRowRange(n + 1, o);
  }
}

// Widens the selection to reach the clicked row and fills gaps on the way: with rows 3 to 5
// selected, a click on 8 gives 3 to 8 and a click on 1 gives 1 to 5. Without a selected row it
// returns 1, and the caller treats the press as an ordinary one.
int K_tableInput::shiftClickRange(int32_t row) {
  const int32_t f = table_.firstSelectedAssembledRow(), l = table_.lastSelectedAssembledRow();
  if (f < 0) return 1;
  setRowRange(std::min(f, row), std::max(l, row), true);
  table_.setCurrentRow(std::min(f, row));
  table_.setLastIndicatedAssembledRow(row, true);
  return Ok;
}

void K_tableInput::playGraduation() {
  int32_t column = -1, rows = 0;
  if (interactionMode_ == 4) {
    column = table_.boxCursorColumn();
    // The distance is signed: a box anchored at row 4 whose cursor is at row 2 gives -2.
    rows = table_.boxCursorRow() - dragAnchorRow_;
  } else if (interactionMode_ == 5) {
    column = 0;
    rows = dragCurrentRow_ - dragAnchorRow_;
  } else {
    return;
  }
  table_.playUiSound(S::graduation.get(), U_val::newArray({U_val(column), U_val(rows)}));
}

// ---- Dispatch -----------------------------------------------------------------------------

void K_tableInput::sendHeaderTracking(U_symbol* name, const K_tableHit& hit) {
  U_array* event = new U_array;
  event->pushSymbol(name);
  if (hit.header || (hit.column >= 0 && hit.row >= 0)) appendHitGeometry(event, hit, true);
  // A hit with only one of the two at -1 still sends its position; it is left out when both are
  // -1. The delta below is sent in either case.
  if (hit.column != -1 || hit.row != -1) {
    event->pushSymbol(S::kw_cellAssembledPos.get());
    event->pushInt(hit.column);
    event->pushInt(hit.row);
  }
  event->pushSymbol(S::kw_cursorDeltaFromAnchorPoints.get());
  event->pushDouble(hit.delta.x);
  event->pushDouble(hit.delta.y);
  table_.sendEvent(U_val(false, event));
}

void K_tableInput::dispatchPointer(U_symbol* type, const K_tableHit& hit, bool shift, bool control, int32_t buttons) {
  const bool down = type == S::buttonDown.get(), rightDown = type == S::rightButtonDown.get();
  const bool up = type == S::buttonStateUp.get(), move = type == S::cursorPosition.get();
  // Header tracking takes every pointer event until the release, wherever the cursor is, so
  // presses in between are dropped.
  if (interactionMode_ == 6) {
    if (move) {
      sendHeaderTracking(S::headerTrackingCursorPosition.get(), hit);
    } else if (up) {
      // The mode is reset before the send, so a handler already finds the tracking ended.
      interactionMode_ = 0;
      sendHeaderTracking(S::headerTrackingButtonStateUp.get(), hit);
    }
    return;
  }
  // Outside a press or drag, a move on the header goes to the owner alone and leaves the
  // interaction mode as it is. A hover column that is still set also leads here, so the owner
  // hears of the cursor after it has left the header. Modes 1, 4 and 5 are not listed, so a drag
  // that crosses the header carries on below.
  if (move && (interactionMode_ == 0 || interactionMode_ == 2 || interactionMode_ == 3) &&
      (table_.hoverColumn() >= 0 || hit.header)) {
    U_array* event = new U_array;
    event->pushSymbol(S::columnResizeOrMenuBoxUpdate.get());
    if (hit.header) appendHitGeometry(event, hit, true);
    event->pushSymbol(S::kw_cellAssembledPos.get());
    event->pushInt(hit.column);
    event->pushInt(hit.row);
    table_.sendEvent(U_val(false, event));
    return;
  }
  const int32_t c = hit.column, r = hit.row;
  if (c < 0 || r < 0) {
    if (rightDown) {
      if (hit.header) rightButtonDown(true, c, -1, hit.position, shift, control);
    } else if (up) {
      buttonStateUpWhitespace(hit.xOut, hit.yOut, shift, control);
      dragAnchorRow_ = -1;
    } else if (down) {
      if (hit.header) headerButtonDown(c, shift, control, hit);
      else buttonDownWhitespace(hit.xOut, hit.yOut, shift, control);
    } else if (move) {
      // The header counts as above the table: -1 makes a box or row drag scroll up by one row
      // there.
      cursorPositionWhitespace(hit.xOut, hit.header ? -1 : hit.yOut, shift, control);
      playGraduation();
    }
    return;
  }
  if (rightDown) {
    rightButtonDown(false, c, r, hit.position, shift, control);
  } else if (down) {
    dragAnchorRow_ = r;
    // A press that newly sets pressedFlag_ landed on a button cell and plays no mouseDown sound
    // here. The old value is needed to tell that from a flag that was already set.
    const bool pressedBefore = pressedFlag_;
    buttonDownDataRow(c, r, shift, control);
    if (pressedBefore || !pressedFlag_) table_.playUiSound(S::mouseDown.get(), U_val());
  } else if (up) {
    dragAnchorRow_ = -1;
    buttonStateUpDataRow(c, r, shift, control);
  } else if (move) {
    // cursorPositionDataRow reads the first five values by index and the geometry by keyword, so
    // this order must match what it expects.
    U_array* args = new U_array;
    args->pushInt(c);
    args->pushInt(r);
    args->pushBool(shift);
    args->pushBool(control);
    args->pushInt(buttons);
    appendHitGeometry(args, hit, true);
    cursorPositionDataRow(args);
    U::releaseArray(&args);
    playGraduation();
  }
}

void K_tableInput::headerButtonDown(int32_t column, bool shift, bool control, const K_tableHit& hit) {
  U_array* event = new U_array;
  event->pushSymbol(S::buttonDown.get());
  event->pushInt(column);
  event->pushBool(shift);
  event->pushBool(control);
  appendHitGeometry(event, hit, false);
  event->pushSymbol(S::kw_cellAssembledPos.get());
  event->pushInt(column);
  event->pushInt(-1);
  // Set before the send, so that a handler sees the tracking begun; from here dispatchPointer
  // gives moves and the release to the owner.
  interactionMode_ = 6;
  table_.sendEvent(U_val(false, event));
}

void K_tableInput::rightButtonDown(bool header, int32_t column, int32_t row, glm::dvec2 position, bool shift,
                                   bool control) {
  // Only a right press in the header starts tracking; one on a data row leaves the mode alone.
  if (header) interactionMode_ = 6;
  table_.sendEvent(U_val::newArray({U_val(S::rightButtonDown.get()), U_val(header), U_val(column), U_val(row),
                                    U_val(position.x), U_val(position.y), U_val(shift), U_val(control)}));
}

// ---- The pointer interfaces -------------------------------------------------------------

U_val K_tableInput::buttonDownDataRow(int32_t c, int32_t r, bool shift, bool control) {
  K_tableChangeScope scope(&table_);
  U_map* pressed = r >= 0 ? assembledRowAt(r) : nullptr;
  if (!pressed) return error();
  // Held, so that the row's place cannot be taken by another row's map.
  const U_val held(pressed);
  table_.setCurrentColumn(c);
  table_.setCurrentRow(r);
  table_.setLastIndicatedAssembledRow(r, true);
  if (table_.cellEdit().active()) table_.cellEdit().setActive(false);
  // The owner heard of the indicated row and may have changed the rows:
  // a press whose row moved or went does nothing more.
  U_map* shown = assembledRowAt(r);
  // Returning here leaves interactionMode_ untouched, so no drag starts from this press.
  if (shown != pressed) return error();
  if (isButtonsColumn(c)) {
    table_.rowStore()->unselectAllRows();
    table_.setBoxActive(false);
    // The pressed cell, mode and flag are all stored before the owner is asked. A truthy answer
    // marks the button as being dragged, which cursorShape uses once the cursor is off the cell.
    pressedColumn_ = c;
    pressedRow_ = r;
    interactionMode_ = 1;
    pressedFlag_ = true;
    U_val answer;
    table_.sendEvent(U_val::newArray({U_val(S::buttonDragAndDropBegin.get()), U_val(c), U_val(r)}), &answer);
    beingDragAndDropped_ = answer.isTruthy();
    return ok();
  }
  if (K_rowStoreApi::hasRowSelectionFlag(shown)) {
    // When column 0 is editable, a press in any column can select the row. Otherwise only column 0
    // does so, and the other columns start a box.
    const bool first = firstColumnEditable();
    if (K_rowStoreApi::isRowSelected(shown) && (c == 0 || first)) {
      if (control) {
        table_.rowStore()->unselectRow(shown);
        // The drag takes over the state of the pressed row: after control has unselected it, the
        // rows dragged over are unselected too.
        dragSelects_ = pressedOnSelectedRow_ = false;
      } else {
        table_.rowStore()->unselectAllRows();
        setRowSelection(r, true);
        table_.setBoxActive(false);
        // Remembered for the release: if the drag never leaves this row, buttonStateUpDataRow can
        // turn the selection into a box.
        dragSelects_ = pressedOnSelectedRow_ = true;
      }
      table_.setCurrentRow(r);
      table_.setLastIndicatedAssembledRow(r, true);
    } else if (shift && table_.hasBox()) {
      table_.rowStore()->unselectAllRows();
      table_.setCurrentColumn(c);
      table_.setLastIndicatedAssembledRow(r, true);
      table_.setCurrentRow(r);
      table_.setBoxCursorCell(c, r);
      interactionMode_ = 4;
      return ok();
    } else if (c != 0 && !first) {
      table_.rowStore()->unselectAllRows();
      // Must be worked out before setBoxCell moves the box. A press outside the old box counts as
      // fresh, which stops its release from opening the cell edit.
      freshBoxPress_ = !table_.hasBox() || !table_.isCellInBox(c, r);
      table_.setBoxCell(c, r, true);
      table_.setBoxActive(true);
      interactionMode_ = 4;
      return ok();
    } else {
      // Shift without any selected row falls back to a plain press. Control keeps the other rows
      // selected.
      if (!shift || shiftClickRange(r) != Ok) {
        if (!control) table_.rowStore()->unselectAllRows();
        setRowSelection(r, true);
      }
      table_.setCurrentRow(r);
      table_.setLastIndicatedAssembledRow(r, true);
      table_.setBoxActive(false);
      dragSelects_ = true;
      pressedOnSelectedRow_ = false;
    }
    interactionMode_ = 5;
    dragStartRow_ = dragCurrentRow_ = r;
    // Taken after the press has made its own changes, so restoreRowRange brings rows back to the
    // state just after the press, including rows that control kept.
    pressSelectionSnapshot_ = U_val(false, table_.rowStore()->newSelectedSidSet());
    return ok();
  }
  // Rows without a selection flag cannot be selected, so a press on them always works on the box.
  table_.rowStore()->unselectAllRows();
  if (shift && table_.hasBox()) {
    table_.setCurrentColumn(c);
    table_.setLastIndicatedAssembledRow(r, true);
    table_.setCurrentRow(r);
    table_.setBoxCursorCell(c, r);
  } else {
    table_.setBoxCell(c, r, false);
    table_.setBoxActive(true);
  }
  interactionMode_ = 4;
  return ok();
}

// Settles the mode after a box or row drag by the cell under the cursor: 2 on a button cell, 3 on
// any other, as a hover would have left it.
void K_tableInput::endPointerDrag(int32_t c, int32_t r, bool buttons) {
  freshBoxPress_ = false;
  if (buttons) {
    hoveredColumn_ = c;
    hoveredRow_ = r;
    interactionMode_ = 2;
  } else {
    lastCursorColumn_ = c;
    lastCursorRow_ = r;
    interactionMode_ = 3;
  }
}

U_val K_tableInput::buttonStateUpDataRow(int32_t c, int32_t r, bool shift, bool control) {
  K_tableChangeScope scope(&table_);
  const bool b = isButtonsColumn(c);
  auto overDataRow = [&] {
    table_.sendEvent(
        U_val::newArray({U_val(S::buttonStateUpOverDataRow.get()), U_val(c), U_val(r), U_val(shift), U_val(control)}));
  };
  auto transition = [&] {
    table_.sendEvent(U_val::newArray({U_val(S::buttonStateUpInteractionModeTransition.get())}));
  };
  U_val answer = ok();
  switch (interactionMode_) {
    case 0: overDataRow(); break;
    case 1: {
      const bool trigger = pressedFlag_;
      // The trigger names the pressed cell, not the one under the release. The values are copied
      // because the sends may change the members.
      const int32_t column = pressedColumn_, row = pressedRow_;
      pressedFlag_ = freshBoxPress_ = false;
      if (b) {
        hoveredColumn_ = c;
        hoveredRow_ = r;
        interactionMode_ = 2;
      } else {
        lastCursorColumn_ = c;
        lastCursorRow_ = r;
        interactionMode_ = 3;
      }
      // The trigger goes out once the state is settled: the owner may
      // change the table from inside it.
      if (trigger) table_.sendEvent(U_val::newArray({U_val(S::buttonTrigger.get()), U_val(column), U_val(row)}));
      if (b) transition();
      else overDataRow();
      break;
    }
    case 2:
      if (b) {
        hoveredColumn_ = c;
        hoveredRow_ = r;
      } else {
        lastCursorColumn_ = c;
        lastCursorRow_ = r;
        interactionMode_ = 3;
        overDataRow();
      }
      break;
    case 3:
      if (b) {
        hoveredColumn_ = c;
        hoveredRow_ = r;
        interactionMode_ = 2;
        transition();
      } else {
        lastCursorColumn_ = c;
        lastCursorRow_ = r;
        overDataRow();
      }
      break;
    case 4: {
      table_.setCurrentColumn(c);
      table_.setCurrentRow(r);
      table_.setLastIndicatedAssembledRow(r, true);
      table_.setBoxCursorCell(c, r);
      bool editable = false;
      // The edit opens only on a second click: the first click on a cell outside the box sets
      // freshBoxPress_ and its release clears it, then the next press lies inside the one-cell box
      // and its release gets here.
      if (table_.hasBox() && table_.boxWidth() == 1 && table_.boxHeight() == 1 && !freshBoxPress_ &&
          table_.isColumnEditable(uint32_t(std::max(table_.boxLeftColumn(), 0)), &editable) == Ok && editable) {
        const int32_t column = table_.boxLeftColumn(), row = table_.boxTopRow();
        U_val text = table_.editableText(column, row);
        // Only text opens the edit; a cell whose value is neither kind of string keeps its box.
        if (text.isWcs() || (text.isArray() && text.getArrayZ()->isString())) {
          table_.cellEdit().setColumn(column);
          table_.cellEdit().setRow(row);
          table_.cellEdit().setActive(true);
          table_.setBoxActive(false);
          table_.cellEdit().setTexts(text.getWcsPermissive(), text.getWcsPermissive(), true);
        }
      }
      endPointerDrag(c, r, b);
      break;
    }
    case 5:
      // A plain click on a selected row that never moved away becomes a box on the clicked cell.
      // In column 0 this needs that column to be editable.
      if (r == dragStartRow_ && r == dragCurrentRow_ && dragSelects_ && pressedOnSelectedRow_ &&
          (c != 0 || firstColumnEditable())) {
        table_.rowStore()->unselectAllRows();
        table_.setBoxCell(c, r, true);
        table_.setBoxActive(true);
      } else if (r != dragCurrentRow_) {
        applyRowDragRange(r);
        if (r != -1) dragCurrentRow_ = r;
      }
      endPointerDrag(c, r, b);
      break;
    default: answer = error(); break;
  }
  freshBoxPress_ = false;
  return answer;
}

// Expects column, row, shift, control and buttons, then the geometry. A short array, or a column
// or row that is not an integer, is refused before any state changes.
U_val K_tableInput::cursorPositionDataRow(U_array* args) {
  K_tableChangeScope scope(&table_);
  int32_t c = -1, r = -1, buttons = 0;
  if (!args || args->length() < 5 || args->valAtIndex(0).intStrict(&c) != Ok || args->valAtIndex(1).intStrict(&r) != Ok)
    return error();
  const bool shift = args->valAtIndex(2).isTruthy(), control = args->valAtIndex(3).isTruthy();
  args->valAtIndex(4).intPermissive(&buttons);
  const bool b = isButtonsColumn(c);
  // Sent to the owner: true when the cursor crossed between button cells and other cells, or came
  // onto a button cell from whitespace.
  bool changed = false;
  switch (interactionMode_) {
    case 0:
      if (b && buttons) {
        interactionMode_ = 3;
        lastCursorColumn_ = c;
        lastCursorRow_ = r;
        changed = true;
      } else if (b) {
        interactionMode_ = 2;
        hoveredColumn_ = c;
        hoveredRow_ = r;
        changed = true;
      } else {
        interactionMode_ = 3;
        lastCursorColumn_ = c;
        lastCursorRow_ = r;
      }
      break;
    // Moving off the pressed button disarms it and coming back arms it again, so the trigger
    // depends on where the cursor was last seen.
    case 1: pressedFlag_ = c == pressedColumn_ && r == pressedRow_; break;
    case 2:
      if (b) {
        hoveredColumn_ = c;
        hoveredRow_ = r;
      } else {
        interactionMode_ = 3;
        lastCursorColumn_ = c;
        lastCursorRow_ = r;
        changed = true;
      }
      break;
    case 3:
      if (b) {
        interactionMode_ = 2;
        hoveredColumn_ = c;
        hoveredRow_ = r;
        changed = true;
      } else {
        lastCursorColumn_ = c;
        lastCursorRow_ = r;
      }
      break;
    case 4:
      table_.setCurrentColumn(c);
      table_.setCurrentRow(r);
      table_.setLastIndicatedAssembledRow(r, true);
      table_.setBoxCursorCell(c, r);
      break;
    case 5:
      if (r != dragCurrentRow_) applyRowDragRange(r);
      if (r != -1) dragCurrentRow_ = r;
      break;
    case 6: break;
    default: return error();
  }
  U_array* event = new U_array;
  event->pushSymbol(S::nonHeaderTrackingCursorPosition.get());
  event->pushBool(changed);
  event->pushInt(c);
  event->pushInt(r);
  event->pushBool(shift);
  event->pushBool(control);
  U_val at = valueAfter(args, S::kw_cursorPosInDomPoints.get());
  // Without a numeric cursor position the event ends after six elements; with one it has twelve.
  if (c != -1 && at.isNumber()) {
    const double x = at.doublePermissiveZ();
    const double y = valueAfter(args, S::kw_cursorPosInDomPoints.get(), 2).doublePermissiveZ();
    // The content box travels under the border keywords.
    const double dx = valueAfter(args, S::kw_cursorPosInCellBorderRectPoints.get()).doublePermissiveZ();
    const double dy = valueAfter(args, S::kw_cursorPosInCellBorderRectPoints.get(), 2).doublePermissiveZ();
    event->pushDouble(x);
    event->pushDouble(y);
    // The cursor less its offset within the cell gives the cell's corner: x = 130 with an offset
    // of 10 gives 120.
    event->pushDouble(x - dx);
    event->pushDouble(y - dy);
    event->pushDouble(valueAfter(args, S::kw_cellBorderRectPoints.get()).doublePermissiveZ());
    event->pushDouble(valueAfter(args, S::kw_cellBorderRectPoints.get(), 2).doublePermissiveZ());
  }
  // Read before the send, as a handler may change the mode.
  const bool tracking = interactionMode_ == 6;
  table_.sendEvent(U_val(false, event));
  return tracking ? error() : ok();
}

U_val K_tableInput::buttonDownWhitespace(double, double, bool, bool) {
  K_tableChangeScope scope(&table_);
  table_.rowStore()->unselectAllRows();
  table_.setBoxActive(false);
  interactionMode_ = 0;
  return ok();
}

U_val K_tableInput::buttonStateUpWhitespace(double, double, bool, bool) {
  K_tableChangeScope scope(&table_);
  switch (interactionMode_) {
    case 1: {
      // The flag is still set only if no move into whitespace came between press and release,
      // since such a move clears it.
      const bool trigger = pressedFlag_;
      pressedFlag_ = false;
      interactionMode_ = 0;
      freshBoxPress_ = false;
      if (trigger)
        table_.sendEvent(U_val::newArray({U_val(S::buttonTrigger.get()), U_val(pressedColumn_), U_val(pressedRow_)}));
      return ok();
    }
    case 4:
    case 5:
      // The box or selection stays as the last move left it, and no cell edit is opened.
      interactionMode_ = 0;
      freshBoxPress_ = false;
      return ok();
    case 2:
    case 3:
      interactionMode_ = 0;
      table_.sendEvent(U_val::newArray({U_val(S::buttonStateUpInteractionModeTransition.get())}));
      return ok();
    default: return error();
  }
}

U_val K_tableInput::cursorPositionWhitespace(double, double yOut, bool, bool) {
  K_tableChangeScope scope(&table_);
  switch (interactionMode_) {
    case 1: pressedFlag_ = false; return ok();
    case 2:
    case 3:
      interactionMode_ = 0;
      table_.sendEvent(U_val::newArray({U_val(S::nonHeaderTrackingCursorPosition.get()), U_val(true)}));
      return ok();
    case 4:
    case 5: {
      // Each move outside the table scrolls by one row and takes the drag to the row at that edge.
      // A yOut of 0, beside the table, leaves row at -1, as does an empty table, and nothing is
      // dragged.
      const int32_t n = table_.numAssembledRowsShown();
      int32_t row = -1;
      if (yOut > 0) {
        table_.scrollByRows(1);
        // The header takes up one display row: 10 display rows with a header show 9 data rows, so
        // at scroll position 20 the last one is row 28, capped at n - 1.
        const int32_t shown = table_.numDisplayRows() - (table_.showHeader() ? 1 : 0);
        row = std::min(table_.scrollPosY() + shown - 1, n - 1);
      } else if (yOut < 0) {
        table_.scrollByRows(-1);
        row = std::min(table_.scrollPosY(), n - 1);
      }
      if (row < 0) return ok();
      if (interactionMode_ == 4) {
        table_.setCurrentColumn(table_.boxCursorColumn());
        table_.setCurrentRow(row);
        table_.setLastIndicatedAssembledRow(row, true);
        table_.setBoxCursorCell(table_.boxCursorColumn(), row);
      } else {
        applyRowDragRange(row);
        dragCurrentRow_ = row;
      }
      return ok();
    }
    default: return error();
  }
}

// Returns true whether or not something was sent. If both keywords are present, the menu box
// action wins.
U_val K_tableInput::handleDomEventOptionalArgs(U_array* args) {
  U_map* event = args && args->length() > 0 && args->valAtIndex(0).isMap() ? args->mapAtIndexZ(0) : nullptr;
  U_val column = valueAfter(args, S::kw_menuBoxAction.get());
  U_val count = valueAfter(args, S::kw_columnGhostAction.get());
  if (table_.callbackHandler() && column.isNumber()) {
    glm::dvec2 at, size;
    // The owner gets the lower left corner of the node's content box; without a node or a measured
    // box nothing is sent.
    U_map* link = eventDeepestHandlerNode(event);
    if (link && nodeContentBoxRect(link, &at, &size, 1) == Ok)
      table_.sendEvent(U_val::newArray({U_val(S::menuBoxAction.get()), column, U_val(at.x), U_val(at.y + size.y)}));
  } else if (table_.callbackHandler() && count.isNumber()) {
    table_.sendEvent(U_val::newArray({U_val(S::columnGhostAction.get()), count}));
  }
  return U_val(true);
}

// Returns Ok with *out written, or 1 with *out untouched, so the caller can keep another shape.
int K_tableInput::cursorShape(int32_t* out, bool otherCursorRequested) {
  switch (interactionMode_) {
    case 1:
      if (pressedFlag_) *out = 3;
      else if (beingDragAndDropped_) *out = 16;
      else return 1;
      return Ok;
    case 2:
      if (otherCursorRequested) return 1;
      *out = 3;
      return Ok;
    case 3: {
      if (otherCursorRequested || !table_.callbackHandler()) return 1;
      U_val answer;
      // The owner is asked anew at each call in this mode, so its answer can differ from row to
      // row.
      table_.sendEvent(U_val::newArray({U_val(S::dragAndDropTargetQuery.get()), U_val(lastCursorRow_)}), &answer);
      if (!answer.isTruthy()) return 1;
      *out = 17;
      return Ok;
    }
    default: return 1;
  }
}
