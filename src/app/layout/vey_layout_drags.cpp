// The layout map's drags that change the view or where racks stand:
// panning, moving and turning the selected racks (one undo step per drag,
// each move replacing the one before), and the selection band; with the
// steps they share (scrolling at the canvas's edge, the click-or-drag test,
// the drag fields the drawing shows).
#include <algorithm>
#include <cmath>

#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_rows.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kDegrees = M_PI / 180;
// Compared with each axis by itself, not with the distance: a move of 2.4 by 2.4 pixels still
// counts as a click.
constexpr double kDragStart = 2.5;  // pixels
constexpr double kSnapGap = 0.05;   // metres between snapped racks

using Point = Vey_siteLayoutGui::Point;

// Written as a negated inside test so that a NaN coordinate counts as outside. The right and
// bottom edges are outside too, which matches the >= tests in autoScroll.
bool outside(Point c, Point size) { return !(c.x >= 0 && c.y >= 0 && c.x < size.x && c.y < size.y); }

// The heading from c to q in degrees, or the fallback when they meet.
double headingTo(Point c, Point q, double fallback) {
  // The arguments of atan2 are x before y, so 0 degrees lies along +y and 90 along +x. Points
  // closer than 1e-6 on both axes have no usable direction and take the fallback.
  if (std::fabs(q.x - c.x) < 1e-6 && std::fabs(q.y - c.y) < 1e-6) return fallback;
  return std::atan2(q.x - c.x, q.y - c.y) / kDegrees;
}

// The result lies in [-180, 180). fmod keeps the sign of its dividend, hence the added turn: -190
// gives -10, then 350, then 170.
double wrap180(double a) {
  a = std::fmod(a + 180, 360);
  if (a < 0) a += 360;
  return a - 180;
}

const Vey_representedPlacedEquipment* itemOfSid(const std::vector<Vey_representedPlacedEquipment*>* items,
                                                int32_t sid) {
  if (items)
    for (const Vey_representedPlacedEquipment* item : *items)
      if (item && item->sid == sid) return item;
  return nullptr;
}

}  // namespace

// ---- Shared steps ----------------------------------------------------------------------

bool Vey_siteLayoutGui::autoScroll(Point c, Point size, Vey_siteLayoutViewState* s) {
  // Each call shifts the view centre by one hundredth of the view's size, turned from pixels to
  // metres by ppm, so the scroll looks equally fast at every zoom. It changes the state that
  // worldOf and canvasOf read, so its place among those calls matters. A NaN coordinate scrolls
  // left or up.
  const double ppm = s->pixelsPerMetre();
  bool scrolled = false;
  if (!(c.x >= 0)) {
    s->centerX_ -= s->viewWidth_ * 0.01 / ppm;
    scrolled = true;
  } else if (c.x >= size.x) {
    s->centerX_ += s->viewWidth_ * 0.01 / ppm;
    scrolled = true;
  }
  if (!(c.y >= 0)) {
    s->centerY_ -= s->viewHeight_ * 0.01 / ppm;
    scrolled = true;
  } else if (c.y >= size.y) {
    s->centerY_ += s->viewHeight_ * 0.01 / ppm;
    scrolled = true;
  }
  return scrolled;
}

Point Vey_siteLayoutGui::clampedCursor(Point c, Point size) {
  // NaN is replaced first because std::clamp would pass it through, and the upper bound is held at
  // 0 or more because std::clamp needs its low bound not to exceed its high one.
  return {std::clamp(std::isnan(c.x) ? 0.0 : c.x, 0.0, std::max(size.x, 0.0)),
          std::clamp(std::isnan(c.y) ? 0.0 : c.y, 0.0, std::max(size.y, 0.0))};
}

void Vey_siteLayoutGui::dragStarted(Point pressWorld, Point c, Point size, const Vey_siteLayoutViewState& s) {
  if (op_.started) return;
  // The press is kept in world coordinates and projected through the present view, so the
  // threshold is measured in pixels. Once started is set it stays set for the operation, even if
  // the cursor returns to the press.
  const Point p = canvasOf(pressWorld, s);
  if (outside(c, size) || std::fabs(c.x - p.x) >= kDragStart || std::fabs(c.y - p.y) >= kDragStart) op_.started = true;
}

void Vey_siteLayoutGui::updateDragFields(Vey_siteLayoutViewState* s, Point cursorWorld) {
  // Every field is cleared before the switch fills in those of the current mode, so nothing of an
  // earlier drag stays visible. Callers must have set dragMode_ and op_ beforehand, since
  // everything here is derived from them.
  s->dragKind_ = 0;
  s->dragSid_ = s->dragTube_ = s->dragRail_ = s->dragPin_ = -1;
  s->targetRail_ = s->targetPin_ = s->targetTube_ = s->targetSid_ = -1;
  s->dragCenter_ = s->dragPoint_ = {};
  s->bandActive_ = dragMode_ == 4;
  if (!s->bandActive_) s->bandStart_ = s->bandEnd_ = {};
  const bool target = op_.targetA != -1;
  switch (dragMode_) {
    case 2:
      // The handle number serves directly as the drag kind, which drawDragMarks reads as 2, 3 or
      // 4; the kinds 5 to 7 below belong to modes 8 to 10.
      s->dragKind_ = op_.handle;
      s->dragSid_ = op_.grabbedSid;
      // Only a turn about the vertical needs a centre and a cursor point; the marks of handles 3
      // and 4 are worked out from the selected racks themselves.
      if (op_.handle == 2) {
        s->dragCenter_ = op_.itemCentre;
        s->dragPoint_ = cursorWorld;
      }
      break;
    case 4:
      s->bandStart_ = op_.pressPoint;
      // In mode 4 centreAtPress holds the band's moving corner, which bandStep updates, and not a
      // view centre.
      s->bandEnd_ = op_.centreAtPress;
      break;
    case 8:
      s->dragKind_ = 5;
      s->dragSid_ = op_.sourceA;
      s->dragTube_ = op_.sourceB;
      s->targetTube_ = op_.targetA;
      s->targetSid_ = op_.targetB;
      // With a target the point stays at op_.pressPoint; without one it follows the cursor. Modes
      // 9 and 10 do the same.
      s->dragPoint_ = target ? op_.pressPoint : cursorWorld;
      break;
    case 9:
      s->dragKind_ = 6;
      s->dragRail_ = op_.sourceA;
      s->dragPin_ = op_.sourceB;
      s->targetTube_ = op_.targetA;
      s->targetSid_ = op_.targetB;
      s->dragPoint_ = target ? op_.pressPoint : cursorWorld;
      break;
    case 10:
      s->dragKind_ = 7;
      s->dragRail_ = op_.sourceA;
      s->dragPin_ = op_.sourceB;
      s->targetRail_ = op_.targetA;
      s->targetPin_ = op_.targetB;
      s->dragPoint_ = target ? op_.pressPoint : cursorWorld;
      break;
    default: break;
  }
}

// ---- Mode 1: pan -------------------------------------------------------------------------

void Vey_siteLayoutGui::startPan(Point cursor, Vey_siteLayoutViewState* s) {
  op_ = Vey_layoutOperation();
  enterMode(1);
  // A pan keeps its press in canvas pixels, whereas the item drag and the band keep theirs in
  // world coordinates. The pixel point stays valid while the view moves under it.
  op_.pressPoint = cursor;
  op_.centreAtPress = {s->centerX_, s->centerY_};
}

void Vey_siteLayoutGui::panStep(Point c, Point size, Vey_siteLayoutViewState* s) {
  const double dx = c.x - op_.pressPoint.x, dy = c.y - op_.pressPoint.y;
  // The flag only records that this was more than a click; the view follows the cursor even below
  // the threshold.
  if (outside(c, size) || std::fabs(dx) >= kDragStart || std::fabs(dy) >= kDragStart) op_.started = true;
  const double ppm = s->pixelsPerMetre();
  // The negated test also stops a NaN scale, and a scale near zero would throw the centre far away
  // in the divisions below.
  if (!(ppm >= 1e-6)) return;
  // Not clamped here: the session sets the view size, which clamps the
  // centre, before every build.
  s->centerX_ = op_.centreAtPress.x - dx / ppm;
  s->centerY_ = op_.centreAtPress.y - dy / ppm;
  redraw();
}

// ---- Mode 2: move or turn the selection ---------------------------------------------------

void Vey_siteLayoutGui::startItemDrag(const Vey_layoutHit& hit, int32_t handle, bool copy, Point cursor,
                                      Vey_siteLayoutViewState* s) {
  op_ = Vey_layoutOperation();
  enterMode(2);
  op_.pressPoint = worldOf(cursor, *s);
  op_.copyDrag = copy;
  op_.handle = handle;
  op_.grabbedSid = hit.sid;
  if (const Vey_representedPlacedEquipment* item = itemOfSid(placedItems(), hit.sid)) {
    // Centre and heading are captured at the press because the rack itself moves during the drag;
    // applyItemDrag measures every step from these fixed values.
    op_.itemCentre = {item->groundX, item->groundZ};
    op_.itemHeading = item->rackAngles[0];
  }
  K_table* table = layoutTable();
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  bool selected = false;
  if (store) store->isSidSelected(hit.sid, &selected);
  // This must be read before the selection is changed below: releaseItemDrag uses it to tell a
  // click on an already selected rack from one that has just selected it.
  op_.wasSelected = selected;
  if (!selected && store) {
    {
      K_tableChangeScope scope(table);
      store->unselectAllRows();
      store->setSidSelected(hit.sid, true);
    }
    sound(S::mouseDown.get());
  }
  itemDrag_.end();
  updateDragFields(s, op_.pressPoint);
  redraw();
}

int Vey_siteLayoutGui::applyItemDrag(bool shift, Point p, Vey_siteLayoutViewState* s, Snap* snap) {
  // Returns 0 on success; any other status makes itemDragStep end the operation. All amounts are
  // totals since the press, not increments, because each step replaces the one before.
  Vey_editSessionApi* e = editSession_;
  const Point press = op_.pressPoint, centre = op_.itemCentre;
  const double heading = op_.itemHeading;
  switch (op_.handle) {
    case 1: {
      Point d{p.x - press.x, p.y - press.y};
      // Shift locks the move to the axis with the larger travel, x on a tie: (3, -1) becomes (3,
      // 0). It also leaves out the snap.
      if (shift) {
        if (std::fabs(d.x) < std::fabs(d.y)) d.x = 0;
        else d.y = 0;
      }
      if (e->viewEdits().translateSelectedBy({d.x, 0, d.y}, true) != 0) return 1;
      if (shift) return 0;
      // Where the racks now lie decides the snap; the move is then made
      // again with it.
      const std::vector<Vey_representedPlacedEquipment*>* items = placedItems();
      *snap = items ? snapOffset(*items) : Snap();
      if (snap->rack == 0) return 0;
      K_table* table = layoutTable();
      // The trial move is taken back before the combined one is made, so a snapped move leaves one
      // undo step, as a plain one does.
      if (!table || table->undo() != 0) return 1;
      return e->viewEdits().translateSelectedBy({d.x + snap->offset.x, 0, d.y + snap->offset.y}, true);
    }
    case 2: {
      // If the cursor lies on the centre, its heading falls back to that of the press and the turn
      // is 0.
      const double a0 = headingTo(centre, press, 0), a1 = headingTo(centre, p, a0);
      double delta = a1 - a0;
      if (!shift) {
        // Without Shift the resulting heading, not the turn, catches on multiples of 45 degrees
        // when within 10 of one. From heading 30 a turn of 52 gives 82; the nearest multiple is
        // 90, so delta becomes 60.
        const double t = heading + delta, n = 45 * std::floor(t / 45 + 0.5);
        if (std::fabs(wrap180(n - t)) < 10) delta = n - heading;
      }
      if (e->viewEdits().rotateSelectedAboutPivot(delta, {centre.x, 0, centre.y}, {0, 1, 0}, true, true) == 0) return 0;
      // A turn that fails is replaced by a move of nothing, whose status then decides. The racks
      // stand as at the press for this step and the drag can go on.
      return e->viewEdits().translateSelectedBy({0, 0, 0}, true);
    }
    default: {
      const double t = heading * kDegrees, c = std::cos(t), sn = std::sin(t);
      // These project a world point on the rack's own axes, localY along its depth and localX
      // along its width. They are the inverse of the mapping in itemMeetsRect.
      auto localY = [&](Point q) { return c * (q.y - centre.y) + sn * (q.x - centre.x); };
      auto localX = [&](Point q) { return c * (q.x - centre.x) - sn * (q.y - centre.y); };
      double delta = (op_.handle == 3 ? localY(p) - localY(press) : localX(p) - localX(press)) * s->scale_ * 30;
      if (!shift) delta = 5 * std::floor((heading + delta) / 5 + 0.5) - heading;
      const int status = op_.handle == 3 ? e->viewEdits().rotateSelectedRackAngles(0, delta, 0, true)
                                         : e->viewEdits().rotateSelectedRackAngles(0, 0, -delta, true);
      if (status == 0) return 0;
      return e->viewEdits().translateSelectedBy({0, 0, 0}, true);
    }
  }
}

void Vey_siteLayoutGui::itemDragStep(bool shift, Point c, Point size, Vey_siteLayoutViewState* s) {
  if (!editSession_) return;
  if (!op_.started) {
    dragStarted(op_.pressPoint, c, size, *s);
    if (!op_.started) {
      redraw();
      return;
    }
    // The first real move: the copies, then a provisional step of no move
    // that later moves replace.
    if (op_.copyDrag) {
      // Duplicating comes before itemDrag_.begin, so the copies are not part of the step that
      // later moves replace; releaseItemDrag joins the two.
      editSession_->duplicateSelectedRows(true, nullptr, nullptr, false, false, false);
      sound(S::operation.get());
    }
    itemDrag_.begin(layoutTable());
    if (itemDrag_.step([&] { return editSession_->viewEdits().translateSelectedBy({0, 0, 0}, true); }) != 0) {
      endOperation(s);
      return;
    }
    redraw();
    return;
  }
  // Scrolling comes before the conversion to world coordinates, so a cursor held outside the
  // canvas gives a new point at each step and the racks travel with the view.
  autoScroll(c, size, s);
  const Point p = worldOf(clampedCursor(c, size), *s);
  updateDragFields(s, p);
  Snap snap;
  if (itemDrag_.step([&] { return applyItemDrag(shift, p, s, &snap); }) != 0) {
    endOperation(s);
    return;
  }
  if (op_.handle != 1) snap = Snap();
  // The first step only records the snap, without a sound. Later a sound marks a change of rack or
  // side: going from one side of a rack to another plays hoverOn, losing the snap plays hoverOff.
  if (op_.firstSnap) {
    op_.firstSnap = false;
  } else if (snap.rack != op_.lastSnapRack || snap.side != op_.lastSnapSide) {
    sound(snap.rack != 0 ? S::hoverOn.get() : S::hoverOff.get());
  }
  op_.lastSnapRack = snap.rack;
  op_.lastSnapSide = snap.side;
  redraw();
}

void Vey_siteLayoutGui::releaseItemDrag() {
  K_table* table = layoutTable();
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  if (!store) return;
  // The copy and its move become one undo step, but only while the store's step count still equals
  // the drag's depth; otherwise the two topmost steps might not be these.
  if (op_.started && op_.copyDrag && itemDrag_.applied() && store->numUndoSteps() == itemDrag_.depth())
    store->combineUndoSteps(2);
  // A plain click on one rack of a larger selection narrows the selection to that rack. This waits
  // for the release because at the press it could still have become a drag of them all.
  if (!op_.started && op_.wasSelected && store->numSelectedRows() >= 2) {
    K_tableChangeScope scope(table);
    store->unselectAllRows();
    store->setSidSelected(op_.grabbedSid, true);
  }
}

Vey_siteLayoutGui::Snap Vey_siteLayoutGui::snapOffset(const std::vector<Vey_representedPlacedEquipment*>& items) {
  static const Point kDirections[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  static const int32_t kSides[4] = {1, 2, 4, 3};
  // The directions are tried in this order and the first with a fitting neighbour wins, even if a
  // later one has a closer neighbour.
  for (int i = 0; i < 4; ++i) {
    const Point D = kDirections[i];
    // The leading selected rack along the direction.
    const Vey_representedPlacedEquipment* P = nullptr;
    double lead = 0;
    for (const Vey_representedPlacedEquipment* item : items) {
      if (!item || !item->selected) continue;
      const double t = item->rackAngles[0] * kDegrees;
      // A rack takes part only if its width axis has a component above 0.1 along D: at heading 0
      // it snaps along x only, at 45 degrees in all four directions.
      if (!(std::fabs(std::cos(t) * D.x) > 0.1 || std::fabs(std::sin(t) * D.y) > 0.1)) continue;
      const double along = item->groundX * D.x + item->groundZ * D.y;
      if (!P || along > lead) {
        P = item;
        lead = along;
      }
    }
    if (!P) continue;
    const double tp = P->rackAngles[0] * kDegrees;
    Point n{std::cos(tp), -std::sin(tp)};
    // The width axis has two senses; the one facing D is taken. At heading 180 and D (1, 0), n is
    // (-1, 0) and is flipped to (1, 0).
    if (n.x * D.x + n.y * D.y < 0) n = {-n.x, -n.y};
    const double pw = P->layout.width, pd = P->layout.depth;
    const Vey_representedPlacedEquipment* best = nullptr;
    double bestGap = 0;
    for (const Vey_representedPlacedEquipment* R : items) {
      if (!R || R->selected) continue;
      // Neighbours must stand parallel within 5 degrees, facing the same or the opposite way. The
      // test above 355 catches headings on both sides of the full turn, such as 359 and 1.
      const double turn = std::fmod(std::fabs(R->rackAngles[0] - P->rackAngles[0]), 360);
      if (!(turn < 5 || turn > 355 || std::fabs(turn - 180) < 5)) continue;
      const Point rp{R->groundX - P->groundX, R->groundZ - P->groundZ};
      // The gap is the distance from the ideal place, not between the racks. With both widths 0.6
      // and centres 0.7 apart along n, g is |0.7 - 0.3 - 0.3 - 0.05| = 0.05, below the limit of
      // 0.35. Sideways the centres may differ by less than half the selected rack's depth.
      const double g = std::fabs(rp.x * n.x + rp.y * n.y - R->layout.width / 2 - pw / 2 - kSnapGap);
      if (!(g < pw / 2 + kSnapGap) || !(std::fabs(rp.x * n.y - rp.y * n.x) < pd / 2)) continue;
      if (!best || g < bestGap) {
        best = R;
        bestGap = g;
      }
    }
    if (!best) continue;
    const double reach = pw / 2 + best->layout.width / 2 + kSnapGap;
    Snap snap;
    // The offset also removes the sideways difference. In the same example reach is 0.65, so the
    // rack moves 0.05 away from its neighbour and the faces end 0.05 apart.
    snap.offset = {best->groundX - P->groundX - n.x * reach, best->groundZ - P->groundZ - n.y * reach};
    snap.rack = best->rack;
    snap.side = kSides[i];
    return snap;
  }
  return Snap();
}

// ---- Mode 4: the selection band -----------------------------------------------------------

bool Vey_siteLayoutGui::itemMeetsRect(const Vey_representedPlacedEquipment& item, double x, double y, double width,
                                      double height) {
  const double t = item.rackAngles[0] * kDegrees, c = std::cos(t), sn = std::sin(t);
  const double hw = item.layout.width / 2, hd = item.layout.depth / 2;
  // Nine points stand for the rack: its centre, corners and edge middles. The rectangle is half
  // open, so a band of no width or height meets nothing.
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) {
      // Back from the item's frame (a across, b along) to the world.
      const double a = i * hw, b = j * hd;
      const double px = item.groundX + c * a + sn * b, py = item.groundZ - sn * a + c * b;
      if (px >= x && px < x + width && py >= y && py < y + height) return true;
    }
  return false;
}

void Vey_siteLayoutGui::startBand(bool shift, Point cursor, Point size, Vey_siteLayoutViewState* s) {
  // The base selection is taken before the rows are unselected, so that a
  // band drawn with Shift can keep it.
  bandBaseSelection_.clear();
  if (const std::vector<Vey_representedPlacedEquipment*>* items = placedItems())
    for (const Vey_representedPlacedEquipment* item : *items)
      if (item && item->selected) bandBaseSelection_.insert(item->sid);
  if (editSession_) editSession_->unselectAll();
  op_ = Vey_layoutOperation();
  enterMode(4);
  op_.keepSelection = shift;
  op_.viewSize = size;
  // Both corners start at the press, so the band begins with no size.
  op_.pressPoint = op_.centreAtPress = worldOf(cursor, *s);
  bandSelection_.clear();
  updateDragFields(s, op_.pressPoint);
  redraw();
}

void Vey_siteLayoutGui::bandStep(Point c, Point size, Vey_siteLayoutViewState* s) {
  K_table* table = layoutTable();
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  if (!store) return;
  K_tableChangeScope scope(table);
  dragStarted(op_.pressPoint, c, size, *s);
  Point p = worldOf(c, *s);
  // An unmoved cursor needs no work inside the canvas, but outside it the step must go on so that
  // the view keeps scrolling.
  if (p == op_.centreAtPress && !outside(c, size)) return;
  autoScroll(c, size, s);
  // The limits are read after the scroll, so the band's corner reaches the edge of the view as it
  // now stands.
  p.x = std::clamp(p.x, s->left(), s->left() + s->visibleWidth());
  p.y = std::clamp(p.y, s->top(), s->top() + s->visibleHeight());
  op_.centreAtPress = p;
  updateDragFields(s, p);
  const double x = std::min(op_.pressPoint.x, p.x), y = std::min(op_.pressPoint.y, p.y);
  const double w = std::fabs(p.x - op_.pressPoint.x), h = std::fabs(p.y - op_.pressPoint.y);
  const std::vector<Vey_representedPlacedEquipment*>* items = placedItems();
  std::set<int32_t> met;
  bool metUnselected = false;
  if (items)
    for (const Vey_representedPlacedEquipment* item : *items) {
      if (!item || !itemMeetsRect(*item, x, y, w, h)) continue;
      bandSelection_.insert(item->sid);
      met.insert(item->sid);
      if (!item->selected) metUnselected = true;
    }
  // While the band meets nothing, the base selection is shown again even without Shift. With base
  // {1} and no Shift, an empty band selects 1; once it meets 2, the set is {1, 2}, of which 2 is
  // selected and 1 unselected.
  const bool keepBase = op_.keepSelection || met.empty();
  if (keepBase) bandSelection_.insert(bandBaseSelection_.begin(), bandBaseSelection_.end());
  std::set<int32_t> select, unselect;
  for (int32_t sid : bandSelection_) {
    // A sid whose item has left the list goes to the unselected side.
    const bool isItem = itemOfSid(items, sid) != nullptr;
    if (isItem && ((keepBase && bandBaseSelection_.count(sid)) || met.count(sid))) select.insert(sid);
    else unselect.insert(sid);
  }
  if (metUnselected) sound(S::mouseDown.get());
  else if (!unselect.empty()) sound(S::altMouseDown.get());
  // Keeping only the selected sids means the next step compares with this one, so a rack is
  // unselected once, when the band leaves it.
  bandSelection_ = select;
  for (int32_t sid : select) store->setSidSelected(sid, true);
  for (int32_t sid : unselect) store->setSidSelected(sid, false);
  redraw();
}
