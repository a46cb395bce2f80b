// Vey_dragGeometry: the geometry that turns pointer motion in the 3D site
// view into world offsets and camera moves. Everything here is a function of
// its arguments: the camera of the frame (eye, orientation, field of view),
// the pointer and the canvas size in points, and, where the show's surface
// matters, a Surface the caller answers from the show. The design view reads
// its drag record and the show and calls these.
//
// Screen points are points of the canvas from its top-left corner, y down.
// Angles are degrees. World offsets are kept within 1000 metres.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include "u/math/u_math.h"

namespace Vey_dragGeometry {

// The longest offset one drag step makes, in metres.
constexpr double kMaxOffset = 1000;
// The eye stays this far above the show's surface.
constexpr double kSurfaceClearance = 0.5;

// The pointer ray's direction through a canvas point; 1 when the view is
// degenerate.
int pointerRay(U_dvec3& out, const glm::dvec2& pointer, const glm::dvec2& canvas, const U_fori& orientation,
               double fieldOfView);

// x and z rounded to the nearest multiple of the step; y kept. A step that is
// not above 0 leaves the point unchanged.
U_dvec3 snapToGrid(const U_dvec3& point, double step);

// The move over a plane (usually the ground) under the pointer: 1 when the
// ray misses the plane. With a start point, lockAxis keeps the move on the
// horizontal axis it mostly follows and a step above 0 snaps start + offset
// to the grid. The offset is horizontal (y 0).
int groundPlaneOffset(U_dvec3& out, const U_dvec3& eye, const U_fori& orientation, double fieldOfView,
                      const U_dvec3& planePoint, const U_dvec3& planeNormal, const glm::dvec2& pointer,
                      const glm::dvec2& canvas, bool lockAxis, double step, const U_dvec3* start);

// The move on the upright plane through the point that faces the camera: 1
// when the ray misses it. dominantAxis puts the plane on the world axis the
// camera's right mostly follows; verticalOrHorizontal keeps only the
// vertical or only the horizontal part, whichever is larger.
int verticalPlaneOffset(U_dvec3& out, const U_dvec3& eye, const U_fori& orientation, double fieldOfView,
                        const U_dvec3& planePoint, const glm::dvec2& pointer, const glm::dvec2& canvas,
                        bool dominantAxis, bool verticalOrHorizontal);

// The camera-relative move of a point by a pointer movement (points): up and
// down when vertical, else over the ground along the screen's axes. The
// camera is given by its controller's distance, heading and pitch.
U_dvec3 verticalOrPanOffset(const U_dvec3& point, double moveX, double moveY, bool vertical, double cameraDistance,
                            double cameraHeading, double cameraPitch);

// The normal of the plane a point is dragged in, seen from the eye: the
// ground's normal unless the point is seen more than 70 degrees off the
// vertical, then a plane tilted towards the eye.
U_dvec3 dragPlaneNormal(const U_dvec3& point, const U_dvec3& eye);

// The normal of the plane a pan slides in for the camera orientation; the
// previous normal when the camera looks straight up or down.
U_dvec3 panPlaneNormal(const U_fori& orientation, const U_dvec3& previous);

// The snapping step in metres of a per-show positionSnapToResolution value
// (a symbol's name; empty when missing): 0 means no snapping.
double positionSnapStep(const std::string& setting, bool imperialByDefault);

// The segment from a to b (in the rectangle's frame, which spans (0, 0) to
// size) touches the rectangle, on integer points.
bool segmentTouchesRectangle(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& size);

// The ring an effect's angle is dragged on: its choice (0 and 2 turn the
// tilt, 1 the pan), the effect's stored pan and tilt, its orientation and
// point.
struct EffectRing {
  int32_t choice = 0;
  double pan = 0;
  double tilt = 0;
  U_fori orientation;
  U_dvec3 point;
};

// The i-th of n points of the ring, with the pitch used; 1 when n is 0.
int effectRingPoint(U_dvec3& out, double& outPitch, int32_t i, int32_t n, double radius, const EffectRing& ring);

// The ring angle (degrees, a multiple of 5 in [-180, 180)) nearest the
// pointer among the screen segments between consecutive projected samples;
// false when no segment could be made. projected[i] is the screen point of
// sample i, valid[i] whether it projected.
bool ringAngleUnderPointer(double& outAngle, const std::vector<glm::dvec2>& projected, const std::vector<bool>& valid,
                           const glm::dvec2& pointer);

// The pan and tilt changes that bring the effect to a ring angle: angles are
// the current pan, tilt and spin; ringTilt the tilt the pan ring was drawn
// at.
void angleChangeFromRing(double& outPanChange, double& outTiltChange, int32_t axis, double ringAngle,
                         const double* angles, double ringTilt);

// The ring to drag an effect's angle on: 1 (pan) when the eye looks along
// the effect's local up, else 0 or 2, the one of the turned x and z axes
// nearer the view direction.
int32_t chooseRingAxis(const U_dvec3& eye, const U_dvec3& effectPoint, const U_fori& positionOrientation, double pan);

// A point seen from the eye lies near the horizon: its horizontal distance
// exceeds 10 × the height difference + 200.
bool nearHorizon(const U_dvec3& point, const U_dvec3& eye);

// What the camera moves need of the show.
class Surface {
 public:
  virtual ~Surface() = default;
  // The surface height (ground or model top) under x, z.
  virtual double heightAt(double x, double z) = 0;
  // The first point of models, terrain or the plane at -0.5 along the ray;
  // false when there is none.
  virtual bool groundPoint(U_dvec3& out, const U_dvec3& origin, const U_dvec3& direction) = 0;
};

// The point at or above clearance over the surface.
U_dvec3 clearOfSurface(const U_dvec3& point, Surface& surface);

// false when the distance is below 5 or above the limit; else whether the
// point lies at least 0.5 above the surface.
bool isClearOfSurface(double distance, const U_dvec3& point, double limit, Surface& surface);

// The camera as a drag started it.
struct CameraDragStart {
  glm::dvec2 pressPoint{0, 0};
  double startPitch = 0, startHeading = 0, startDistance = 0;
  U_dvec3 startTarget;
  U_dvec3 startEye;
  U_fori startOrientation;
  double fieldOfView = 60;
  glm::dvec2 canvasSize{0, 0};
  U_dvec3 pivot;
  U_dvec3 dollyPlaneNormal{0, 1, 0};
  U_dvec3 panPlaneNormal{0, 1, 0};
  bool onObject = false;
};

// The camera a drag step asks for: the target always, heading, pitch and
// distance when flagged.
struct CameraMove {
  U_dvec3 target;
  double heading = 0, pitch = 0, distance = 0;
  bool setsAngles = false;
  bool setsDistance = false;
  bool changed = false;
  // The orbit's pivot lay near the horizon: it turned about the old target.
  bool nearHorizonPivot = false;
};

// The pitch limits of an orbit, and its degrees per canvas height.
constexpr double kOrbitLowestPitch = -45;
constexpr double kOrbitHighestPitch = 80;
constexpr double kOrbitDegreesPerHeight = 216;

// dx and dy: the pointer's move since the press over the canvas height.
CameraMove orbitDrag(const CameraDragStart& start, double dx, double dy, Surface& surface);
CameraMove panDrag(const CameraDragStart& start, double dx, double dy, const glm::dvec2& localPoint, Surface& surface);
CameraMove dollyDrag(const CameraDragStart& start, double dy, const glm::dvec2& localPoint, Surface& surface);

}  // namespace Vey_dragGeometry
