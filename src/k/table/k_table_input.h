// K_tableInput: a table's pointer input. It takes the events of the table's
// element (the claim, the hit test, the dispatch to the table's keys and to
// the pointer), runs the pointer's interaction modes (a button cell pressed,
// resting on a button cell, over data cells, a box dragged, a row selection
// dragged, header tracking) and the table's own scroll bar, and keeps the
// state they need across events. The table owns one and answers the script
// verbs of the pointer through it; the look the pointer leaves (the mode,
// the pressed and the hovered cell) is read by the table's view, which
// redraws the rows it changed and ends a mode when the rows change under it.
//
// Files: k_table_input.cpp (the element's events, the claim, the hit test),
// k_table_input_mouse.cpp (the modes and the pointer verbs),
// k_table_input_scroll.cpp (the scroll bar).
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "u/value/u_val.h"

class K_domApi;
class K_table;
class U_array;
class U_map;
struct U_symbol;

// What the hit test of a pointer event found: the column index and
// assembled row (-1 for none), whether the header was hit, the distances
// outside the handler's box, the cursor and its motion from the anchor, and
// the cell's three boxes (points).
struct K_tableHit {
  int32_t column = -1, row = -1;
  bool header = false, hasPosition = false;
  double xOut = 0, yOut = 0;
  glm::dvec2 position{0, 0}, delta{0, 0};
  glm::dvec2 borderPosition{0, 0}, borderSize{0, 0}, paddingPosition{0, 0}, paddingSize{0, 0};
  glm::dvec2 contentPosition{0, 0}, contentSize{0, 0};
};

class K_tableInput {
 public:
  explicit K_tableInput(K_table& table) : table_(table) {}
  K_tableInput(const K_tableInput&) = delete;
  K_tableInput& operator=(const K_tableInput&) = delete;

  // ---- The element's events (k_table_input.cpp) ----------------------------
  // true (false after losingFocus).
  U_val handleDomEvent(U_map* event);
  // [event :menuBoxAction column] or [event :columnGhostAction count]: true.
  U_val handleDomEventOptionalArgs(U_array* args);
  int32_t hitDomCellIndex() const { return hitDomCellIndex_; }
  int32_t hitDomRowIndex() const { return hitDomRowIndex_; }

  // ---- The pointer verbs (k_table_input_mouse.cpp) --------------------------
  // ok, or error for a missing row (or a mode that takes no such event).
  U_val buttonDownDataRow(int32_t column, int32_t row, bool shift, bool control);
  U_val buttonStateUpDataRow(int32_t column, int32_t row, bool shift, bool control);
  // [column row shift control buttons geometry…].
  U_val cursorPositionDataRow(U_array* args);
  U_val buttonDownWhitespace(double xOut, double yOut, bool shift, bool control);
  U_val buttonStateUpWhitespace(double xOut, double yOut, bool shift, bool control);
  U_val cursorPositionWhitespace(double xOut, double yOut, bool shift, bool control);
  // Ok and the platform cursor id (3 hand, 16 drag, 17 drop target), or 1.
  int cursorShape(int32_t* out, bool otherCursorRequested);

  // ---- The look the pointer leaves ------------------------------------------
  // 0 none, 1 a button cell pressed, 2 resting on a button cell, 3 over data
  // cells, 4 a box dragged, 5 a row selection dragged, 6 header tracking.
  int32_t interactionMode() const { return interactionMode_; }
  void setInteractionMode(int32_t mode) { interactionMode_ = mode; }
  int32_t pressedColumn() const { return pressedColumn_; }
  int32_t pressedRow() const { return pressedRow_; }
  int32_t hoveredColumn() const { return hoveredColumn_; }
  int32_t hoveredRow() const { return hoveredRow_; }
  // The pressed button cell shows pressed (the pointer is still on it).
  bool pressedLook() const { return pressedFlag_; }

  // ---- The scroll bar (k_table_input_scroll.cpp) ----------------------------
  // The panel whose events are the scroll bar's.
  void setScrollBarNode(U_map* panel) { scrollBarNode_ = panel; }
  // true.
  U_val handleScrollBarEvent(K_domApi* dom, U_map* event);
  int32_t scrollBarDragMode() const { return scrollBarDragMode_; }

 private:
  U_val handleDomEventHeld(U_map* event);
  int hitTest(U_map* event, U_symbol* type, K_tableHit* hit);
  bool claimEvent(U_symbol* type, int32_t key, bool control, U_map* node, const U_val& value, const K_tableHit& hit,
                  bool* swallow);
  void appendHitGeometry(U_array* out, const K_tableHit& hit, bool withDomPosition);
  void dispatchPointer(U_symbol* type, const K_tableHit& hit, bool shift, bool control, int32_t buttons);
  void sendHeaderTracking(U_symbol* name, const K_tableHit& hit);
  void headerButtonDown(int32_t column, bool shift, bool control, const K_tableHit& hit);
  void rightButtonDown(bool header, int32_t column, int32_t row, glm::dvec2 position, bool shift, bool control);
  void endPointerDrag(int32_t column, int32_t row, bool buttons);
  bool isButtonsColumn(int32_t column);
  U_map* assembledRowAt(int32_t row);
  bool firstColumnEditable();
  void setRowSelection(int32_t row, bool select);
  void setRowRange(int32_t first, int32_t last, bool select);
  void restoreRowRange(int32_t first, int32_t last);
  void applyRowDragRange(int32_t row);
  int shiftClickRange(int32_t row);
  void playGraduation();
  void stepScrollPosY(int32_t delta);
  void pressScrollArrow(K_domApi* dom, U_map* arrow, int32_t mode);

  K_table& table_;
  int32_t interactionMode_ = 0;
  int32_t pressedColumn_ = -1, pressedRow_ = -1, hoveredColumn_ = -1, hoveredRow_ = -1;
  bool pressedFlag_ = false;
  int32_t dragAnchorRow_ = -1;
  double anchorPointX_ = 0, anchorPointY_ = 0;
  int32_t hitDomCellIndex_ = -1, hitDomRowIndex_ = -1;
  int32_t lastCursorColumn_ = -1, lastCursorRow_ = -1;
  bool beingDragAndDropped_ = false, freshBoxPress_ = false;
  int32_t dragStartRow_ = -1, dragCurrentRow_ = -1;
  bool dragSelects_ = false, pressedOnSelectedRow_ = false;
  U_val pressSelectionSnapshot_;
  // The scroll bar: -1 idle, 0 thumb drag or track press, 1 up arrow held,
  // 2 down arrow held.
  U_map* scrollBarNode_ = nullptr;
  int32_t scrollBarDragMode_ = -1;
  double thumbDragStartCursor_ = 0, thumbDragStartOffset_ = 0, thumbDragFreeLength_ = 0;
  bool scrollArrowHeld_ = false;
  double arrowRepeatTime_ = 0;
  int32_t arrowRepeatState_ = 0;
};
