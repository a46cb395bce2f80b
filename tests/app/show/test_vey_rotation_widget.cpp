// The rotation widget: its rings idle and while turning, the arc of the
// current angle, its label, and the shared rules of hits, snapping and
// model placements.
#include <catch.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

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
  // A vertex is eight floats: four of colour, the point's x, y and z, and one more. Offset 4 is
  // therefore x and p[2] is z. The height is ignored, so the radius is measured in the ground
  // plane.
  const float* p = &v[vertex * 8 + 4];
  return std::hypot(p[0] - c.x, p[2] - c.z);
}

Vey_sceneOverlay::Ring mainRing(double current) {
  Vey_sceneOverlay::Ring ring;
  ring.eye = {0, 50, 0};
  ring.current = current;
  ring.size = 2;
  // Each colour carries its own index in the red channel, so a test can read from a vertex which
  // of the four colours the ring chose for it.
  for (int i = 0; i < 4; ++i) ring.colours[i] = {float(i), 0, 0, 1};
  ring.tickColour = {1, 1, 1, 1};
  ring.inner = 1.5, ring.outer = 2.3;
  ring.minorFrom = 1.2, ring.minorTo = 2.45;
  return ring;
}

struct Target {
  Vey_representedPosition position;
  // The list points at the member beside it, and request() hands out the address of the list. A
  // Target must therefore outlive its requests, and a copy would still point at the position of
  // the first one.
  std::vector<Vey_representedPosition*> positions{&position};
  Target() {
    position.size = 2;
    // The sid has to equal widgetTargetSid in the request, and the position has to be selected, or
    // the widget is not drawn.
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
  // The height is 0.0625 of the size: 0.0625 x 2 = 0.125.
  const U_dvec3 centre{0, 0.125, 0};
  double lo = 1e9, hi = 0;
  for (size_t i = 0; i < lists.triangleVertexCount(); ++i) {
    const float* c = &lists.triangleVertices[i * 8];
    // Red tells the needle from the ring. The idle needle has a red of 2.4, and its head would
    // otherwise spoil the smallest and largest radius.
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
    // Status 1 means that nothing was drawn. The lists are fresh ones, so the check on their
    // vertices is not misled by the widget drawn above.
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
  // The current angle is read from the position's row here, since nothing is being dragged. An
  // angle of 270 is wrapped for the label: 270 - 360 = -90.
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

namespace {

// The needle: the one line drawn in a needle colour (red above 2), its
// far end, and its colour.
struct Needle {
  int lines = 0;
  U_dvec3 end;
  float red = 0;
};
Needle needleOf(const Vey_overlayLists& lists) {
  Needle n;
  // Two indices make a line, and the second one names the far end. The index is multiplied by 8
  // because the vertices lie in a flat list of floats.
  for (size_t i = 0; i + 1 < lists.lineIndices.size(); i += 2) {
    const float* to = &lists.lineVertices[lists.lineIndices[i + 1] * 8];
    if (to[0] <= 2) continue;
    // Lines are counted and the last match is kept, so a caller must check that lines is 1 before
    // it relies on the end and the colour.
    ++n.lines;
    n.end = {to[4], to[5], to[6]};
    n.red = to[0];
  }
  return n;
}

}  // namespace

TEST_CASE("A turning widget's needle reaches out to the pointer and lights up", "[widget]") {
  Target t;
  Vey_sceneOverlay overlay(nullptr);
  Vey_overlayRequest request = t.request();
  // The canvas size must be the same as the one pointerAt projects with, or the pointer would land
  // on another point of the plane.
  request.canvasPoints[0] = 800, request.canvasPoints[1] = 600;
  request.draggedSid = 7;
  request.rotatingDrag = true;
  request.dragHeading = 30;
  U_math::quaternionFromHprDegrees(request.dragRotation, 30, 0, 0);
  // The needle turns about the centre raised by 0.0625 size and moved
  // 0.025 size towards the eye (size 2, u 1).
  const U_dvec3 needleCentre{0, 0.125 + 0.05, 0};
  // Works backwards from the wanted result: it takes a point on the needle's plane at a known
  // angle and radius, projects it through the request's own camera and stores the canvas position
  // as the pointer. The widget then has to find that radius again from the pointer.
  auto pointerAt = [&](double angle, double radius) {
    const U_dvec3 p = ringPoint(needleCentre, U_fori::identity(), 0, 0, 0, angle, radius);
    glm::dvec2 at;
    REQUIRE(U_math::viewportPosFromPoint(at, request.fieldOfView, {800, 600}, request.eye, request.orientation, p) ==
            Ok);
    request.hasPointer = true;
    request.pointer[0] = at.x, request.pointer[1] = at.y;
  };
  struct Row {
    const char* what;
    bool rotating, pointer;
    // While dragging with a pointer, the reach is the larger of the pointer's radius and 4.5: a
    // radius of 7.5 gives 7.5, but 2 gives 4.5. Without a drag or without a pointer it stays at
    // 4.5.
    double pointerRadius, reach;
  } rows[] = {
      {"the pointer on the outer ring", true, true, 7.5, 7.5},           {"the pointer far out", true, true, 11, 11},
      {"the pointer inside the needle's length", true, true, 2, 4.5},    {"no pointer yet", true, false, 11, 4.5},
      {"the rotate-position mode without a drag", false, true, 11, 4.5},
  };
  for (const Row& row : rows) {
    CAPTURE(row.what);
    // All rows share one request, so the pointer of the row before must be switched off first.
    request.hasPointer = false;
    // The pointer is placed at -50 degrees, far from the drag's 30, so a needle that turned to the
    // pointer instead of only reaching as far would miss the expected end.
    if (row.pointer) pointerAt(-50, row.pointerRadius);
    request.rotatingDrag = row.rotating;
    // A row is either a drag of sid 7 or the rotate-position mode with nothing dragged. The flags
    // are set together so that the two never mix.
    request.draggedSid = row.rotating ? 7 : -1;
    request.rotateMode = !row.rotating;
    request.axisKind = row.rotating ? 0 : 1;
    Vey_overlayLists lists;
    std::vector<Vey_overlayLabel> labels;
    REQUIRE(overlay.addRotationWidget(lists, request, &labels) == Ok);
    const Needle needle = needleOf(lists);
    REQUIRE(needle.lines == 1);
    // Along the current angle (the drag's heading of 30), whatever the
    // direction of the pointer.
    const U_dvec3 expected = ringPoint(needleCentre, U_fori::identity(), 0, 0, 0, row.rotating ? 30 : 0, row.reach);
    REQUIRE((needle.end - expected).length() < 1e-3 * row.reach);
    // The angle's label beyond the needle's end by 2.5 arrowheads (1.2 u).
    REQUIRE(labels.size() == 1);
    // The arrowhead is 1.2 long at size 2, and 2.5 x 1.2 = 3 is the gap between the needle's end
    // and the label.
    REQUIRE((labels[0].world - needleCentre).length() == Approx(row.reach + 3).epsilon(1e-4));
  }
  SECTION("the needle is brighter on the handle or while turned") {
    for (bool highlighted : {false, true}) {
      // The request is still as the last row above left it: the rotate-position mode with no drag.
      // Only the highlight flag differs between the two passes.
      request.widgetHighlighted = highlighted;
      Vey_overlayLists lists;
      // Passing null for the labels is allowed and still draws the widget.
      REQUIRE(overlay.addRotationWidget(lists, request, nullptr) == Ok);
      REQUIRE(needleOf(lists).red == Approx(highlighted ? 6 : 2.4));
      // The arrowhead (the one triangle in a needle colour) has it too.
      int heads = 0;
      for (size_t i = 0; i < lists.triangleVertexCount(); ++i)
        if (lists.triangleVertices[i * 8] > 2) {
          ++heads;
          REQUIRE(lists.triangleVertices[i * 8] == Approx(highlighted ? 6 : 2.4));
        }
      // The loop counts vertices, so 3 means one arrowhead.
      REQUIRE(heads == 3);
    }
  }
}

TEST_CASE("The arc from 0 to the current angle: the shorter side shows C and D", "[widget]") {
  Vey_overlayLists lists;
  Vey_sceneOverlay::addRing(lists, mainRing(270), nullptr);
  // 72 quads of 4 vertices (270 is a cut already).
  REQUIRE(lists.triangleVertexCount() == 72 * 4);
  REQUIRE(lists.triangleIndices.size() == 72 * 6);
  for (size_t quad = 0; quad < 72; ++quad) {
    // Each quad covers 360 / 72 = 5 degrees, so 270 falls at quad 270 / 5 = 54. The 90 degrees
    // after it are the shorter way back to 0 and take colours 2 and 3, while the 270 before it
    // take 0 and 1.
    const bool shortArc = quad >= 54;  // 270 .. 360
    // A quad is 4 vertices of 8 floats, hence the step of 32. Its first vertex is on the inner
    // edge and its second, 8 floats on, is on the outer edge.
    const float inner = lists.triangleVertices[quad * 32], outer = lists.triangleVertices[quad * 32 + 8];
    REQUIRE(inner == (shortArc ? 2 : 0));
    REQUIRE(outer == (shortArc ? 3 : 1));
  }
  SECTION("an angle between the cuts adds its own") {
    Vey_overlayLists more;
    // 92.5 lies inside the quad from 90 to 95. That quad is split in two so that the colour can
    // change exactly at the angle, which makes 73.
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
      // 600 points over 11.55 units make about 52 points for each unit. The offsets are thus radii
      // of about 0.39, 1.73, 2.89 and 4.81, and the second one lies on the main ring between 1.5
      // and 2.3.
      in.cursor[0] = 400 + row.offsetPoints, in.cursor[1] = 300;
      REQUIRE(ringHit(&angle, &zone, in) == Ok);
      CAPTURE(row.offsetPoints);
      REQUIRE(zone == row.zone);
      // The cursor is moved sideways only, so the angle is a quarter turn. Its sign is left open
      // here.
      REQUIRE(std::fabs(angle) == Approx(90).margin(1e-3));
    }
  }
  SECTION("a ray parallel to the widget plane gives no hit") {
    // The eye is now in the widget's own plane and looks level, so the ray through the middle of
    // the canvas never crosses that plane at a single point.
    in.eye = {0, 0, 10};
    U_math::quaternionFromHprDegrees(in.orientation, 0, 0, 0);
    in.cursor[0] = 400, in.cursor[1] = 300;
    REQUIRE(ringHit(&angle, &zone, in) == 1);
  }
  SECTION("a hit within the minimum distance is none") {
    // One point beside the middle is about 0.02 units from the centre, well inside the minimum of
    // 0.5. So near the centre a tiny move of the pointer would swing the angle widely.
    in.cursor[0] = 401, in.cursor[1] = 300;
    in.minimumDistance = 0.5;
    REQUIRE(ringHit(&angle, &zone, in) == 1);
  }
  // These checks stand outside the sections and therefore run again with each of them. They do not
  // use the hit input that the sections change. The step gets finer with the zone, from 22.5 in
  // the two inner ones to 1 in the outermost.
  REQUIRE(snapStep(1) == 22.5);
  REQUIRE(snapStep(2) == 22.5);
  REQUIRE(snapStep(3) == 5);
  REQUIRE(snapStep(4) == 1);
  REQUIRE(snapAngle(33, 0, 22.5, 0, 10, 0, 0) == Approx(35));
  REQUIRE(snapAngle(33, 0, 22.5, 2, 10, 4, 0) == Approx(41));
  // These are the lengths the needle test relies on: 4.5 is its shortest reach, and 1.2 is the
  // arrowhead that its label distance is built from.
  REQUIRE(widgetRadii(2).needle == 4.5);
  REQUIRE(widgetRadii(2).arrowLength == Approx(1.2));
  REQUIRE(widgetRadii(2).arrowWidth == Approx(0.9));
  REQUIRE(widgetLimit(2, true) == 4);
  REQUIRE(widgetLimit(2, false) == Approx(8.2));
}

TEST_CASE("A pointer over a ring's point hits that point's angle", "[widget]") {
  // Seen from 10 units off each plane, the pointer over the ring's point
  // at an angle gives that angle back, turning the same way as the ring
  // (the needle and the turned position follow the pointer, not its
  // mirror image).
  U_fori frame;
  U_math::quaternionFromHprDegrees(frame, 0, 0, 0);
  const U_dvec3 centre{3, 1, -2};
  for (int kind = 0; kind <= 3; ++kind) {
    const double heading = kind == 0 ? 0 : 25;
    HitInput in;
    in.centre = centre;
    in.axisKind = kind;
    in.heading = heading;
    in.frame = frame;
    in.canvas[0] = 800, in.canvas[1] = 600;
    in.size = 2;
    in.idle = false;
    const U_dvec3 normal = widgetAxis(frame, heading, 0, kind);
    // The eye is 10 units out along the normal. The small extra offset keeps the view from being
    // exactly square to the plane.
    in.eye = centre + normal * 10 + U_dvec3{0.01, 0.02, 0.03};
    // The camera that looks back along the normal.
    double best = -2;
    for (double h = -180; h < 180; h += 5)
      for (double p = -90; p <= 90; p += 5) {
        U_fori q;
        U_math::quaternionFromHprDegrees(q, h, p, 0);
        U_dvec3 x, y, back;
        U_math::axesFromQuaternion(q, x, y, back);
        // The camera looks against its back axis. The nearer that axis is to the normal, the more
        // squarely the camera faces the ring, so the search keeps the orientation with the largest
        // product.
        if (back.dot(normal) > best) best = back.dot(normal), in.orientation = q;
      }
    // 0.99 means at most about 8 degrees off. The ring of radius 3 seen from 10 units away then
    // still fits into the view.
    REQUIRE(best > 0.99);
    // None of these angles is its own mirror image, as 0 and 180 would be, so a hit that turned
    // the wrong way could not pass.
    for (double angle : {30.0, 60.0, 135.0, -100.0}) {
      CAPTURE(kind);
      CAPTURE(angle);
      glm::dvec2 at;
      const U_dvec3 p = ringPoint(centre, frame, heading, 0, kind, angle, 3);
      REQUIRE(U_math::viewportPosFromPoint(at, in.fieldOfView, {800, 600}, in.eye, in.orientation, p) == Ok);
      in.cursor[0] = at.x, in.cursor[1] = at.y;
      double hit = 0;
      int zone = 0;
      REQUIRE(ringHit(&hit, &zone, in) == Ok);
      // The difference is wrapped before it is compared, because the hit may report the same
      // direction a full turn away, such as 260 for -100.
      REQUIRE(U_math::wrapDegrees180(hit - angle) == Approx(0).margin(0.5));
    }
  }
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
    // Shows that the placement really moved the point. Without this, two functions that did
    // nothing would pass the round trip.
    REQUIRE((p - start).length() > 1);
    // Removal has to be given the same skip flag as the placement was applied with, since it
    // undoes exactly those steps.
    REQUIRE(removePlacement(&p, &q, &placement, skip) == Ok);
    REQUIRE((p - start).length() < 1e-9);
    REQUIRE(U_math::angleBetweenQuaternionsDegrees(q, startRotation) < 1e-3);
  }
  U_dvec3 p = start;
  // A null placement gives status 1 and leaves the point as it was. The rotation may be null as
  // well.
  REQUIRE(applyPlacement(&p, nullptr, nullptr, false) == 1);
  REQUIRE(p == start);
}

TEST_CASE("The widget frame of a pick", "[widget]") {
  U_fori rotation;
  U_math::quaternionFromHprDegrees(rotation, 40, 10, 0);
  double h = 0, p = 0, r = 0, angle = 0;
  U_fori frame;
  // For axis kind 0 the heading is taken out of the rotation and becomes the angle, 40. The frame
  // keeps the rest: heading 0 and pitch 10.
  widgetFrame(&h, &p, &r, &frame, &angle, rotation, 0, U_fori::identity(), 0, 0, 0);
  REQUIRE(angle == Approx(40));
  double fh = 0, fp = 0, fr = 0;
  U_math::hprDegreesFromQuaternion(frame, fh, fp, fr);
  REQUIRE(fh == Approx(0).margin(1e-3));
  REQUIRE(fp == Approx(10).margin(1e-3));
  // For axis kind 3 the angle is the last of the three numbers passed in, 7, and the frame is the
  // identity that was handed over. The rotation's heading of 40 does not show in either.
  widgetFrame(&h, &p, &r, &frame, &angle, rotation, 3, U_fori::identity(), 5, 6, 7);
  REQUIRE(angle == 7);
  REQUIRE(frame == U_fori::identity());
}
