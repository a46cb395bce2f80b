// The scroll bars of a window that shows a document larger than itself: the
// bars built from nodes (K_domApi::newVerticalScrollBar and
// newHorizontalScrollBar) under the application's scroll-bar sheet, each in
// a small document of its own that lays the bar out along the window's right
// or bottom edge, draws it through the window's renderer after the window's
// own document, and turns the pointer's presses, drags and wheel over the
// bar into scroll requests (handleScrollBarEvent). The window keeps the
// scroll positions and applies the requests; its own document never holds
// the bars, so scripts that read or write it never meet them.
//
// Coordinates are the window's client area in points. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "k/dom/k_scroll_bar.h"

class K_domRendererApi;
class K_platformApi;
struct U_map;

class K_windowScrollBars {
 public:
  // The thickness of a bar (points), as the bars' sheet has it.
  static constexpr double kThickness = 14;

  // One axis as the window sees it: whether its bar shows, the scroll
  // position, the length in view and the document's length (points).
  struct Axis {
    bool shown = false;
    double position = 0;
    double view = 0;
    double total = 0;
  };

  // The bars draw through the target (the window's renderer), whose
  // resolution they take; the platform gives their documents a clock.
  K_windowScrollBars(K_platformApi* platform, K_domRendererApi* target);
  ~K_windowScrollBars();
  K_windowScrollBars(const K_windowScrollBars&) = delete;
  K_windowScrollBars& operator=(const K_windowScrollBars&) = delete;

  // Lays out the shown bars along the right (vertical) and bottom (sideways)
  // edges of a client area of the size, their thumbs from the axes, and
  // draws them. 1 when a shown bar could not be drawn.
  int paint(glm::dvec2 client, const Axis& vertical, const Axis& sideways);

  enum class Pointer { Down, Move, Up, Wheel };
  // A pointer event at the point. A press on a shown bar (and every move and
  // the release after it, wherever the pointer goes) and the wheel over one
  // are the bars'; false for any other event. *outVertical tells which bar
  // took it; *out what the window is to do (K_scrollResult: a step of a
  // line, the wheel's steps, a position to scroll to).
  bool takePointer(Pointer kind, glm::dvec2 point, int32_t wheelSteps, const Axis& vertical, const Axis& sideways,
                   bool* outVertical, K_scrollResult* out);
  // A press on a bar is being held.
  bool held() const { return held_ >= 0; }
  // Forgets a held press (the bars went away).
  void release();

  // The bar's node and the box the last paint gave it (client points); null
  // and false before it was drawn.
  U_map* barNode(bool vertical) const;
  bool barRect(bool vertical, glm::dvec2* outPosition, glm::dvec2* outSize) const;

 private:
  struct Bar;
  Bar* bar(bool vertical);
  // The bar's part under the point, deepest first; null outside the bar.
  U_map* partAt(const Bar& bar, glm::dvec2 point) const;

  K_platformApi* platform_;
  K_domRendererApi* target_;
  std::unique_ptr<Bar> bars_[2];
  // The bar holding a press: -1 none, 0 the sideways bar, 1 the vertical.
  int32_t held_ = -1;
};
