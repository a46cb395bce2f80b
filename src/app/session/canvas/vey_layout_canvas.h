// Vey_layoutCanvas: the layout map above the racks table of a layout session: its sections, the canvas node the
// layout view draws into and the map's two scroll bars. It reaches its session through the session's own accessors
// (row store, table, window, show, undo steps) and is reached through the session, which forwards the members
// outside callers name.
#pragma once

#include <array>
#include <cstdint>

#include "k/dom/k_scroll_bar.h"
#include "u/value/u_val.h"

class Vey_editSession;

class Vey_layoutCanvas {
 public:
  explicit Vey_layoutCanvas(Vey_editSession& session) : s_(session) {}
  Vey_layoutCanvas(const Vey_layoutCanvas&) = delete;
  Vey_layoutCanvas& operator=(const Vey_layoutCanvas&) = delete;

  // ---- The window's document (vey_session_window_content.cpp) ----------------------
  // Layout kind: the upper section above the table's lower one, with the
  // top panel and the map's canvas node between the map's two scroll bars
  // (the canvas's events and the bars' are the layout action); the lower
  // section, where the table goes, or null without a canvas. The drawing is
  // brought up to date: the view state takes the node's size, the node's
  // background takes a drawing the map rebuilt, and the bars' thumbs follow
  // the view (vey_layout_canvas.cpp). 1 without a canvas.
  U_map* buildLayoutCanvas(U_map* body, U_map* topPanel);
  int refreshLayoutCanvas();
  U_map* layoutCanvasNode() const { return layoutPanel_.isMap() ? layoutPanel_.getMapZ() : nullptr; }
  // Gives the canvas node the size the page leaves it (when it changed).
  int sizeLayoutCanvas();
  // The bar of the map's sideways (false) or vertical (true) scroll bar.
  U_map* layoutScrollBar(bool vertical) const;
  // Sets the bars' thumbs from the view where they changed. 1 without bars.
  int updateLayoutScrollBars();
  // An event on one of the map's bars: a step (of the arrows or the wheel)
  // pans by a twentieth of the visible extent, the thumb puts the view's
  // edge at its place in the world. true.
  U_val handleLayoutScrollBarEvent(U_map* event, bool vertical);

  // The document's nodes go with the window's (the map is built again with
  // the next document).
  void releaseNodes() {
    for (U_val* node : {&layoutPanel_, &upperSection_, &lowerSection_, &layoutPanelParent_, &layoutVScroll_,
                        &layoutVScrollHandle_, &layoutHScroll_, &layoutHScrollHandle_})
      *node = U_val();
    layoutGenerationShown_ = -1;
  }

 private:
  Vey_editSession& s_;
  double layoutScrollWidthSeen_ = 0, layoutScrollHeightSeen_ = 0;
  U_val layoutPanel_;
  int32_t layoutGenerationShown_ = -1;
  // The layout kind's sections and the map's scroll bars (their panels and
  // bars), each bar's drag record and the thumb (position, view, total) it
  // was last given.
  U_val upperSection_, lowerSection_, layoutPanelParent_;
  U_val layoutVScroll_, layoutVScrollHandle_, layoutHScroll_, layoutHScrollHandle_;
  K_scrollDragState layoutHScrollTracking_, layoutVScrollTracking_;
  std::array<double, 3> layoutThumbShown_[2] = {};
};
