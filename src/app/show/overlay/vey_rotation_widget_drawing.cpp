// The rotation widget's drawing: a filled ring split at the current angle,
// its ticks, the red needle with its head and, while turning, the outer
// ring of 5-degree ticks and the angle's label.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/show/overlay/vey_rotation_widget.h"
#include "app/show/overlay/vey_scene_overlay.h"
#include "app/show/vey_represented_rows.h"
#include "u/base/u_base.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Colour = std::array<float, 4>;

// Each table holds the inner and outer edge colours of the longer arc, the same pair for the
// shorter arc, then the tick colour. setColours relies on that order and on five entries.
constexpr Colour kIdle[5] = {{0.07f, 0.09f, 0.105f, 1},
                             {0.01f, 0.035f, 0.0525f, 1},
                             {0.105f, 0.07f, 0.07f, 1},
                             {0.05f, 0.01f, 0.01f, 1},
                             {0.2625f, 0.2625f, 0.2625f, 1}};
// Half of kIdle in each component, alpha included.
constexpr Colour kActive[5] = {{0.035f, 0.045f, 0.0525f, 0.5f},
                               {0.005f, 0.0175f, 0.02625f, 0.5f},
                               {0.0525f, 0.035f, 0.035f, 0.5f},
                               {0.025f, 0.005f, 0.005f, 0.5f},
                               {0.13125f, 0.13125f, 0.13125f, 0.5f}};
// 3.5 times kActive, the factor addRotationWidget also applies to the outer ring when that one is
// held. Nothing here clamps values above 1.
constexpr Colour kGrabbed[5] = {{0.1225f, 0.1575f, 0.18375f, 1.75f},
                                {0.0175f, 0.06125f, 0.091875f, 1.75f},
                                {0.18375f, 0.1225f, 0.1225f, 1.75f},
                                {0.0875f, 0.0175f, 0.0175f, 1.75f},
                                {0.459375f, 0.459375f, 0.459375f, 1.75f}};
constexpr Colour kNeedle = {2.4f, 0.72f, 0.72f, 1};
// The colour is 2.5 times kNeedle, with alpha left at 1.
constexpr Colour kNeedleHighlighted = {6, 1.8f, 1.8f, 1};

Colour scaled(const Colour& c, float by) { return {c[0] * by, c[1] * by, c[2] * by, c[3] * by}; }

void setColours(Vey_sceneOverlay::Ring& ring, const Colour* table, float by) {
  for (int i = 0; i < 4; ++i) ring.colours[i] = scaled(table[i], by);
  ring.tickColour = scaled(table[4], by);
}

// How far the pointer of a turning drag lies from the needle's centre in
// the widget's plane; 0 when its ray does not meet the plane.
double needleReach(const Vey_overlayRequest& request, const Vey_sceneOverlay::Ring& ring) {
  using namespace Vey_rotationWidget;
  // Repeats addRing's placement of the needle, two offsets of 0.0125 sizes towards the eye. If one
  // changes without the other, the needle's tip no longer lies under the pointer.
  const U_dvec3 normal = widgetAxis(ring.frame, ring.heading, ring.pitch, ring.axisKind);
  const U_dvec3 towards = normal * (normal.dot(request.eye - ring.centre) >= 0 ? 1.0 : -1.0);
  const U_dvec3 needleCentre = ring.centre + towards * (2 * 0.0125 * ring.size);
  U_dvec3 hit;
  if (pointerOnPlane(&hit, needleCentre, normal, request.eye, request.orientation, request.fieldOfView, request.pointer,
                     request.canvasPoints) != Ok)
    return 0;
  const double reach = (hit - needleCentre).length();
  // An overflowing distance counts as no reach, so the caller's max keeps the ordinary needle
  // length.
  return std::isfinite(reach) ? reach : 0;
}

}  // namespace

void Vey_sceneOverlay::addRing(Vey_overlayLists& lists, const Ring& ring, std::vector<Vey_overlayLabel>* labels) {
  using namespace Vey_rotationWidget;
  // The centre is a parameter because the strip, the ticks and the needle lie in three parallel
  // planes.
  auto at = [&](const U_dvec3& centre, double angle, double radius) {
    return ringPoint(centre, ring.frame, ring.heading, ring.pitch, ring.axisKind, angle, radius);
  };
  // 1. The arc between 0 and the current angle: the shorter one shows C and D.
  double lo = U_math::wrapDegrees360(0), hi = U_math::wrapDegrees360(ring.current);
  // A NaN or infinite angle is drawn as 0; otherwise it would end up among the sorted cuts.
  if (!std::isfinite(hi)) hi = 0;
  if (lo > hi) std::swap(lo, hi);
  // For a current angle of 270 the span from 0 is the longer way round, so the test below is
  // inverted: a piece around 300 gets C and D, and one around 100 gets A and B.
  const bool exchanged = hi - lo > 180;
  // 2. The strip, cut every 5 degrees and at both ends of the arc.
  std::vector<double> cuts;
  // 0 and 360 are both included, so the last piece closes the circle.
  for (int i = 0; i <= 72; ++i) cuts.push_back(5.0 * i);
  cuts.push_back(lo);
  cuts.push_back(hi);
  std::sort(cuts.begin(), cuts.end());
  // Angles already on a 5-degree cut would give pieces of no width. unique drops only neighbouring
  // equals, hence the sort before it. An angle of 7 splits the piece from 5 to 10 in two.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    // Both ends of the arc are cuts, so a piece lies wholly on one side and its middle decides for
    // the whole of it.
    const double a = cuts[i], b = cuts[i + 1], mid = (a + b) / 2;
    const bool onArc = (mid > lo && mid < hi) != exchanged;
    const Colour& innerColour = ring.colours[onArc ? 2 : 0];
    const Colour& outerColour = ring.colours[onArc ? 3 : 1];
    // Read before the vertices are added, since the indices below count from it. Pieces share no
    // vertices, because neighbours can differ in colour.
    const uint32_t k = lists.triangleVertexCount();
    lists.addTriangleVertex(at(ring.centre, a, ring.inner), innerColour.data());
    lists.addTriangleVertex(at(ring.centre, a, ring.outer), outerColour.data());
    lists.addTriangleVertex(at(ring.centre, b, ring.inner), innerColour.data());
    lists.addTriangleVertex(at(ring.centre, b, ring.outer), outerColour.data());
    // Two triangles over the edge from a's outer to b's inner vertex, both wound the same way.
    lists.triangleIndices.insert(lists.triangleIndices.end(), {k, k + 1, k + 2, k + 2, k + 1, k + 3});
  }
  // 3. The ticks, just in front of the ring.
  const U_dvec3 normal = widgetAxis(ring.frame, ring.heading, ring.pitch, ring.axisKind);
  const U_dvec3 towards = normal * (normal.dot(ring.eye - ring.centre) >= 0 ? 1.0 : -1.0);
  // One offset for the ticks and two for the needle keep the layers apart in depth, on whichever
  // side the eye is.
  const double widgetOffset = 0.0125 * ring.size;
  const U_dvec3 tickCentre = ring.centre + towards * widgetOffset;
  // 16 ticks for a step of 22.5 and 72 for 5. The step must not be 0.
  const int ticks = int(std::lround(360 / ring.tickStep));
  for (int i = 0; i < ticks; ++i) {
    // A majorEvery of 0 makes each tick minor, and being tested first it also prevents a remainder
    // by 0.
    const bool major = ring.majorEvery > 0 && i % ring.majorEvery == 0;
    const double angle = i * ring.tickStep;
    // addLine drops lines of 0.1 or less. The idle ring's ticks are 0.625 sizes long, so they
    // disappear for sizes below 0.16.
    addLine(lists, at(tickCentre, angle, major ? ring.majorFrom : ring.minorFrom),
            at(tickCentre, angle, major ? ring.majorTo : ring.minorTo), ring.tickColour.data());
  }
  if (!ring.needle) return;
  // 4. The needle at the current angle, its label and its head.
  const U_dvec3 needleCentre = ring.centre + towards * (2 * widgetOffset);
  const double end = ring.needleTo;
  addLine(lists, at(needleCentre, ring.current, ring.needleFrom), at(needleCentre, ring.current, end),
          ring.needleColour.data());
  if (labels) {
    Vey_overlayLabel label;
    // Wrapped before rounding, so a current angle of 270 reads as -90.
    const long degrees = std::lround(U_math::wrapDegrees180(ring.current));
    label.text = vey_overlayCutText(U_string::fromUtf8String(std::to_string(degrees)) + u"\u00B0");
    label.style = 1;
    label.anchor = 2;
    label.scale = 1;
    // 2.5 head lengths past the tip, so the label moves outwards with a needle that has been
    // stretched to the pointer.
    label.world = at(needleCentre, ring.current, end + 2.5 * ring.arrowLength);
    labels->push_back(std::move(label));
  }
  // A needle shorter than its head would put the head's base on the far side of the centre.
  if (end >= ring.arrowLength) {
    const U_dvec3 tip = at(needleCentre, ring.current, end);
    const U_dvec3 base = at(needleCentre, ring.current, end - ring.arrowLength);
    // At right angles to the needle within the ring's plane. Its length is divided out below and
    // half the head's width goes to each side; the length test avoids a division by nearly 0.
    U_dvec3 across = normal.cross(tip - base);
    const double length = across.length();
    if (length > 1e-12) {
      across = across * (ring.arrowWidth / 2 / length);
      const uint32_t n = lists.triangleVertexCount();
      lists.addTriangleVertex(base - across, ring.needleColour.data());
      lists.addTriangleVertex(base + across, ring.needleColour.data());
      lists.addTriangleVertex(tip, ring.needleColour.data());
      lists.triangleIndices.insert(lists.triangleIndices.end(), {n, n + 1, n + 2});
    }
  }
}

U_fori Vey_sceneOverlay::modelFrame(const Vey_representedPosition& position,
                                    const std::vector<Vey_representedModel*>* models) {
  const U_val ref = position.row.isMap() ? U_val::access(U_val(), position.row, U_val(S::modelRef.get())) : U_val();
  double number = 0;
  if (!models || ref.doublePermissive(&number) != Ok) return U_fori::identity();
  // The reference is read as a double and cut to a whole number; the first model that matches
  // decides.
  for (const Vey_representedModel* model : *models)
    if (model->modelRef == int(number)) return model->rotation;
  return U_fori::identity();
}

int Vey_sceneOverlay::addRotationWidget(Vey_overlayLists& lists, const Vey_overlayRequest& request,
                                        std::vector<Vey_overlayLabel>* labels) {
  if (!request.positions) return 1;
  // 1. The target: the dragged position, else the view's widget target,
  // and only while it is selected.
  const int32_t sid = request.draggedSid >= 0 ? request.draggedSid : request.widgetTargetSid;
  const Vey_representedPosition* target = nullptr;
  for (const Vey_representedPosition* p : *request.positions)
    if (p->selected && p->sid == sid) target = p;
  if (!target) return 1;
  // 2. and 3. Idle unless turning; the frame and the angles.
  const bool idle = !(request.draggedSid >= 0 || request.rotateMode);
  // Stays in force for axis kinds 1 to 3; kind 0 replaces it below with the position's own pitch
  // and roll.
  U_fori frame = modelFrame(*target, request.models);
  double heading = 0, pitch = 0, roll = 0;
  if (target->row.isMap())
    Vey_functions::tripleFromVal(U_val::access(U_val(), target->row, U_val(S::angle.get())), &heading, &pitch, &roll);
  U_fori rotation = target->rotation;
  if (request.rotatingDrag) {
    // A drag replaces only the heading of the stored triple. Its rotation matters for kind 0
    // alone, where the frame is taken from it.
    heading = request.dragHeading;
    rotation = request.dragRotation;
  }
  // 4. The plane's frame and the current angle by the axis kind.
  double current = heading;
  if (request.axisKind == 0) {
    double h = 0, p = 0, r = 0;
    U_math::hprDegreesFromQuaternion(rotation, h, p, r);
    // h is dropped: the current angle remains the heading taken above, and the frame must not
    // contain it as well.
    U_math::quaternionFromHprDegrees(frame, 0, p, r);
  } else {
    current = request.axisKind == 2 ? pitch : request.axisKind == 3 ? roll : heading;
  }
  // Half the marker size is the unit for the radii below, as it is in ringHit.
  const double a = target->size, u = a / 2;
  Ring ring;
  ring.frame = frame;
  ring.heading = heading, ring.pitch = pitch;
  ring.axisKind = request.axisKind;
  ring.eye = request.eye;
  ring.current = current;
  ring.size = a;
  ring.centre = target->point;
  // The heading ring is raised along the frame's up axis by a sixteenth of the size; the pitch and
  // roll rings stay centred on the point.
  if (request.axisKind <= 1) {
    U_dvec3 up;
    U_math::rotateByQuaternion(U_dvec3::unitY(), frame, up);
    ring.centre = ring.centre + up * (0.0625 * a);
  }
  const bool mainGrabbed = request.draggedRing == 1 || request.draggedRing == 2;
  setColours(ring, idle ? kIdle : mainGrabbed ? kGrabbed : kActive, 1);
  // Both edges must agree with the limits of zone 2 in ringHit, or a press would pick another zone
  // than the one seen under the pointer.
  ring.inner = idle ? 1.5 * u : 4.5 * u;
  ring.outer = idle ? 2.3 * u : 6.5 * u;
  ring.tickStep = 22.5;
  ring.minorFrom = idle ? 1.2 * u : 4.2 * u;
  ring.minorTo = idle ? 2.45 * u : 6.5 * u;
  ring.needle = true;
  ring.needleFrom = 1.35 * u;
  ring.needleTo = 4.5 * u;
  // Only ever lengthens the needle. needleReach reads the ring's centre, frame, axis, heading and
  // size, so those must be set by now.
  if (request.rotatingDrag && request.hasPointer) ring.needleTo = std::max(ring.needleTo, needleReach(request, ring));
  ring.arrowLength = 1.2 * u;
  ring.arrowWidth = 0.9 * u;
  ring.needleColour = request.widgetHighlighted ? kNeedleHighlighted : kNeedle;
  addRing(lists, ring, idle ? nullptr : labels);
  if (idle) return Ok;
  // The outer ring of a turning widget: 5-degree ticks, every 9th major.
  Ring outer = ring;
  setColours(outer, kActive, request.draggedRing == 3 ? 3.5f : 1);
  outer.inner = 6.7 * u;
  outer.outer = 8.2 * u;
  outer.tickStep = 5;
  // Nine steps of 5 degrees put a major tick at each 45.
  outer.majorEvery = 9;
  outer.minorFrom = 6.7 * u, outer.minorTo = 8.35 * u;
  outer.majorFrom = 6.7 * u, outer.majorTo = 8.6 * u;
  // The main ring has already drawn the needle; the copied flag would draw a second one.
  outer.needle = false;
  addRing(lists, outer, nullptr);
  return Ok;
}
