// The rotation widget: its rings idle and while turning, the arc of the
// current angle, its label, and the shared rules of hits, snapping and
// model placements.
#include <catch.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/show/overlay/vey_rotation_widget.h"
#include "app/show/overlay/vey_scene_overlay.h"
#include "app/show/vey_represented_rows.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_rotationWidget;

namespace {

// The distinct radii of a line list's ends from the centre, in the plane.
double radiusOf(const std::vector<float>& v, size_t vertex, const U_dvec3& c) {
  const float* p = &v[vertex * 8 + 4];
  return std::hypot(p[0] - c.x, p[2] - c.z);
}

Vey_sceneOverlay::Ring mainRing(double current) {
  Vey_sceneOverlay::Ring ring;
  ring.eye = {0, 50, 0};
  ring.current = current;
  ring.size = 2;
  for (int i = 0; i < 4; ++i) ring.colours[i] = {float(i), 0, 0, 1};
  ring.tickColour = {1, 1, 1, 1};
  ring.inner = 1.5, ring.outer = 2.3;
  ring.minorFrom = 1.2, ring.minorTo = 2.45;
  return ring;
}

struct Target {
  Vey_representedPosition position;
  std::vector<Vey_representedPosition*> positions{&position};
  Target() {
    position.size = 2;
    position.sid = 7;
    position.selected = true;
  }
  Vey_overlayRequest request() {
    Vey_overlayRequest r;
    r.positions = &positions;
    r.eye = {0, 50, 5};
    U_math::quaternionFromHprDegrees(r.orientation, 0, -80, 0);
    r.what = 2;
    r.widgetTargetSid = 7;
    return r;
  }
};

}  // namespace

TEST_CASE("The idle widget's main ring lies between 1.5 and 2.3 u with 16 ticks", "[widget]") {
  Target t;
  Vey_sceneOverlay overlay(nullptr);
  Vey_overlayLists lists;
  std::vector<Vey_overlayLabel> labels;
  REQUIRE(overlay.addRotationWidget(lists, t.request(), &labels) == Ok);
  const U_dvec3 centre{0, 0.125, 0};
  double lo = 1e9, hi = 0;
  for (size_t i = 0; i < lists.triangleVertexCount(); ++i) {
    const float* c = &lists.triangleVertices[i * 8];
    if (c[0] > 2) continue;  // the needle's head
    lo = std::min(lo, radiusOf(lists.triangleVertices, i, centre));
    hi = std::max(hi, radiusOf(lists.triangleVertices, i, centre));
    REQUIRE(lists.triangleVertices[i * 8 + 5] == Approx(0.125));
  }
  REQUIRE(lo == Approx(1.5));
  REQUIRE(hi == Approx(2.3));
  // 16 ticks and the needle; an idle widget writes no angle.
  REQUIRE(lists.lineIndices.size() / 2 == 17);
  REQUIRE(labels.empty());
  SECTION("an unselected target draws nothing") {
    t.position.selected = false;
    Vey_overlayLists none;
    REQUIRE(overlay.addRotationWidget(none, t.request(), &labels) == 1);
    REQUIRE(none.lineVertices.empty());
  }
}

TEST_CASE("A turning widget has an outer ring of 72 ticks, 8 of them major, and its angle's label", "[widget]") {
  Target t;
  Vey_sceneOverlay overlay(nullptr);
  Vey_overlayLists lists;
  std::vector<Vey_overlayLabel> labels;
  Vey_overlayRequest request = t.request();
  request.rotateMode = true;
  request.axisKind = 1;
  t.position.row = U_val::newMap(S::angle.get(), U_val::newArray({U_val(270.0), U_val(0.0), U_val(0.0)}));
  REQUIRE(overlay.addRotationWidget(lists, request, &labels) == Ok);
  // 16 main ticks, the needle, 72 outer ticks.
  REQUIRE(lists.lineIndices.size() / 2 == 16 + 1 + 72);
  const U_dvec3 centre{0, 0.125, 0};
  int major = 0;
  for (size_t line = 17; line < 89; ++line)
    if (radiusOf(lists.lineVertices, lists.lineIndices[line * 2 + 1], centre) == Approx(8.6)) ++major;
  REQUIRE(major == 8);
  REQUIRE(labels.size() == 1);
  REQUIRE(U_string::toUtf8String(labels[0].text.c_str()) == "-90\u00B0");
  REQUIRE(labels[0].style == 1);
  REQUIRE(labels[0].anchor == 2);
}

TEST_CASE("The arc from 0 to the current angle: the shorter side shows C and D", "[widget]") {
  Vey_overlayLists lists;
  Vey_sceneOverlay::addRing(lists, mainRing(270), nullptr);
  // 72 quads of 4 vertices (270 is a cut already).
  REQUIRE(lists.triangleVertexCount() == 72 * 4);
  REQUIRE(lists.triangleIndices.size() == 72 * 6);
  for (size_t quad = 0; quad < 72; ++quad) {
    const bool shortArc = quad >= 54;  // 270 .. 360
    const float inner = lists.triangleVertices[quad * 32], outer = lists.triangleVertices[quad * 32 + 8];
    REQUIRE(inner == (shortArc ? 2 : 0));
    REQUIRE(outer == (shortArc ? 3 : 1));
  }
  SECTION("an angle between the cuts adds its own") {
    Vey_overlayLists more;
    Vey_sceneOverlay::addRing(more, mainRing(92.5), nullptr);
    REQUIRE(more.triangleVertexCount() == 73 * 4);
  }
}

TEST_CASE("Ring hits, snapping and radii", "[widget]") {
  HitInput in;
  in.centre = {0, 0, 0};
  in.eye = {0, 10, 0};
  U_math::quaternionFromHprDegrees(in.orientation, 0, -90, 0);
  in.canvas[0] = 800, in.canvas[1] = 600;
  in.size = 2;
  double angle = 0;
  int zone = 0;
  SECTION("pointer rays hit the zones outward from the centre") {
    struct Row {
      double offsetPoints;
      int zone;
    } rows[] = {{20, 1}, {90, 2}, {150, 3}, {250, 4}};
    // At 10 units and a 60-degree view, 600 points span 11.55 units.
    for (const Row& row : rows) {
      in.cursor[0] = 400 + row.offsetPoints, in.cursor[1] = 300;
      REQUIRE(ringHit(&angle, &zone, in) == Ok);
      CAPTURE(row.offsetPoints);
      REQUIRE(zone == row.zone);
      REQUIRE(std::fabs(angle) == Approx(90).margin(1e-3));
    }
  }
  SECTION("a ray parallel to the widget plane gives no hit") {
    in.eye = {0, 0, 10};
    U_math::quaternionFromHprDegrees(in.orientation, 0, 0, 0);
    in.cursor[0] = 400, in.cursor[1] = 300;
    REQUIRE(ringHit(&angle, &zone, in) == 1);
  }
  SECTION("a hit within the minimum distance is none") {
    in.cursor[0] = 401, in.cursor[1] = 300;
    in.minimumDistance = 0.5;
    REQUIRE(ringHit(&angle, &zone, in) == 1);
  }
  REQUIRE(snapStep(1) == 22.5);
  REQUIRE(snapStep(2) == 22.5);
  REQUIRE(snapStep(3) == 5);
  REQUIRE(snapStep(4) == 1);
  REQUIRE(snapAngle(33, 0, 22.5, 0, 10, 0, 0) == Approx(35));
  REQUIRE(snapAngle(33, 0, 22.5, 2, 10, 4, 0) == Approx(41));
  REQUIRE(widgetRadii(2).needle == 4.5);
  REQUIRE(widgetRadii(2).arrowLength == Approx(1.2));
  REQUIRE(widgetRadii(2).arrowWidth == Approx(0.9));
  REQUIRE(widgetLimit(2, true) == 4);
  REQUIRE(widgetLimit(2, false) == Approx(8.2));
}

TEST_CASE("Placements: applying and removing one returns the point and the rotation", "[widget]") {
  Vey_placement placement;
  placement.position = {3, -2, 7.5};
  U_math::quaternionFromHprDegrees(placement.rotation, 33, 12, -40);
  const U_dvec3 start{1.25, 4, -9};
  U_fori startRotation;
  U_math::quaternionFromHprDegrees(startRotation, -70, 5, 20);
  for (bool skip : {false, true}) {
    U_dvec3 p = start;
    U_fori q = startRotation;
    REQUIRE(applyPlacement(&p, &q, &placement, skip) == Ok);
    REQUIRE((p - start).length() > 1);
    REQUIRE(removePlacement(&p, &q, &placement, skip) == Ok);
    REQUIRE((p - start).length() < 1e-9);
    REQUIRE(U_math::angleBetweenQuaternionsDegrees(q, startRotation) < 1e-3);
  }
  U_dvec3 p = start;
  REQUIRE(applyPlacement(&p, nullptr, nullptr, false) == 1);
  REQUIRE(p == start);
}

TEST_CASE("The widget frame of a pick", "[widget]") {
  U_fori rotation;
  U_math::quaternionFromHprDegrees(rotation, 40, 10, 0);
  double h = 0, p = 0, r = 0, angle = 0;
  U_fori frame;
  widgetFrame(&h, &p, &r, &frame, &angle, rotation, 0, U_fori::identity(), 0, 0, 0);
  REQUIRE(angle == Approx(40));
  double fh = 0, fp = 0, fr = 0;
  U_math::hprDegreesFromQuaternion(frame, fh, fp, fr);
  REQUIRE(fh == Approx(0).margin(1e-3));
  REQUIRE(fp == Approx(10).margin(1e-3));
  widgetFrame(&h, &p, &r, &frame, &angle, rotation, 3, U_fori::identity(), 5, 6, 7);
  REQUIRE(angle == 7);
  REQUIRE(frame == U_fori::identity());
}
