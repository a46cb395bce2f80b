// The view state of the site layout map: where the map looks and how close
// (pan and zoom over a square world centred on the origin, 2000 m wide over
// every position and 200 m for one), which panels and switches are on, which
// drag is shown and what lies under the cursor. A plain record copied by
// value: the layout map keeps the copy it last drew with and redraws when
// equals says the record changed.
//
// World units are metres (world x, and world z as the map's y, growing
// downwards); pixels per metre are scale_ x 120. Every operation that
// changes the scale, the view size or the filter keeps scale_ at least the
// minimum scale, so the visible window is never wider than the world.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include "app/show/vey_layout_gui.h"

#include "u/math/u_math.h"
#include "u/value/u_val.h"

struct Vey_representedPosition;
struct Vey_representedPlacedEquipment;

class Vey_siteLayoutViewState : public Vey_layoutViewState {
 public:
  struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
  };
  // A box in metres: lower corner and size.
  struct Box {
    double x = 0, y = 0, width = 0, height = 0;
  };

  // ---- Fields, in order (the values init gives) ----
  bool paletteHidden_ = false;
  bool railsHidden_ = false;
  bool editPinsMode_ = false;
  bool genericRacksHidden_ = false;
  int32_t pressedPaletteItem_ = -1;
  Point bandStart_;
  Point bandEnd_;
  bool bandActive_ = false;
  Point dragCenter_;
  Point dragPoint_;
  double centerX_ = 0;
  double centerY_ = 0;
  double scale_ = 1.0;
  U_symbol* positionFilter_ = nullptr;
  double viewWidth_ = 1.0;
  double viewHeight_ = 1.0;
  // 0 none, 1 move, 2 rotate, 3 pitch, 4 roll, 5 racked pin between tubes,
  // 6 rail pin onto a tube, 7 rail pin onto another pin.
  int32_t dragKind_ = 0;
  int32_t dragSid_ = -1;
  int32_t dragTube_ = -1;
  int32_t dragRail_ = -1;
  int32_t dragPin_ = -1;
  int32_t targetRail_ = -1;
  int32_t targetPin_ = -1;
  int32_t targetTube_ = -1;
  int32_t targetSid_ = -1;
  bool hoverGenericRacksButton_ = false;
  bool hoverPaletteHideButton_ = false;
  bool pressedGenericRacksButton_ = false;
  bool pressedPaletteHideButton_ = false;
  bool hoverShowPaletteToggle_ = false;
  bool pressedShowPaletteToggle_ = false;
  int32_t hoveredPaletteItem_ = -1;
  bool pressedRailsToggle_ = false;
  bool hoverRailsToggle_ = false;
  bool pressedEditToggle_ = false;
  bool hoverEditToggle_ = false;
  int32_t hoveredSid_ = -1;
  // 0 nothing, 1 item body, 2 tube, 3 rotate, 4 pitch, 5 roll handle, 6 rail
  // panel pin.
  int32_t hoveredKind_ = 0;
  int32_t hoveredTube_ = -1;
  int32_t hoveredRail_ = -1;
  int32_t hoveredPin_ = -1;
  Point hoveredPoint_;
  Point hoveredPinPoint_;

  Vey_siteLayoutViewState() { init(); }

  // ---- Accessors ----
  double worldWidth() const;
  double worldHeight() const;
  double pixelsPerMetre() const { return scale_ * 120; }
  double visibleWidth() const { return viewWidth_ / pixelsPerMetre(); }
  double visibleHeight() const { return viewHeight_ / pixelsPerMetre(); }
  double left() const { return centerX_ - visibleWidth() / 2; }
  double top() const { return centerY_ - visibleHeight() / 2; }
  // The scale at which the visible width is the world width.
  double minimumScale() const { return viewWidth_ / worldWidth() / 120; }
  U_symbol* positionFilter() override { return positionFilter_; }
  bool showsAllPositions() const;
  // Every field equal (reals as numbers, the filter by identity).
  bool equals(const Vey_siteLayoutViewState& other) const;

  // ---- Operations (0; zoomAt 1 when the node has no box or a scale is 0) ----
  void init() override;
  int clampCenter();
  int panX(double dx);
  int panY(double dy);
  int setLeft(double x);
  int setTop(double y);
  // Pixels; a size not above 1 (or NaN) counts as 1.
  int setViewSize(double width, double height) override;
  void setPositionFilter(U_symbol* position) override;
  int setScale(double s);
  void resetZoom() override;
  // Zooms to s about the cursor (document coordinates) over the canvas node.
  int zoomAt(double s, U_map* canvasNode, glm::dvec2 cursor);
  // The same over a box (position and size, the cursor's coordinates).
  int zoomAtInBox(double s, glm::dvec2 boxPosition, glm::dvec2 boxSize, glm::dvec2 cursor);
  int zoomByWheel(int32_t notches, U_map* canvasNode, double cursorX, double cursorY) override;
  // The scroll bars' face: panX or panY, setLeft or setTop, and the visible
  // and world extents with the left or top edge.
  int scrollAxis(int axis, double* outVisible, double* outWorld, double* outLeading) override;
  int panAlong(int axis, double metres) override;
  int setLeadingEdge(int axis, double at) override;
  // The print fits: the scale starts at 0.04 (0.8) and is only reduced so
  // that the positions (the position's items) lie inside the page.
  int zoomToFitAll(const std::vector<Vey_representedPosition*>& positions, double width, double height);
  int zoomToFitGroup(const std::vector<Vey_representedPlacedEquipment*>& items, U_symbol* position, double width,
                     double height);
  int fitBoxAroundOrigin(const Box& box, double width, double height);
  // The same through the session's face (vey_layout_print_fit.cpp).
  int fitToAllPositions(const std::vector<Vey_representedPosition*>& positions, double width, double height) override;
  int fitToPositionEquipment(const std::vector<Vey_representedPlacedEquipment*>& items, U_symbol* position,
                             double width, double height) override;

 private:
  void raiseToMinimumScale();
};
