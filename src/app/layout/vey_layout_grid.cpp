// The first layers of the layout map: the metric or imperial grid with its
// distance labels, the launch positions (circles with a direction arrow,
// names and the rails used there), the marks of a rotate, pitch or roll drag,
// and the bracketed label at the cursor.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_represented_rows.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace {

constexpr double kFoot = 0.3048;
// The spacings tried in order: the first of the eight under which the view
// holds fewer than 20 lines, else the last.
constexpr double kMetreSpacings[9] = {1, 5, 10, 20, 40, 80, 160, 320, 640};
constexpr double kFootSpacings[9] = {3, 10, 20, 40, 80, 160, 320, 640, 1280};
// All the labels of one grid hold at most this many units, each counting one
// more for its separator.
constexpr size_t kGridLabelBudget = 400;
constexpr size_t kCursorLabelUnits = 256;

// Only x and z are tested because the map is drawn from these two; the height is not used.
bool finitePoint(const U_dvec3& p) { return std::isfinite(p.x) && std::isfinite(p.z); }

// Widens byte by byte, so it is right for ASCII only, such as the grid labels made by snprintf.
std::u16string ascii(const char* s) { return std::u16string(s, s + std::strlen(s)); }

// A text of a value: the text itself, or the display form of anything else.
std::u16string textOfValue(const U_val& v) {
  if (v.isUndefined()) return std::u16string();
  if (const char16_t* t = v.getWcsPermissive()) return t;
  U_val shown = U_val::newFormatted(u"~p", {v});
  const char16_t* t = shown.getWcsPermissive();
  return t ? t : std::u16string();
}

bool isBlank(const std::u16string& t) {
  for (char16_t c : t)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  return true;
}

double wrapDegrees(double a) {
  // The result lies in [-180, 180), so 350 becomes -10. drawDragMarks relies on the sign to choose
  // the side of its bar.
  double g = std::fmod(a + 180, 360);
  if (g < 0) g += 360;
  return g - 180;
}

}  // namespace

// The result is in metres for both systems. A view 70 metres wide gets 5 (14 lines) in metric; in
// imperial, 10 feet would give about 23 lines, so 20 feet is taken, which is 6.096.
double Vey_siteLayoutGui::gridSpacing(double visibleWidth, bool metric) {
  const double* candidates = metric ? kMetreSpacings : kFootSpacings;
  const double unit = metric ? 1 : kFoot;
  for (int i = 0; i < 8; ++i)
    if (visibleWidth / (candidates[i] * unit) < 20) return candidates[i] * unit;
  return candidates[8] * unit;
}

void Vey_siteLayoutGui::drawGrid(const Vey_layoutFrame& f, const U_val& list) {
  // Values that are not finite, or a scale that is not positive, must stop here: the line counts
  // below are cast to int32_t, which is undefined for NaN or infinity.
  if (!std::isfinite(f.left) || !std::isfinite(f.top) || !std::isfinite(f.visibleWidth) ||
      !std::isfinite(f.visibleHeight) || !(f.ppm > 0))
    return;
  const double s = gridSpacing(f.visibleWidth, f.metric);
  auto firstOffset = [s](double edge) {
    // Distance from the edge to the first line inside the view. With an edge at -7.3 and a spacing
    // of 5, the line at -5 gives 2.3.
    double offset = std::ceil(edge / s) * s - edge;
    if (!(offset >= 0)) offset += s;
    return offset;
  };
  const double offsetX = firstOffset(f.left), offsetY = firstOffset(f.top);
  // The extra one covers the line at the first offset. A width of 23 with spacing 5 gives 5 lines;
  // depending on the offset, the last may fall just past the edge.
  const int32_t nx = int32_t(f.visibleWidth / s) + 1, ny = int32_t(f.visibleHeight / s) + 1;
  add(list, S::strokeColor.get(), {colour(0xC0C0C0)});
  add(list, S::strokeWidth.get(), {U_val(0.0001)});
  add(list, S::grid.get(),
      {U_val(offsetX * f.ppm), U_val(offsetY * f.ppm), U_val(s * f.ppm), U_val(s * f.ppm), U_val(nx), U_val(ny),
       U_val(true)});
  add(list, S::strokeWidth.get(), {U_val(1.2)});
  add(list, S::strokeColor.get(), {colour(0xA0A0A0)});
  // Canvas positions of the world's zero lines, drawn darker and thicker over the grid.
  const double x0 = -f.left * f.ppm, y0 = -f.top * f.ppm;
  add(list, S::lines.get(),
      {U_val(x0), U_val(0.0), U_val(x0), U_val(f.viewHeight), U_val(0.0), U_val(y0), U_val(f.viewWidth), U_val(y0)});
  add(list, S::textColor.get(), {colour(0xA0A0A0)});
  add(list, S::textAlign.get(), {U_val(S::left.get())});
  add(list, S::fontSize.get(), {U_val(9)});

  // All labels go into one text command as repeated groups of x, y and text.
  U_val labels = U_val::newArray({U_val(S::text.get())});
  size_t used = 0;
  bool full = false;
  const char* unit = f.metric ? " m" : " ft";
  // The line's value: its index along the axis times the spacing. The
  // lines lie on whole multiples of the spacing, so the index is the
  // nearest whole number (a truncation could land one short).
  auto label = [&](double edge, double offset, int32_t j, double x, double y) {
    if (full) return;
    // With the edge at -7.3, offset 2.3 and j 2, the sum is 5 and the index 1, so the label reads
    // 5 m.
    const double index = std::nearbyint((offset + edge + j * s) / s);
    double v = index * s;
    if (!f.metric) v /= kFoot;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d%s", int32_t(std::floor(v + 0.5)), unit);
    const std::u16string t = ascii(buffer);
    // The first label that does not fit ends the labelling, even if a shorter one would still fit.
    // The horizontal axis is labelled first, so the vertical one gets what is left of the budget.
    if (used + t.size() + 1 > kGridLabelBudget) {
      full = true;
      return;
    }
    used += t.size() + 1;
    labels.push(U_val(x));
    labels.push(U_val(y));
    labels.push(text(t));
  };
  for (int32_t j = 0; j < nx; ++j) label(f.left, offsetX, j, (j * s + offsetX) * f.ppm + 3, f.viewHeight - 13.5);
  for (int32_t j = 0; j < ny; ++j) label(f.top, offsetY, j, 4.5, (j * s + offsetY) * f.ppm + 3);
  list.push(labels);
}

Vey_siteLayoutGui::RailsUsedIndex Vey_siteLayoutGui::railsUsedIndex(const std::vector<Vey_representedEvent*>* events) {
  RailsUsedIndex index;
  if (!events) return index;
  for (const Vey_representedEvent* e : *events) {
    if (!e || !e->row.isMap()) continue;
    U_map* row = e->row.getMapZ();
    U_symbol* position = row->valAtKey(S::position.get()).toSymbol();
    std::u16string rail = textOfValue(row->valAtKey(S::railAddress.get()));
    if (!position || isBlank(rail)) continue;
    // Only the part before the first dash is kept, so 12-3 is listed as 12.
    const size_t dash = rail.find(u'-');
    if (dash != std::u16string::npos) rail.resize(dash);
    index[position].insert(rail);
  }
  return index;
}

void Vey_siteLayoutGui::drawPositions(const Vey_layoutFrame& f, const std::vector<Vey_representedPosition*>* positions,
                                      const std::vector<Vey_representedEvent*>* events, U_symbol* filter,
                                      const U_val& list) {
  if (!positions) return;
  const bool all = filter == S::vey_allPositions.get();
  struct Shown {
    const Vey_representedPosition* p;
    double cx, cy;  // pixels
  };
  std::vector<Shown> shown;
  for (const Vey_representedPosition* p : *positions) {
    // A point that is no number (a damaged file) is left out.
    if (!p || !finitePoint(p->point) || !std::isfinite(p->size)) continue;
    if (all) {
      shown.push_back({p, (p->point.x - f.left) * f.ppm, (p->point.z - f.top) * f.ppm});
    } else if (p->name.toSymbol() == filter) {
      // One position is drawn where the view's coordinates start: at the
      // origin.
      shown.push_back({p, -f.left * f.ppm, -f.top * f.ppm});
      break;
    }
  }
  double fontSize = 9;
  RailsUsedIndex rails;
  if (all) {
    // Below 3.825 pixels per metre the text shrinks with the map. The factor is 9 / 3.825, so the
    // size does not jump at the limit; at half that scale it is 4.5.
    fontSize = f.ppm >= 3.825 ? 9 : f.ppm * 2.3529411764705883;
    add(list, S::textColor.get(), {colour(0x606040)});
    add(list, S::textAlign.get(), {U_val(S::left.get())});
    add(list, S::fontSize.get(), {U_val(fontSize)});
    rails = railsUsedIndex(events);
  }
  for (const Shown& s : shown) {
    // The size is a diameter, so half of it is the radius.
    const double r = s.p->size * f.ppm / 2;
    add(list, S::strokeColor.get(), {colour(all ? 0x606040 : 0xC0C080)});
    add(list, S::fillColor.get(), {colour(all ? 0xFFE0E0CC : 0xFFF0F0E6)});
    add(list, S::strokeWidth.get(), {U_val(0.0001)});
    add(list, S::circle.get(), {U_val(s.cx), U_val(s.cy), U_val(r)});
    if (!all) continue;
    auto found = rails.find(s.p->name.toSymbol());
    if (found != rails.end() && !found->second.empty()) {
      std::u16string names = u" ";
      bool first = true;
      for (const std::u16string& rail : found->second) {
        if (!first) names += u',';
        names += rail;
        first = false;
      }
      // The rails stand one font size below the name, both starting at the circle's right edge.
      add(list, S::text.get(), {U_val(s.cx + r), U_val(s.cy + fontSize), text(names)});
    }
    add(list, S::text.get(), {U_val(s.cx + r), U_val(s.cy), U_val::newFormatted(u" ~p", {s.p->name})});
  }
  // The arrows get a pass of their own after all the circles and names, so that no neighbouring
  // circle covers them.
  for (const Shown& s : shown) {
    // The unit is a fifteenth of the diameter, which makes the radius 7.5 units. The arrow's
    // furthest points lie 6 units from the centre, so it stays inside the circle, pointing down
    // the canvas.
    const double u = s.p->size * f.ppm / 15;
    add(list, S::strokeWidth.get(), {U_val(0.0001)});
    add(list, S::fillColor.get(), {colour(all ? 0xFFF0F0F0 : 0xFFF8F8F8)});
    const double points[7][2] = {{-3.5, -4.5}, {-3.5, 0}, {-6, 0}, {0, 6}, {6, 0}, {3.5, 0}, {3.5, -4.5}};
    U_val polygon = U_val::newArray({U_val(S::polygon.get())});
    for (const auto& p : points) {
      polygon.push(U_val(s.cx + p[0] * u));
      polygon.push(U_val(s.cy + p[1] * u));
    }
    list.push(polygon);
  }
}

void Vey_siteLayoutGui::drawDragMarks(const Vey_siteLayoutViewState& state,
                                      const std::vector<Vey_representedPlacedEquipment*>* items,
                                      const Vey_layoutFrame& f, const U_val& list) {
  const int32_t kind = state.dragKind_;
  // Kinds 2 to 4 are the turning handles that updateDragFields copies into the state; a move and
  // the other drags have no marks here.
  if (kind < 2 || kind > 4) return;
  add(list, S::strokeColor.get(), {colour(0x2040C0)});
  add(list, S::strokeWidth.get(), {U_val(0.0001)});
  add(list, S::fillColor.get(), {U_val(S::transparent.get())});
  const Point origin{f.left, f.top};
  if (kind == 2) {
    if (!std::isfinite(state.dragCenter_.x) || !std::isfinite(state.dragCenter_.y)) return;
    // The centre is converted to pixels but the radius is a fixed 10 pixels, so the mark keeps its
    // size at every zoom.
    add(list, S::circle.get(),
        {U_val((state.dragCenter_.x - f.left) * f.ppm), U_val((state.dragCenter_.y - f.top) * f.ppm), U_val(10)});
    return;
  }
  if (!items) return;
  const double p = f.ppm;
  for (const Vey_representedPlacedEquipment* item : *items) {
    if (!item || !item->selected || item->positionName != state.positionFilter_) continue;
    if (!std::isfinite(item->groundX) || !std::isfinite(item->groundZ)) continue;
    // beginRotatedList may put another list in target, so the lines must be pushed there and not
    // to list. The bars are then laid out in the rack's unturned frame.
    U_val target = list;
    const Point at = beginRotatedList({item->groundX, item->groundZ}, item->rackAngles[0], origin, p, &target);
    const double x = at.x, y = at.y, w = item->layout.width, h = item->layout.depth;
    const double g = wrapDegrees(item->rackAngles[kind == 3 ? 1 : 2]);
    std::vector<double> segments;
    if (kind == 4 && g != 0) {
      const double side = g > 0 ? -1 : 1;
      // The bar moves out 0.005 metres per degree, from 0.02 beyond the rack's side. For g -10 and
      // width 0.6 it stands 0.05 + 0.3 + 0.02 = 0.37 right of the centre, joined to it by a line.
      const double bar = x + side * (std::fabs(g) * 0.005 + w / 2 + 0.02);
      segments = {bar, y - h / 2, bar, y + h / 2, x, y, bar, y};
    } else if (kind == 4) {
      // At exactly 0 there is no side to choose, so a bar is drawn on both sides, close to the
      // rack.
      segments = {x - w / 2 - 0.02, y - h / 2, x - w / 2 - 0.02, y + h / 2,
                  x + w / 2 + 0.02, y - h / 2, x + w / 2 + 0.02, y + h / 2};
    } else if (g != 0) {
      // The same marks along the depth, with the opposite sign: a positive angle puts the bar on
      // the +y side here, but on the -x side for kind 4.
      const double side = g > 0 ? 1 : -1;
      const double bar = y + side * (std::fabs(g) * 0.005 + h / 2 + 0.02);
      segments = {x - w / 2, bar, x + w / 2, bar, x, y, x, bar};
    } else {
      segments = {x - w / 2, y - h / 2 - 0.02, x + w / 2, y - h / 2 - 0.02,
                  x - w / 2, y + h / 2 + 0.02, x + w / 2, y + h / 2 + 0.02};
    }
    U_val command = U_val::newArray({U_val(S::lines.get())});
    // All segments are in metres up to here and become pixels in this one step.
    for (double v : segments) command.push(U_val(v * p));
    target.push(command);
  }
}

void Vey_siteLayoutGui::drawCursorLabel(double x, double y, const U_val& list, const char16_t* label) {
  add(list, S::textColor.get(), {U_val(0)});
  add(list, S::fillColor.get(), {colour(0xFFF0D060)});
  add(list, S::fontSize.get(), {U_val(10)});
  add(list, S::strokeColor.get(), {U_val(S::transparent.get())});
  std::u16string t = u"(";
  // The limit applies to the label alone, before the brackets, so the closing one is kept however
  // long the label is. A null label gives an empty pair of brackets.
  t += cutAtWholeCharacter(label ? std::u16string(label) : std::u16string(), kCursorLabelUnits);
  t += u")";
  add(list, S::textWithBackground.get(), {U_val(x + 5), U_val(y - 6), text(t)});
}
