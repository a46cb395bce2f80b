// The design view's camera aim (see vey_camera_controller.h).
#include "app/show/camera/vey_camera_controller.h"

#include <cmath>

namespace {

// The upper end of the beam pitch range in cameraPitchFromBeamPitch, the radian counterpart of the
// 90 degrees in computeAim.
constexpr double kHalfPiAs12Decimals = 1.570796326795;

}  // namespace

// The reference is to the member itself, so what it shows changes at the next recomputation after
// a setter; copy the value to keep an old aim.
const U_dvec3& Vey_cameraController::eyePosition() {
  computeAimIfNeeded();
  return eye_;
}

const U_fori& Vey_cameraController::orientation() {
  computeAimIfNeeded();
  return orientation_;
}

void Vey_cameraController::computeAimIfNeeded() {
  if (aimComputed_) return;
  // Eye and orientation are computed together, so reading one and then the other costs a single
  // computation until a setter clears the flag.
  computeAim(&eye_, &orientation_, heading_, pitch_, distance_, target_, fieldOfView_);
  aimComputed_ = true;
}

void Vey_cameraController::setTarget(const U_dvec3& point) {
  double length = point.length();
  // The direction from the origin is kept and only the length is cut: (6000, 8000, 0) has length
  // 10000, so it is halved to (3000, 4000, 0).
  target_ = length > kMaxTargetDistance ? point * (kMaxTargetDistance / length) : point;
  aimComputed_ = false;
}

void Vey_cameraController::setHeading(double degrees) {
  heading_ = degrees;
  aimComputed_ = false;
}

void Vey_cameraController::setPitch(double degrees) {
  pitch_ = degrees;
  aimComputed_ = false;
}

void Vey_cameraController::setDistance(double distance) {
  distance_ = distance;
  aimComputed_ = false;
}

// The eye is placed on a sphere around the target, with y up: heading 0 puts it on the +z side and
// heading 90 on the +x side. Heading 0, pitch 5 and distance 120 put it about 10.5 above the
// target and 119.5 along z.
int Vey_cameraController::computeAim(U_dvec3* outEye, U_fori* outOrientation, double headingDegrees,
                                     double pitchDegrees, double distance, const U_dvec3& target,
                                     double fieldOfViewDegrees) {
  double pr = U_math::degreesToRadians(pitchDegrees);
  double hr = U_math::degreesToRadians(headingDegrees);
  *outEye = target + U_dvec3{std::cos(pr) * std::sin(hr), std::sin(pr), std::cos(pr) * std::cos(hr)} * distance;
  // How far from the picture's centre towards its lower edge the target
  // sits: 0.7 of the way when level, centred when looking straight down.
  double f = U_math::interp(0, 90, 0.3, 1.0, pitchDegrees);
  // Minus pr alone would point straight at the target; the arctangent lifts the view so the target
  // sinks in the picture. With a field of view of 60 and pitch 0, f is 0.3 and the view tilts up
  // by atan(0.7 * tan 30), about 22 degrees. At pitch 90, f is 1 and the lift is gone.
  double viewPitch = std::atan((1 - f) * std::tan(U_math::degreesToRadians(fieldOfViewDegrees * 0.5))) - pr;
  U_math::quaternionFromHprRadians(*outOrientation, hr, viewPitch, 0);
  return 0;
}

void Vey_cameraController::aimParametersRadians(const U_dvec3& eye, const U_dvec3& target, double* heading,
                                                double* pitch, double* distance) {
  // The offset points from the target to the eye, the same sense as in computeAim. An offset of
  // (3, 4, 0) gives heading 90 degrees, distance 5 and pitch atan(4 / 3), about 53 degrees.
  U_dvec3 d = eye - target;
  *heading = std::fabs(d.z) < 1e-6 && std::fabs(d.x) < 1e-6 ? 0.0 : std::atan2(d.x, d.z);
  double horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  *distance = std::sqrt(d.y * d.y + d.x * d.x + d.z * d.z);
  *pitch = horizontal < 1e-6 ? 0.0 : std::atan(d.y / horizontal);
}

Vey_cameraController::AimParameters Vey_cameraController::aimParametersFromEyeAndTarget(const U_dvec3& eye,
                                                                                        const U_dvec3& target) {
  AimParameters p;
  p.target = target;
  double heading = 0, pitch = 0;
  aimParametersRadians(eye, target, &heading, &pitch, &p.distance);
  p.headingDegrees = U_math::radiansToDegrees(heading);
  p.pitchDegrees = U_math::radiansToDegrees(pitch);
  return p;
}

int Vey_cameraController::aimFromEyeAndLookAt(U_dvec3* outEye, U_fori* outOrientation, const U_dvec3& eye,
                                              const U_dvec3& lookAt) {
  AimParameters p = aimParametersFromEyeAndTarget(eye, lookAt);
  // The look-at point is treated as the target, so it is placed in the picture by computeAim's
  // rule and not always in the centre.
  return computeAim(outEye, outOrientation, p.headingDegrees, p.pitchDegrees, p.distance, p.target, 60.0);
}

// The view pitch formula of computeAim in radians; the two must change together, or the limits and
// the search below would no longer match the real aim. The tangent is passed in so that the search
// computes it once. The result falls steadily as the beam pitch rises.
double Vey_cameraController::cameraPitchFromBeamPitch(double beamPitchRadians, double tanHalfFieldOfView) {
  return std::atan((1 - U_math::interp(0, kHalfPiAs12Decimals, 0.3, 1, beamPitchRadians)) * tanHalfFieldOfView) -
         beamPitchRadians;
}

double Vey_cameraController::maxCameraPitchDegrees(double fieldOfViewDegrees) {
  // The largest camera pitch comes from the lowest beam pitch, because one falls as the other
  // rises.
  return U_math::radiansToDegrees(cameraPitchFromBeamPitch(U_math::degreesToRadians(-45.0),
                                                           std::tan(U_math::degreesToRadians(fieldOfViewDegrees / 2))));
}

double Vey_cameraController::minCameraPitchDegrees(double fieldOfViewDegrees) {
  // The highest beam pitch gives the lowest camera pitch: for a field of view of 60 it is about
  // 2.6 - 80, or -77.4 degrees.
  return U_math::radiansToDegrees(cameraPitchFromBeamPitch(U_math::degreesToRadians(80.0),
                                                           std::tan(U_math::degreesToRadians(fieldOfViewDegrees / 2))));
}

double Vey_cameraController::bestBeamPitchDegreesFromCameraPitchDegrees(double cameraPitchDegrees,
                                                                        double fieldOfViewDegrees) {
  double a = U_math::degreesToRadians(cameraPitchDegrees);
  double t = std::tan(U_math::degreesToRadians(fieldOfViewDegrees * 0.5));
  double lo = U_math::degreesToRadians(-45.0);
  double hi = U_math::degreesToRadians(80.0);
  // Each pass probes eleven evenly spaced pitches and keeps at most a fifth of the range, so ten
  // passes shrink 125 degrees to about 0.00001. A camera pitch out of reach ends up next to -45 or
  // 80.
  for (int pass = 0; pass < 10; ++pass) {
    double step = (hi - lo) * 0.1;
    int best = 0;
    double bestError = 0;
    for (int i = 0; i <= 10; ++i) {
      double error = std::fabs(cameraPitchFromBeamPitch(i * step + lo, t) - a);
      if (i == 0 || error < bestError) {
        best = i;
        bestError = error;
      }
    }
    // The steady fall of the camera pitch puts the answer between the neighbours of the best
    // probe. In the first pass the step is 12.5, so a best probe at -7.5 leaves -20 to 5. At an
    // end of the range the missing neighbour is replaced by the end itself. Both bounds use the
    // old lo, hence the temporaries.
    double newLo = lo + (best - 1 > 0 ? best - 1 : 0) * step;
    double newHi = lo + (best + 1 < 10 ? best + 1 : 10) * step;
    lo = newLo;
    hi = newHi;
  }
  return U_math::radiansToDegrees((lo + hi) * 0.5);
}
