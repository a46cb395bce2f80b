// What lies under the cursor on the layout map: the panel toggles, the rack
// palette, and the layout itself (a rail panel pin first, then the racks'
// tubes and bodies, unselected ones under selected ones, then the handles
// of the selected racks). The geometry is the drawing's: the rail panel of
// the last build, the palette laid out as it is drawn, each rack in its own
// turned frame.
#include <cmath>

#include "app/addressing/racks/vey_rack_layout.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_palette.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"

namespace {

constexpr double kDegrees = M_PI / 180;
// Tubes are easier to hit than they are drawn.
constexpr double kTubeSlack = 0.025;

// The range is half-open: low is in, low + size is out, so two boxes that share an edge cannot
// both be hit. A NaN compares false and misses.
bool within(double v, double low, double size) { return v - low >= 0 && v - low < size; }

// The point in the item's frame: u across its width, v along its depth,
// both from its top-left corner.
void itemFrame(const Vey_representedPlacedEquipment& item, Vey_siteLayoutGui::Point w, double* u, double* v) {
  // groundX and groundZ are the rack's centre, so the centre comes out at (width / 2, depth / 2).
  // For a rack 2 wide and 1 deep turned by 90 degrees, dx = 0.25 and dy = 0.5 give u = -0.5 + 1 =
  // 0.5 and v = 0.25 + 0.5 = 0.75.
  const double t = item.rackAngles[0] * kDegrees, c = std::cos(t), s = std::sin(t);
  const double dx = w.x - item.groundX, dy = w.y - item.groundZ;
  *u = c * dx - s * dy + item.layout.width / 2;
  *v = c * dy + s * dx + item.layout.depth / 2;
}

}  // namespace

// The middle of the view shows (centerX_, centerY_). With a view 800 wide, 40 pixels per metre and
// centerX_ = 5, cursor x 600 becomes (600 - 400) / 40 + 5 = 10. The scale must not be zero here.
Vey_siteLayoutGui::Point Vey_siteLayoutGui::worldOf(Point cursor, const Vey_siteLayoutViewState& s) {
  const double ppm = s.pixelsPerMetre();
  return {(cursor.x - s.viewWidth_ / 2) / ppm + s.centerX_, (cursor.y - s.viewHeight_ / 2) / ppm + s.centerY_};
}

// The exact inverse of worldOf, so a change to one needs the same change in the other: world x 10
// goes back to (10 - 5) * 40 + 400 = 600.
Vey_siteLayoutGui::Point Vey_siteLayoutGui::canvasOf(Point world, const Vey_siteLayoutViewState& s) {
  const double ppm = s.pixelsPerMetre();
  return {(world.x - s.centerX_) * ppm + s.viewWidth_ / 2, (world.y - s.centerY_) * ppm + s.viewHeight_ / 2};
}

// Answers 1, 3 or 4 for a toggle and 0 for none. press, updateHover and releaseToggle share these
// numbers.
int32_t Vey_siteLayoutGui::hitTestToggles(Point c, Point size, bool railsHidden, bool editPins) {
  // This toggle answers under the same rails and pins condition under which hitTestPalette lets
  // the palette be hit.
  if ((railsHidden || !editPins) && within(c.x, size.x - 79, 75) && within(c.y, 4, 8)) return 1;
  const bool lowBand = within(c.y, size.y - 12, 8);
  if (lowBand && within(c.x, 10, 50)) return 3;
  // The two lower toggles touch at x = 60, which belongs to this one, as the range above ends just
  // before it. With the rails hidden this toggle does not answer at all.
  if (lowBand && !railsHidden && within(c.x, 60, 50)) return 4;
  return 0;
}

void Vey_siteLayoutGui::refreshPaletteLists() {
  // The application's lists are borrowed until its next answer: they are
  // asked for again before every use, as the drawing asks before a build.
  U_array *generic = nullptr, *other = nullptr;
  // When there is no application or show, or the call reports an error, the lists are left as they
  // were.
  if (app_ && show_ && app_->rackParts(show_->instanceNumber(), &generic, nullptr, &other, nullptr) == 0)
    setPaletteLists(generic, other);
}

// The panel is laid out anew for each question instead of being kept. An entry's index is
// therefore its place in the sorted panel, not in either part list.
Vey_rackTypesPanel Vey_siteLayoutGui::palettePanel(Point size, const Vey_siteLayoutViewState& s) {
  refreshPaletteLists();
  std::vector<U_val> rows;
  if (const std::vector<Vey_representedPlacedEquipment*>* items = placedItems())
    for (const Vey_representedPlacedEquipment* item : *items)
      if (item) rows.push_back(item->row);
  Vey_rackTypesPanel panel;
  Vey_layoutPalette::layOutRackTypesPanel(&panel, size.x, size.y, paletteParts_[0], paletteParts_[1],
                                          s.genericRacksHidden_, rows, s.positionFilter_);
  return panel;
}

// A status of 0 means the cursor is on the panel, even between its boxes; entry and button then
// say what was met, if anything. Callers test the status first, so the bare panel still covers the
// map under it.
Vey_layoutPaletteHit Vey_siteLayoutGui::hitTestPalette(Point c, Point size, const Vey_siteLayoutViewState& s) {
  Vey_layoutPaletteHit hit;
  if (s.paletteHidden_ || !editSession_ || (!s.railsHidden_ && s.editPinsMode_)) return hit;
  const Vey_rackTypesPanel panel = palettePanel(size, s);
  const double dx = c.x - panel.x, dy = c.y - panel.y;
  if (!(dx >= 0 && dx < panel.width && dy >= 0 && dy < panel.height)) return hit;
  hit.status = 0;
  // Entry boxes are stored relative to the panel's corner, hence dx and dy. They are tried before
  // the links, so a box wins where the two meet.
  for (size_t i = 0; i < panel.entries.size(); ++i) {
    const Vey_rackTypesPanel::Entry& e = panel.entries[i];
    if (within(dx, e.x, e.width) && within(dy, e.y, e.height)) {
      hit.entry = int32_t(i);
      return hit;
    }
  }
  const double scale = panel.scaleFactor;
  // The links occupy the bottom 14 units, shrunk with the panel. At scale 1 and width 140, button
  // 1 is hit for dx below 57.6 and button 2 for dx above 63.2; the gap between them hits neither.
  if (dy >= panel.height - 14 * scale) {
    if (dx < 9 * 6.4 * scale) hit.button = 1;
    else if (dx > panel.width - 12 * 6.4 * scale) hit.button = 2;
  }
  return hit;
}

// True for a point anywhere on the body; outTube stays -1 and outCentre zero when no tube is met.
// On false both outputs are left untouched.
bool Vey_siteLayoutGui::itemHit(const Vey_representedPlacedEquipment& item, Point w, int32_t* outTube,
                                Point* outCentre) {
  double u = 0, v = 0;
  itemFrame(item, w, &u, &v);
  const double width = item.layout.width, depth = item.layout.depth;
  // Both edges count here, unlike in within. Tubes are tried after this check, so their slack
  // cannot reach beyond the body.
  if (!(u >= 0 && u <= width && v >= 0 && v <= depth)) return false;
  *outTube = -1;
  *outCentre = {};
  Vey_racks::RackLayout layout;
  Vey_racks::rackLayoutFromDescription(&layout, item.numTubes,
                                       item.effectDescription ? item.effectDescription->name_ : u"", item.size);
  // The angle itemFrame turned by. The way back below uses the transposed rotation, so the signs
  // of s must stay opposite to those in itemFrame.
  const double t = item.rackAngles[0] * kDegrees, c = std::cos(t), s = std::sin(t);
  // Tube numbers run on from row to row: after a first row of 5, k = 2 in the second row is tube
  // 7.
  int32_t tube = 0;
  for (uint32_t r = 0; r < layout.rows; ++r) {
    const Vey_racks::RackRowLayout& row = layout.row[r];
    // A tube of size 0.05 is hit within 0.025 + 0.025 = 0.05 of its centre. Where two such circles
    // overlap, the lower-numbered tube is taken.
    const double reach = row.tubeSize / 2 + kTubeSlack;
    for (uint32_t k = 0; k < row.count; ++k, ++tube) {
      const double tu = row.centreAcross, tv = row.firstTubeAlong + double(k) * row.pitch;
      if (std::hypot(u - tu, v - tv) >= reach) continue;
      *outTube = tube;
      // Back from the item's frame to the world.
      const double a = tu - width / 2, b = tv - depth / 2;
      *outCentre = {item.groundX + c * a + s * b, item.groundZ - s * a + c * b};
      return true;
    }
  }
  return true;
}

// The handles stand beside the rack, outside its left and right edges, and turn with it. The
// answer is already the kind for Vey_layoutHit, with 0 for no handle.
int32_t Vey_siteLayoutGui::handleHit(const Vey_representedPlacedEquipment& item, Point w) {
  double u = 0, v = 0;
  itemFrame(item, w, &u, &v);
  const double hw = item.layout.width / 2, hd = item.layout.depth / 2;
  const double a = u - hw, b = v - hd;
  // On a rack less than 0.1 deep the bands of kinds 3 and 5 overlap, and this earlier test wins.
  if (within(a, hw + 0.01, 0.1) && within(b, -hd - 0.05, 0.1)) return 3;
  if (within(a, hw + 0.02, 0.1) && within(b, hd - 0.05, 0.1)) return 5;
  if (within(a, -hw - 0.095, 0.095) && within(b, hd - 0.05, 0.1)) return 4;
  return 0;
}

Vey_layoutHit Vey_siteLayoutGui::hitTestLayout(Point c, Point size, const Vey_siteLayoutViewState& s, bool railAndPin) {
  (void)size;
  Vey_layoutHit hit;
  // While a drag of another kind is shown, the pins are passed over and the racks beneath them can
  // be hit.
  const bool pinDrag = s.dragKind_ == 0 || s.dragKind_ == 6 || s.dragKind_ == 7;
  if (pinDrag && railAndPin && editSession_ && !s.showsAllPositions() && !s.railsHidden_ && railPanel_ && rails_) {
    const Vey_railMetrics& m = *rails_;
    for (int32_t i = 0; i < m.count_ && i < Vey_railMetrics::kMostRails; ++i) {
      const Vey_layoutRail& rail = m.rails_[i];
      // The rails hang from the bottom left of the view: with a view 600 high and metrics 100
      // high, a rail with y_ = 0 starts at 600 - 16 - 100 = 484. The drawing must use the same
      // offsets.
      const double left = 10 + rail.x_, top = s.viewHeight_ - 16 - m.height_ + rail.y_;
      if (!(rail.pitch_ > 0 && within(c.x, left, rail.width_) && within(c.y, top, rail.height_))) continue;
      // The check of pitch_ above keeps this division valid. With a pitch of 8, an offset of (20,
      // 9) is column 2, row 1; with 13 columns that is cell 2 + 1 * 13 = 15.
      const int32_t column = int32_t(std::floor((c.x - left) / rail.pitch_));
      const int32_t row = int32_t(std::floor((c.y - top) / rail.pitch_));
      // A pin's number need not equal its cell's index, so the pins are searched for the one in
      // this cell. A cell without a pin falls through to the racks.
      for (uint32_t j = 0; j < rail.pinCount_; ++j) {
        double x = 0, y = 0;
        int32_t index = -1;
        if (rail.pinCell(int32_t(j), &x, &y, &index) != 0 || index != column + row * rail.columns_) continue;
        hit.kind = 6;
        // The middle of the cell in canvas pixels, whereas hit.point is in world coordinates.
        hit.pinPoint = {(column + 0.5) * rail.pitch_ + left, (row + 0.5) * rail.pitch_ + top};
        hit.rail = rail.railNumber_;
        hit.pin = int32_t(j);
        return hit;
      }
    }
  }
  const std::vector<Vey_representedPlacedEquipment*>* items = placedItems();
  if (!items) return hit;
  const Point w = worldOf(c, s);
  // Passes 0 and 1 do not stop at a hit: a later item replaces an earlier one, so the last match
  // in the list wins. Pass 2 returns at its first handle, which therefore beats any body or tube
  // found before.
  for (int pass = 0; pass < 3; ++pass) {
    for (const Vey_representedPlacedEquipment* item : *items) {
      if (!item || item->selected != (pass > 0)) continue;
      if (item->positionName != s.positionFilter_) continue;
      if (pass == 2) {
        if (int32_t kind = handleHit(*item, w)) {
          Vey_layoutHit h;
          h.sid = item->sid;
          h.kind = kind;
          h.point = {item->groundX, item->groundZ};
          return h;
        }
        continue;
      }
      int32_t tube = -1;
      Point centre;
      if (!itemHit(*item, w, &tube, &centre)) continue;
      // Starts afresh so that nothing of a rack hit earlier, such as its tube, remains.
      hit = Vey_layoutHit();
      hit.sid = item->sid;
      hit.tube = tube;
      // Kind 2 is a tube, with its centre in point; kind 1 is the body alone, with point left at
      // zero.
      hit.kind = tube >= 0 ? 2 : 1;
      hit.point = centre;
    }
  }
  return hit;
}
