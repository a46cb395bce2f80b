// The position rulers: the reference square, the alignment guides of a
// dragged position, and for the selected positions their height arrows
// (seen from a level camera), one ruler along them when they stand in a
// row, or else a ruler along each axis. Coordinates are compared by the
// whole number nearest to ten times their value.
#include <algorithm>
#include <cmath>
#include <set>

#include "app/show/overlay/vey_line_fit.h"
#include "app/show/overlay/vey_scene_overlay.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "u/base/u_base.h"

namespace {

using namespace Vey_overlayColours;

long key10(double v) { return std::lround(10 * v); }

struct Listed {
  const Vey_representedPosition* position;
  bool selected;
};

// How far a label is pushed out from a ruler, and its anchor: beside the
// ruler when the camera's right axis runs along the outward direction.
void labelPush(const U_dvec3& right, const U_dvec3& outward, double* outK, int32_t* outAnchor) {
  const double dot = right.dot(outward);
  if (std::fabs(dot) >= 0.5) {
    *outK = 1.5;
    *outAnchor = dot > 0 ? 1 : 4;
  } else {
    *outK = 2.5;
    *outAnchor = 2;
  }
}

void addLabel(std::vector<Vey_overlayLabel>* labels, std::u16string text, int32_t style, int32_t anchor,
              const U_dvec3& world) {
  if (!labels) return;
  Vey_overlayLabel label;
  label.text = vey_overlayCutText(std::move(text));
  label.style = style;
  label.anchor = anchor;
  label.world = world;
  labels->push_back(std::move(label));
}

struct Rulers {
  Vey_overlayLists& lists;
  const Vey_overlayRequest& request;
  std::vector<Vey_overlayLabel>* labels;
  Vey_show* show;
  std::vector<Listed> list;
  const Vey_representedPosition* dragged = nullptr;
  const Vey_representedPosition* reference = nullptr;
  U_dvec3 right;

  std::u16string distance(double meters) const { return vey_overlayDistanceText(meters, request.imperial); }
  // The dragged position's x and z, from the reference position when there
  // is one.
  std::u16string coordinates() const {
    U_dvec3 p = dragged->point;
    if (reference) p = p - reference->point;
    return distance(p.x) + u"," + distance(p.z);
  }
  bool listed(const Vey_representedPosition* position) const {
    for (const Listed& entry : list)
      if (entry.position == position) return true;
    return false;
  }

  double groundUnder(const Vey_representedPosition& position) const {
    double height = 0;
    U_dvec3 normal;
    if (!show || show->surfaceHeightAt(&height, &normal, position.point.x, position.point.z, false, false,
                                       request.models, false) != Ok)
      return 0;
    return std::isfinite(height) ? height : 0;
  }

  void referenceSquare() {
    const double s = reference->size, h = 0.625 * s;
    const U_dvec3 c = reference->point + U_dvec3{0, 0.0625 * s, 0};
    const U_dvec3 corners[4] = {c + U_dvec3{-h, 0, -h}, c + U_dvec3{h, 0, -h}, c + U_dvec3{h, 0, h},
                                c + U_dvec3{-h, 0, h}};
    for (int i = 0; i < 4; ++i) Vey_sceneOverlay::addLine(lists, corners[i], corners[(i + 1) % 4], kLineGreen);
  }

  void alignmentGuides() {
    const std::vector<Vey_representedPosition*>& all = *request.positions;
    std::set<long> xs, zs;
    const Vey_representedPosition* nearest = nullptr;
    double nearestDistance = 0;
    for (const Vey_representedPosition* p : all) {
      if (p->selected || p == dragged) continue;
      xs.insert(key10(p->point.x));
      zs.insert(key10(p->point.z));
      const double d = (p->point - dragged->point).length();
      if (!nearest || d < nearestDistance) nearest = p, nearestDistance = d;
    }
    const double c = dragged->size;
    const U_dvec3 d = dragged->point + U_dvec3{0, 0.0625 * c, 0};
    if (xs.count(key10(dragged->point.x)))
      Vey_sceneOverlay::addLine(lists, d - U_dvec3{0, 0, 2 * c}, d + U_dvec3{0, 0, 2 * c}, kGuideYellow);
    if (zs.count(key10(dragged->point.z)))
      Vey_sceneOverlay::addLine(lists, d - U_dvec3{2 * c, 0, 0}, d + U_dvec3{2 * c, 0, 0}, kGuideYellow);
    if (!nearest) return;
    // Three equally spaced on a line: the dragged one between two others,
    // or beyond the nearest by one more step.
    const U_dvec3 mirrored = dragged->point * 2 - nearest->point;
    const U_dvec3 beyond = nearest->point * 2 - dragged->point;
    bool spaced = false;
    for (const Vey_representedPosition* p : all) {
      if (p->selected || p == dragged) continue;
      if ((p->point - mirrored).length() <= 0.1 || (p->point - beyond).length() <= 0.1) spaced = true;
    }
    U_dvec3 across{-(nearest->point.z - dragged->point.z), 0, nearest->point.x - dragged->point.x};
    const double length = across.length();
    if (!spaced || !(length > 1e-9)) return;
    across = across / length;
    Vey_sceneOverlay::addLine(lists, d + across * (2 * c), d - across * (2 * c), kGuideYellow);
  }

  void heightArrows() {
    for (const Listed& entry : list) {
      if (!entry.selected) continue;
      const Vey_representedPosition& p = *entry.position;
      const double ground = groundUnder(p);
      if (!(p.point.y - ground > 0.1 * p.size)) continue;
      Vey_sceneOverlay::addHeightArrow(lists, p.point, ground, 0.25 * p.size, kHeightOrange, request.eye);
      addLabel(labels, distance(p.point.y - ground), 5, 1, {p.point.x, (p.point.y + ground) / 2, p.point.z});
      if (labels) labels->back().offsetX += 0.5;
    }
  }

  // Ok, or 1 when the listed positions stand in no usable row.
  int collinearRuler() {
    std::vector<U_dvec3> points;
    for (const Listed& entry : list) points.push_back(entry.position->point);
    Vey_lineFit fit;
    if (fitLineThroughPositions(&fit, points) != Ok || !(fit.deviation < 0.1)) return 1;
    const U_dvec3 first = points[fit.order.front()], last = points[fit.order.back()];
    const U_dvec3 span = last - first;
    const double spanLength = span.length();
    // Ends at one place have no direction to measure along.
    if (!(spanLength > 1e-9)) return 1;
    const U_dvec3 d = span / spanLength;
    U_dvec3 n = d.cross(U_dvec3::up());
    const double nLength = n.length();
    if (!(nLength > 1e-9)) return 1;
    n = n / nLength;
    if (n.dot(request.eye - first) < 0) n = -n;
    double size = 0;
    for (const Listed& entry : list) size = std::max(size, entry.position->size);
    const U_dvec3 start = first + n * (2 * size) + U_dvec3{0, 0.1, 0};
    Vey_sceneOverlay::addLine(lists, start, last + n * (2 * size) + U_dvec3{0, 0.1, 0}, kLineGreen);
    std::set<long> keys;
    for (const U_dvec3& p : points) keys.insert(key10((p - first).dot(d)));
    double k = 1.5;
    int32_t anchor = 2;
    labelPush(right, n, &k, &anchor);
    auto at = [&](double t) { return start + d * t; };
    long previous = 0;
    bool any = false;
    for (long key : keys) {
      const U_dvec3 tick = at(key / 10.0);
      Vey_sceneOverlay::addLine(lists, tick, tick - n * (0.25 * size), kLineGreen);
      if (any)
        addLabel(labels, distance((key - previous) / 10.0), 3, anchor,
                 at((key + previous) / 20.0) + n * (k * 0.5 * size));
      previous = key, any = true;
    }
    if (!request.rotatingDrag && dragged && listed(dragged)) {
      const double push = k * 0.5 * size * (keys.size() > 2 ? 1.5 : 1);
      addLabel(labels, coordinates(), 8, anchor, at(key10((dragged->point - first).dot(d)) / 10.0) + n * push);
    }
    return Ok;
  }

  // One ruler of the axis rulers: along x (axis 0, placed at constant z)
  // or along z (axis 2, at constant x).
  struct Axis {
    std::set<long> keys;
    double lo = 0, hi = 0, loSize = 0, hiSize = 0;
    double place = 0, side = 1, size = 0;
  };

  void axisRulers() {
    Axis axes[2];  // [0] measures along x, [1] along z
    double top = -1e300;
    bool firstEntry = true;
    for (const Listed& entry : list) {
      const Vey_representedPosition& p = *entry.position;
      top = std::max(top, p.point.y);
      const double along[2] = {p.point.x, p.point.z};
      for (int a = 0; a < 2; ++a) {
        Axis& axis = axes[a];
        axis.keys.insert(key10(along[a]));
        if (firstEntry || along[a] < axis.lo) axis.lo = along[a], axis.loSize = p.size;
        if (firstEntry || along[a] > axis.hi) axis.hi = along[a], axis.hiSize = p.size;
      }
      firstEntry = false;
    }
    const bool single = list.size() == 1;
    // A lone position is measured from the origin.
    if (single)
      for (Axis& axis : axes) axis.keys.insert(0);
    const double y = top + 0.1;
    // Each ruler lies beside the group across its own axis: the x ruler at
    // a z beyond the group's z extent, the z ruler at an x beyond its x.
    for (int a = 0; a < 2; ++a) {
      Axis& ruler = axes[a];
      const Axis& across = axes[1 - a];
      const double eyeAcross = a == 0 ? request.eye.z : request.eye.x;
      bool positive = eyeAcross > (across.lo + across.hi) / 2;
      if (single) positive = across.hi >= 0;
      ruler.side = positive ? 1 : -1;
      ruler.size = positive ? across.hiSize : across.loSize;
      ruler.place = positive ? across.hi + 2 * ruler.size : across.lo - 2 * ruler.size;
    }
    auto point = [&](int a, double along, double out) {
      return a == 0 ? U_dvec3{along, y, out} : U_dvec3{out, y, along};
    };
    const U_dvec3 outwards[2] = {U_dvec3::unitZ(), U_dvec3::unitX()};
    // The ruler whose line lies nearer to the dragged position.
    int near = -1;
    if (dragged && !single) {
      const double toX = std::fabs(dragged->point.z - axes[0].place);
      const double toZ = std::fabs(dragged->point.x - axes[1].place);
      near = toX <= toZ + 0.1 ? 0 : 1;
    }
    for (int a = 0; a < 2; ++a) {
      const Axis& ruler = axes[a];
      if (ruler.keys.size() < 2) continue;
      const U_dvec3 outward = outwards[a] * ruler.side;
      Vey_sceneOverlay::addLine(lists, point(a, *ruler.keys.begin() / 10.0, ruler.place),
                                point(a, *ruler.keys.rbegin() / 10.0, ruler.place), kAxisBlue);
      double k = 1.5;
      int32_t anchor = 2;
      labelPush(right, outward, &k, &anchor);
      const double out = ruler.place + ruler.side * k * 0.5 * ruler.size;
      long previous = 0;
      bool any = false;
      for (long key : ruler.keys) {
        Vey_sceneOverlay::addLine(lists, point(a, key / 10.0, ruler.place),
                                  point(a, key / 10.0, ruler.place - ruler.side * 0.25 * ruler.size), kAxisBlue);
        if (any) {
          double at = (key + previous) / 20.0;
          if (single && key != 0) at = key / 10.0;
          addLabel(labels, distance((key - previous) / 10.0), 4, anchor, point(a, at, out));
        }
        previous = key, any = true;
      }
      if (a == near && !request.rotatingDrag) {
        const double push = ruler.side * k * 0.5 * ruler.size * (ruler.keys.size() >= 3 ? 1.5 : 1);
        const double along = a == 0 ? dragged->point.x : dragged->point.z;
        addLabel(labels, coordinates(), 7, anchor, point(a, along, ruler.place + push));
      }
    }
  }
};

}  // namespace

void Vey_sceneOverlay::addPositionRulers(Vey_overlayLists& lists, const Vey_overlayRequest& request,
                                         std::vector<Vey_overlayLabel>* labels) {
  if (!request.positions) return;
  Rulers rulers{lists, request, labels, show_, {}, nullptr, nullptr, {}};
  U_dvec3 up, back;
  U_math::axesFromQuaternion(request.orientation, rulers.right, up, back);
  // 1. The selected positions, the dragged one and the reference.
  for (const Vey_representedPosition* p : *request.positions) {
    if (p->selected) rulers.list.push_back({p, true});
    if (request.draggedSid >= 0 && p->sid == request.draggedSid) rulers.dragged = p;
    if (request.referenceName && p->name.isSymbol() && p->name.getSymbolZ() == request.referenceName)
      rulers.reference = p;
  }
  if (rulers.reference && !rulers.reference->selected) rulers.list.push_back({rulers.reference, false});
  // 2. The reference square.
  if (rulers.reference) rulers.referenceSquare();
  // 3. Nothing to measure for the reference alone, or one position turned.
  if ((rulers.list.size() == 1 && !rulers.list[0].selected) || (request.rotatingDrag && rulers.list.size() == 1))
    rulers.list.clear();
  if (rulers.list.empty()) return;
  // 4. Guides for the dragged position.
  if (rulers.dragged) rulers.alignmentGuides();
  // 5. Heights from a level camera, else the distances.
  double heading = 0, pitch = 0, roll = 0;
  U_math::hprDegreesFromQuaternion(request.orientation, heading, pitch, roll);
  if (pitch >= 0) {
    rulers.heightArrows();
    return;
  }
  if (rulers.list.size() > 1 && rulers.collinearRuler() == Ok) return;
  rulers.axisRulers();
}
