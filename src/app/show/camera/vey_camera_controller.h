// Vey_cameraController: the design view's camera, steered by a target point,
// a heading, a beam pitch (the eye's elevation seen from the target) and a
// distance. The eye and the view orientation are derived lazily. The aim is
// not centred on the target: seen from low down the target sits in the lower
// part of the picture so that more sky shows; looking straight down it is
// centred. Angles are degrees unless a name says radians.
//
// Invariant: while aimComputed_ is true, eye_ and orientation_ are those of
// the current heading, pitch, distance, target and field of view.
#pragma once

#include "u/math/u_math.h"

class Vey_cameraController {
 public:
  // The farthest the target may lie from the origin.
  static constexpr double kMaxTargetDistance = 5000.0;

  const U_dvec3& eyePosition();
  const U_fori& orientation();
  double heading() const { return heading_; }
  double pitch() const { return pitch_; }
  double distance() const { return distance_; }
  const U_dvec3& target() const { return target_; }
  double fieldOfView() const { return fieldOfView_; }

  // Scaled towards the origin to kMaxTargetDistance when farther.
  void setTarget(const U_dvec3& point);
  // Stored as given: the view clamps before calling.
  void setHeading(double degrees);
  void setPitch(double degrees);
  void setDistance(double distance);

  static int computeAim(U_dvec3* outEye, U_fori* outOrientation, double headingDegrees, double pitchDegrees,
                        double distance, const U_dvec3& target, double fieldOfViewDegrees);
  // The aim of an eye looking at a point, with a field of view of 60.
  static int aimFromEyeAndLookAt(U_dvec3* outEye, U_fori* outOrientation, const U_dvec3& eye, const U_dvec3& lookAt);
  struct AimParameters {
    U_dvec3 target;
    double headingDegrees = 0;
    double pitchDegrees = 0;
    double distance = 0;
  };
  static AimParameters aimParametersFromEyeAndTarget(const U_dvec3& eye, const U_dvec3& target);
  // The same rule in radians (shared with the interpolator's eye path).
  static void aimParametersRadians(const U_dvec3& eye, const U_dvec3& target, double* heading, double* pitch,
                                   double* distance);

  static double cameraPitchFromBeamPitch(double beamPitchRadians, double tanHalfFieldOfView);
  static double maxCameraPitchDegrees(double fieldOfViewDegrees);
  static double minCameraPitchDegrees(double fieldOfViewDegrees);
  // The beam pitch whose camera pitch is the given one, by a narrowing
  // search over [-45, 80] degrees.
  static double bestBeamPitchDegreesFromCameraPitchDegrees(double cameraPitchDegrees, double fieldOfViewDegrees);

  // Built-in self-tests (vey_camera_self_tests.cpp).
  static int testBasics();
  static int testBestBeamPitchDegreesFromCameraPitchDegrees();

 private:
  void computeAimIfNeeded();

  double distance_ = 120.0;
  double heading_ = 0.0;
  double pitch_ = 5.0;
  U_dvec3 target_;
  U_dvec3 eye_;
  U_fori orientation_;
  double fieldOfView_ = 60.0;
  bool aimComputed_ = false;
};
