// The layout map's view state: its clamps, zooms and print fits.
#include "app/layout/vey_layout_view_state.h"

#include <cmath>

#include "app/show/vey_represented_rows.h"
#include "k/dom/k_dom_api.h"
#include "u/value/u_symbols.h"

namespace {

// Keeps the window that looks onto the map's world: a centre in metres and a scale, from which the
// visible extents and edges are computed on demand. Pans, zooms and scroll settings change one of
// these and then run through clampCenter, preceded by raiseToMinimumScale where the scale, view
// size or filter changed. That order matters, because the clamp takes the visible extents from the
// scale. The print fits start from a set scale, reduce it in fitBoxAroundOrigin and end with the
// same two steps.
bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The smallest box holding both (an empty box takes the other whole).
void addSquare(Vey_siteLayoutViewState::Box* box, bool* any, double cx, double cy, double side) {
  double x0 = cx - side / 2, y0 = cy - side / 2;
  if (!*any) {
    *box = {x0, y0, side, side};
    *any = true;
    return;
  }
  // The far edges are taken before x and y move, as they are built from the old corner and size.
  double x1 = std::max(box->x + box->width, x0 + side), y1 = std::max(box->y + box->height, y0 + side);
  box->x = std::min(box->x, x0);
  box->y = std::min(box->y, y0);
  box->width = x1 - box->x;
  box->height = y1 - box->y;
}

}  // namespace

double Vey_siteLayoutViewState::worldWidth() const { return showsAllPositions() ? 2000 : 200; }

// The world takes the view's proportions: a 1000 by 500 pixel view over one position has a world
// of 200 by 100 metres. At the minimum scale both axes therefore show the whole world.
double Vey_siteLayoutViewState::worldHeight() const { return worldWidth() * viewHeight_ / viewWidth_; }

bool Vey_siteLayoutViewState::showsAllPositions() const { return positionFilter_ == S::vey_allPositions.get(); }

bool Vey_siteLayoutViewState::equals(const Vey_siteLayoutViewState& o) const {
  // A field added to the record must be added here too, or a change in it alone goes unseen. A NaN
  // in a compared real makes the record unequal even to itself.
  return paletteHidden_ == o.paletteHidden_ && railsHidden_ == o.railsHidden_ && editPinsMode_ == o.editPinsMode_ &&
         genericRacksHidden_ == o.genericRacksHidden_ && pressedPaletteItem_ == o.pressedPaletteItem_ &&
         bandStart_ == o.bandStart_ && bandEnd_ == o.bandEnd_ && bandActive_ == o.bandActive_ &&
         dragCenter_ == o.dragCenter_ && dragPoint_ == o.dragPoint_ && centerX_ == o.centerX_ &&
         centerY_ == o.centerY_ && scale_ == o.scale_ && positionFilter_ == o.positionFilter_ &&
         viewWidth_ == o.viewWidth_ && viewHeight_ == o.viewHeight_ && dragKind_ == o.dragKind_ &&
         dragSid_ == o.dragSid_ && dragTube_ == o.dragTube_ && dragRail_ == o.dragRail_ && dragPin_ == o.dragPin_ &&
         targetRail_ == o.targetRail_ && targetPin_ == o.targetPin_ && targetTube_ == o.targetTube_ &&
         targetSid_ == o.targetSid_ && hoverGenericRacksButton_ == o.hoverGenericRacksButton_ &&
         hoverPaletteHideButton_ == o.hoverPaletteHideButton_ &&
         pressedGenericRacksButton_ == o.pressedGenericRacksButton_ &&
         pressedPaletteHideButton_ == o.pressedPaletteHideButton_ &&
         hoverShowPaletteToggle_ == o.hoverShowPaletteToggle_ &&
         pressedShowPaletteToggle_ == o.pressedShowPaletteToggle_ && hoveredPaletteItem_ == o.hoveredPaletteItem_ &&
         pressedRailsToggle_ == o.pressedRailsToggle_ && hoverRailsToggle_ == o.hoverRailsToggle_ &&
         pressedEditToggle_ == o.pressedEditToggle_ && hoverEditToggle_ == o.hoverEditToggle_ &&
         hoveredSid_ == o.hoveredSid_ && hoveredKind_ == o.hoveredKind_ && hoveredTube_ == o.hoveredTube_ &&
         hoveredRail_ == o.hoveredRail_ && hoveredPin_ == o.hoveredPin_ && hoveredPoint_ == o.hoveredPoint_ &&
         hoveredPinPoint_ == o.hoveredPinPoint_;
}

void Vey_siteLayoutViewState::init() {
  paletteHidden_ = railsHidden_ = editPinsMode_ = genericRacksHidden_ = false;
  pressedPaletteItem_ = -1;
  bandStart_ = bandEnd_ = dragCenter_ = dragPoint_ = Point{};
  bandActive_ = false;
  centerX_ = centerY_ = 0;
  scale_ = 1.0;
  // Replaces the null of the field's initialiser, so a new record counts as showing all positions
  // and gets the 2000 metre world.
  positionFilter_ = S::vey_allPositions.get();
  viewWidth_ = viewHeight_ = 1.0;
  dragKind_ = 0;
  dragSid_ = dragTube_ = dragRail_ = dragPin_ = targetRail_ = targetPin_ = targetTube_ = targetSid_ = -1;
  hoverGenericRacksButton_ = hoverPaletteHideButton_ = pressedGenericRacksButton_ = pressedPaletteHideButton_ = false;
  hoverShowPaletteToggle_ = pressedShowPaletteToggle_ = false;
  hoveredPaletteItem_ = -1;
  pressedRailsToggle_ = hoverRailsToggle_ = pressedEditToggle_ = hoverEditToggle_ = false;
  hoveredSid_ = -1;
  hoveredKind_ = 0;
  hoveredTube_ = hoveredRail_ = hoveredPin_ = -1;
  hoveredPoint_ = hoveredPinPoint_ = Point{};
}

void Vey_siteLayoutViewState::raiseToMinimumScale() {
  double minimum = minimumScale();
  // The negated test also catches a NaN scale. For a 1200 pixel view the minimum is 0.005 over all
  // positions and 0.05 over one.
  if (!(scale_ >= minimum)) scale_ = minimum;
}

int Vey_siteLayoutViewState::clampCenter() {
  // The lower bound first: were the window wider than the world, the upper
  // bound would win.
  auto clamp = [](double* centre, double halfVisible, double halfWorld) {
    if (*centre < halfVisible - halfWorld) *centre = halfVisible - halfWorld;
    // With 50 of 200 metres visible the centre stays within -75 and 75. A NaN centre fails the
    // first test and is set to the upper bound here.
    if (!(*centre <= halfWorld - halfVisible)) *centre = halfWorld - halfVisible;
  };
  clamp(&centerX_, visibleWidth() / 2, worldWidth() / 2);
  clamp(&centerY_, visibleHeight() / 2, worldHeight() / 2);
  return 0;
}

int Vey_siteLayoutViewState::panX(double dx) {
  centerX_ += dx;
  return clampCenter();
}

int Vey_siteLayoutViewState::panY(double dy) {
  centerY_ += dy;
  return clampCenter();
}

int Vey_siteLayoutViewState::setLeft(double x) {
  centerX_ = x + visibleWidth() / 2;
  return clampCenter();
}

int Vey_siteLayoutViewState::setTop(double y) {
  centerY_ = y + visibleHeight() / 2;
  return clampCenter();
}

int Vey_siteLayoutViewState::setViewSize(double width, double height) {
  viewWidth_ = width > 1 ? width : 1;
  viewHeight_ = height > 1 ? height : 1;
  raiseToMinimumScale();
  return clampCenter();
}

void Vey_siteLayoutViewState::setPositionFilter(U_symbol* position) {
  positionFilter_ = position;
  // Going from all positions to one shrinks the world tenfold, so at 1200 pixels a scale of 0.04
  // is raised to 0.05 and a far-off centre is pulled in.
  raiseToMinimumScale();
  clampCenter();
}

int Vey_siteLayoutViewState::setScale(double s) {
  // The minimum scale wins over both limits.
  scale_ = s > 10 ? 10 : s;
  // NaN passes the upper limit unchanged and ends as 0.001 here.
  if (!(scale_ >= 0.001)) scale_ = 0.001;
  raiseToMinimumScale();
  return clampCenter();
}

void Vey_siteLayoutViewState::resetZoom() {
  scale_ = showsAllPositions() ? 0.04 : 0.8;
  raiseToMinimumScale();
  clampCenter();
}

int Vey_siteLayoutViewState::zoomAt(double s, U_map* canvasNode, glm::dvec2 cursor) {
  glm::dvec2 position(0, 0), size(0, 0);
  if (!canvasNode || nodeBorderBoxRect(canvasNode, &position, &size, 0) != Ok) return 1;
  return zoomAtInBox(s, position, size, cursor);
}

int Vey_siteLayoutViewState::zoomByWheel(int32_t notches, U_map* canvasNode, double cursorX, double cursorY) {
  // Three notches multiply the scale by 1.331, and negative ones divide it, so equal turns back
  // and forth cancel unless a limit cuts in.
  return zoomAt(scale_ * std::pow(1.1, notches), canvasNode, {cursorX, cursorY});
}

int Vey_siteLayoutViewState::scrollAxis(int axis, double* outVisible, double* outWorld, double* outLeading) {
  if (axis != 0 && axis != 1) return 1;
  if (outVisible) *outVisible = axis == 0 ? visibleWidth() : visibleHeight();
  if (outWorld) *outWorld = axis == 0 ? worldWidth() : worldHeight();
  if (outLeading) *outLeading = axis == 0 ? left() : top();
  return 0;
}

int Vey_siteLayoutViewState::panAlong(int axis, double metres) {
  if (axis != 0 && axis != 1) return 1;
  return axis == 0 ? panX(metres) : panY(metres);
}

int Vey_siteLayoutViewState::setLeadingEdge(int axis, double at) {
  if (axis != 0 && axis != 1) return 1;
  return axis == 0 ? setLeft(at) : setTop(at);
}

int Vey_siteLayoutViewState::zoomAtInBox(double s, glm::dvec2 boxPosition, glm::dvec2 boxSize, glm::dvec2 cursor) {
  const glm::dvec2 c = cursor - boxPosition, m = boxSize / 2.0;
  const double p0 = pixelsPerMetre();
  if (p0 < 1e-6) return 1;
  // The old centre is saved because setScale clamps and may move it.
  const double x0 = centerX_, y0 = centerY_;
  setScale(s);
  const double p1 = pixelsPerMetre();
  if (p1 < 1e-6) return 1;
  // The world point under the cursor stays under it.
  const double wx = (c.x - m.x) / p0 + x0, wy = (c.y - m.y) / p0 + y0;
  // At 12 pixels per metre and centre 0, a cursor 120 pixels right of the middle is over 10
  // metres; at 24 the centre becomes 10 - 5 = 5. p1 is read back after setScale, since the limits
  // may have altered s. The last clamp can still shift the point near the world's edge.
  centerX_ = wx - (c.x - m.x) / p1;
  centerY_ = wy - (c.y - m.y) / p1;
  return clampCenter();
}

int Vey_siteLayoutViewState::zoomToFitAll(const std::vector<Vey_representedPosition*>& positions, double width,
                                          double height) {
  scale_ = 0.04;
  Box box;
  bool any = false;
  // A position whose point is no number (a damaged file) takes no part.
  for (const Vey_representedPosition* p : positions)
    if (p && finite(p->point.x, p->point.z) && std::isfinite(p->size))
      addSquare(&box, &any, p->point.x, p->point.z, p->size);
  // With no usable position the box is all zeros, and the scale stays at 0.04.
  fitBoxAroundOrigin(box, width, height);
  raiseToMinimumScale();
  return clampCenter();
}

int Vey_siteLayoutViewState::zoomToFitGroup(const std::vector<Vey_representedPlacedEquipment*>& items,
                                            U_symbol* position, double width, double height) {
  scale_ = 0.8;
  Box box;
  bool any = false;
  for (const Vey_representedPlacedEquipment* item : items) {
    if (!item || item->positionName != position) continue;
    const double side = std::max(item->layout.width, item->layout.depth);
    if (finite(item->groundX, item->groundZ) && std::isfinite(side))
      addSquare(&box, &any, item->groundX, item->groundZ, side);
  }
  fitBoxAroundOrigin(box, width, height);
  raiseToMinimumScale();
  return clampCenter();
}

int Vey_siteLayoutViewState::fitBoxAroundOrigin(const Box& box, double width, double height) {
  // The centre stays at the origin's view; each edge ends inside the page
  // with a tenth to spare, measured from the origin.
  const double edges[4] = {box.y, box.y + box.height, box.x, box.x + box.width};
  // half is worked out anew for each edge from the scale left by the one before, so the scale only
  // falls and edges already fitted stay fitted. A 960 pixel page at 0.8 shows 5 metres each side;
  // an edge at 10 has a reach of 11, and the scale becomes 0.8 * 5 / 11, about 0.364.
  for (int i = 0; i < 4; ++i) {
    const double half = (i < 2 ? height : width) / 2 / pixelsPerMetre();
    const double reach = std::fabs(1.1 * edges[i]);
    if (half > 1e-6 && half < reach) scale_ = scale_ * half / reach;
  }
  return 0;
}
