// The 3D view's selection rectangle as the pointer moves and when it is let
// go. Effects come first: a rectangle holding a trajectory's burst point
// selects effects by their flight lines and leaves the positions inside it
// alone; otherwise it selects the positions whose markers it holds. Each
// move recomputes both selections from those of the press.
#include <algorithm>
#include <cmath>

#include "app/design/vey_design_drags.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

bool inMap(const U_val& map, int32_t sid) { return map.isMap() && map.getMapZ()->valAtKey(sid).isTruthy(); }

struct Rect {
  double x0, y0, x1, y1;
  bool holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The rows' selection set to the wanted sids, within one change scope of
// the table: selected first, then unselected.
void applySelection(Vey_editSessionApi* session, const std::vector<int32_t>& sids, const std::set<int32_t>& wanted) {
  K_table* table = session ? session->table() : nullptr;
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  if (!store) return;
  K_tableChangeScope scope(table);
  U_val on = U_val::newMap(), off = U_val::newMap();
  for (int32_t sid : sids) (wanted.count(sid) ? on : off).getMapZ()->setAtKey(U_val(sid), U_val(true));
  store->setRowsWithSidsSelected(on.getMapZ(), true);
  store->setRowsWithSidsSelected(off.getMapZ(), false);
}

}  // namespace

void Vey_designDrags::updateSelectionRectangle(const double* localPoint, const double* canvasSize, int32_t modifiers) {
  Vey_viewDragRecord::Rectangle& r = drag_.rectangle;
  (void)modifiers;
  // 1. The rectangle starts 2.5 points from the press.
  if (!r.drawn) {
    if (std::fabs(localPoint[0] - r.anchor[0]) < kViewDragStartDistance &&
        std::fabs(localPoint[1] - r.anchor[1]) < kViewDragStartDistance)
      return;
    r.drawn = true;
    dragProgress_.rectanglePositions.clear();
    dragProgress_.rectangleEffects.clear();
  }
  // 2. The moving corner, kept inside the canvas.
  const double cx = std::clamp(localPoint[0], 0.0, std::max(0.0, canvasSize[0]));
  const double cy = std::clamp(localPoint[1], 0.0, std::max(0.0, canvasSize[1]));
  if (cx == r.corner[0] && cy == r.corner[1]) return;
  r.corner[0] = cx, r.corner[1] = cy;
  dragPress_[0] = r.anchor[0], dragPress_[1] = r.anchor[1];
  dragCurrent_[0] = cx, dragCurrent_[1] = cy;
  const Rect rect{std::min(r.anchor[0], cx), std::min(r.anchor[1], cy), std::max(r.anchor[0], cx),
                  std::max(r.anchor[1], cy)};

  const std::vector<Vey_representedPosition*>* positions = nullptr;
  const std::vector<Vey_representedEvent*>* events = nullptr;
  int generation = 0;
  if (show_) {
    show_->representedPositions(&positions, &generation);
    show_->representedEvents(&events, &generation);
  }
  // 3. Effects first: a burst point inside keeps the positions out. A
  // burst off the picture is not inside: the record's top is then its
  // launch point, and every rectangle round a position would hold it.
  bool burstInside = false;
  for (const Vey_trajectoryPickRecord& t : view_.trajectories().picks())
    if (t.valid && t.burstShown && rect.holds(t.topScreen[0], t.topScreen[1])) burstInside = true;
  std::set<int32_t> insidePositions;
  if (!burstInside && positions) {
    const glm::dvec2 viewport(canvasSize[0], canvasSize[1]);
    const auto fieldOfView = camera()->fieldOfView();
    const auto eye = frameEyePoint();
    const auto orientation = frameOri();
    for (const Vey_representedPosition* p : *positions) {
      glm::dvec2 at;
      if (U_math::viewportPosFromPoint(at, fieldOfView, viewport, eye, orientation, p->point) != Ok) continue;
      if (rect.holds(at.x, at.y)) insidePositions.insert(p->sid);
    }
  }
  // 4. The positions: those inside, and those of the press when adding or
  // when none is inside.
  std::set<int32_t> wantedPositions = insidePositions;
  std::vector<int32_t> positionSids;
  if (positions)
    for (const Vey_representedPosition* p : *positions) {
      positionSids.push_back(p->sid);
      if ((r.addToSelection || insidePositions.empty()) && inMap(r.positionsAtStart, p->sid))
        wantedPositions.insert(p->sid);
    }
  // 5. The effects, only without positions inside: every flight line that
  // crosses the rectangle, with the events sharing its row.
  std::set<int32_t> hitEffects;
  if (insidePositions.empty()) {
    const glm::dvec2 size(rect.x1 - rect.x0, rect.y1 - rect.y0);
    std::set<const U_map*> hitRows;
    for (const Vey_trajectoryPickRecord& t : view_.trajectories().picks()) {
      if (!t.valid) continue;
      const glm::dvec2 a(t.launchScreen[0] - rect.x0, t.launchScreen[1] - rect.y0);
      const glm::dvec2 b(t.topScreen[0] - rect.x0, t.topScreen[1] - rect.y0);
      if (Vey_dragGeometry::segmentTouchesRectangle(a, b, size)) hitEffects.insert(t.sid);
    }
    if (events) {
      for (const Vey_representedEvent* e : *events)
        if (hitEffects.count(e->sid) && e->row.isMap()) hitRows.insert(e->row.getMapZ());
      for (const Vey_representedEvent* e : *events)
        if (e->row.isMap() && hitRows.count(e->row.getMapZ())) hitEffects.insert(e->sid);
    }
  }
  std::set<int32_t> wantedEffects = hitEffects;
  std::vector<int32_t> eventSids;
  if (events)
    for (const Vey_representedEvent* e : *events) {
      eventSids.push_back(e->sid);
      if (r.addToSelection && inMap(r.eventsAtStart, e->sid)) wantedEffects.insert(e->sid);
    }
  // 6. The sounds: something newly taken in, else something let go.
  bool tookIn = false, letGo = false;
  for (int32_t sid : insidePositions)
    if (!dragProgress_.rectanglePositions.count(sid) && !inMap(r.positionsAtStart, sid)) tookIn = true;
  for (int32_t sid : hitEffects)
    if (!dragProgress_.rectangleEffects.count(sid) && !inMap(r.eventsAtStart, sid)) tookIn = true;
  for (int32_t sid : dragProgress_.rectanglePositions)
    if (!wantedPositions.count(sid)) letGo = true;
  for (int32_t sid : dragProgress_.rectangleEffects)
    if (!wantedEffects.count(sid)) letGo = true;
  if (tookIn) playSound(S::mouseDown.get());
  else if (letGo) playSound(S::altMouseDown.get());
  // 7. The tables take the selections; the sets stay for the next move.
  applySelection(show_ ? show_->tables().session(Vey_tables::KindPositions) : nullptr, positionSids, wantedPositions);
  applySelection(show_ ? show_->tables().session(Vey_tables::KindScript) : nullptr, eventSids, wantedEffects);
  dragProgress_.rectanglePositions = std::move(insidePositions);
  dragProgress_.rectangleEffects = std::move(hitEffects);
  requestRedraw();
}

void Vey_designDrags::endSelectionRectangle() {
  const Vey_viewDragRecord::Rectangle& r = drag_.rectangle;
  if (!r.drawn) {
    // A plain click on empty ground clears the positions too.
    if (r.unselectedAtStart == 0 && !r.addToSelection && show_)
      if (Vey_editSessionApi* positions = show_->tables().session(Vey_tables::KindPositions)) positions->unselectAll();
  } else {
    view_.setRotationWidgetSid(r.startRotationWidgetSid);
  }
  dragProgress_.rectanglePositions.clear();
  dragProgress_.rectangleEffects.clear();
  // Back to the pointer tool, silently.
  view_.setPointerMode(S::pointer.get(), true);
  requestRedraw();
}
