// The rotation widget's geometry: the plane and points of its rings, which
// ring a pointer ray hits, the steps a turn snaps to, and the placement
// frames of positions that sit on a 3D model. The overlay draws with them
// and the design view's drags and picking use the same rules.
#pragma once

#include "u/math/u_math.h"

// A model's placement: its position and its rotation.
struct Vey_placement {
  U_dvec3 position;
  U_fori rotation;
};

namespace Vey_rotationWidget {

// The unit normal of the widget's plane: +y for axis kinds 0 and 1 (the
// heading), +x turned by the heading for 2 (pitch), +z turned by the heading
// for 3 (roll); all turned by the frame.
U_dvec3 widgetAxis(const U_fori& frame, double heading, double pitch, int axisKind);
// The ring's point at the angle (degrees) and radius.
U_dvec3 ringPoint(const U_dvec3& centre, const U_fori& frame, double heading, double pitch, int axisKind, double angle,
                  double radius);
// What a pointer (points of the canvas) hits: Ok with the angle and the zone
// (1 inside the main ring, 2 on it, 3 beyond it, 4 past the pick limit); 1
// when the ray meets the plane nowhere in front of the eye or within the
// minimum distance of the centre.
struct HitInput {
  U_dvec3 centre;
  int axisKind = 0;
  double heading = 0, pitch = 0;
  U_fori frame;
  U_dvec3 eye;
  U_fori orientation;
  double fieldOfView = 60;
  double cursor[2] = {0, 0};
  double canvas[2] = {0, 0};
  double planeOffset = 0;
  double minimumDistance = 0;
  bool idle = true;
  double size = 1;
};
int ringHit(double* outAngle, int* outZone, const HitInput& in);
// Where the pointer's ray (points of the canvas) meets the plane through
// the point with that normal: Ok with the hit, 1 when the ray runs along
// the plane or meets it behind the eye.
int pointerOnPlane(U_dvec3* outHit, const U_dvec3& planePoint, const U_dvec3& normal, const U_dvec3& eye,
                   const U_fori& orientation, double fieldOfView, const double cursor[2], const double canvas[2]);
// 22.5 for zones 1 and 2, 5 for zone 3, 1 otherwise.
double snapStep(int zone);
// The angle at which the axis's own angle (the pitch for kind 2, the roll
// for 3, the heading otherwise) plus the turn since the start is a whole
// number of steps.
double snapAngle(double angle, double startAngle, double step, int axisKind, double heading, double pitch, double roll);
struct Radii {
  double needle, arrowLength, arrowWidth;
};
Radii widgetRadii(double size);
// Farther from the centre than this is no hit.
double widgetLimit(double size, bool idle);
// The frame and the current angle of a pick: for kind 0 the position's
// rotation without its heading, and the heading; for the other kinds the
// given frame and that kind's angle.
void widgetFrame(double* outHeading, double* outPitch, double* outRoll, U_fori* outFrame, double* outAngle,
                 const U_fori& positionRotation, int axisKind, const U_fori& givenFrame, double heading, double pitch,
                 double roll);
// Model-local to world (apply) and back (remove); without translation the
// point is only turned. 1 and nothing changed without a placement.
int applyPlacement(U_dvec3* point, U_fori* rotation, const Vey_placement* placement, bool skipTranslation);
int removePlacement(U_dvec3* point, U_fori* rotation, const Vey_placement* placement, bool skipTranslation);

}  // namespace Vey_rotationWidget
